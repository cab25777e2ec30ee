// The stage carousel of the home scene. Its start button starts the selected stage
// (select/StageStart.h).
//
// One card per page in a horizontal scroll view on the controller's own object. A drag moves the
// carousel; at its end the carousel glides to a page (a slow drag snaps to the nearest page, a
// fast swipe jumps four pages) and the stage on that page becomes the selection: cover, title,
// turning disc and music preview. Each card shows its stage records (core/StageRecords.h); two
// tabs switch the selected card between the normal and the special mode; the music line fades in
// when the selected record is playable. At creation the stage records are seeded and the unlock
// pass runs, and the carousel opens on "CurrentFinishStage", the stage played last.
//
// Card layout: the card's own Image is the stage cover; its children by index: 1 disc (Image),
// 2 star row (children 0..2 star Images), 3 completion label (Text), 4 lock panel (child 1 is its
// Text), 5 special lock marker. Child 0 is free for the card's frame.
//
// The scroll view's drag begin / end reach the controller through listeners it adds at creation:
// the scene must not wire them to the scroll view's onBeginDrag / onEndDrag as well.
//
// The per-stage lists are written in the home scene from the carousel blocks of
// assets/stages/*.json. At most 20 cards are used (the stage records end at 20); a card whose
// stageName is "-1" stands for a stage not yet built, and its lightControl entry names when it
// opens. Lists shorter than listItem read as empty entries.
//
// The award lists are copied to core/AwardLists.h at creation, for the stage scenes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/assets/lazy_asset.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/behaviour/behaviour.h"
#include "platform/image/picture.h"
#include "platform/scene/registry.h"
#include "platform/tween/tween.h"
#include "platform/ui/widgets.h"
#include "select/StageStart.h"

class ScrollRectHelper : public bc::Behaviour {
 public:
  // The carousel of the open home scene; cleared when that carousel is destroyed.
  static inline ScrollRectHelper* instance = nullptr;

  static constexpr int kMaxCards = 20;
  // Below this speed (scroll units per millisecond) a drag end snaps to the nearest page.
  static constexpr float kSwipeSpeed = 0.0012f;
  static constexpr int kMaxSwipePages = 4;
  static constexpr float kDiscSpeed = -10.0f;  // degrees per second about z
  static constexpr float kMusicLineFadeTime = 2.0f;

  // --- per-stage lists, scene-set, indexed by stage ---
  std::vector<bc::Object*> listItem;  // the stage cards, in carousel order
  std::vector<std::string> titleList;
  std::vector<std::string> stageName;     // scene name; "-1": not yet available
  std::vector<std::string> lightControl;  // "a#b" headlights; for "-1" the opening text
  // Loaded when its card is first selected; entries may be empty.
  std::vector<bc::LazyAsset<bc::AudioClip>> musicClips;
  std::vector<float> musicStartTime;          // preview start, seconds
  std::vector<int> unLockValues;              // owned stars that open the normal record
  std::vector<std::string> commonAwardDatas;  // paid on every finish, "kind#amount"
  std::vector<std::string> firstAwardDatas;   // paid on the first finish of a record

  // --- other scene-set fields ---
  bc::Object* MusicLine = nullptr;                 // needs an AlphaGroup
  std::shared_ptr<const bc::Picture> starSprite0;  // unlit star
  std::shared_ptr<const bc::Picture> starSprite1;  // lit star
  bc::Object* CoverObj = nullptr;                  // needs an Image
  bc::Text* TitleText = nullptr;
  bc::AudioSource* MainAudioSource = nullptr;
  bc::Object* TabLeft0Button = nullptr;   // normal tab, unselected
  bc::Object* TabLeft1Button = nullptr;   // normal tab, selected
  bc::Object* TabRight0Button = nullptr;  // special tab, unselected
  bc::Object* TabRight1Button = nullptr;  // special tab, selected
  bc::Object* FlgTask = nullptr;
  float smooting = 5;
  int pageCount = 1;

  // --- working state ---
  bc::AlphaGroup* MusicLineCG = nullptr;
  bc::ScrollView* srect = nullptr;
  float pageIndex = 0;
  std::vector<float> listPageValue{0.0f};
  float targetPos = 0;
  float nowindex = 0;
  bool isDrag = false;
  int currentMusicIndex = -1;
  bc::Object* currentMusicImage = nullptr;
  bool currentIsNormal = true;
  bool currentMusicLineCanShow = true;
  bool lastMusicLineCacheFlg = false;
  bc::TweenOptions musicLineArgs;
  int dragStartTime = 0;
  int dragEndTime = 0;
  int dragSpanTime = 0;
  float startTempPos = 0;

  static void describe(bc::Fields<ScrollRectHelper>& f);

  ~ScrollRectHelper() override;
  void onCreate() override;
  void onUpdate() override;

  // Scroll view drag begin and end.
  void OnBeginDrag();
  void OnEndDrag();

  // Buttons of the home scene.
  void switchLeftTabHandler();
  void switchRightTabHandler();
  void BtnLeftGo();
  void BtnRightGo();
  // Starts the selected stage in the selected mode (startStage), or shows why it cannot.
  void startMusicHandler();
  // The card selected now, as a stage start takes it.
  StageChoice currentChoice() const;

  void clickLeftTab();
  void clickRightTab();
  void refreshCurrentMusicItem(int musicKey, bool isNormal);
  void showMusicLine(bool isShow, bool useCache, bool setCache);
  void MusicLineOnUpdate(float value);
  void MusicLineOnComplete();
  void PlayMusic(int index);
  int getCurrentMillis();

  // Stage seeding (first run only).
  void InitData();
  // Stars field of the record under `key`; 0 without a record.
  int getStageStars(const std::string& key);
  // Stars of both records of every stage card.
  int getCurrentOwnStars();
  // Counts the owned stars into GmaeAtribute::currentOwnStars and opens the normal records whose
  // requirement is met.
  void refreshStagesLockStatus();

 private:
  // Hands the ads service the built stages' covers and titles, which its local video plays.
  void handShowcase();
  bc::TweenId musicLineFade_ = 0;

  int cardCount() const;
  float pageValue(int page) const;
  float scrollPosition() const;
  void setScrollPosition(float v);
  // The selection's disc, cover and title; the preview is the caller's.
  void selectCard(int index);
};

void registerSelectComponents(bc::ComponentRegistry& registry);
