/*
 * Runs the stage carousel: turns drags into a target position, eases the scroll view towards it
 * while no drag is on, and moves the selection. onCreate seeds and unlocks the records before it
 * draws the cards from them. After that selectCard changes currentMusicIndex, and
 * refreshCurrentMusicItem draws a card's record and sets currentMusicLineCanShow, which
 * currentChoice passes on as playable. The last refresh must therefore be the one for the selected
 * card. The small helpers tolerate null objects and short lists, so an incomplete scene shows
 * blanks.
 */
#include "select/ScrollRectHelper.h"

#include "select/PracticeSetup.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/AwardLists.h"
#include "core/GmaeAtribute.h"
#include "core/SavedData.h"
#include "core/StageRecords.h"
#include "core/TextFields.h"
#include "platform/ads/ads.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/registry.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "platform/time/clock.h"
#include "select/LoadingCard.h"
#include "select/LoadingManager.h"
#include "select/StageStart.h"

namespace {

// Card children by index.
constexpr size_t kDiscChild = 1;
constexpr size_t kStarRowChild = 2;
constexpr size_t kCompletionChild = 3;
constexpr size_t kLockPanelChild = 4;
constexpr size_t kSpecialLockChild = 5;
constexpr size_t kLockTextChild = 1;

// Returns by value, with an empty T for an index outside the list: null for a card, an empty
// string for a title, 0 for a start time. That also covers currentMusicIndex at -1.
template <class T>
T entry(const std::vector<T>& list, int i) {
  return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)] : T{};
}

bc::Object* child(bc::Object* o, size_t i) {
  return o ? o->child(i) : nullptr;
}

void setActive(bc::Object* o, bool active) {
  if (o) o->setActive(active);
}

void setText(bc::Object* o, const std::string& text) {
  if (auto* t = o ? o->get<bc::Text>() : nullptr) t->text = text;
}

void setSprite(bc::Object* o, std::shared_ptr<const bc::Picture> sprite) {
  if (auto* img = o ? o->get<bc::UiImage>() : nullptr) img->sprite = std::move(sprite);
}

}  // namespace

// Only the scene-set members are named here; the working state in the header stays out.
void ScrollRectHelper::describe(bc::Fields<ScrollRectHelper>& f) {
  f("listItem", &ScrollRectHelper::listItem)("titleList", &ScrollRectHelper::titleList)(
      "stageName", &ScrollRectHelper::stageName)("lightControl", &ScrollRectHelper::lightControl)(
      "musicClips", &ScrollRectHelper::musicClips)(
      "musicStartTime", &ScrollRectHelper::musicStartTime)("unLockValues",
                                                           &ScrollRectHelper::unLockValues)(
      "commonAwardDatas", &ScrollRectHelper::commonAwardDatas)("firstAwardDatas",
                                                               &ScrollRectHelper::firstAwardDatas)(
      "MusicLine", &ScrollRectHelper::MusicLine)("starSprite0", &ScrollRectHelper::starSprite0)(
      "starSprite1", &ScrollRectHelper::starSprite1)("CoverObj", &ScrollRectHelper::CoverObj)(
      "TitleText", &ScrollRectHelper::TitleText)(
      "MainAudioSource", &ScrollRectHelper::MainAudioSource)("TabLeft0Button",
                                                             &ScrollRectHelper::TabLeft0Button)(
      "TabLeft1Button", &ScrollRectHelper::TabLeft1Button)("TabRight0Button",
                                                           &ScrollRectHelper::TabRight0Button)(
      "TabRight1Button", &ScrollRectHelper::TabRight1Button)("FlgTask", &ScrollRectHelper::FlgTask)(
      "smooting", &ScrollRectHelper::smooting)("pageCount", &ScrollRectHelper::pageCount);
  f.method("switchLeftTabHandler", &ScrollRectHelper::switchLeftTabHandler)
      .method("switchRightTabHandler", &ScrollRectHelper::switchRightTabHandler)
      .method("BtnLeftGo", &ScrollRectHelper::BtnLeftGo)
      .method("BtnRightGo", &ScrollRectHelper::BtnRightGo)
      .method("startMusicHandler", &ScrollRectHelper::startMusicHandler);
}

ScrollRectHelper::~ScrollRectHelper() {
  // A newer carousel may already have put itself in instance; an older one going away must not
  // clear it.
  if (instance == this) instance = nullptr;
}

