/*
 * Drives the home scene: tab pages, top bar, wallet changes, car shop, ranking list and exit page.
 * Creation prepares the stored wallet, picks the car, fits the layout to the screen and opens the
 * home tab. Balances, owned cars and the chosen car live in the preferences, so handlers write
 * there and then redraw through refreshTopBar or refreshShopItemData. Purchases and rewarded
 * videos go through HintManager and VideoManager, whose callbacks run later and find the page
 * through the static instance instead of a captured pointer.
 */
#include "home/MainPageController.h"

#include <cmath>
#include <string>

#include "core/GmaeAtribute.h"
#include "core/SavedData.h"
#include "core/Sounds.h"
#include "dialogs/DialogAnimation.h"
#include "dialogs/HintManager.h"
#include "home/AdsManager.h"
#include "home/TallScreenLayout.h"
#include "home/VideoManager.h"
#include "platform/input/input_state.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "platform/render/render_components.h"
#include "platform/scene/registry.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "platform/time/clock.h"

namespace {

// This helper and the two below accept null, so a scene that leaves a reference unset skips that
// one change and the rest of the page still updates.
void setActive(bc::Object* o, bool active) {
  if (o) o->setActive(active);
}

void setSprite(bc::UiImage* image, const MainPageController::Sprite& sprite) {
  if (image) image->sprite = sprite;
}

void setText(bc::Object* o, const std::string& text) {
  if (!o) return;
  if (auto* label = o->get<bc::Text>()) label->text = text;
}

// The camera the player looks through: the first active camera tagged "MainCamera", else the
// first active camera, as the renderer picks it.
const bc::Camera* findMainCamera(const bc::Object& o, const bc::Camera*& firstActive) {
  // An inactive object ends the search for its whole subtree. Otherwise the walk is depth first: a
  // tagged camera returns at once, while the first untagged one is only noted in firstActive.
  if (!o.activeInHierarchy()) return nullptr;
  if (auto* cam = o.get<bc::Camera>(); cam && cam->enabled()) {
    if (o.tag() == "MainCamera") return cam;
    if (!firstActive) firstActive = cam;
  }
  for (const auto& child : o.children())
    if (const bc::Camera* found = findMainCamera(*child, firstActive)) return found;
  return nullptr;
}

const bc::Camera* mainCameraOf(const bc::ObjectHost& host) {
  const auto* world = dynamic_cast<const bc::World*>(&host);
  if (!world) return nullptr;
  // Shared by the searches of all roots, so a tagged camera under a later root still wins over an
  // untagged one found earlier.
  const bc::Camera* firstActive = nullptr;
  for (const auto& root : world->roots())
    if (const bc::Camera* found = findMainCamera(*root, firstActive)) return found;
  return firstActive;
}

// The key is a prefix followed by the zero-based list index, so the order of ShopCarMainList
// decides which saved entry belongs to which car. Reordering that list would hand a player's
// ownership to a different car.
std::string shopItemKey(size_t index) {
  return std::string(prefkey::ShopItem) + std::to_string(index);
}

}  // namespace

