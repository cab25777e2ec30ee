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
  Json o = scene::object(name);
  scene::add(o, "components",
             scene::component("RectTransform", {{"anchorMin", scene::vec(Vec2(0))},
                                                {"anchorMax", scene::vec(Vec2(1))},
                                                {"sizeDelta", scene::vec(Vec2(0))}}));
  return o;
}

Json image(Vec4 color, bool raycast = true) {
  return scene::component("Image", {{"color", scene::color(color)}, {"raycastTarget", raycast}});
}

Json text(const std::string& s, int size, Vec4 color = Vec4(1)) {
  return scene::component("Text", {{"text", s},
                                   {"fontSize", size},
                                   {"color", scene::color(color)},
                                   {"alignment", "MiddleCenter"}});
}

Json label(const std::string& name, const std::string& s, int size, Vec2 pos, Vec2 box,
           Vec4 color = Vec4(1)) {
  Json o = rect(name, Vec2(0.5f), pos, box);
  scene::add(o, "components", text(s, size, color));
  return o;
}

// A button: a coloured rectangle with a caption that calls `call` on `target`.
Json button(const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size, Vec4 color,
            const std::string& caption, int fontSize, const std::string& target,
            const std::string& call) {
  Json b = rect(name, anchor, pos, size);
  scene::add(b, "components", image(color));
  scene::add(b, "components",
             scene::component("Button", {{"onClick", Json::array({scene::call(target, call)})}}));
  Json cap = stretch("Label");
  scene::add(cap, "components", text(caption, fontSize));
  scene::add(b, "children", std::move(cap));
  return b;
}

// The page's main button: Enter presses it.
Json primary(Json b) {
  for (Json& c : b["components"])
    if (c.value("class", "") == "Button") c["primary"] = true;
  return b;
}

const Vec4 kPanel{0.09f, 0.1f, 0.16f, 0.92f};
const Vec4 kAccent{1.0f, 0.62f, 0.16f, 1};
const Vec4 kCool{0.2f, 0.55f, 0.95f, 1};
const Vec4 kQuiet{0.32f, 0.34f, 0.42f, 1};
const Vec4 kGold{1.0f, 0.84f, 0.2f, 1};
const Vec4 kUnlit{0.2f, 0.2f, 0.28f, 0.7f};

Json runButtons() {
  Json run = stretch("RunUI");
  Json home = rect("HomeButton", Vec2(0, 1), Vec2(110, -110), Vec2(130, 130));
  scene::add(home, "components", scene::component("Image", {{"sprite", kHomeIcon}}));
  scene::add(home, "components",
             scene::component(
                 "Button", {{"onClick", Json::array({scene::call(
                                            kCanvasPath, "ShowPageManager.BackHomeHandler")})}}));
  scene::add(run, "children", std::move(home));
  Json counter = rect("StarCounter", Vec2(0.5f, 1), Vec2(0, -110), Vec2(640, 100));
  scene::add(counter, "components", text("获得星数：0", 44, kGold));
  scene::add(run, "children", std::move(counter));
  scene::add(run, "children",
             button("LineButton", Vec2(1, 1), Vec2(-110, -110), Vec2(140, 140), kCool, "引导", 36,
                    kCanvasPath, "ShowPageManager.LineClickHandler"));
  scene::add(run, "children",
             button("LightButton", Vec2(1, 1), Vec2(-110, -280), Vec2(140, 140), kCool, "车灯", 36,
                    kCanvasPath, "ShowPageManager.LightClickHandler"));
  scene::add(run, "children",
             button("LifeButton", Vec2(1, 1), Vec2(-110, -450), Vec2(140, 140), kCool, "复活", 36,
                    kCanvasPath, "ShowPageManager.LifeClickHandler"));
  // The tutorial hand of the first stage: shown and pulsed by the pages, never clicked.
  Json hand = rect("HandTarget", Vec2(0.5f, 0), Vec2(0, 460), Vec2(260, 260));
  hand["active"] = false;
  scene::add(hand, "components", image(Vec4(1, 1, 1, 0.9f), false));
  scene::add(hand, "components", scene::component("AlphaGroup", {{"alpha", 0.8}}));
  scene::add(hand, "children", label("Caption", "点击屏幕转弯", 40, Vec2(0, -190), Vec2(600, 80)));
  scene::add(run, "children", std::move(hand));
  return run;
}

Json startPage(const StageDescription& stage) {
  Json page = stretch("StartPage");
  scene::add(page, "components", image(Vec4(0.02f, 0.03f, 0.08f, 0.6f)));
  scene::add(page, "children", label("Title", stage.title, 88, Vec2(0, 360), Vec2(960, 160)));
  scene::add(
      page, "children",
      label("Hint", "跟着节拍点击转弯", 44, Vec2(0, 220), Vec2(960, 90), Vec4(0.85f, 0.88f, 1, 1)));
  scene::add(page, "children",
             primary(button("StartButton", Vec2(0.5f), Vec2(0, -320), Vec2(520, 170), kAccent,
                            "开 始", 64, kCanvasPath, "ShowPageManager.StartGameHandler")));
  return page;
}

