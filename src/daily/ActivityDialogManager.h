// The daily activity: a promotional picture fetched from the notice server once per creation,
// and once per calendar day a rewarded video that pays 200 diamonds when the picture arrived, 100
// when it did not (a failed, refused or undecodable picture alike). The take button shows while
// "ActivityDate" is not today, the taken marker otherwise; both stay hidden until the fetch ends.
#pragma once

#include <memory>

#include "dialogs/DialogAnimation.h"
#include "platform/behaviour/behaviour.h"
#include "platform/scene/fields.h"
#include "platform/ui/widgets.h"

class ActivityDialogManager : public bc::Behaviour {
 public:
  static inline ActivityDialogManager* instance = nullptr;

  bc::Object* ActivityPage = nullptr;
  bc::Object* DialogObj = nullptr;  // the panel; its child 2 holds the picture's image widget
  bc::Object* GetButton = nullptr;  // the take button
  bc::Object* DisButton = nullptr;  // the marker of a reward taken today
  ScaleAniArgs openAniArgs;
  ScaleAniArgs closeAniArgs;
  bool netReady = false;   // the picture request has completed, well or not
  int getMainZuanshi = 0;  // what the reward pays once the request completed
  bc::UiImage* Myimage = nullptr;

  static constexpr float kCloseTime = 0.2f;
  static constexpr int kRewardWithPicture = 200;
  static constexpr int kRewardWithoutPicture = 100;

  static void describe(bc::Fields<ActivityDialogManager>& f);

  ActivityDialogManager();
  ~ActivityDialogManager() override;
  void onCreate() override;

  void ShowDialog();
  void GetActivityMainZuanshiHandler();
  void CloseHandler();
  void HiddenDialog();

 private:
  bc::Routine DownLoadPic();
  void checkButtonStatus();
  void getZuanshiCallback();
  void OnCompleteAni();

  // The reward action outlives a scene switch inside the ads adapter; it holds this weakly.
  std::shared_ptr<ActivityDialogManager*> alive_;
};