void MainPageController::describe(bc::Fields<MainPageController>& f) {
  using C = MainPageController;
  f("HomeSprite0", &C::HomeSprite0)("HomeSprite1", &C::HomeSprite1);
  f("ShopSprite0", &C::ShopSprite0)("ShopSprite1", &C::ShopSprite1);
  f("SortSprite0", &C::SortSprite0)("SortSprite1", &C::SortSprite1);
  f("MineSprite0", &C::MineSprite0)("MineSprite1", &C::MineSprite1);
  f("HomePage", &C::HomePage)("ShopPage", &C::ShopPage)("MinePage", &C::MinePage);
  f("MessagePage", &C::MessagePage);
  f("TabHome", &C::TabHome)("TabShop", &C::TabShop)("TabSort", &C::TabSort)("TabMine", &C::TabMine);
  f("ItemsObj", &C::ItemsObj)("TitleObj", &C::TitleObj)("TabsObj", &C::TabsObj);
  f("MusicListObj", &C::MusicListObj);
  f("ShopScrollView", &C::ShopScrollView)("SortScrollView", &C::SortScrollView);
  f("MySortObj", &C::MySortObj)("MessageScrollView", &C::MessageScrollView);
  f("ShopCarMainList", &C::ShopCarMainList)("CarObjList", &C::CarObjList);
  f("ShopItemCostData", &C::ShopItemCostData)("CarHelpLineNum", &C::CarHelpLineNum);
  // Every shop entry needs its car, price and guide-line length: a shorter list fails the load.
  f.check([](const C& m) -> std::string {
    // An empty text means the lists fit; longer lists pass too. With 5 shop entries, 4 prices and
    // 3 line lengths, both complaints come back joined by "; ". The shop methods index CarObjList
    // and ShopItemCostData by entry with no size check of their own and rely on this one.
    const size_t entries = m.ShopCarMainList.size();
    std::string why;
    auto need = [&](const char* name, size_t size) {
      if (size >= entries) return;
      why += (why.empty() ? "" : "; ") + std::string(name) + " has " + std::to_string(size) +
             " entries, ShopCarMainList has " + std::to_string(entries);
    };
    need("CarObjList", m.CarObjList.size());
    need("ShopItemCostData", m.ShopItemCostData.size());
    need("CarHelpLineNum", m.CarHelpLineNum.size());
    return why;
  });
  f("TotalShandianNum", &C::TotalShandianNum)("TotalFuhuoNum", &C::TotalFuhuoNum);
  f("MainShandianText", &C::MainShandianText)("MainZuanshiText", &C::MainZuanshiText);
  f("MainFuhuoText", &C::MainFuhuoText)("ExitPage", &C::ExitPage)("EscapeCloses", &C::EscapeCloses);

  f.method("HomeHandler", &C::HomeHandler)
      .method("ShopHandler", &C::ShopHandler)
      .method("SortHandler", &C::SortHandler)
      .method("MineHandler", &C::MineHandler)
      .method("ShowMessagePage", &C::ShowMessagePage)
      .method("refreshTopBar", &C::refreshTopBar)
      .method("ExitGameHandler", &C::ExitGameHandler)
      .method("CloseExitPageHandler", &C::CloseExitPageHandler)
      .method("AddMainShandianHandler", &C::AddMainShandianHandler)
      .method("AddMainZuanshiHandler", &C::AddMainZuanshiHandler)
      .method("AddMainFuhuoHandler", &C::AddMainFuhuoHandler)
      .method("refreshShopItemData", &C::refreshShopItemData)
      .method("BuyItemHandler", &C::BuyItemHandler)
      .method("UpLoadItemHandler", &C::UpLoadItemHandler)
      .method("UpLoadLineHandler", &C::UpLoadLineHandler)
      .method("BuyLineHandler", &C::BuyLineHandler)
      .method("initSortData", &C::initSortData);
}

MainPageController::~MainPageController() {
  // Both pointers are cleared only while they still point here, so a page destroyed after its
  // successor was created leaves the successor in place.
  if (instance == this) instance = nullptr;
  if (WalletView::shown == this) WalletView::shown = nullptr;
}

void MainPageController::onCreate() {
  instance = this;
  WalletView::shown = this;
  // The order matters. The wallet has to be topped up and seeded before switchTab, which ends by
  // drawing the top bar, and SetBasicValues has to measure the screen before initMainPage uses the
  // width and height.
  initMainShandian();
  InitData();
  SetBasicValues();
  initMainPage();
  switchTab(1);
  refreshShopItemData();
}

void MainPageController::onUpdate() {
  // On the first frame, when every dialog of the scene exists.
  if (!storeNoticeChecked_) {
    // Set before the test, so the notice is considered once per page, whether or not it could be
    // shown.
    storeNoticeChecked_ = true;
    if (services().prefs->unsaved() && HintManager::instance)
      HintManager::instance->ShowDialog("提示", kUnsavedNotice, 0, false, nullptr);
  }
  const bc::InputState* input = services().input;
  if (!input || !input->escapePressed) return;
  // Back closes what is in front first, through its own close button, so the dialog's own
  // closing (its animation, what it stops) runs as if pressed.
  for (bc::Object* close : EscapeCloses) {
    // Entries are tried in list order and the first active one with a button takes the press, so
    // the list order decides which of two open dialogs closes first. An active entry without a
    // button is passed over.
    if (!close || !close->activeInHierarchy()) continue;
    if (auto* button = close->get<bc::Button>()) {
      button->click();
      return;
    }
  }
  // Reached only when no listed close button took the press.
  setActive(ExitPage, true);
}

// --- tabs ---

