/*
 * Drives a stage scene's pages from the start page to the result. onCreate sets the widgets from
 * the GmaeAtribute flags, which outlive the scene, while what this object holds goes with it.
 * Button handlers then change those flags or ask the runner, which is looked up anew for each
 * call. A run ends in showFailPage or showSuccessPage, whichever comes first: resultShown_ blocks
 * a second result, because saveData pays awards as well as updating the record. Both start a fade,
 * whose completion tells the runner that the run is over, and a routine that counts the percentage
 * up.
 */
#include "runpages/ShowPageManager.h"

#include "runpages/TimingSummary.h"

#include <algorithm>
#include <string>

#include "core/AwardLists.h"
#include "core/GmaeAtribute.h"
#include "core/SavedData.h"
#include "core/Sounds.h"
#include "core/StageRecords.h"
#include "core/TextFields.h"
#include "dialogs/HintManager.h"
#include "platform/log/log.h"
#include "platform/log/log_value.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/registry.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "runpages/PauseManager.h"
#include "runpages/RunnerLink.h"
#include "runpages/SongProgress.h"
#include "runpages/SuccessBurst.h"

namespace {

// Widgets a scene leaves unset are null, so callers can pass them here unchecked.
void setActive(bc::Object* o, bool active) {
  if (o) o->setActive(active);
}

// Entry i of an award list; an index the list does not reach means no award.
std::string awardEntry(const std::vector<std::string>& list, int i) {
  return i >= 0 && static_cast<size_t>(i) < list.size() ? list[static_cast<size_t>(i)]
                                                        : std::string();
}

void showNotice(const std::string& title, const std::string& info) {
  if (HintManager::instance) HintManager::instance->ShowDialog(title, info, 0, false, nullptr);
}

}  // namespace

// The quoted names are separate from the C++ identifiers, so renaming a member leaves its string
// as it is. openLifeFlg and relifeOneTime are not bound, since they run as callbacks of the
// dialogs opened here.
void ShowPageManager::describe(bc::Fields<ShowPageManager>& f) {
  using S = ShowPageManager;
  f("startPage", &S::startPage)("helpLineObj", &S::helpLineObj)("HandTargetObj", &S::HandTargetObj);
  f("lineImage", &S::lineImage)("lineSprite0", &S::lineSprite0)("lineSprite1", &S::lineSprite1);
  f("lifeButton", &S::lifeButton)("lifeImage", &S::lifeImage)("lifeSprite1", &S::lifeSprite1)(
      "lifeFlg", &S::lifeFlg);
  f("testText", &S::testText);
  f("GameResult", &S::GameResult)("processSlider", &S::processSlider)("processFillObj",
                                                                      &S::processFillObj);
  f("proText", &S::proText)("resultInfoText", &S::resultInfoText)("starsObj", &S::starsObj);
  f("FailButtons", &S::FailButtons)("SuccessButtons", &S::SuccessButtons);
  f("FailImage", &S::FailImage)("SuccessImage", &S::SuccessImage);
  f("starSprite", &S::starSprite)("AwardObj", &S::AwardObj)("Award1", &S::Award1)("Award2",
                                                                                  &S::Award2);
  f("ShandianSprite", &S::ShandianSprite)("ZuanshiSprite", &S::ZuanshiSprite)("FuhuoSprite",
                                                                              &S::FuhuoSprite);
  f.method("StartGameHandler", &S::StartGameHandler);
  f.method("LineClickHandler", &S::LineClickHandler);
  f.method("LightClickHandler", &S::LightClickHandler);
  f.method("LifeClickHandler", &S::LifeClickHandler);
  f.method("BackHomeHandler", &S::BackHomeHandler);
  f.method("ContinueGameHandler", &S::ContinueGameHandler);
  f.method("GoHomeHandler", &S::GoHomeHandler);
  f.method("WatchReplayHandler", &S::WatchReplayHandler);
  f("timingObj", &S::timingObj)("timingBars", &S::timingBars)("timingText", &S::timingText);
  f("timingBarHeight", &S::timingBarHeight)("timingFailY", &S::timingFailY)("timingSuccessY",
                                                                            &S::timingSuccessY);
}

ShowPageManager::~ShowPageManager() {
  // If another page controller has registered since, its entry stays.
  if (instance == this) instance = nullptr;
}

