/*
 * Builds the scene JSON for a stage's interface: the controls shown during the run, the start
 * card, the result page, a message dialog and the pause page. Small helpers make an object with
 * its RectTransform first and append drawing and click components to it; the page builders nest
 * those objects, and runPagesCanvas joins the pages under one canvas and attaches the managers.
 * Managers find their objects through path strings, so renaming or moving an object means changing
 * the paths that name it. Children draw in the order they are added, so shadows and panels must go
 * in before whatever lies on them.
 */
#include "stagebuilder/run_pages.h"

#include <string>

namespace stagebuilder {

namespace {

using bc::Vec2;
using bc::Vec3;
using bc::Vec4;
using scene::Json;

// A UI object: rectangle anchored at `anchor` (0..1 in the parent), at `pos` from it, `size` big.
Json rect(const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size) {
  // Both anchors are the same point, so sizeDelta is the rectangle's full size rather than a
  // margin. The RectTransform must stay the first component: the timing bars reach it as
  // components[0].
  Json o = scene::object(name);
  scene::add(o, "components",
             scene::component("RectTransform", {{"anchorMin", scene::vec(anchor)},
                                                {"anchorMax", scene::vec(anchor)},
                                                {"sizeDelta", scene::vec(size)},
                                                {"anchoredPosition", scene::vec(pos)}}));
  return o;
}

// A rectangle that fills its parent.
Json stretch(const std::string& name) {
  // With the anchors at opposite corners of the parent, sizeDelta is the difference from the
  // parent's size, and zero makes the two equal. A child anchored in a stretched group therefore
  // lands where it would in the group's parent.
  Json o = scene::object(name);
  scene::add(o, "components",
             scene::component("RectTransform", {{"anchorMin", scene::vec(Vec2(0))},
                                                {"anchorMax", scene::vec(Vec2(1))},
                                                {"sizeDelta", scene::vec(Vec2(0))}}));
  return o;
}

// raycastTarget defaults to true here and to false in sprite: a full-page shade takes the clicks
// that land on it, while a picture takes them just where the caller asks.
Json image(Vec4 color, bool raycast = true) {
  return scene::component("Image", {{"color", scene::color(color)}, {"raycastTarget", raycast}});
}

// Buttons pass true for raycast; icons, plates and shadows keep the default so that they don't
// take the click meant for what they decorate.
Json sprite(const char* name, Vec4 color = Vec4(1), bool raycast = false) {
  return scene::component(
      "Image", {{"sprite", name}, {"color", scene::color(color)}, {"raycastTarget", raycast}});
}

// Returns a component, not an object, so a caption can share an object with its plate, as the star
// counter does.
Json text(const std::string& s, int size, Vec4 color = Vec4(1)) {
  return scene::component("Text", {{"text", s},
                                   {"fontSize", size},
                                   {"color", scene::color(color)},
                                   {"alignment", "MiddleCenter"}});
}

// The position counts from the parent's centre with y upwards, and the text is centred in its box,
// so a label can change its text without being moved.
Json label(const std::string& name, const std::string& s, int size, Vec2 pos, Vec2 box,
           Vec4 color = Vec4(1)) {
  Json o = rect(name, Vec2(0.5f), pos, box);
  scene::add(o, "components", text(s, size, color));
  return o;
}

// A picture child centred at `pos` in its parent.
Json picture(const std::string& name, const char* file, Vec2 pos, Vec2 size, Vec4 color = Vec4(1)) {
  // The tint multiplies the picture, so the default white leaves its own colours as they are.
  Json o = rect(name, Vec2(0.5f), pos, size);
  scene::add(o, "components", sprite(file, color));
  return o;
}

// The soft shadow a plate casts: the plate's shape, dark, a little lower and wider.
Json shadow(const std::string& name, const char* shape, Vec2 anchor, Vec2 pos, Vec2 size) {
  // For a 136 by 136 disc this gives 148 by 144, moved down 8: the shadow shows 6 at each side and
  // 12 below, and its top edge stays 4 under the disc's. Add it to the parent before the plate, or
  // it darkens the plate instead of lying behind it.
  Json o = rect(name, anchor, pos + Vec2(0, -8), size + Vec2(12, 8));
  scene::add(o, "components", sprite(shape, Vec4(0, 0, 0, 0.35f)));
  return o;
}

// The home scene's palette.
const Vec4 kPanel{0.149f, 0.173f, 0.31f, 1};     // #262C4F
// The darker tone lies under other things: the button trays, the star counter's plate and the
// empty part of the progress bars.
const Vec4 kPanelDeep{0.086f, 0.1f, 0.196f, 1};  // #161932
const Vec4 kPanelLift{0.196f, 0.227f, 0.4f, 1};  // #323A66
const Vec4 kAccent{1.0f, 0.62f, 0.16f, 1};       // #FF9E29
const Vec4 kCool{0.239f, 0.545f, 1.0f, 1};       // #3D8BFF
const Vec4 kGold{1.0f, 0.824f, 0.247f, 1};       // #FFD23F
const Vec4 kSoft{0.788f, 0.808f, 0.902f, 1};     // #C9CEE6
const Vec4 kShade{0.02f, 0.024f, 0.047f, 0.6f};  // #05060C99
// The tint of the star sockets, which stay visible where no lit star covers them.
const Vec4 kUnlit{0.2f, 0.22f, 0.36f, 1};

// The timing block's place on each page and the height of its fullest bar.
constexpr float kTimingFailY = -150, kTimingSuccessY = -280, kTimingBarHeight = 56;
// The result page: its panel (centred at y = 40 at full height), the headline's y, and how much
// lower the fail page's headline and panel top sit (the height of the success page's star row).
const Vec2 kPanelSize{960, 1480};
// The full panel reaches from -700 to 780. On a fail its top drops to 540 and the headline from
// 620 to 380, both by kFailDrop, so the title keeps its distance from the panel's edge.
constexpr float kHeadlineY = 620, kFailDrop = 240;

// A pill button with an icon left of its caption; it calls `call` on `target`.
Json button(const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size, Vec4 color,
            const std::string& caption, int fontSize, const std::string& target,
            const std::string& call, const char* icon = nullptr) {
  // The children are the optional Icon and then Label, so Label is children[0] only when no icon
  // is given; confirmDialog relies on that. The picture is a raycast target because it is the area
  // that takes the click.
  Json b = rect(name, anchor, pos, size);
  scene::add(b, "components", sprite(kPillShape, color, true));
  scene::add(b, "components",
             scene::component("Button", {{"onClick", Json::array({scene::call(target, call)})}}));
  // The icon is half the button's height, and the caption moves right to make room. For the 520 by
  // 150 start button the icon is 75 wide with its centre at -260 + 93 = -167, and the shift is
  // 41.25.
  const float iconSize = size.y * 0.5f;
  const float shift = icon ? iconSize * 0.55f : 0;
  if (icon)
    scene::add(b, "children",
               picture("Icon", icon, Vec2(-size.x * 0.5f + size.y * 0.62f, 0), Vec2(iconSize)));
  // Narrowing the box by twice the shift keeps its right edge on the button's: 41.25 + 437.5 / 2 =
  // 260 for the start button. Without an icon the box is the whole button.
  Json cap = rect("Label", Vec2(0.5f), Vec2(shift, 0), Vec2(size.x - 2 * shift, size.y));
  scene::add(cap, "components", text(caption, fontSize));
  scene::add(b, "children", std::move(cap));
  return b;
}

// A round run button: a dark disc with a shadow, its icon (`Icon`, the picture the pages swap) and
// a caption under it.
void roundButton(Json& parent, const std::string& name, Vec2 pos, const char* icon,
                 const std::string& caption, const std::string& call) {
  // The button hangs from the parent's top right corner, so callers pass negative offsets. The
  // shadow is a sibling, not a child, since a child would draw over the disc; hiding the button
  // alone therefore leaves its shadow behind.
  const Vec2 size(136);
  scene::add(parent, "children", shadow(name + "Shadow", kRoundShape, Vec2(1, 1), pos, size));
  Json b = rect(name, Vec2(1, 1), pos, size);
  scene::add(b, "components", sprite(kRoundShape, kPanel, true));
  scene::add(
      b, "components",
      scene::component("Button", {{"onClick", Json::array({scene::call(kCanvasPath, call)})}}));
  // The icon sits 6 above the centre to leave the lower part of the disc to the caption. Its name
  // is part of the lineImage and lifeImage paths.
  scene::add(b, "children", picture("Icon", icon, Vec2(0, 6), Vec2(84)));
  Json cap = label("Caption", caption, 26, Vec2(0, -48), Vec2(130, 34), kSoft);
  scene::add(b, "children", std::move(cap));
  scene::add(parent, "children", std::move(b));
}

// The page's main button: Enter presses it.
Json primary(Json b) {
  // Looks the Button up by class, not by position, so the order of components doesn't matter. An
  // object without a Button comes back unchanged.
  for (Json& c : b["components"])
    if (c.value("class", "") == "Button") c["primary"] = true;
  return b;
}

// Builds the layer shown while the car drives. Its parts hang from the top corners, the top edge
// or the bottom edge, so they keep to the screen's border when its shape changes and leave the
// middle to the track.
Json runButtons() {
  Json run = stretch("RunUI");
  scene::add(run, "children",
             shadow("HomeShadow", kRoundShape, Vec2(0, 1), Vec2(100, -110), Vec2(120)));
  // Made by hand because roundButton pins to the right corner, has a fixed size and adds a
  // caption. The shadow above repeats this anchor, position and size, so change them together.
  Json home = rect("HomeButton", Vec2(0, 1), Vec2(100, -110), Vec2(120, 120));
  scene::add(home, "components", sprite(kRoundShape, kPanel, true));
  scene::add(home, "components",
             scene::component(
                 "Button", {{"onClick", Json::array({scene::call(
                                            kCanvasPath, "ShowPageManager.BackHomeHandler")})}}));
  scene::add(home, "children", picture("Icon", kHomeIcon, Vec2(0), Vec2(70)));
  scene::add(run, "children", std::move(home));

  // The star counter reads on a dark plate whatever the stage's colours behind it.
  const Vec2 plate(500, 104);
  scene::add(run, "children",
             shadow("StarCounterShadow", kPlateShape, Vec2(0.5f, 1), Vec2(0, -110), plate));
  // Plate and text are components of one object, so the path given as testText names the object
  // that holds the Text itself. The plate comes first to lie under the digits.
  Json counter = rect("StarCounter", Vec2(0.5f, 1), Vec2(0, -110), plate);
  scene::add(counter, "components", sprite(kPlateShape, kPanelDeep));
  scene::add(counter, "components", text("获得星数：0", 44, kGold));
  scene::add(run, "children", std::move(counter));

  // A thin line along the top edge fills with the song.
  const Vec2 line(1000, 10);
  Json progress = rect("SongProgress", Vec2(0.5f, 1), Vec2(0, -14), line);
  scene::add(progress, "components",
             sprite(kPillShape, Vec4(kPanelDeep.x, kPanelDeep.y, kPanelDeep.z, 0.7f)));
  // The fill has the same size as its track and starts at fillAmount 0, so the line is empty until
  // the SongProgress component, which gets its path below, raises the amount.
  Json fill = rect("Fill", Vec2(0.5f), Vec2(0), line);
  scene::add(fill, "components",
             scene::component("Image", {{"sprite", kPillShape},
                                        {"color", scene::color(kGold)},
                                        {"fillMethod", "Horizontal"},
                                        {"fillAmount", 0},
                                        {"raycastTarget", false}}));
  scene::add(progress, "children", std::move(fill));
  scene::add(progress, "components",
             scene::component("SongProgress",
                              {{"fill", std::string(kCanvasPath) + "/RunUI/SongProgress/Fill"}}));
  scene::add(run, "children", std::move(progress));

  roundButton(run, "LineButton", Vec2(-100, -110), kGuideIcon, "引导",
              "ShowPageManager.LineClickHandler");
  roundButton(run, "LightButton", Vec2(-100, -290), kHeadlightIcon, "车灯",
              "ShowPageManager.LightClickHandler");
  // The extra revive's button with its shadow in one group, which practice hides.
  Json life = stretch("LifeGroup");
  // LifeGroup fills RunUI, so the top right anchor means the same corner as for the two buttons
  // above, and this one continues their column in steps of 180.
  roundButton(life, "LifeButton", Vec2(-100, -470), kHeartAddIcon, "复活",
              "ShowPageManager.LifeClickHandler");
  scene::add(run, "children", std::move(life));

  // The tutorial hand of the first stage: shown and pulsed by the pages, never clicked.
  Json hand = rect("HandTarget", Vec2(0.5f, 0), Vec2(0, 480), Vec2(240, 240));
  // Starts hidden; the page manager gets its path as HandTargetObj.
  hand["active"] = false;
  scene::add(hand, "components", sprite(kHandIcon));
  scene::add(hand, "components", scene::component("AlphaGroup", {{"alpha", 0.8}}));
  // A child of the hand, so it shows, hides and moves with it. Its top edge is at -190 + 42 =
  // -148, which leaves 28 below the hand's lower edge at -120.
  Json caption = rect("Caption", Vec2(0.5f), Vec2(0, -190), Vec2(440, 84));
  scene::add(caption, "components",
             sprite(kPillShape, Vec4(kPanelDeep.x, kPanelDeep.y, kPanelDeep.z, 0.9f)));
  scene::add(caption, "components", text("点击屏幕转弯", 40));
  scene::add(hand, "children", std::move(caption));
  scene::add(run, "children", std::move(hand));
  return run;
}

// Builds the page that waits for the player. Unlike the other pages it is not set inactive, so it
// is what a freshly loaded stage shows over the run controls.
Json startPage(const StageDescription& stage) {
  Json page = stretch("StartPage");
  scene::add(page, "components", image(kShade));
  const Vec2 size(800, 1000);
  scene::add(page, "children", shadow("PanelShadow", kCardShape, Vec2(0.5f), Vec2(0, -80), size));
  Json panel = rect("Panel", Vec2(0.5f), Vec2(0, -80), size);
  scene::add(panel, "components", sprite(kCardShape, kPanel));
  // preserveAspect fits a cover of another shape inside the 560 by 420 box instead of stretching
  // it, so the title below is never covered.
  Json pic = rect("Cover", Vec2(0.5f), Vec2(0, 180), Vec2(560, 420));
  scene::add(pic, "components",
             scene::component("Image", {{"sprite", coverPicture(stage)},
                                        {"preserveAspect", true},
                                        {"raycastTarget", false}}));
  scene::add(panel, "children", std::move(pic));
  scene::add(panel, "children",
             label("Title", stage.title, 80, Vec2(0, -110), Vec2(760, 120), kGold));
  scene::add(panel, "children",
             label("Hint", "跟着节拍点击转弯", 42, Vec2(0, -210), Vec2(760, 70), kSoft));
  // The card must go in before the button, which lies over its lower part: the card spans -580 to
  // 420 in the page and the button -515 to -365.
  scene::add(page, "children", std::move(panel));
  // On the card, but the page's own child: the autoplayer and the scripts click it by that path.
  scene::add(
      page, "children",
      primary(button("StartButton", Vec2(0.5f), Vec2(0, -440), Vec2(520, 150), kAccent, "开 始", 60,
                     kCanvasPath, "ShowPageManager.StartGameHandler", kPlayIcon)));
  return page;
}

// One reward: an icon and an amount. The slot is hidden on its own as well as through AwardObj, so
// showing AwardObj alone shows no reward; the icon and "+0" are only starting values.
Json awardSlot(const std::string& name, Vec2 pos) {
  Json slot = rect(name, Vec2(0.5f), pos, Vec2(280, 120));
  slot["active"] = false;
  scene::add(slot, "components", sprite(kPillShape, kPanelLift));
  Json icon = rect("Icon", Vec2(0.5f), Vec2(-80, 0), Vec2(90, 90));
  scene::add(icon, "components", scene::component("Image", {{"sprite", kEnergyIcon}}));
  scene::add(slot, "children", std::move(icon));
  scene::add(slot, "children", label("Amount", "+0", 48, Vec2(40, 0), Vec2(170, 100), kGold));
  return slot;
}

// A row of three stars at `y` in the page: `Socket`s for the unlit shapes or `Star`s that pop.
Json starRow(const std::string& name, const std::string& item, float y, bool lit) {
  // The stars stand at x = -215, 0 and 215. The side ones are 170 wide and the middle one 200,
  // which leaves a gap of 30 between neighbours. The index goes into the name, giving Star0 to
  // Star2 from left to right.
  Json row = rect(name, Vec2(0.5f), Vec2(0, y), Vec2(680, 210));
  for (int i = 0; i < 3; ++i) {
    // The middle star sits higher and larger, as on a podium.
    const float lift = i == 1 ? 24.0f : 0.0f, size = i == 1 ? 200.0f : 170.0f;
    Json s = rect(item + std::to_string(i), Vec2(0.5f), Vec2(-215.0f + 215.0f * i, lift),
                  Vec2(size, size));
    // Lit stars start at scale zero and so can't be seen until something scales them up; the
    // sockets keep their normal size.
    if (lit) s["scale"] = scene::vec(Vec3(0));
    scene::add(s, "components", sprite(lit ? kStarIcon : kStarOffIcon, lit ? Vec4(1) : kUnlit));
    scene::add(row, "children", std::move(s));
  }
  return row;
}

// Builds one page for both outcomes. The fail and success parts lie in it together, and the page
// manager gets the path of each part to show those that fit. The two headlines must be the first
// children, because they carry the panels that everything else is drawn on.
Json resultPage() {
  Json page = stretch("GameResult");
  page["active"] = false;
  scene::add(page, "components", image(Vec4(0.02f, 0.024f, 0.047f, 1)));
  // The backdrop's own colour is opaque; how much of the stage shows through is decided by this
  // group's alpha, which starts at zero.
  scene::add(page, "components", scene::component("AlphaGroup", {{"alpha", 0.0}}));

  // One rounded panel carries the result; the page's fade shows the stage dimly around it. Each
  // headline brings its own panel (drawn first): the fail page has no star row, so its panel and
  // title sit lower by that row's height and no empty band opens under the title.
  const float panelBottom = 40 - kPanelSize.y / 2;
  // The panel is a child of the headline, so its page position is converted by subtracting the
  // headline's y. On success the height is 780 + 700 = 1480 and the offset 40 - 620 = -580. On a
  // fail they are 1240 and -80 - 380 = -460, and the bottom edge is still at -700.
  auto headlineWithPanel = [&](const std::string& name, float y, float panelTop) {
    Json head = rect(name, Vec2(0.5f), Vec2(0, y), Vec2(900, 180));
    const Vec2 size(kPanelSize.x, panelTop - panelBottom);
    const Vec2 at(0, (panelTop + panelBottom) / 2 - y);
    scene::add(head, "children", shadow("PanelShadow", kPageShape, Vec2(0.5f), at, size));
    Json panel = rect("Panel", Vec2(0.5f), at, size);
    scene::add(panel, "components", sprite(kPageShape, kPanel));
    scene::add(head, "children", std::move(panel));
    return head;
  };
  const float fullTop = 40 + kPanelSize.y / 2;

  Json failHead = headlineWithPanel("FailImage", kHeadlineY - kFailDrop, fullTop - kFailDrop);
  Json failTitle = stretch("Title");
  scene::add(failTitle, "components", text("挑战失败", 92, Vec4(1, 0.45f, 0.4f, 1)));
  scene::add(failHead, "children", std::move(failTitle));
  scene::add(page, "children", std::move(failHead));

  // The success headline carries the burst behind the stars and the unlit sockets (shown with it,
  // drawn before the star row); the lit stars pop up over them as the page's tween scales them.
  Json headline = headlineWithPanel("SuccessImage", kHeadlineY, fullTop);
  // Headline y 620 minus 220 is page y 400, the height of StarsRow, so the burst is centred behind
  // the stars. Moving kHeadlineY alone would part them.
  Json burst = picture("Burst", kBurstIcon, Vec2(0, -220), Vec2(600),
                       Vec4(kGold.x, kGold.y, kGold.z, 0.45f));
  scene::add(burst, "components", scene::component("SuccessBurst"));
  scene::add(headline, "children", std::move(burst));
  Json title = stretch("Title");
  scene::add(title, "components", text("挑战成功", 92, kGold));
  scene::add(headline, "children", std::move(title));
  // The same -220 puts each socket exactly under its lit star. The sockets belong to the headline
  // and so stay hidden on a fail, while StarsRow is a child of the page with its own path.
  scene::add(headline, "children", starRow("Sockets", "Socket", -220, false));
  scene::add(page, "children", std::move(headline));
  scene::add(page, "children", starRow("StarsRow", "Star", 400, true));

  // The Slider holds the value from 0 to 1 and the Fill child draws it. The manager gets both
  // paths, as processSlider and processFillObj.
  Json bar = rect("Process", Vec2(0.5f), Vec2(0, 190), Vec2(780, 40));
  scene::add(bar, "components", sprite(kPillShape, kPanelDeep));
  scene::add(bar, "components",
             scene::component("Slider", {{"minValue", 0.0}, {"maxValue", 1.0}, {"value", 0.0}}));
  Json fill = stretch("Fill");
  scene::add(fill, "components",
             scene::component("Image", {{"sprite", kPillShape},
                                        {"color", scene::color(kAccent)},
                                        {"fillMethod", "Horizontal"},
                                        {"fillAmount", 0.0},
                                        {"raycastTarget", false}}));
  scene::add(bar, "children", std::move(fill));
  scene::add(page, "children", std::move(bar));
  scene::add(page, "children", label("ProText", "0%", 56, Vec2(0, 105), Vec2(400, 90)));
  scene::add(page, "children", label("ResultInfo", "", 40, Vec2(0, 15), Vec2(900, 80), kSoft));

  // How early or late the turns were: one bar per bin, early left, and the mean under them.
  // The pages place it (under the revive line on a fail, under the awards on a success).
  Json timing = rect("Timing", Vec2(0.5f), Vec2(0, kTimingFailY), Vec2(720, 140));
  // Hidden at first and placed for a fail. There it spans -220 to -80, above the fail tray's top
  // at -270. On a success the awards take that place, and at y = -280 it fits between the slots'
  // lower edge at -210 and the success tray's top at -360, give or take 10.
  timing["active"] = false;
  Json bars = rect("Bars", Vec2(0.5f), Vec2(0, 10), Vec2(9 * 46, kTimingBarHeight));
  for (int i = 0; i < 9; ++i) {
    // Bar 4 is the middle one at x = 0; bars 0 and 8 stand at -184 and 184. A pitch of 46 with a
    // width of 36 leaves gaps of 10, and the height of 3 keeps an empty bin visible.
    Json bar =
        rect("Bar" + std::to_string(i), Vec2(0.5f, 0), Vec2((i - 4) * 46.0f, 0), Vec2(36, 3));
    // A pivot at the bottom edge lets a bar grow upwards from the base line when its height is
    // changed; with a centred pivot it would grow down through the line too. Index 0 is the
    // RectTransform that rect adds first.
    bar["components"][0]["pivot"] = scene::vec(Vec2(0.5f, 0));
    // Blue for early, gold for the middle bin and orange for late, matching the colours of the two
    // side labels.
    scene::add(bar, "components", sprite(kPillShape, i < 4 ? kCool : i > 4 ? kAccent : kGold));
    scene::add(bars, "children", std::move(bar));
  }
  scene::add(timing, "children", std::move(bars));
  // The bars stand on y = 10 - 28 = -18, and this line of height 3 is centred at -20, so its top
  // at -18.5 lies just under their feet.
  Json base = rect("Base", Vec2(0.5f), Vec2(0, 10 - kTimingBarHeight / 2 - 2), Vec2(9 * 46, 3));
  scene::add(base, "components", image(kSoft, false));
  scene::add(timing, "children", std::move(base));
  scene::add(timing, "children", label("Early", "早", 32, Vec2(-260, 0), Vec2(80, 50), kCool));
  scene::add(timing, "children", label("Late", "晚", 32, Vec2(260, 0), Vec2(80, 50), kAccent));
  scene::add(timing, "children", label("Mean", "", 32, Vec2(0, -48), Vec2(700, 40), kSoft));
  scene::add(page, "children", std::move(timing));

  Json award = rect("AwardObj", Vec2(0.5f), Vec2(0, -150), Vec2(700, 160));
  award["active"] = false;
  // The slots are 280 wide at -170 and 170, so they leave 60 between them.
  scene::add(award, "children", awardSlot("Award1", Vec2(-170, 0)));
  scene::add(award, "children", awardSlot("Award2", Vec2(170, 0)));
  scene::add(page, "children", std::move(award));

  // The buttons sit on solid trays: under the page's fade (to 0.7 on a fail) the falling car
  // would otherwise show through them. The pages fade the trays in with the page.
  Json fail = rect("FailButtons", Vec2(0.5f), Vec2(0, -480), Vec2(880, 420));
  fail["active"] = false;
  scene::add(fail, "components", sprite(kTrayShape, kPanelDeep));
  scene::add(fail, "components",
             scene::component("AlphaGroup", {{"alpha", 0.0}, {"ignoreParentGroups", true}}));
  // No icon is passed, so the caption stays in the middle of the button and the heart is added as
  // a separate child with its own component.
  Json revive = primary(button("ContinueButton", Vec2(0.5f), Vec2(0, 90), Vec2(560, 150), kAccent,
                               "复 活", 60, kCanvasPath, "ShowPageManager.ContinueGameHandler"));
  // The revive heart turns slowly beside the caption.
  Json heart = rect("Heart", Vec2(0, 0.5f), Vec2(90, 0), Vec2(96, 96));
  scene::add(heart, "components", sprite(kHeartIcon));
  scene::add(heart, "components", scene::component("HeartShowManager"));
  scene::add(revive, "children", std::move(heart));
  scene::add(fail, "children", std::move(revive));
  scene::add(fail, "children",
             button("RestartButton", Vec2(0.5f), Vec2(-205, -95), Vec2(390, 130), kCool, "重新开始",
                    44, kCanvasPath, "ButtonController.Restart", kRetryIcon));
  scene::add(fail, "children",
             button("HomeButton", Vec2(0.5f), Vec2(205, -95), Vec2(390, 130), kPanelLift,
                    "返回主页", 44, kCanvasPath, "ShowPageManager.GoHomeHandler", kHomeIcon));
  scene::add(page, "children", std::move(fail));

  // Three buttons of 270 at a pitch of 290 span -425 to 425 inside the tray's 880. Here the
  // primary button leads home, while on the fail tray it is the revive.
  Json success = rect("SuccessButtons", Vec2(0.5f), Vec2(0, -480), Vec2(880, 240));
  success["active"] = false;
  scene::add(success, "components", sprite(kTrayShape, kPanelDeep));
  scene::add(success, "components",
             scene::component("AlphaGroup", {{"alpha", 0.0}, {"ignoreParentGroups", true}}));
  scene::add(success, "children",
             button("RestartButton", Vec2(0.5f), Vec2(-290, 0), Vec2(270, 130), kCool, "再玩一次",
                    40, kCanvasPath, "ButtonController.Restart"));
  // Watches the run just played (its replay).
  scene::add(success, "children",
             button("ReplayButton", Vec2(0.5f), Vec2(0, 0), Vec2(270, 130), kCool, "回放", 40,
                    kCanvasPath, "ShowPageManager.WatchReplayHandler"));
  scene::add(success, "children",
             primary(button("HomeButton", Vec2(0.5f), Vec2(290, 0), Vec2(270, 130), kAccent,
                            "返回主页", 40, kCanvasPath, "ShowPageManager.GoHomeHandler")));
  scene::add(page, "children", std::move(success));
  return page;
}

// Builds an empty message box whose texts are filled in later. The outer HintDialog stays active
// because it carries HintManager; only the HintPage inside is hidden, so the manager isn't
// switched off with what it shows.
Json confirmDialog() {
  Json dialog = stretch("HintDialog");
  const std::string self = std::string(kCanvasPath) + "/HintDialog";
  Json page = stretch("HintPage");
  page["active"] = false;
  scene::add(page, "components", image(Vec4(0, 0, 0, 0.55f)));
  Json panel = rect("Panel", Vec2(0.5f), Vec2(0, 0), Vec2(860, 620));
  // The panel starts at scale zero, so activating HintPage alone shows just the shade; HintManager
  // gets the panel's path as AddDialogObj.
  panel["scale"] = scene::vec(Vec3(0));
  scene::add(panel, "components", sprite(kDialogShape, kPanel, true));
  scene::add(panel, "children", label("TitleText", "", 56, Vec2(0, 200), Vec2(780, 120), kGold));
  scene::add(panel, "children", label("InfoText", "", 42, Vec2(0, 40), Vec2(780, 160)));
  Json main = primary(button("MainButton", Vec2(0.5f), Vec2(0, -180), Vec2(420, 140), kAccent, "",
                             52, self, "HintManager.ButtonHandler"));
  // The button has no icon, so children[0] is its Label, renamed to match the ButtonText path
  // below. Passing an icon would rename the Icon instead. It must happen before the button is
  // moved into the panel.
  main["children"][0]["name"] = "ButtonText";
  scene::add(panel, "children", std::move(main));
  scene::add(panel, "children",
             button("CloseButton", Vec2(1, 1), Vec2(-60, -60), Vec2(90, 90), kPanelLift, "×", 56,
                    self, "HintManager.CloseHandler"));
  scene::add(page, "children", std::move(panel));
  scene::add(dialog, "children", std::move(page));

  // These paths repeat the names given above, from HintPage down to ButtonText, and nothing here
  // checks that they agree.
  const std::string panelPath = self + "/HintPage/Panel";
  scene::add(
      dialog, "components",
      scene::component("HintManager", {{"HintPage", self + "/HintPage"},
                                       {"AddDialogObj", panelPath},
                                       {"TitleText", panelPath + "/TitleText"},
                                       {"InfoText", panelPath + "/InfoText"},
                                       {"ButtonText", panelPath + "/MainButton/ButtonText"}}));
  return dialog;
}

// The pause page over everything: why the run paused, the 3-2-1 count-in, and the way on.
Json pausePage(double beatSeconds) {
  // The buttons call PauseManager on this object, not on the canvas as the run and result buttons
  // do, so the target path must lead to PauseControl.
  const std::string control = std::string(kCanvasPath) + "/PauseControl";
  const std::string page = control + "/PausePage";
  Json root = stretch("PauseControl");
  scene::add(root, "components",
             scene::component("PauseManager", {{"pausePage", page},
                                               {"buttons", page + "/Buttons"},
                                               {"reasonText", page + "/Reason"},
                                               {"countText", page + "/Count"},
                                               {"beatSeconds", beatSeconds}}));
  Json p = stretch("PausePage");
  // Only the inner page is hidden; the PauseControl above it stays active with its manager.
  p["active"] = false;
  scene::add(p, "components", image(Vec4(0.02f, 0.02f, 0.05f, 0.82f)));
  scene::add(p, "children", label("Title", "暂 停", 110, Vec2(0, 560), Vec2(900, 180), kAccent));
  scene::add(p, "children",
             label("Reason", "已暂停", 44, Vec2(0, 400), Vec2(960, 90), Vec4(0.85f, 0.88f, 1, 1)));
  scene::add(p, "children", label("Count", "", 240, Vec2(0, 80), Vec2(600, 320), kGold));
  // The buttons share a group so that they can be hidden as one. The count spans y -80 to 240 and
  // the resume button -40 to 120, so the two can't be shown together.
  Json buttons = stretch("Buttons");
  scene::add(buttons, "children",
             button("ResumeButton", Vec2(0.5f), Vec2(0, 40), Vec2(560, 160), kAccent, "继 续", 60,
                    control, "PauseManager.Resume"));
  scene::add(buttons, "children",
             button("RestartButton", Vec2(0.5f), Vec2(0, -170), Vec2(560, 140), kCool, "重新开始",
                    52, control, "PauseManager.Restart"));
  scene::add(buttons, "children",
             button("HomeButton", Vec2(0.5f), Vec2(0, -360), Vec2(560, 140), kPanelLift, "返回首页",
                    52, control, "PauseManager.GoHome"));
  scene::add(p, "children", std::move(buttons));
  scene::add(root, "children", std::move(p));
  return root;
}

}  // namespace

// The carousel index counts from zero and the picture names from one: index 0 gives
// icons/cover_stage1.svg. Whether the picture exists is not checked here.
std::string coverPicture(const StageDescription& stage) {
  return "icons/cover_stage" + std::to_string(stage.carousel.index + 1) + ".svg";
}

// Joins the pages in drawing order, with the dialog over the other pages and the pause page over
// the dialog. guideLinePath names an object outside this canvas and is passed on as given, as is
// beatSeconds, the length of a beat for the pause count-in.
scene::Json runPagesCanvas(const StageDescription& stage, const std::string& guideLinePath,
                           double beatSeconds) {
  scene::Json canvas = scene::object("Canvas");
  scene::add(canvas, "components", scene::component("Canvas"));
  scene::add(canvas, "components",
             scene::component("RectTransform", {{"sizeDelta", scene::vec(Vec2(1080, 1920))}}));
  scene::add(canvas, "children", runButtons());
  scene::add(canvas, "children", startPage(stage));
  scene::add(canvas, "children", resultPage());
  scene::add(canvas, "children", confirmDialog());
  scene::add(canvas, "children", pausePage(beatSeconds));

  const std::string c = kCanvasPath;
  const std::string r = c + "/GameResult";
  // Wires the page manager to the objects built above. lifeButton names the whole LifeGroup, so
  // that hiding it takes the shadow along, while lifeImage goes down to the icon inside. The
  // timing numbers are the constants used for the layout, so the manager's bar height and
  // positions can't drift from it.
  scene::add(
      canvas, "components",
      scene::component("ShowPageManager", {{"startPage", c + "/StartPage"},
                                           {"helpLineObj", guideLinePath},
                                           {"HandTargetObj", c + "/RunUI/HandTarget"},
                                           {"lineImage", c + "/RunUI/LineButton/Icon"},
                                           {"lineSprite0", kGuideIcon},
                                           {"lineSprite1", kGuideOnIcon},
                                           {"lifeButton", c + "/RunUI/LifeGroup"},
                                           {"lifeImage", c + "/RunUI/LifeGroup/LifeButton/Icon"},
                                           {"lifeSprite1", kHeartIcon},
                                           {"testText", c + "/RunUI/StarCounter"},
                                           {"GameResult", r},
                                           {"processSlider", r + "/Process"},
                                           {"processFillObj", r + "/Process/Fill"},
                                           {"proText", r + "/ProText"},
                                           {"resultInfoText", r + "/ResultInfo"},
                                           {"starsObj", r + "/StarsRow"},
                                           {"FailButtons", r + "/FailButtons"},
                                           {"SuccessButtons", r + "/SuccessButtons"},
                                           {"FailImage", r + "/FailImage"},
                                           {"SuccessImage", r + "/SuccessImage"},
                                           {"AwardObj", r + "/AwardObj"},
                                           {"Award1", r + "/AwardObj/Award1"},
                                           {"Award2", r + "/AwardObj/Award2"},
                                           {"starSprite", kStarIcon},
                                           {"ShandianSprite", kEnergyIcon},
                                           {"ZuanshiSprite", kDiamondIcon},
                                           {"FuhuoSprite", kHeartIcon},
                                           {"timingObj", r + "/Timing"},
                                           {"timingBars", r + "/Timing/Bars"},
                                           {"timingText", r + "/Timing/Mean"},
                                           {"timingBarHeight", kTimingBarHeight},
                                           {"timingFailY", kTimingFailY},
                                           {"timingSuccessY", kTimingSuccessY}}));
  // The restart buttons of the result page call ButtonController on kCanvasPath, so it has to sit
  // on the canvas itself, beside ShowPageManager.
  scene::add(canvas, "components", scene::component("ButtonController"));
  return canvas;
}

}  // namespace stagebuilder