void MainPageController::HomeHandler() {
  switchTab(1);
}
void MainPageController::ShopHandler() {
  switchTab(2);
}
void MainPageController::SortHandler() {
  switchTab(3);
}
void MainPageController::MineHandler() {
  switchTab(4);
}
void MainPageController::ShowMessagePage() {
  switchTab(5);
}

void MainPageController::switchTab(int tabNum) {
  // Any other number leaves pages and pictures alone and still refreshes the top bar.
  if (tabNum >= 1 && tabNum <= 5) {
    // The ranking tab (3) hides every page: the ranking view lies beneath them all.
    setActive(HomePage, tabNum == 1);
    setActive(ShopPage, tabNum == 2);
    setActive(MinePage, tabNum == 4);
    setActive(MessagePage, tabNum == 5);
    // The notices page has no tab of its own and leaves the pictures as they were.
    if (tabNum != 5) {
      setSprite(TabHome, tabNum == 1 ? HomeSprite1 : HomeSprite0);
      setSprite(TabShop, tabNum == 2 ? ShopSprite1 : ShopSprite0);
      setSprite(TabSort, tabNum == 3 ? SortSprite1 : SortSprite0);
      setSprite(TabMine, tabNum == 4 ? MineSprite1 : MineSprite0);
    }
  }
  refreshTopBar();
}

// Reads the stored balances afresh, so code that changes one has to call this before the player
// sees it. The totals after the slash are no cap here: a stored 12 with a total of 10 is shown as
// 12/10.
void MainPageController::refreshTopBar() {
  const bc::Prefs& prefs = *services().prefs;
  const int energy = prefs.getInt(prefkey::MainShandian, 0);
  const int diamonds = prefs.getInt(prefkey::MainZuanshi, 0);
  const int hearts = prefs.getInt(prefkey::MainFuhuo, 0);
  if (MainShandianText)
    MainShandianText->text = std::to_string(energy) + "/" + std::to_string(TotalShandianNum);
  if (MainZuanshiText) MainZuanshiText->text = std::to_string(diamonds);
  if (MainFuhuoText)
    MainFuhuoText->text = std::to_string(hearts) + "/" + std::to_string(TotalFuhuoNum);
}

void MainPageController::initMainShandian() {
  topUpDailyEnergy(*services().prefs, todayText(*services().clock), TotalShandianNum);
}

void MainPageController::InitData() {
  // The number is checked at both ends before it is used as an index, the sign first, because -1
  // cast to size_t would become a huge value. With an empty car list currentCarObj stays as it
  // was.
  const int carNo = seedWallet(*services().prefs, TotalShandianNum, services().log);
  if (carNo >= 0 && static_cast<size_t>(carNo) < CarObjList.size()) {
    GmaeAtribute::currentCarObj = CarObjList[static_cast<size_t>(carNo)];
    return;
  }
  // A stored car number the list does not have: run with the first car, keep the stored value.
  if (!CarObjList.empty()) {
    if (services().log)
      services().log->error("CurrentCarNo " + std::to_string(carNo) +
                            " names no car; the first car is used");
    GmaeAtribute::currentCarObj = CarObjList.front();
  }
}

// --- layout ---

void MainPageController::SetBasicValues() {
  const bc::Camera* cam = mainCameraOf(host());
  if (!cam) return;
  const bc::Vec3 p = cam->object().position();
  // The third coordinate is the camera's distance from the plane z = 0. The top right corner less
  // the camera position is half the visible area when the camera looks at its centre, hence the
  // doubling below: camera x 0 and corner x 2.8 give a width of 5.6.
  const bc::Vec3 c = cam->viewportToWorld(bc::Vec3(1, 1, std::fabs(p.z)));
  screenWidth = 2 * (c.x - p.x);
  screenHeight = 2 * (c.y - p.y);
}

void MainPageController::initMainPage() {
  // Without a measured area (no camera) nothing changes.
  if (!(screenWidth > 0)) return;
  // The ratio is height over width, so an area 20 high and 10 wide gives 2. The test above guards
  // this division, and being written as a negation it also stops a width that is not a number. An
  // empty result leaves the page as the scene placed it.
  const auto layout = tallScreenLayout(screenHeight / screenWidth);
  if (!layout) return;
  auto moveDown = [](bc::Object* o, float d) {
    // A positive distance moves down in world space. The shift is relative to the present
    // position, so running the layout twice would move everything twice.
    if (o) o->setPosition(o->position() + bc::Vec3(0, -d, 0));
  };
  moveDown(ItemsObj, layout->itemsDown);
  moveDown(TitleObj, layout->titleDown);
  moveDown(TabsObj, layout->tabsDown);
  moveDown(MusicListObj, layout->musicListDown);
  auto resize = [](bc::Object* o, bc::Vec2 size) {
    if (auto* rect = o ? o->get<bc::RectTransform>() : nullptr) rect->setSize(size);
  };
  resize(ShopScrollView, layout->shopViewSize);
  resize(MessageScrollView, layout->messageViewSize);
}