void ShowPageManager::onCreate() {
  instance = this;
  lastResult = kNoResult;

  // startButton is kept opposite to the start page: false while the page covers the stage, true
  // once it is gone. A practice restart clears isShowStart to come straight back into the stage.
  if (GmaeAtribute::isShowStart) {
    setActive(startPage, true);
    GmaeAtribute::startButton = false;
  } else {
    setActive(startPage, false);
    GmaeAtribute::startButton = true;
  }

  setActive(helpLineObj, GmaeAtribute::isLineFlg);
  // The guide button shows the state the line starts in (the flag outlives the scene).
  if (lineImage && lineSprite0 && lineSprite1)
    lineImage->sprite = GmaeAtribute::isLineFlg ? lineSprite1 : lineSprite0;

  if (GmaeAtribute::isFirstStageTarget && HandTargetObj) startHandTarget();
  // A practice fail goes back to its checkpoint by itself: there is no revive to buy.
  if (GmaeAtribute::runKind == RunKind::Practice) setActive(lifeButton, false);

  if (processFillObj) process_Image = processFillObj->get<bc::UiImage>();
  if (processSlider) {
    processSlider->maxValue = 1;
    processSlider->value = 0;
  }
  if (process_Image) process_Image->fillAmount = 0;
  setActive(FailButtons, false);
  setActive(SuccessButtons, false);

  // ShowStarEnu uses this time for both the growth and the flight of a star, and waits 0.5 s
  // between stars. Changing one without the other makes the stars overlap or leaves a gap.
  starAniArgs = {.scale = bc::Vec3(1, 1, 0), .options = {.time = 0.5f}};

  // Kept for PageOnUpdate, which writes the alphas at each step of the fade and skips a group that
  // is null.
  if (GameResult) GamePageCG = GameResult->get<bc::AlphaGroup>();
  if (FailButtons) failButtonsCG_ = FailButtons->get<bc::AlphaGroup>();
  if (SuccessButtons) successButtonsCG_ = SuccessButtons->get<bc::AlphaGroup>();

  setActive(AwardObj, false);
  setActive(Award1, false);
  setActive(Award2, false);

  showStarCount();
}

// --- start page and run controls ---

void ShowPageManager::StartGameHandler() {
  setActive(startPage, false);
  GmaeAtribute::startButton = true;
}

void ShowPageManager::LineClickHandler() {
  // Flag, button picture and line object change together, so the next scene's onCreate, which
  // reads only the flag, shows the same state.
  if (GmaeAtribute::isLineFlg) {
    GmaeAtribute::isLineFlg = false;
    if (lineImage) lineImage->sprite = lineSprite0;
    setActive(helpLineObj, false);
  } else {
    GmaeAtribute::isLineFlg = true;
    if (lineImage) lineImage->sprite = lineSprite1;
    setActive(helpLineObj, true);
  }
}

void ShowPageManager::LightClickHandler() {
  // Switching off works whenever the light is on. Switching on also needs isLightControlFlg;
  // without it the player gets a notice and the flag stays off.
  if (GmaeAtribute::isLightFlg) {
    GmaeAtribute::isLightFlg = false;
    if (RunnerLink* r = runner()) r->LightObjSwitch(false);
  } else if (!GmaeAtribute::isLightControlFlg) {
    showNotice("温馨提示", "场景光线充足,无须打开车灯");
  } else {
    GmaeAtribute::isLightFlg = true;
    if (RunnerLink* r = runner()) r->LightObjSwitch(true);
  }
}

void ShowPageManager::LifeClickHandler() {
  // The extra revive can be bought once per stage scene: after openLifeFlg has set lifeFlg,
  // further clicks do nothing.
  if (lifeFlg || GmaeAtribute::runKind == RunKind::Practice) return;
  if (HintManager::instance)
    HintManager::instance->ShowDialog("本关增加1次复活?", "需花费100(5折)钻石", 100, true,
                                      [this] { openLifeFlg(); });
}

void ShowPageManager::openLifeFlg() {
  // Spent in ContinueGameHandler, which then revives without touching the hearts. The purchase is
  // held by this object and not in GmaeAtribute, so it is not carried over the way those flags
  // are.
  lifeFlg = true;
  if (lifeImage) lifeImage->sprite = lifeSprite1;
}

