// The home scene's controller: the tab bar, the top bar, the tall-screen layout, the back key with
// its exit page, the wallet operations with the two video offers and the heart purchase, the car
// shop and the ranking page.
//
// At creation, in this order: the instance slot, the daily energy top-up, the first-run wallet
// seeding with the hand-over of the chosen car to GmaeAtribute::currentCarObj, the measure of the
// main camera's visible area, the tall-screen layout, the home tab, and the shop list. On its
// first frame, when the store cannot be written this session, the confirm dialog says so.
//
// The wallet lives only in the preferences store; every addition saturates at the int limit and
// is followed by refreshTopBar. Purchases go through the confirm dialog (HintManager), which
// checks and charges the diamonds before it runs the action given here; the video offers go
// through the video dialog (VideoManager) and the ads adapter, which run the reward action only
// after a finished video.
//
// Shop entry layout: child 3 of an entry holds three children, exactly one of them shown: 0 the
// price panel (its first Text shows the price), 1 the choose panel, 2 the in-use marker.
// CarObjList, ShopItemCostData and CarHelpLineNum need an entry for every shop entry; a scene whose
// lists fall short does not load (the error names the list).
//
// Ranking view layout: SortScrollView's child 0 is the viewport, whose child 0 is the content of
// at least ten rows; in a row child 2 is the name label and child 4 the score label. MySortObj:
// child 0's child 0 the rank label, child 2 the name label, child 4 the score label.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/WalletView.h"
#include "platform/behaviour/behaviour.h"
#include "platform/image/picture.h"
#include "platform/scene/registry.h"
#include "platform/ui/widgets.h"

class MainPageController : public bc::Behaviour, public WalletView {
 public:
  // The controller of the open home scene; null once that scene is gone, so a stage scene's
  // refreshTopBar call through it changes nothing.
  static inline MainPageController* instance = nullptr;

  using Sprite = std::shared_ptr<const bc::Picture>;

  // Tab pictures: not selected (0) / selected (1).
  Sprite HomeSprite0, HomeSprite1;
  Sprite ShopSprite0, ShopSprite1;
  Sprite SortSprite0, SortSprite1;
  Sprite MineSprite0, MineSprite1;
  bc::Object* HomePage = nullptr;
  bc::Object* ShopPage = nullptr;
  bc::Object* MinePage = nullptr;
  bc::Object* MessagePage = nullptr;
  bc::UiImage* TabHome = nullptr;
  bc::UiImage* TabShop = nullptr;
  bc::UiImage* TabSort = nullptr;
  bc::UiImage* TabMine = nullptr;
  // Blocks of the home layout moved down on very tall screens.
  bc::Object* ItemsObj = nullptr;
  bc::Object* TitleObj = nullptr;
  bc::Object* TabsObj = nullptr;
  bc::Object* MusicListObj = nullptr;
  bc::Object* ShopScrollView = nullptr;  // with a RectTransform; resized on tall screens
  bc::Object* SortScrollView = nullptr;
  bc::Object* MySortObj = nullptr;
  bc::Object* MessageScrollView = nullptr;  // with a RectTransform; resized on tall screens
  // Width and height of the main camera's visible area, measured at creation.
  float screenWidth = 0;
  float screenHeight = 0;
  std::vector<bc::Object*> ShopCarMainList;  // one shop entry per car
  std::vector<bc::Template> CarObjList;      // one car template per car, same order
  std::vector<int> ShopItemCostData{0, 100, 200, 300, 400, 500};  // prices in diamonds
  std::vector<int> CarHelpLineNum;                                // guide-line length per car
  int TotalShandianNum = 10;  // energy cap, denominator of the energy label
  int TotalFuhuoNum = 10;     // denominator of the revive-heart label
  bc::Text* MainShandianText = nullptr;
  bc::Text* MainZuanshiText = nullptr;
  bc::Text* MainFuhuoText = nullptr;
  bc::Object* ExitPage = nullptr;
  // The close buttons of the scene's dialogs and sub-pages, topmost first: Escape presses the
  // first one that is shown, and opens the exit page only when none is.
  std::vector<bc::Object*> EscapeCloses;

  static constexpr int kEnergyVideoLimit = 4;  // rewards per date
  static constexpr int kEnergyVideoReward = 2;
  static constexpr int kDiamondVideoLimit = 3;
  static constexpr int kDiamondVideoReward = 100;
  static constexpr int kHeartCost = 200;
  static constexpr int kSortRows = 10;

  static void describe(bc::Fields<MainPageController>& f);

  ~MainPageController() override;
  void onCreate() override;
  // The back key: closes the topmost open dialog, or with none open shows the exit page.
  void onUpdate() override;

  // --- tabs ---
  void HomeHandler();
  void ShopHandler();
  void SortHandler();
  void MineHandler();
  void ShowMessagePage();

  // Rewrites the three top-bar labels from the store; a missing label is skipped.
  void refreshTopBar() override;
  // Daily energy top-up to TotalShandianNum.
  void initMainShandian();
  // First-run wallet seeding; then the stored car becomes GmaeAtribute::currentCarObj.
  void InitData();

  // --- exit page ---
  void ExitGameHandler();
  void CloseExitPageHandler();

  // --- wallet ---
  void addMainShandianCallback(int num);
  void addZuanshiNum(int addNum);
  void AddFuhuoTimes(int num);
  // Video rewards: today's counter of the kind + 1, then the amount.
  void addMainShandianVedioCallback(int num);
  void addZuanshiVedioNum(int addNum);
  // The top bar's add buttons: energy video, diamond video, heart purchase.
  void AddMainShandianHandler();
  void AddMainZuanshiHandler();
  void AddMainFuhuoHandler();

  // --- shop ---
  // Redraws every shop entry from the store.
  void refreshShopItemData();
  void BuyItemHandler(int index);
  void UpLoadItemHandler(int index);
  // Line styles affect nothing: the first only records the choice, the second does nothing.
  void UpLoadLineHandler(int index);
  void BuyLineHandler(int index);

  // --- ranking ---
  // Fills the ranking rows and the player's own row with the fixed sample entries.
  void initSortData();

 private:
  void switchTab(int tabNum);
  void SetBasicValues();
  void initMainPage();
  void buyItemCallBack(int index);

  std::string today() const;

  bool storeNoticeChecked_ = false;
};

// Shown on the home page when the store fell back to memory.
inline constexpr const char* kUnsavedNotice = "存档无法写入，本次进度不会保存";

void registerHomeComponents(bc::ComponentRegistry& registry);