Json awardSlot(const std::string& name, Vec2 pos) {
  Json slot = rect(name, Vec2(0.5f), pos, Vec2(260, 120));
  slot["active"] = false;
  Json icon = rect("Icon", Vec2(0.5f), Vec2(-70, 0), Vec2(100, 100));
  scene::add(icon, "components", scene::component("Image", {{"sprite", kEnergyIcon}}));
  scene::add(slot, "children", std::move(icon));
  scene::add(slot, "children", label("Amount", "+0", 48, Vec2(60, 0), Vec2(150, 100)));
  return slot;
}

Json resultPage() {
  Json page = stretch("GameResult");
  page["active"] = false;
  scene::add(page, "components", image(Vec4(0.02f, 0.02f, 0.05f, 1)));
  scene::add(page, "components", scene::component("AlphaGroup", {{"alpha", 0.0}}));

  scene::add(
      page, "children",
      label("FailImage", "挑战失败", 96, Vec2(0, 620), Vec2(900, 180), Vec4(1, 0.45f, 0.4f, 1)));
  // The unlit stars hang under the success headline (shown with it, drawn before the star row);
  // the lit ones pop up over them from nothing as the page's star tween scales them to 1.
  Json headline = label("SuccessImage", "挑战成功", 96, Vec2(0, 620), Vec2(900, 180), kGold);
  for (int i = 0; i < 3; ++i) {
    Json socket = rect("Socket" + std::to_string(i), Vec2(0.5f), Vec2(-210.0f + 210.0f * i, -220),
                       Vec2(180, 180));
    scene::add(socket, "components",
               scene::component("Image", {{"sprite", kStarIcon},
                                          {"color", scene::color(kUnlit)},
                                          {"raycastTarget", false}}));
    scene::add(headline, "children", std::move(socket));
  }
  scene::add(page, "children", std::move(headline));

  Json stars = rect("StarsRow", Vec2(0.5f), Vec2(0, 400), Vec2(680, 210));
  for (int i = 0; i < 3; ++i) {
    Json s =
        rect("Star" + std::to_string(i), Vec2(0.5f), Vec2(-210.0f + 210.0f * i, 0), Vec2(180, 180));
    s["scale"] = scene::vec(Vec3(0));
    scene::add(s, "components",
               scene::component("Image", {{"sprite", kStarIcon}, {"raycastTarget", false}}));
    scene::add(stars, "children", std::move(s));
  }
  scene::add(page, "children", std::move(stars));

  Json bar = rect("Process", Vec2(0.5f), Vec2(0, 170), Vec2(820, 56));
  scene::add(bar, "components", image(kQuiet));
  scene::add(bar, "components",
             scene::component("Slider", {{"minValue", 0.0}, {"maxValue", 1.0}, {"value", 0.0}}));
  Json fill = stretch("Fill");
  scene::add(fill, "components",
             scene::component("Image", {{"color", scene::color(kAccent)},
                                        {"fillMethod", "Horizontal"},
                                        {"fillAmount", 0.0},
                                        {"raycastTarget", false}}));
  scene::add(bar, "children", std::move(fill));
  scene::add(page, "children", std::move(bar));
  scene::add(page, "children", label("ProText", "0%", 52, Vec2(0, 80), Vec2(400, 90)));
  scene::add(page, "children",
             label("ResultInfo", "", 42, Vec2(0, -20), Vec2(960, 90), Vec4(0.85f, 0.88f, 1, 1)));

  Json award = rect("AwardObj", Vec2(0.5f), Vec2(0, -200), Vec2(700, 160));
  award["active"] = false;
  scene::add(award, "children", awardSlot("Award1", Vec2(-170, 0)));
  scene::add(award, "children", awardSlot("Award2", Vec2(170, 0)));
  scene::add(page, "children", std::move(award));

  Json fail = rect("FailButtons", Vec2(0.5f), Vec2(0, -520), Vec2(1000, 460));
  fail["active"] = false;
  Json revive = primary(button("ContinueButton", Vec2(0.5f), Vec2(0, 80), Vec2(520, 160), kAccent,
                               "复 活", 60, kCanvasPath, "ShowPageManager.ContinueGameHandler"));
  // The revive heart turns slowly beside the caption.
  Json heart = rect("Heart", Vec2(0, 0.5f), Vec2(80, 0), Vec2(100, 100));
  scene::add(heart, "components",
             scene::component("Image", {{"sprite", kHeartIcon}, {"raycastTarget", false}}));
  scene::add(heart, "components", scene::component("HeartShowManager"));
  scene::add(revive, "children", std::move(heart));
  scene::add(fail, "children", std::move(revive));
  scene::add(fail, "children",
             button("RestartButton", Vec2(0.5f), Vec2(-230, -130), Vec2(380, 140), kCool,
                    "重新开始", 48, kCanvasPath, "ButtonController.Restart"));
  scene::add(fail, "children",
             button("HomeButton", Vec2(0.5f), Vec2(230, -130), Vec2(380, 140), kQuiet, "返回主页",
                    48, kCanvasPath, "ShowPageManager.GoHomeHandler"));
  scene::add(page, "children", std::move(fail));

  Json success = rect("SuccessButtons", Vec2(0.5f), Vec2(0, -520), Vec2(1000, 460));
  success["active"] = false;
  scene::add(success, "children",
             button("RestartButton", Vec2(0.5f), Vec2(-230, -60), Vec2(380, 140), kCool, "再玩一次",
                    48, kCanvasPath, "ButtonController.Restart"));
  scene::add(success, "children",
             primary(button("HomeButton", Vec2(0.5f), Vec2(230, -60), Vec2(380, 140), kAccent,
                            "返回主页", 48, kCanvasPath, "ShowPageManager.GoHomeHandler")));
  scene::add(page, "children", std::move(success));
  return page;
}