void ShowPageManager::BackHomeHandler() {
  services().scenes->load("MainPage");
  // Gives back the energy the stage start took; the switch waits for the end of the frame.
  if (runCounts()) addToStoredInt(*services().prefs, prefkey::MainShandian, 1);
}

void ShowPageManager::startHandTarget() {
  HandTargetCG = HandTargetObj->get<bc::AlphaGroup>();
  HandTargetObj->setActive(true);
  // The alpha swings between 0.2 and 0.8, one second each way, and the loop has no end of its own;
  // stopHandTarget ends it.
  tweens().value(*HandTargetObj, 0.2f, 0.8f,
                 {.time = 1.0f,
                  .ease = bc::Ease::Linear,
                  .loop = bc::Loop::PingPong,
                  .onUpdate = [this](float v) { HandTargetOnUpdate(v); }});
}

void ShowPageManager::HandTargetOnUpdate(float value) {
  ++HandUpdateTimes;
  // Only each third step reaches the screen (calls 3, 6, 9 and so on), so the hand's alpha moves
  // in coarser steps than the tween.
  if (HandUpdateTimes % 3 == 0 && HandTargetCG) HandTargetCG->alpha = value;
}

void ShowPageManager::showStarCount() {
  if (!testText) return;
  const std::string stars = "获得星数：" + std::to_string(GmaeAtribute::stars);
  testText->text = GmaeAtribute::runKind == RunKind::Practice ? "练习模式 · " + stars : stars;
}

void ShowPageManager::showPracticeCount(int beatsLeft) {
  // Borrows the star counter's text, so the count stays there until showStarCount writes the stars
  // back.
  if (testText) testText->text = "练习模式 · " + std::to_string(beatsLeft);
}

bc::Routine ShowPageManager::RestartPractice() {
  co_await bc::waitSeconds(1.0);  // the fail page shows for a moment
  if (bc::Log* log = services().log)
    log->info("practice: again from checkpoint " +
              std::to_string(GmaeAtribute::practiceCheckPoint));
  // All of these are set before the reload because the new scene reads them as it starts: the
  // checkpoint to begin from, no start page, a count-in, and no stars from the failed run.
  GmaeAtribute::currentStageCheckPoint = GmaeAtribute::practiceCheckPoint;
  GmaeAtribute::isShowStart = false;
  GmaeAtribute::practiceCountIn = true;
  GmaeAtribute::stars = 0;
  services().scenes->reload();
}

void ShowPageManager::stopHandTarget() {
  // Same condition as the start in onCreate, so a stage that never showed the hand has nothing to
  // stop.
  if (!GmaeAtribute::isFirstStageTarget || !HandTargetObj) return;
  HandTargetObj->setActive(false);
  tweens().stop(*HandTargetObj);
}

// --- result page and fail page ---

void ShowPageManager::showFailPage(bool lifeFlg, int rate) {
  // One result per run: a late contact must not turn a shown page (or its record) around.
  if (resultShown_) return;
  resultShown_ = true;
  // A fail counts at most 99 percent, whatever the caller computed.
  rate = std::clamp(rate, 0, 99);
  lastResult = "fail";
  lastRate = rate;
  playSceneSound(services(), sound::Fail);

  setActive(starsObj, false);
  setActive(FailButtons, true);
  setActive(GameResult, true);
  showResultPage(GameResult, 0.7f);

  setActive(SuccessImage, false);
  setActive(FailImage, true);

  saveData(GmaeAtribute::currentMusicIndex, GmaeAtribute::isNormal, 0, rate, false);
  if (const RunnerLink* r = runner()) showTiming(r->turnErrors(), false);

  startRoutine(AsyncLoading(rate));

  if (GmaeAtribute::runKind == RunKind::Practice) {
    setActive(FailButtons, false);  // nothing to pay or choose: the practice goes on
    if (resultInfoText)
      resultInfoText->text =
          "练习模式：一小节后从检查点" + std::to_string(GmaeAtribute::practiceCheckPoint) + "重来";
    startRoutine(RestartPractice());
    return;
  }
  if (!resultInfoText) return;
  if (lifeFlg) {
    resultInfoText->text = "您已购买增强道具，本关可复活1次";
  } else {
    // Read for display only; the heart is taken in ContinueGameHandler when the player chooses to
    // revive.
    const int hearts = services().prefs->getInt(prefkey::MainFuhuo, 0);
    resultInfoText->text =
        hearts <= 0 ? std::string("花费200钻石复活") : "剩余复活爱心×" + std::to_string(hearts);
  }
}