void ScrollRectHelper::onCreate() {
  instance = this;
  AwardLists::lastCommonAwardDatas = commonAwardDatas;
  AwardLists::lastFirstAwardDatas = firstAwardDatas;
  if (listItem.size() > static_cast<size_t>(kMaxCards)) {
    // Records stop at stage 20: further cards could never be drawn or unlocked.
    if (auto* log = services().log)
      log->error("ScrollRectHelper: " + std::to_string(listItem.size()) +
                 " cards, only the first " + std::to_string(kMaxCards) + " are used");
    // Hidden before the resize, which drops the surplus cards from the list.
    for (size_t k = kMaxCards; k < listItem.size(); ++k) setActive(listItem[k], false);
    listItem.resize(kMaxCards);
  }

  srect = object().get<bc::ScrollView>();
  if (srect) {
    srect->addBeginDragListener([this] { OnBeginDrag(); });
    srect->addEndDragListener([this] { OnEndDrag(); });
  }
  MusicLineCG = MusicLine ? MusicLine->get<bc::AlphaGroup>() : nullptr;
  musicLineArgs = bc::TweenOptions{
      .time = kMusicLineFadeTime,
      .onUpdate = [this](float v) { MusicLineOnUpdate(v); },
      .onComplete = [this] { MusicLineOnComplete(); },
  };

  // The order matters: records are seeded first, then opened by stars, so the card drawing below
  // reads the final state.
  InitData();
  refreshStagesLockStatus();
  handShowcase();

  // A page index is a stage index, so pages hold one card each whatever the scene says.
  const int perPage = std::max(pageCount, 1);
  // Index of the last page, and -1 without cards. With five cards, one per page, it is 4 and the
  // loop adds 0.25, 0.5, 0.75 and 1 to the leading 0. One card gives 0: the loop does not run, so
  // nothing is divided by zero.
  pageIndex = static_cast<float>(cardCount() / perPage - 1);
  listPageValue.assign(1, 0.0f);
  if (cardCount() > 0)
    for (int b = 1; static_cast<float>(b) <= pageIndex; ++b)
      listPageValue.push_back(static_cast<float>(b) / pageIndex);

  // Each refresh can also write the shared currentMusicLineCanShow, FlgTask and music line, so
  // these end up describing a later card; clickLeftTab at the end refreshes the selected card once
  // more.
  for (int k = 0; k < cardCount(); ++k) refreshCurrentMusicItem(k, true);

  if (cardCount() > 0) {
    int i = services().prefs->getInt(prefkey::CurrentFinishStage);
    if (i < 0 || static_cast<float>(i) > pageIndex) {
      // A stage that is no longer in the carousel: open on the first one.
      if (auto* log = services().log)
        log->error("ScrollRectHelper: CurrentFinishStage " + std::to_string(i) +
                   " is not a card; opening on card 0");
      i = 0;
    }
    targetPos = pageValue(i);
    // Set at once, so the carousel opens on the card instead of gliding there.
    setScrollPosition(targetPos);
    selectCard(i);
    if (entry(musicClips, i)) PlayMusic(i);
  }
  clickLeftTab();
}

void ScrollRectHelper::onUpdate() {
  if (!isDrag) {
    // Each frame covers a share of the remaining distance, so the glide slows as it nears the
    // target. At 1/60 s and smooting 5 the share is about 0.083; the cap at 1 stops a frame longer
    // than 0.2 s from overshooting.
    const float t = std::min(deltaTime() * smooting, 1.0f);
    const float now = scrollPosition();
    setScrollPosition(now + (targetPos - now) * t);
  }
  if (currentMusicImage) currentMusicImage->rotateLocal({0, 0, deltaTime() * kDiscSpeed});
}

void ScrollRectHelper::OnBeginDrag() {
  isDrag = true;
  dragStartTime = getCurrentMillis();
  startTempPos = scrollPosition();
  // Stores whether the record is playable, then hides the line; OnEndDrag brings it back from that
  // stored flag if the page did not change.
  showMusicLine(false, true, true);
}