// --- exit page ---

void MainPageController::ExitGameHandler() {
  // Ending the application belongs to the app loop; the scene manager carries the request.
  services().scenes->requestQuit();
}

void MainPageController::CloseExitPageHandler() {
  setActive(ExitPage, false);
}

// --- wallet ---

std::string MainPageController::today() const {
  // Asks the clock on each call instead of keeping the date, so the daily video keys move on while
  // the page stays open.
  return todayText(*services().clock);
}

void MainPageController::addMainShandianCallback(int num) {
  addToStoredInt(*services().prefs, prefkey::MainShandian, num);
  refreshTopBar();
}

void MainPageController::addZuanshiNum(int addNum) {
  addToStoredInt(*services().prefs, prefkey::MainZuanshi, addNum);
  refreshTopBar();
}

void MainPageController::AddFuhuoTimes(int num) {
  addToStoredInt(*services().prefs, prefkey::MainFuhuo, num);
  refreshTopBar();
}

void MainPageController::addMainShandianVedioCallback(int num) {
  // The date of the reward, not of the offer: a video watched across midnight counts tomorrow.
  {
    // The batch keeps the day's count and the reward together in the store. The top bar is redrawn
    // after it has closed.
    bc::PrefsBatch batch(*services().prefs);
    addToStoredInt(*services().prefs, prefkey::ShandianVideo + today(), 1);
    addToStoredInt(*services().prefs, prefkey::MainShandian, num);
  }
  refreshTopBar();
}

void MainPageController::addZuanshiVedioNum(int addNum) {
  {
    // The same pairing as for energy, under a key of its own, so the two daily limits are counted
    // separately.
    bc::PrefsBatch batch(*services().prefs);
    addToStoredInt(*services().prefs, prefkey::ZuanshiVideo + today(), 1);
    addToStoredInt(*services().prefs, prefkey::MainZuanshi, addNum);
  }
  refreshTopBar();
}

void MainPageController::AddMainShandianHandler() {
  // The key ends in the date, so a new day starts from the default 0 without any reset. The count
  // rises in addMainShandianVedioCallback and not here, so merely opening the offer uses up
  // nothing.
  const int watched = services().prefs->getInt(prefkey::ShandianVideo + today(), 0);
  if (watched >= kEnergyVideoLimit) {
    if (HintManager::instance)
      HintManager::instance->ShowDialog("今日已达观看上限", "", 0, false, nullptr);
    return;
  }
  // The reward goes to whichever home page is open when the video finishes.
  if (VideoManager::instance)
    VideoManager::instance->ShowDialog("获得体力×2", [] {
      if (instance) instance->addMainShandianVedioCallback(kEnergyVideoReward);
    });
}

void MainPageController::AddMainZuanshiHandler() {
  const int watched = services().prefs->getInt(prefkey::ZuanshiVideo + today(), 0);
  if (watched >= kDiamondVideoLimit) {
    if (HintManager::instance)
      HintManager::instance->ShowDialog("今日已达观看上限", "", 0, false, nullptr);
    return;
  }
  if (VideoManager::instance)
    VideoManager::instance->ShowDialog("获得钻石×100", [] {
      // The instance is looked up when the callback runs, not when the offer opens. If no home
      // page exists at that moment, nothing is added.
      if (instance) instance->addZuanshiVedioNum(kDiamondVideoReward);
    });
}

void MainPageController::AddMainFuhuoHandler() {
  // The confirm dialog checks and charges the diamonds before it adds the heart.
  if (HintManager::instance)
    HintManager::instance->ShowDialog("购买复活爱心×1", "需花费200钻石", kHeartCost, true, [] {
      // The dialog calls this inside its own batch, after writing the charge, so the heart is
      // stored together with its cost. AddFuhuoTimes also redraws the top bar.
      if (!instance) return;
      instance->AddFuhuoTimes(1);
      playSound(instance->services(), sound::Purchase);
    });
}

// --- shop ---

