// The video dialog: offers a reward for watching a rewarded video. Its button hides the dialog at
// once and hands the reward action to the ads adapter, which runs it after a finished video.
#pragma once

#include <functional>
#include <string>

#include "dialogs/DialogAnimation.h"
#include "platform/behaviour/behaviour.h"
#include "platform/scene/registry.h"
#include "platform/ui/widgets.h"

class VideoManager : public bc::Behaviour {
 public:
  static inline VideoManager* instance = nullptr;

  bc::Object* HintPage = nullptr;
  bc::Object* AddDialogObj = nullptr;
  bc::Text* InfoText = nullptr;
  std::function<void()> mActionListener;

  ScaleAniArgs openAniArgs;
  ScaleAniArgs closeAniArgs;

  static constexpr float kCloseTime = 0.1f;

  static void describe(bc::Fields<VideoManager>& f);

  ~VideoManager() override;
  void onCreate() override;

  void ShowDialog(const std::string& info, std::function<void()> listener);
  void ButtonHandler();
  void CloseHandler();
  void HiddenDialog();
  void OnCompleteAni();
};