void ScrollRectHelper::OnEndDrag() {
  isDrag = false;
  dragEndTime = getCurrentMillis();
  // Unsigned subtraction: the 32-bit clock may wrap between the two readings.
  dragSpanTime =
      static_cast<int>(static_cast<uint32_t>(dragEndTime) - static_cast<uint32_t>(dragStartTime));
  const float now = scrollPosition();
  const float moved = now - startTempPos;
  // A drag within one clock tick has no measurable speed: it counts as slow.
  const float speed = dragSpanTime > 0 ? std::abs(moved) / static_cast<float>(dragSpanTime) : 0.0f;

  // Slow drag: the nearest page wins, and a tie keeps the lower one because the comparison is
  // strict. With pages at 0, 0.25, 0.5, 0.75 and 1, stopping at 0.3 picks page 1.
  if (speed < kSwipeSpeed) {
    int best = 0;
    for (int p = 1; p < static_cast<int>(listPageValue.size()); ++p)
      if (std::abs(now - listPageValue[static_cast<size_t>(p)]) <
          std::abs(now - listPageValue[static_cast<size_t>(best)]))
        best = p;
    targetPos = pageValue(best);
    nowindex = static_cast<float>(best);
  } else {
    // The threshold 0.0012 times 5000 already rounds to 6, so c - 1 is at least 5 and the cap
    // makes each swipe four pages. Example: 0.3 moved in 150 ms is 0.002, c is 10 and steps is 4;
    // from page 5 of 0 to 7 the result is clamped to 7.
    const int c = static_cast<int>(std::nearbyint(speed * 5000.0f));
    const int steps = std::min(c - 1, kMaxSwipePages);
    const float page =
        moved > 0 ? nowindex + static_cast<float>(steps) : nowindex - static_cast<float>(steps);
    // The upper bound is raised to 0 because pageIndex is -1 without cards, and std::clamp
    // requires that its low bound does not exceed the high one.
    nowindex = std::clamp(page, 0.0f, std::max(pageIndex, 0.0f));
    targetPos = pageValue(static_cast<int>(nowindex));
  }

  const int page = static_cast<int>(nowindex);
  // Back on the same page, or no card there: the selection stays, and the music line hidden at
  // drag begin returns if the record was playable.
  if (page == currentMusicIndex || page >= cardCount()) {
    showMusicLine(false, true, false);
    return;
  }
  if (currentMusicImage) currentMusicImage->setEuler({0, 0, 0});
  // The card being left may show its special record; it goes back to the normal one while
  // currentMusicIndex still names it.
  refreshCurrentMusicItem(currentMusicIndex, true);
  clickLeftTab();
  selectCard(page);
  // Repeated after selectCard because it refreshes the card in currentMusicIndex: this call draws
  // the new card and updates currentMusicLineCanShow from its record.
  clickLeftTab();
  // Without a clip of its own the new stage leaves the previous preview playing.
  if (entry(musicClips, page)) PlayMusic(page);
}

void ScrollRectHelper::switchLeftTabHandler() {
  // A click on the tab already selected is ignored; a refresh would start a playable stage's music
  // line fade over.
  if (!currentIsNormal) clickLeftTab();
}

void ScrollRectHelper::switchRightTabHandler() {
  if (currentIsNormal) clickRightTab();
}

void ScrollRectHelper::BtnLeftGo() {
  nowindex = std::clamp(nowindex - 1, 0.0f, std::max(pageIndex, 0.0f));
  targetPos = pageValue(static_cast<int>(nowindex));
}

void ScrollRectHelper::BtnRightGo() {
  nowindex = std::clamp(nowindex + 1, 0.0f, std::max(pageIndex, 0.0f));
  targetPos = pageValue(static_cast<int>(nowindex));
}

void ScrollRectHelper::handShowcase() {
  bc::AdsService* ads = services().ads;
  if (!ads) return;
  std::vector<bc::ShowcaseItem> items;
  for (int i = 0; i < static_cast<int>(listItem.size()); ++i) {
    const bc::Object* card = listItem[static_cast<size_t>(i)];
    const bc::UiImage* cover = card ? card->get<bc::UiImage>() : nullptr;
    const std::string scene = entry(stageName, i);
    // Only cards with a cover picture and a real scene are handed over. A missing title is passed
    // as an empty string.
    if (!cover || !cover->sprite || scene.empty() || scene == "-1") continue;
    items.push_back({cover->sprite, entry(titleList, i)});
  }
  ads->setShowcase(std::move(items));
}

