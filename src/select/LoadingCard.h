// The loading scene's card for what comes next: the stage's cover and title, and under them a
// tip that changes every tipSeconds (a quick fade out and in), starting one further along the
// list at each load so a player sees a new one each time.
//
// The cover and title are what the stage start left in nextStageCover / nextStageTitle; without a
// title (the first load of the home scene) the card is hidden and only the tip shows.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/behaviour/behaviour.h"
#include "platform/image/picture.h"
#include "platform/scene/registry.h"
#include "platform/ui/widgets.h"

class LoadingCard : public bc::Behaviour {
 public:
  static inline std::string nextStageTitle;
  static inline std::shared_ptr<const bc::Picture> nextStageCover;
  static inline size_t nextTip = 0;  // the first tip of the next load

  static constexpr float kFadeSeconds = 0.25f;

  bc::Object* card = nullptr;    // scene-set: hidden without a title
  bc::UiImage* cover = nullptr;  // scene-set
  bc::Text* title = nullptr;     // scene-set
  bc::Text* tip = nullptr;       // scene-set
  std::vector<std::string> tips;
  float tipSeconds = 2.5f;

  static void describe(bc::Fields<LoadingCard>& f);

  void onCreate() override;
  void onUpdate() override;

  size_t shownTip() const { return shown_; }

 private:
  size_t shown_ = 0;
  float age_ = 0;  // seconds the shown tip has been up
  bc::Color tipColor_{1, 1, 1, 1};
};
