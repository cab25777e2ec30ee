// The settings page: the audio timing offset "GameTimeSpan" (milliseconds, positive advances the
// music) moved in steps of 100 by two buttons, its value and direction labels, and the about
// dialog. The offset saturates at the int limits rather than wrapping; there is no other bound.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"
#include "platform/ui/widgets.h"

// The one notice to a player whose offset was set under the old timing.
inline constexpr const char* kOffsetNotice =
    "游戏的计时已更新，原来设置的偏移可能不再合适，建议点“校准”重新测一次";

class MineManager : public bc::Behaviour {
 public:
  // The settings page. The first time it shows, a store whose offset was set under the old
  // timing (nonzero, without the OffsetTimingMarked key) gets one notice suggesting a calibration;
  // either way the key is written then, so the notice never comes again. May be absent.
  bc::Object* Page = nullptr;
  bc::Text* InfoText = nullptr;  // direction label: "提前" / "延时" / empty
  bc::Text* TimeText = nullptr;  // value label, in decimal
  // Optional backing of the direction label: shown only while the label has a word to show.
  bc::Object* InfoPlate = nullptr;

  static void describe(bc::Fields<MineManager>& f);

  void onCreate() override;
  void onUpdate() override;

  void addTimeHandler();
  void subTimeHandler();
  void InfoTextShow(int NewGameTimeSpan);
  // Shows the stored offset again (after the calibration page stored one).
  void showStored();
  void ShowAboutDialogHandler();
  // The "减少动态效果" switch: no road pulses, particles or flashes in the stages.
  void switchMotionHandler();
  bc::Text* MotionText = nullptr;  // its label, showing the state; may be absent
  void switchGhostHandler();
  bc::Text* GhostText = nullptr;  // the ghost car toggle's label; may be absent

 private:
  void showMotion();
  void showGhost();
  // Returns the stored value exactly: an int, since a float cannot hold every offset (nor the
  // saturated limits) and the label must show what the runner will use.
  int calDoTime(int spanTime);
  void showTime(int value);
};