void ShowPageManager::showResultPage(bc::Object* targetOjb, float endAL) {
  pageEndAlpha_ = endAL;
  // With no page to fade, the end state is applied at once, so the runner is still told that the
  // run is over.
  if (!targetOjb) {
    PageOnUpdate(endAL);
    PageOnComplete();
    return;
  }
  tweens().value(*targetOjb, 0, endAL,
                 {.time = 0.3f,
                  .onUpdate = [this](float v) { PageOnUpdate(v); },
                  .onComplete = [this] { PageOnComplete(); }});
}

void ShowPageManager::PageOnUpdate(float value) {
  if (GamePageCG) GamePageCG->alpha = value;
  // A tray that ignores the page's group reaches full cover as the page reaches its end alpha.
  for (bc::AlphaGroup* tray : {failButtonsCG_, successButtonsCG_})
    if (tray && tray->ignoreParentGroups)
      tray->alpha = pageEndAlpha_ > 0 ? std::min(1.0f, value / pageEndAlpha_) : 1.0f;
}

void ShowPageManager::PageOnComplete() {
  // Waits for the fade to finish, so the run is marked over only when the page stands at its end
  // alpha.
  if (RunnerLink* r = runner()) r->setOver(true);
}

bc::Routine ShowPageManager::AsyncLoading(int targetProcess) {
  float current = 0;
  while (current < static_cast<float>(targetProcess)) {
    // 80 percent a second, whatever the frame rate: a success takes 1.25 s to reach 100, a fail at
    // 40 takes half a second. A target of 0 never enters the loop, which leaves the bar empty as
    // onCreate set it.
    current += deltaTime() * 80;
    // The bar stops at its target: a fail at 99 percent never reads 100.
    const float shown = std::min(current, static_cast<float>(targetProcess));
    if (process_Image) process_Image->fillAmount = shown / 100;
    if (proText)
      proText->text = shown < 100 ? std::to_string(static_cast<int>(shown)) + "%" : "100%";
    co_await bc::endOfFrame();
  }
}

void ShowPageManager::ContinueGameHandler() {
  RunnerLink* r = runner();
  // Without a runner nothing can revive, so nothing is charged either.
  if (!r) return;
  // Revives are tried from cheapest to dearest: the one already bought for this stage, then a
  // stored heart, then an offer for diamonds.
  if (lifeFlg) {
    r->GameContinue();
    return;
  }
  bc::Prefs& prefs = *services().prefs;
  const int hearts = spendableBalance(prefs, prefkey::MainFuhuo, services().log);
  if (hearts >= 1) {
    // The heart is taken before GameContinue, since that call reloads the stage. With 2 hearts, 1
    // is stored and the run goes on.
    prefs.setInt(prefkey::MainFuhuo, hearts - 1);
    r->GameContinue();
    return;
  }
  if (HintManager::instance)
    HintManager::instance->ShowDialog("获得一次复活机会?", "需花费200钻石", 200, true,
                                      [this] { relifeOneTime(); });
}

void ShowPageManager::WatchReplayHandler() {
  if (RunnerLink* r = runner()) r->watchReplay();
}

void ShowPageManager::GoHomeHandler() {
  services().scenes->load("MainPage");
}

void ShowPageManager::relifeOneTime() {
  // The dialog's answer comes later than the click, so the runner is looked up again here.
  if (RunnerLink* r = runner()) r->GameContinue();
}

// --- success page ---