Json confirmDialog() {
  Json dialog = stretch("HintDialog");
  const std::string self = std::string(kCanvasPath) + "/HintDialog";
  Json page = stretch("HintPage");
  page["active"] = false;
  scene::add(page, "components", image(Vec4(0, 0, 0, 0.55f)));
  Json panel = rect("Panel", Vec2(0.5f), Vec2(0, 0), Vec2(860, 620));
  panel["scale"] = scene::vec(Vec3(0));
  scene::add(panel, "components", image(kPanel));
  scene::add(panel, "children", label("TitleText", "", 56, Vec2(0, 200), Vec2(780, 120), kGold));
  scene::add(panel, "children", label("InfoText", "", 42, Vec2(0, 40), Vec2(780, 160)));
  Json main = primary(button("MainButton", Vec2(0.5f), Vec2(0, -180), Vec2(420, 140), kAccent, "",
                             52, self, "HintManager.ButtonHandler"));
  main["children"][0]["name"] = "ButtonText";
  scene::add(panel, "children", std::move(main));
  scene::add(panel, "children",
             button("CloseButton", Vec2(1, 1), Vec2(-60, -60), Vec2(90, 90), kQuiet, "×", 56, self,
                    "HintManager.CloseHandler"));
  scene::add(page, "children", std::move(panel));
  scene::add(dialog, "children", std::move(page));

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
  p["active"] = false;
  scene::add(p, "components", image(Vec4(0.02f, 0.02f, 0.05f, 0.82f)));
  scene::add(p, "children", label("Title", "暂 停", 110, Vec2(0, 560), Vec2(900, 180), kAccent));
  scene::add(p, "children",
             label("Reason", "已暂停", 44, Vec2(0, 400), Vec2(960, 90), Vec4(0.85f, 0.88f, 1, 1)));
  scene::add(p, "children", label("Count", "", 240, Vec2(0, 80), Vec2(600, 320), kGold));
  Json buttons = stretch("Buttons");
  scene::add(buttons, "children",
             button("ResumeButton", Vec2(0.5f), Vec2(0, 40), Vec2(560, 160), kAccent, "继 续", 60,
                    control, "PauseManager.Resume"));
  scene::add(buttons, "children",
             button("RestartButton", Vec2(0.5f), Vec2(0, -170), Vec2(560, 140), kCool, "重新开始",
                    52, control, "PauseManager.Restart"));
  scene::add(buttons, "children",
             button("HomeButton", Vec2(0.5f), Vec2(0, -360), Vec2(560, 140), kQuiet, "返回首页", 52,
                    control, "PauseManager.GoHome"));
  scene::add(p, "children", std::move(buttons));
  scene::add(root, "children", std::move(p));
  return root;
}

}  // namespace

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
  scene::add(canvas, "components",
             scene::component("ShowPageManager", {{"startPage", c + "/StartPage"},
                                                  {"helpLineObj", guideLinePath},
                                                  {"HandTargetObj", c + "/RunUI/HandTarget"},
                                                  {"lineImage", c + "/RunUI/LineButton"},
                                                  {"lifeImage", c + "/RunUI/LifeButton"},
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
                                                  {"FuhuoSprite", kHeartIcon}}));
  scene::add(canvas, "components", scene::component("ButtonController"));
  return canvas;
}

}  // namespace stagebuilder