void MainPageController::refreshShopItemData() {
  const bc::Prefs& prefs = *services().prefs;
  const int carNo = prefs.getInt(prefkey::CurrentCarNo, 0);
  for (size_t i = 0; i < ShopCarMainList.size(); ++i) {
    bc::Object* entry = ShopCarMainList[i];
    // The child order of an entry is fixed: child 3 holds the state views, and within it child 0
    // is the price panel, 1 marks an owned car and 2 the car in use. All three are hidden first,
    // then one is shown.
    bc::Object* holder = entry ? entry->child(3) : nullptr;
    if (!holder) continue;
    bc::Object* pricePanel = holder->child(0);
    setActive(pricePanel, false);
    setActive(holder->child(1), false);
    setActive(holder->child(2), false);
    if (prefs.getInt(shopItemKey(i), 0) != 0) {
      // With cars 0 and 2 owned and car 2 chosen, entry 0 shows child 1, entry 2 shows child 2 and
      // entry 1 shows its price.
      setActive(holder->child(static_cast<int>(i) == carNo ? 2 : 1), true);
    } else {
      setActive(pricePanel, true);
      if (auto* price = pricePanel ? pricePanel->getInChildren<bc::Text>() : nullptr)
        price->text = std::to_string(ShopItemCostData[i]);
    }
  }
}

void MainPageController::BuyItemHandler(int index) {
  // Once the index is known to name a shop entry, the check made at load guarantees that a price
  // exists for it.
  if (index < 0 || static_cast<size_t>(index) >= ShopCarMainList.size()) return;
  const int price = ShopItemCostData[static_cast<size_t>(index)];
  if (HintManager::instance)
    HintManager::instance->ShowDialog("确定解锁该车型", "需花费" + std::to_string(price) + "钻石",
                                      price, true, [index] {
                                        // The index is captured by value because the player
                                        // confirms after this method has returned.
                                        if (instance) instance->buyItemCallBack(index);
                                      });
}

// The confirm dialog has already charged the diamonds when this runs, so it only records
// ownership. Any stored value other than 0 counts as owned. The car is not put in use here; that
// takes UpLoadItemHandler.
void MainPageController::buyItemCallBack(int index) {
  services().prefs->setInt(shopItemKey(static_cast<size_t>(index)), 1);
  playSound(services(), sound::Purchase);
  refreshShopItemData();
}

void MainPageController::UpLoadItemHandler(int index) {
  if (index < 0 || static_cast<size_t>(index) >= ShopCarMainList.size()) return;
  services().prefs->setInt(prefkey::CurrentCarNo, index);
  // Set along with the stored number, so the choice takes effect at once and does not wait for
  // InitData to run on the next page.
  GmaeAtribute::currentCarObj = CarObjList[static_cast<size_t>(index)];
  refreshShopItemData();
}

void MainPageController::UpLoadLineHandler(int index) {
  services().prefs->setInt(prefkey::CurrentLineNo, index);
  refreshShopItemData();
}

void MainPageController::BuyLineHandler(int) {}

// --- ranking ---

void MainPageController::initSortData() {
  // Each step down the scroll view gives null when a level is missing, and null content ends the
  // loop before its first pass.
  bc::Object* viewport = SortScrollView ? SortScrollView->child(0) : nullptr;
  bc::Object* content = viewport ? viewport->child(0) : nullptr;
  for (int i = 0; content && i < kSortRows; ++i) {
    bc::Object* row = content->child(static_cast<size_t>(i));
    // Rows are filled in child order up to kSortRows, and the first missing row ends the loop, so
    // a shorter list is filled as far as it goes. Row 3 gets "username3" and 3000.
    if (!row) break;
    setText(row->child(2), "username" + std::to_string(i));
    setText(row->child(4), std::to_string(i * 1000));
  }
  if (!MySortObj) return;
  // The player's own row keeps name and score at children 2 and 4 like the others, but its rank
  // text sits one level deeper, inside the badge.
  if (bc::Object* badge = MySortObj->child(0)) setText(badge->child(0), "100");
  setText(MySortObj->child(2), "我");
  setText(MySortObj->child(4), "888");
}

// Covers the three behaviours of the home scene, so a single call makes them known to the
// registry.
void registerHomeComponents(bc::ComponentRegistry& registry) {
  registry.add<MainPageController>("MainPageController");
  registry.add<VideoManager>("VideoManager");
  registry.add<AdsManager>("AdsManager");
}