void ShowPageManager::showSuccessPage() {
  // Shares its guard with showFailPage, so a run that has already failed cannot win afterwards,
  // and the awards in saveData are paid once per scene.
  if (resultShown_) return;
  resultShown_ = true;
  lastResult = "success";
  lastRate = 100;
  playSceneSound(services(), sound::Success);

  setActive(SuccessButtons, true);
  setActive(GameResult, true);
  showResultPage(GameResult, 0.9f);

  setActive(FailImage, false);
  setActive(SuccessImage, true);
  setActive(starsObj, true);

  startRoutine(ShowStarEnu());

  // The stars come from GmaeAtribute, the same count ShowStarEnu lights up, so record and page
  // agree.
  saveData(GmaeAtribute::currentMusicIndex, GmaeAtribute::isNormal, GmaeAtribute::stars, 100, true);
  if (const RunnerLink* r = runner()) showTiming(r->turnErrors(), true);

  startRoutine(AsyncLoading(100));

  if (resultInfoText) {
    const RunnerLink* r = runner();
    resultInfoText->text = GmaeAtribute::runKind == RunKind::Practice ? std::string("练习模式")
                           : r                                        ? r->resultNote()
                                                                      : std::string();
  }
}

void ShowPageManager::showTiming(std::span<const float> errors, bool success) {
  if (!timingObj) return;
  const TimingSummary t = summarizeTiming(errors);
  // Set either way, so a block left visible by the scene is hidden when there are no turns.
  // Returning then also avoids showing a mean of nothing.
  timingObj->setActive(t.turns > 0);
  if (t.turns == 0) return;
  const bc::Vec3 at = timingObj->localPosition();
  timingObj->setLocalPosition({at.x, success ? timingSuccessY : timingFailY, at.z});
  // At least 1, so the division below is always defined. With a peak of 8 and a height of 80, a
  // bin of 2 turns gets a bar of 80 * 2 / 8 = 20.
  const float peak = static_cast<float>(std::max(t.peak(), 1));
  for (size_t i = 0; timingBars && i < t.bins.size(); ++i) {
    bc::Object* bar = timingBars->child(i);
    auto* rect = bar ? bar->get<bc::RectTransform>() : nullptr;
    if (!rect) continue;
    // An empty bin keeps a sliver, so the scale reads as a scale.
    const float h = t.bins[i] ? timingBarHeight * static_cast<float>(t.bins[i]) / peak : 3.0f;
    rect->setSize({rect->size().x, h});
  }
  if (timingText) {
    // The sign and the word follow the rounded value: a mean of 0.4 ms reads as 0, with no plus
    // and neither early nor late.
    const int mean = static_cast<int>(std::lround(t.meanMs));
    timingText->text = "平均 " + std::string(mean > 0 ? "+" : "") + std::to_string(mean) + " 毫秒" +
                       (mean > 0   ? "（偏晚）"
                        : mean < 0 ? "（偏早）"
                                   : "");
  }
}

bc::Routine ShowPageManager::ShowStarEnu() {
  if (!starsObj) co_return;
  for (int j = 0; j < 3; ++j) {
    // Unearned stars are skipped without the wait, so the routine ends soon after the last earned
    // one. With 2 stars, the first starts at once and the second 0.5 s later.
    if (j >= GmaeAtribute::stars) continue;
    bc::Object* star = starsObj->child(static_cast<size_t>(j));
    if (star) {
      if (auto* image = star->get<bc::UiImage>()) image->sprite = starSprite;
      playSound(services(), sound::Star);
      tweens().scale(*star, starAniArgs.scale, starAniArgs.options);
      // It flies down into its slot from the star counter's side of the screen as it grows.
      const bc::Vec3 slot = star->localPosition();
      star->setLocalPosition(slot + kStarFlight);
      tweens().move(*star, slot,
                    {.time = starAniArgs.options.time, .ease = bc::Ease::OutCubic, .local = true});
    }
    co_await bc::waitSeconds(0.5);
  }
}

