// The settings page: the audio timing offset "GameTimeSpan" (milliseconds, positive advances the
// music) moved in steps of 100 by two buttons, its value and direction labels, and the about
// dialog. The offset saturates at the int limits rather than wrapping; there is no other bound.
#pragma once

#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"
#include "platform/ui/widgets.h"

class MineManager : public bc::Behaviour {
 public:
  bc::Text* InfoText = nullptr;  // direction label: "提前" / "延时" / empty
  bc::Text* TimeText = nullptr;  // value label, in decimal
  // Optional backing of the direction label: shown only while the label has a word to show.
  bc::Object* InfoPlate = nullptr;

  static void describe(bc::Fields<MineManager>& f);

  void onCreate() override;

  void addTimeHandler();
  void subTimeHandler();
  void InfoTextShow(int NewGameTimeSpan);
  // Shows the stored offset again (after the calibration page stored one).
  void showStored();
  void ShowAboutDialogHandler();
  // The "减少动态效果" switch: no road pulses, particles or flashes in the stages.
  void switchMotionHandler();
  bc::Text* MotionText = nullptr;  // its label, showing the state; may be absent

 private:
  void showMotion();
  // Returns the stored value exactly: an int, since a float cannot hold every offset (nor the
  // saturated limits) and the label must show what the runner will use.
  int calDoTime(int spanTime);
  void showTime(int value);
};
