// The stage scene's page controller: the start page, the run's buttons (guide line, headlights,
// extra revive, home with refund), the tutorial hand, and the result page in its two forms:
// the fail page with its revive offer and the success page with stars and awards. Both forms
// fade in, count the completion bar up and apply the stage record update.
//
// The runner calls stopHandTarget() when its first tap starts the run, showFailPage(lifeFlg,
// rate) when the run fails and (through the end volume) showSuccessPage().
#pragma once

#include <memory>
#include <span>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/behaviour/behaviour.h"
#include "platform/image/picture.h"
#include "platform/scene/registry.h"
#include "platform/ui/widgets.h"

namespace bc {
class Prefs;
}  // namespace bc

class RunnerLink;

// A prepared scale tween (the success page's star pop).
struct StarAniArgs {
  bc::Vec3 scale{1, 1, 0};
  bc::TweenOptions options;
};

class ShowPageManager : public bc::Behaviour {
 public:
  // The page controller of the open stage scene; cleared when it is destroyed.
  static inline ShowPageManager* instance = nullptr;
  // Where a lit star starts its flight, from its slot (canvas units, up towards the HUD).
  static constexpr bc::Vec3 kStarFlight{0, 420, 0};

  // --- start page and run controls ---
  bc::Object* startPage = nullptr;
  bc::Object* helpLineObj = nullptr;
  bc::Object* HandTargetObj = nullptr;  // may be absent
  bc::AlphaGroup* HandTargetCG = nullptr;
  int HandUpdateTimes = 0;
  bc::UiImage* lineImage = nullptr;
  std::shared_ptr<const bc::Picture> lineSprite0, lineSprite1;
  bc::Object* lifeButton = nullptr;  // buys an extra revive; practice has none to buy
  bc::UiImage* lifeImage = nullptr;
  std::shared_ptr<const bc::Picture> lifeSprite1;
  bool lifeFlg = false;          // the extra revive was bought in this stage scene
  bc::Text* testText = nullptr;  // the run's star counter

  // --- result page ---
  bc::Object* GameResult = nullptr;
  bc::AlphaGroup* GamePageCG = nullptr;
  bc::Slider* processSlider = nullptr;
  bc::Object* processFillObj = nullptr;
  bc::UiImage* process_Image = nullptr;
  bc::Text* proText = nullptr;
  bc::Text* resultInfoText = nullptr;
  bc::Object* starsObj = nullptr;  // children 0..2: the three star images
  bc::Object* FailButtons = nullptr;
  bc::Object* SuccessButtons = nullptr;
  bc::Object* FailImage = nullptr;
  bc::Object* SuccessImage = nullptr;

  // --- timing of the run's turns, on both pages ---
  bc::Object* timingObj = nullptr;   // hidden when the run has no turn
  bc::Object* timingBars = nullptr;  // kTimingBins children, bottom-pivoted bars, early first
  bc::Text* timingText = nullptr;    // the mean
  float timingBarHeight = 80;        // of the fullest bin
  float timingFailY = 0, timingSuccessY = 0;  // where the block sits on each page

  // --- success page ---
  std::shared_ptr<const bc::Picture> starSprite;
  StarAniArgs starAniArgs;
  bc::Object* AwardObj = nullptr;
  bc::Object* Award1 = nullptr;  // common award; child 0 picture, child 1 amount label
  bc::Object* Award2 = nullptr;  // first-finish award
  std::shared_ptr<const bc::Picture> ShandianSprite, ZuanshiSprite, FuhuoSprite;

  static void describe(bc::Fields<ShowPageManager>& f);

  ~ShowPageManager() override;
  void onCreate() override;

  // Start page and run controls.
  void StartGameHandler();
  void LineClickHandler();
  void LightClickHandler();
  void LifeClickHandler();
  void BackHomeHandler();
  void stopHandTarget();
  // The run's star counter ("练习模式" before it in practice), and a practice count-in's beat.
  void showStarCount();
  void showPracticeCount(int beatsLeft);
  void openLifeFlg();
  void startHandTarget();
  void HandTargetOnUpdate(float value);

  // Result page and fail page.
  void showFailPage(bool lifeFlg, int rate);
  void showResultPage(bc::Object* targetOjb, float endAL);
  void PageOnUpdate(float value);
  void PageOnComplete();
  bc::Routine AsyncLoading(int targetProcess);
  void ContinueGameHandler();
  void GoHomeHandler();
  void WatchReplayHandler();
  void relifeOneTime();

  // Success page.
  void showSuccessPage();
  bc::Routine ShowStarEnu();
  void refreshAward(bc::Object* awardTempObj, const std::string& data);

  // Practice: after a fail, back to the chosen checkpoint, where the run counts one bar in.
  bc::Routine RestartPractice();

  // Fills the timing block from the turns' errors (seconds, early < 0) and places it for the page;
  // hidden when there is no turn.
  void showTiming(std::span<const float> errors, bool success);

  // The record update at the end of a run.
  void saveData(int key, bool isNormal, int stars, int proNum, bool isFinsh);

  // How the last run ended, for the report: "running" until this scene's result page shows.
  static constexpr const char* kNoResult = "running";
  static inline std::string lastResult = kNoResult;
  // Completion percentage of the last fail, 100 after a success.
  static inline int lastRate = 0;

 private:
  // The runner of this stage scene, or null.
  RunnerLink* runner() const;

  bool resultShown_ = false;
  // The result page's button trays: solid, they follow the page's fade to its end alpha on their
  // own when their groups ignore the page's.
  bc::AlphaGroup* failButtonsCG_ = nullptr;
  bc::AlphaGroup* successButtonsCG_ = nullptr;
  float pageEndAlpha_ = 1;
};

// The run's keys of the JSON report: result, rate, stars, checkpoint, shared, records.
void addRunPagesReport(nlohmann::json& report, const bc::Prefs& prefs);

void registerRunpagesComponents(bc::ComponentRegistry& registry);