// Shows one award and pays it in the same call, so calling it again to redraw the page would pay
// twice. An entry holds a kind and an amount: kind 1 with amount 50 adds 50 to MainZuanshi and
// labels it +50. An empty entry hides the slot.
void ShowPageManager::refreshAward(bc::Object* awardTempObj, const std::string& data) {
  if (!awardTempObj) return;
  if (data.empty()) {
    awardTempObj->setActive(false);
    return;
  }
  awardTempObj->setActive(true);
  const auto parts = splitText(data);
  const std::string& kind = parts[0];
  const std::string amountText = parts.size() > 1 ? parts[1] : std::string();

  bc::Object* pictureObj = awardTempObj->child(0);
  bc::Object* labelObj = awardTempObj->child(1);
  bc::UiImage* picture = pictureObj ? pictureObj->get<bc::UiImage>() : nullptr;
  bc::Text* label = labelObj ? labelObj->get<bc::Text>() : nullptr;

  // Stays null for a kind other than 0, 1 or 2; such an entry pays nothing and keeps the picture
  // the scene gave it.
  const char* key = nullptr;
  std::shared_ptr<const bc::Picture> sprite;
  if (kind == "0") {
    key = prefkey::MainShandian;
    sprite = ShandianSprite;
  } else if (kind == "1") {
    key = prefkey::MainZuanshi;
    sprite = ZuanshiSprite;
  } else if (kind == "2") {
    key = prefkey::MainFuhuo;
    sprite = FuhuoSprite;
  }
  if (key) {
    if (picture) picture->sprite = sprite;
    // Picture and payment are separate: an amount that does not parse adds nothing to the balance
    // and is logged instead.
    if (const auto amount = parseDecimal(amountText)) {
      addToStoredInt(*services().prefs, key, *amount);
      playSound(services(), sound::Award);
    } else if (services().log) {
      services().log->error("award entry " + bc::cappedForLog(data) +
                            " has no whole amount; nothing paid");
    }
  }
  if (label) label->text = "+" + amountText;
}

// --- the record update ---

void ShowPageManager::saveData(int key, bool isNormal, int stars, int proNum, bool isFinsh) {
  // A scene opened directly that is no carousel stage has no record to write, unless it is one
  // of the player's songs, which keeps its own; practice and a watched replay write none.
  if (key < 0 || !runCounts()) {
    setActive(AwardObj, false);
    if (const std::string& scene = services().scenes->activeName();
        runCounts() && isSongStage(scene))
      recordSongRun(*services().prefs, scene, stars, proNum, isFinsh, services().log);
    return;
  }
  bc::Prefs& prefs = *services().prefs;
  // The record guards the first-clear award: both are stored together or, after a kill, neither.
  bc::PrefsBatch batch(prefs);
  prefs.setInt(prefkey::CurrentFinishStage, key);

  const std::string recordKey = stageRecordKey(key, isNormal);
  const auto record = readStageRecord(prefs, recordKey, services().log);
  // No readable record means no award and no write to it, since there is no status to tell a first
  // clear from a repeat.
  if (!record) return;
  // The status is -1 for a mode not yet opened, 0 for an open one and 1 for a finished one.
  const int s = record->status;

  if (isFinsh) {
    setActive(AwardObj, true);
    refreshAward(Award1, awardEntry(AwardLists::lastCommonAwardDatas, key));
    // Uses the status from before this run, so the first-clear award goes out only on the run that
    // turns 0 into 1.
    if (s == 0) refreshAward(Award2, awardEntry(AwardLists::lastFirstAwardDatas, key));
  } else {
    setActive(AwardObj, false);
  }

  // Stars and percentage keep their best values separately: a record of 2 stars and 60 percent,
  // followed by a 1-star win, becomes 2 stars and 100 percent.
  const int t = std::max(record->stars, stars);
  const int p = std::max(record->percent, proNum);
  if (isFinsh) {
    prefs.setString(recordKey, formatStageRecord({1, t, p}));
    if (isNormal) {
      // Finishing the normal mode opens the special one.
      const std::string specialKey = stageRecordKey(key, false);
      const auto special = readStageRecord(prefs, specialKey, services().log);
      // Only an unopened record is replaced; one already open or finished keeps its progress when
      // the normal mode is won again.
      if (special && special->status == -1) prefs.setString(specialKey, "0#0#0");
    }
  } else if (s == 0) {
    prefs.setString(recordKey, formatStageRecord({0, t, p}));
  }
}

// Looked up for each use instead of being stored, so no pointer is left behind when a runner is
// destroyed. Callers must handle null.
RunnerLink* ShowPageManager::runner() const {
  return runnerOf(*this);
}

void registerRunpagesComponents(bc::ComponentRegistry& registry) {
  registry.add<ShowPageManager>("ShowPageManager");
  registry.add<PauseManager>("PauseManager");
  registry.add<SongProgress>("SongProgress");
  registry.add<SuccessBurst>("SuccessBurst");
}