StageChoice ScrollRectHelper::currentChoice() const {
  const bc::Object* card = entry(listItem, currentMusicIndex);
  const bc::UiImage* cover = card ? card->get<bc::UiImage>() : nullptr;
  // With nothing selected the index is -1 and the text entries are empty; mayStart then turns the
  // choice down.
  return {.index = currentMusicIndex,
          .isNormal = currentIsNormal,
          .playable = currentMusicLineCanShow,
          .scene = entry(stageName, currentMusicIndex),
          .lightControl = entry(lightControl, currentMusicIndex),
          .title = entry(titleList, currentMusicIndex),
          .cover = cover ? cover->sprite : nullptr};
}

void ScrollRectHelper::startMusicHandler() {
  startStage(currentChoice(), services());
}

void ScrollRectHelper::clickLeftTab() {
  currentIsNormal = true;
  if (currentMusicIndex >= 0) refreshCurrentMusicItem(currentMusicIndex, true);
  setActive(TabLeft0Button, false);
  setActive(TabRight1Button, false);
  setActive(TabLeft1Button, true);
  setActive(TabRight0Button, true);
}

void ScrollRectHelper::clickRightTab() {
  currentIsNormal = false;
  if (currentMusicIndex >= 0) refreshCurrentMusicItem(currentMusicIndex, false);
  setActive(TabLeft1Button, false);
  setActive(TabRight0Button, false);
  setActive(TabLeft0Button, true);
  setActive(TabRight1Button, true);
}

void ScrollRectHelper::refreshCurrentMusicItem(int musicKey, bool isNormal) {
  if (musicKey < 0 || musicKey >= cardCount()) return;
  bc::Object* card = listItem[static_cast<size_t>(musicKey)];
  bc::Object* lockPanel = child(card, kLockPanelChild);
  bc::Object* specialLock = child(card, kSpecialLockChild);
  // Both lock markers and the flag are cleared first, as the branches below only switch on what
  // applies. FlgTask is one object shared by the cards, so the latest refresh decides it.
  setActive(lockPanel, false);
  setActive(specialLock, false);
  setActive(FlgTask, false);

  const bc::Prefs* prefs = services().prefs;
  bc::Log* log = services().log;
  // Read in both modes: FlgTask shows when the special record's status is 0, whichever mode is
  // being drawn.
  const auto special = readStageRecord(*prefs, stageRecordKey(musicKey, false), log);
  std::optional<StageRecord> record;
  if (isNormal) {
    record = readStageRecord(*prefs, stageRecordKey(musicKey, true), log);
    if (special && special->status == 0) setActive(FlgTask, true);
  } else {
    record = special;
  }
  // Without a record the card keeps its old stars and label, and currentMusicLineCanShow keeps its
  // value.
  if (!record) return;
  if (record->status == 0 && !isNormal) setActive(FlgTask, true);

  bc::Object* stars = child(card, kStarRowChild);
  auto lightStars = [&](int lit) {
    // Children below `lit` get the lit sprite: 2 lights children 0 and 1 and leaves child 2 unlit.
    for (size_t j = 0; j < 3; ++j)
      setSprite(child(stars, j), static_cast<int>(j) < lit ? starSprite1 : starSprite0);
  };
  bc::Object* completion = child(card, kCompletionChild);
  const std::string percent = "完成度:" + std::to_string(record->percent) + "%";
  switch (record->status) {
    // Locked. The normal record shows the stars owned and required, such as 12/20; the special one
    // shows its own marker. Completion and stars appear as zero whatever the record holds, and the
    // stage counts as not playable.
    case -1:
      if (isNormal) {
        setText(child(lockPanel, kLockTextChild),
                " 需要" + std::to_string(GmaeAtribute::currentOwnStars) + "/" +
                    std::to_string(entry(unLockValues, musicKey)));
        setActive(lockPanel, true);
      } else {
        setActive(specialLock, true);
      }
      setText(completion, "完成度:0%");
      lightStars(0);
      currentMusicLineCanShow = false;
      showMusicLine(false, false, false);
      break;
    case 1:
      lightStars(record->stars);
      setText(completion, percent);
      currentMusicLineCanShow = true;
      showMusicLine(true, false, false);
      break;
    // Playable like status 1, but the stars stay unlit whatever the record's stars field says.
    case 0:
      setText(completion, percent);
      lightStars(0);
      currentMusicLineCanShow = true;
      showMusicLine(true, false, false);
      break;
    default:
      break;
  }
}

void ScrollRectHelper::showMusicLine(bool isShow, bool useCache, bool setCache) {
  // Three uses: useCache with setCache stores the playable flag and follows isShow; useCache alone
  // ignores isShow and follows the stored flag; without useCache isShow decides. A drag uses the
  // first at its begin and the second when it ends on the same page.
  if (useCache && setCache) lastMusicLineCacheFlg = currentMusicLineCanShow;
  const bool show = useCache && !setCache ? lastMusicLineCacheFlg : isShow;
  // One fade at a time: a fade left running would show the line again after a hide.
  if (musicLineFade_) tweens().stop(musicLineFade_);
  musicLineFade_ = 0;
  if (!MusicLine) return;
  if (show) {
    MusicLine->setActive(true);
    musicLineFade_ = tweens().value(*MusicLine, 0.0f, 1.0f, musicLineArgs);
  } else {
    // Alpha goes to 0 before hiding, so the next show starts transparent even before its fade
    // first updates.
    MusicLineOnUpdate(0);
    MusicLine->setActive(false);
  }
}

void ScrollRectHelper::MusicLineOnUpdate(float value) {
  if (MusicLineCG) MusicLineCG->alpha = value;
}

void ScrollRectHelper::MusicLineOnComplete() {
  musicLineFade_ = 0;
  if (MusicLine) MusicLine->setActive(true);
}

void ScrollRectHelper::PlayMusic(int index) {
  if (!MainAudioSource) return;
  MainAudioSource->stop();
  std::shared_ptr<const bc::AudioClip> clip;
  if (index >= 0 && static_cast<size_t>(index) < musicClips.size()) {
    std::string error;
    // Works on the list's own element rather than on a copy from entry. If it yields no clip, the
    // source gets a null clip instead of keeping the previous preview.
    clip = musicClips[static_cast<size_t>(index)].get(error);
    if (!clip && !error.empty())
      if (bc::Log* log = services().log) log->error("ScrollRectHelper: preview " + error);
  }
  MainAudioSource->setClip(std::move(clip));
  MainAudioSource->setTime(entry(musicStartTime, index));
  MainAudioSource->play();
}

int ScrollRectHelper::getCurrentMillis() {
  // May come out negative once the 32-bit clock passes the int range; only differences taken as
  // unsigned are meaningful. A drag begun at 0xFFFFFFF0 and ended at 0x10 lasted 32 ms.
  return static_cast<int>(services().clock->currentMillis32());
}

void ScrollRectHelper::InitData() {
  seedStageRecords(*services().prefs, services().log);
}

int ScrollRectHelper::getStageStars(const std::string& key) {
  return stageStars(*services().prefs, key, services().log);
}

int ScrollRectHelper::getCurrentOwnStars() {
  return ownedStars(*services().prefs, cardCount(), services().log);
}

void ScrollRectHelper::refreshStagesLockStatus() {
  // Opening a record changes no stars: the total counted for the pass is the one to store.
  GmaeAtribute::currentOwnStars =
      openStagesByStars(*services().prefs, cardCount(), unLockValues, services().log);
}

int ScrollRectHelper::cardCount() const {
  return static_cast<int>(listItem.size());
}

float ScrollRectHelper::pageValue(int page) const {
  // A page outside the list reads as 0, the carousel's start.
  return entry(listPageValue, page);
}

float ScrollRectHelper::scrollPosition() const {
  return srect ? srect->horizontalNormalizedPosition() : 0.0f;
}

void ScrollRectHelper::setScrollPosition(float v) {
  if (srect) srect->setHorizontalNormalizedPosition(v);
}

void ScrollRectHelper::selectCard(int index) {
  // Draws no record and leaves the tabs alone: callers follow with clickLeftTab. A card without a
  // picture clears the cover, and one without a disc child leaves nothing for onUpdate to turn.
  currentMusicIndex = index;
  bc::Object* card = entry(listItem, index);
  currentMusicImage = child(card, kDiscChild);
  const bc::UiImage* picture = card ? card->get<bc::UiImage>() : nullptr;
  setSprite(CoverObj, picture ? picture->sprite : nullptr);
  if (TitleText) TitleText->text = entry(titleList, index);
}

void registerSelectComponents(bc::ComponentRegistry& registry) {
  registry.add<ScrollRectHelper>("ScrollRectHelper");
  registry.add<LoadingManager>("LoadingManager");
  registry.add<PracticeSetup>("PracticeSetup");
  registry.add<LoadingCard>("LoadingCard");
}
