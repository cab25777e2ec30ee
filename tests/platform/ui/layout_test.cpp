#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "ui_test_support.h"

namespace {

using bc::Vec2;
using bc::Vec3;

// Top: anchored to the top edge; Fill: stretched with a 20-unit margin; Corner: bottom-right,
// with a child stretched over it; Plain: a scene "position" but no anchoredPosition.
constexpr const char* kLayoutScene = R"({"objects": [
  {"name": "Canvas", "components": [{"class": "Canvas"}, {"class": "RectTransform"}],
   "children": [
    {"name": "Top", "components": [{"class": "RectTransform", "anchorMin": [0.5, 1],
      "anchorMax": [0.5, 1], "pivot": [0.5, 1], "sizeDelta": [200, 100],
      "anchoredPosition": [0, -50]}]},
    {"name": "Fill", "components": [{"class": "RectTransform", "anchorMin": [0, 0],
      "anchorMax": [1, 1], "sizeDelta": [-40, -40]}]},
    {"name": "Corner", "components": [{"class": "RectTransform", "anchorMin": [1, 0],
      "anchorMax": [1, 0], "pivot": [1, 0], "sizeDelta": [100, 80],
      "anchoredPosition": [-10, 10]}],
     "children": [{"name": "Inner", "components": [{"class": "RectTransform",
       "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}]}]},
    {"name": "Plain", "position": [5, 900, 7], "components": [{"class": "RectTransform",
      "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "sizeDelta": [50, 50]}]}
  ]}]})";

struct LayoutTest : bctest::UiFixture {
  // Every rectangle where the canvas of height h puts it.
  void expectLaidOut(float h, const std::string& when) {
    SCOPED_TRACE(when);
    const float top = h / 2, bottom = -h / 2;
    EXPECT_EQ(get<bc::Canvas>("/Canvas").size, Vec2(1080, h));
    EXPECT_EQ(rect("/Canvas/Top").worldMin(), Vec2(-100, top - 150));
    EXPECT_EQ(rect("/Canvas/Top").worldMax(), Vec2(100, top - 50));
    EXPECT_EQ(rect("/Canvas/Top").anchoredPosition(), Vec2(0, -50));
    EXPECT_EQ(rect("/Canvas/Fill").size(), Vec2(1040, h - 40));
    EXPECT_EQ(rect("/Canvas/Fill").worldMin(), Vec2(-520, bottom + 20));
    EXPECT_EQ(rect("/Canvas/Corner").worldMax().x, 530);
    EXPECT_EQ(rect("/Canvas/Corner").worldMin().y, bottom + 10);
    EXPECT_EQ(rect("/Canvas/Corner/Inner").worldMin(), rect("/Canvas/Corner").worldMin());
    EXPECT_EQ(rect("/Canvas/Corner/Inner").size(), Vec2(100, 80));
    // UI objects of a scene are placed by their anchors; only the depth of "position" stays.
    EXPECT_EQ(t.obj("/Canvas/Plain").position(), Vec3(0, top, 7));
  }
};

TEST_F(LayoutTest, AnchorsHoldAcrossWindowAspects) {
  struct Case {
    int openW, openH, resizeW, resizeH;
  };
  // Opening in the reference aspect and in a taller one must give the same relations.
  for (const Case c : {Case{1080, 1920, 540, 1200}, Case{540, 1200, 1080, 1920}}) {
    ui.setWindowSize(c.openW, c.openH);
    load(kLayoutScene);
    const float h0 = 1080.0f * static_cast<float>(c.openH) / static_cast<float>(c.openW);
    const float h1 = 1080.0f * static_cast<float>(c.resizeH) / static_cast<float>(c.resizeW);
    expectLaidOut(h0, "as opened");
    t.frames(1);
    expectLaidOut(h0, "after a frame");
    ui.setWindowSize(c.resizeW, c.resizeH);
    t.frames(1);
    expectLaidOut(h1, "after a resize");
    ui.setWindowSize(c.openW, c.openH);
    t.frames(1);
    expectLaidOut(h0, "back to the first size");
  }
}

TEST_F(LayoutTest, MovesAndResizesByCodeAreKept) {
  load(kLayoutScene);
  bc::Object& top = t.obj("/Canvas/Top");
  // Moving a UI object down by 10 through its world position, the way page layouts do.
  top.setPosition(top.position() + Vec3(0, -10, 0));
  rect("/Canvas/Corner").setSize({300, 200});
  EXPECT_EQ(rect("/Canvas/Corner/Inner").size(), Vec2(300, 200)) << "children see it at once";
  t.frames(2);
  EXPECT_EQ(top.position().y, 960 - 60);
  EXPECT_EQ(rect("/Canvas/Top").anchoredPosition(), Vec2(0, -60));
  EXPECT_EQ(rect("/Canvas/Corner").worldMax(), Vec2(530, -960 + 210));

  ui.setWindowSize(1080, 2400);
  t.frames(1);
  EXPECT_EQ(top.position().y, 1200 - 60) << "the move rides along with the anchor";
  // Assigning anchoredPosition places the object relative to its anchor.
  rect("/Canvas/Top").setAnchoredPosition({30, -100});
  t.frames(1);
  EXPECT_EQ(top.position(), Vec3(30, 1100, 0));

  // A stretched axis: setSize widens the part beyond the stretch.
  rect("/Canvas/Fill").setSize({1000, 500});
  EXPECT_EQ(rect("/Canvas/Fill").size(), Vec2(1000, 500));
  EXPECT_EQ(rect("/Canvas/Fill").sizeDelta(), Vec2(-80, 500 - 2400));
}

// Notice-list style: rows copied from a template under a content rectangle and placed by code.
// Row's badge sits in its top-right corner; Wide stretches across its parent with a tag at its
// right end.
constexpr const char* kListScene = R"({
  "templates": [
    {"name": "Row", "position": [0, -50, 0], "components": [{"class": "RectTransform",
      "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "sizeDelta": [900, 100]}],
     "children": [{"name": "Badge", "components": [{"class": "RectTransform",
       "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "sizeDelta": [40, 40],
       "anchoredPosition": [-5, -5]}]}]},
    {"name": "Wide", "components": [{"class": "RectTransform", "anchorMin": [0, 0.5],
      "anchorMax": [1, 0.5], "sizeDelta": [-100, 60]}],
     "children": [{"name": "Tag", "components": [{"class": "RectTransform",
       "anchorMin": [1, 0.5], "anchorMax": [1, 0.5], "pivot": [1, 0.5], "sizeDelta": [40, 40],
       "anchoredPosition": [-10, 0]}]}]}],
  "objects": [
    {"name": "Canvas", "components": [{"class": "Canvas"}, {"class": "RectTransform"}],
     "children": [{"name": "Content", "components": [{"class": "RectTransform",
       "sizeDelta": [900, 500]}]}]}]})";

TEST_F(LayoutTest, CopiesKeepWhereCodePutsThem) {
  bc::World& w = load(kListScene);
  bc::Object& content = t.obj("/Canvas/Content");
  bc::Object* row = w.templates().find("Row");
  ASSERT_NE(row, nullptr);
  const Vec3 first = row->localPosition();
  const float rowHeight = row->get<bc::RectTransform>()->size().y;
  EXPECT_EQ(first, Vec3(0, -50, 0)) << "a template's root keeps its scene position";
  EXPECT_EQ(rowHeight, 100) << "a template's rectangle is measurable";

  std::vector<bc::Object*> rows;
  for (int k = 0; k < 3; ++k) {
    bc::Object& copy = w.instantiate(*row, &content);
    copy.setLocalPosition({first.x, first.y - static_cast<float>(k) * rowHeight, 0});
    rows.push_back(&copy);
  }
  bc::Object& unplaced = w.instantiate(*row, &content);
  // Copied as a root, then moved under the content without keeping its world position.
  bc::Object& adopted = w.instantiate(*row, nullptr);
  adopted.setParent(&content, false);
  bc::Object& wide = w.instantiate(*w.templates().find("Wide"), &content);
  t.frames(2);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    bc::Object& r = *rows[static_cast<size_t>(k)];
    EXPECT_EQ(r.localPosition(), Vec3(0, -50 - 100.0f * static_cast<float>(k), 0));
    EXPECT_EQ(r.find("Badge")->localPosition(), Vec3(450 - 5, 50 - 5, 0));
  }
  EXPECT_EQ(unplaced.localPosition(), first);
  EXPECT_EQ(adopted.localPosition(), first);
  EXPECT_EQ(wide.get<bc::RectTransform>()->size(), Vec2(800, 60));
  EXPECT_EQ(wide.find("Tag")->get<bc::RectTransform>()->worldMax().x,
            wide.get<bc::RectTransform>()->worldMax().x - 10)
      << "the inside of a copy follows the copy's own size";

  // Growing the content moves its top-anchored children with its top edge.
  content.get<bc::RectTransform>()->setSize({900, 700});
  t.frames(1);
  EXPECT_EQ(rows[2]->localPosition(), Vec3(0, -250 + 100, 0));
  EXPECT_EQ(rows[2]->find("Badge")->localPosition(), Vec3(445, 45, 0));

  // Re-parented keeping its world pose, a row stays where it was: its old anchor means nothing.
  const Vec3 world = rows[0]->position();
  rows[0]->setParent(&t.obj("/Canvas"), true);
  t.frames(1);
  EXPECT_EQ(rows[0]->position(), world);
}

// Page: hidden, filling the canvas, with a badge in its top-right corner. Panel: 600 x 400 hanging
// from the top edge 200 below it (x -300..300, y 360..760 on a 1080 x 1920 canvas).
constexpr const char* kPagesScene = R"({"objects": [
  {"name": "Canvas", "components": [{"class": "Canvas"}, {"class": "RectTransform"}],
   "children": [
    {"name": "Page", "active": false, "components": [{"class": "RectTransform",
      "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
     "children": [{"name": "Badge", "components": [{"class": "RectTransform",
       "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "sizeDelta": [100, 100],
       "anchoredPosition": [-10, -10]}]}]},
    {"name": "Panel", "components": [{"class": "RectTransform", "anchorMin": [0.5, 1],
      "anchorMax": [0.5, 1], "pivot": [0.5, 1], "sizeDelta": [600, 400],
      "anchoredPosition": [0, -200]}]}]}]})";

// Every UI object of the world: where it is and what its rectangle says.
std::string describeUi(const bc::World& w) {
  std::ostringstream out;
  out.precision(9);
  const std::function<void(const bc::Object&)> add = [&](const bc::Object& o) {
    const Vec3 p = o.localPosition();
    out << o.path() << " at " << p.x << "," << p.y << "," << p.z;
    if (const auto* rt = o.get<bc::RectTransform>()) {
      const Vec2 a = rt->anchoredPosition(), lo = rt->worldMin(), hi = rt->worldMax();
      out << " anchored " << a.x << "," << a.y << " from " << lo.x << "," << lo.y << " to " << hi.x
          << "," << hi.y;
    }
    out << "\n";
    for (auto& ch : o.children()) add(*ch);
  };
  for (auto& r : w.roots())
    if (r->get<bc::Canvas>()) add(*r);
  return out.str();
}

// The layout keeps what it knows of the trees between frames and skips frames in which nothing it
// reads changed: whatever code does to them after the scene opened (hidden pages, new parents,
// new objects, new canvases, tweens, fields set) is laid out as it happens, as a layout of the
// whole world from scratch would have it.
TEST_F(LayoutTest, ChangesMadeByCodeAfterOpeningAreLaidOut) {
  struct Case {
    const char* name;
    std::function<bc::Object&(LayoutTest&, bc::World&)> change;  // gives the object to look at
    Vec3 expected;                                               // its world position
  };
  const auto addRect = [](bc::World& w, const char* name, bc::Object* parent, Vec2 anchor) {
    bc::Object& o = w.createObject(name, parent);
    auto& rt = o.add<bc::RectTransform>();
    rt.setAnchors(anchor, anchor);
    return &o;
  };
  const Case cases[] = {
      {"anchoredPosition written inside a hidden page, then the page shown",
       [](LayoutTest& f, bc::World&) -> bc::Object& {
         f.rect("/Canvas/Page/Badge").setAnchoredPosition({-50, -70});
         f.t.frames(1);
         f.t.obj("/Canvas/Page").setActive(true);
         f.t.frames(1);
         return f.t.obj("/Canvas/Page/Badge");
       },
       {540 - 50, 960 - 70, 0}},
      {"the window resized while the page is hidden",
       [](LayoutTest& f, bc::World&) -> bc::Object& {
         f.ui.setWindowSize(1080, 2400);
         f.t.frames(1);
         f.t.obj("/Canvas/Page").setActive(true);
         f.t.frames(1);
         return f.t.obj("/Canvas/Page/Badge");
       },
       {540 - 10, 1200 - 10, 0}},
      {"an object moved under another parent, then given an anchoredPosition there",
       [](LayoutTest& f, bc::World&) -> bc::Object& {
         bc::Object& badge = f.t.obj("/Canvas/Page/Badge");
         badge.setParent(&f.t.obj("/Canvas/Panel"), true);
         f.t.frames(1);
         f.rect("/Canvas/Panel/Badge").setAnchoredPosition({0, 0});
         f.t.frames(1);
         return badge;  // in the panel's top-right corner
       },
       {300, 760, 0}},
      {"an object made by code, anchored to the bottom of a parent that grows",
       [addRect](LayoutTest& f, bc::World& w) -> bc::Object& {
         bc::Object& tag = *addRect(w, "Tag", &f.t.obj("/Canvas/Panel"), {0.5f, 0});
         tag.setLocalPosition({0, -350, 0});
         f.t.frames(1);
         f.rect("/Canvas/Panel").setSize({600, 600});
         f.t.frames(1);
         return tag;  // keeps its 50 above the bottom edge, now at 760 - 600
       },
       {0, 760 - 600 + 50, 0}},
      {"a canvas made by code, its child anchored to the top edge, then the window resized",
       [addRect](LayoutTest& f, bc::World& w) -> bc::Object& {
         bc::Object& canvas = w.createObject("Late");
         canvas.add<bc::Canvas>();
         canvas.add<bc::RectTransform>();
         bc::Object& bar = *addRect(w, "Bar", &canvas, {0.5f, 1});
         bar.setLocalPosition({0, 900, 0});
         f.t.frames(1);
         f.ui.setWindowSize(1080, 2400);
         f.t.frames(1);
         return bar;
       },
       {0, 900 + 240, 0}},
      {"a tree made by code that becomes a canvas, its child anchored to the top edge, then "
       "the window resized",
       [addRect](LayoutTest& f, bc::World& w) -> bc::Object& {
         bc::Object& tree = w.createObject("Late");
         bc::Object& bar = *addRect(w, "Bar", &tree, {0.5f, 1});
         bar.setLocalPosition({0, 900, 0});
         f.t.frames(1);
         tree.add<bc::Canvas>();
         f.t.frames(1);
         EXPECT_EQ(f.get<bc::Canvas>("/Late").size, Vec2(1080, 1920));
         f.ui.setWindowSize(1080, 2400);
         f.t.frames(1);
         return bar;
       },
       {0, 900 + 240, 0}},
      {"a canvas made by code and destroyed again, then the window resized",
       [addRect](LayoutTest& f, bc::World& w) -> bc::Object& {
         bc::Object& canvas = w.createObject("Late");
         canvas.add<bc::Canvas>().sortOrder = -1;
         addRect(w, "Bar", &canvas, {0.5f, 1});
         f.t.frames(2);
         canvas.destroy();
         f.t.frames(2);
         f.ui.setWindowSize(1080, 2400);
         f.t.frames(1);
         return f.t.obj("/Canvas/Panel");
       },
       {0, 760 + 240, 0}},
      {"a move tween on the panel, then the window resized",
       [](LayoutTest& f, bc::World& w) -> bc::Object& {
         bc::Object& panel = f.t.obj("/Canvas/Panel");
         w.tweens().move(panel, {100, 710, 0}, {.time = 0.25f, .ease = bc::Ease::Linear});
         f.t.frames(30);
         EXPECT_EQ(f.rect("/Canvas/Panel").anchoredPosition(), Vec2(100, -250));
         f.ui.setWindowSize(1080, 2400);
         f.t.frames(1);
         return panel;
       },
       {100, 710 + 240, 0}},
      {"the panel turned a quarter and halved by tweens, then the window resized",
       [](LayoutTest& f, bc::World& w) -> bc::Object& {
         bc::Object& panel = f.t.obj("/Canvas/Panel");
         w.tweens().rotate(panel, {0, 0, 90}, {.time = 0.25f, .ease = bc::Ease::Linear});
         w.tweens().scale(panel, {0.5f, 0.5f, 1}, {.time = 0.25f, .ease = bc::Ease::Linear});
         f.t.frames(30);
         EXPECT_EQ(f.rect("/Canvas/Panel").size(), Vec2(600, 400));
         EXPECT_EQ(f.rect("/Canvas/Panel").worldMax() - f.rect("/Canvas/Panel").worldMin(),
                   Vec2(300, 200));
         f.ui.setWindowSize(1080, 2400);
         f.t.frames(1);
         return panel;
       },
       {0, 760 + 240, 0}},
      {"the panel's anchors set to the bottom edge: it keeps its offset and follows that edge",
       [](LayoutTest& f, bc::World&) -> bc::Object& {
         f.rect("/Canvas/Panel").setAnchors({0.5f, 0}, {0.5f, 0});
         f.t.frames(1);
         EXPECT_EQ(f.t.obj("/Canvas/Panel").position().y, -960 - 200);
         f.ui.setWindowSize(1080, 2400);
         f.t.frames(1);
         return f.t.obj("/Canvas/Panel");
       },
       {0, -1200 - 200, 0}},
      {"the panel's pivot moved to its bottom: a child anchored to its centre moves up",
       [addRect](LayoutTest& f, bc::World& w) -> bc::Object& {
         bc::Object& dot = *addRect(w, "Dot", &f.t.obj("/Canvas/Panel"), {0.5f, 0.5f});
         dot.setLocalPosition({0, -200, 0});  // the panel's centre, below its top pivot
         f.t.frames(2);
         f.rect("/Canvas/Panel").setPivot({0.5f, 0});
         f.t.frames(1);
         return dot;  // at the centre still: 200 above the pivot, now the panel's bottom
       },
       {0, 760 + 200, 0}},
      {"the canvas's reference size halved",
       [](LayoutTest& f, bc::World&) -> bc::Object& {
         f.get<bc::Canvas>("/Canvas").referenceSize = {540, 960};
         f.t.frames(1);
         EXPECT_EQ(f.get<bc::Canvas>("/Canvas").size, Vec2(540, 960));
         return f.t.obj("/Canvas/Panel");  // the top edge came down from 960 to 480
       },
       {0, 760 - 480, 0}},
      {"the panel shown again after its size and the window changed while it was hidden",
       [addRect](LayoutTest& f, bc::World& w) -> bc::Object& {
         bc::Object& tag = *addRect(w, "Tag", &f.t.obj("/Canvas/Panel"), {0.5f, 0});
         tag.setLocalPosition({0, -350, 0});
         f.t.frames(1);
         f.t.obj("/Canvas/Panel").setActive(false);
         f.t.frames(2);
         f.rect("/Canvas/Panel").setSizeDelta({600, 500});
         f.ui.setWindowSize(1080, 2400);
         f.t.frames(2);
         f.t.obj("/Canvas/Panel").setActive(true);
         f.t.frames(1);
         return tag;  // 50 above the bottom edge of the taller panel, which rose with the top
       },
       {0, 760 + 240 - 500 + 50, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.setWindowSize(1080, 1920);
    bc::World& w = load(kPagesScene);
    t.frames(3);
    EXPECT_EQ(c.change(*this, w).position(), c.expected);
    // A layout that knew nothing of earlier frames finds everything where it is.
    const std::string seen = describeUi(w);
    const Vec2 canvas = get<bc::Canvas>("/Canvas").size;
    bc::UiSystem fresh;
    fresh.setWindowSize(static_cast<int>(canvas.x), static_cast<int>(canvas.y));
    fresh.layout(w);
    EXPECT_EQ(describeUi(w), seen);
  }
}

// A slider made by code after the scene opened mirrors its value like a loaded one.
TEST_F(LayoutTest, SliderMadeByCodeMirrorsItsValue) {
  bc::World& w = load(kPagesScene);
  t.frames(1);
  bc::Object& bar = w.createObject("Bar", &t.obj("/Canvas/Panel"));
  bar.add<bc::RectTransform>();
  auto& slider = bar.add<bc::Slider>();
  auto& fill = w.createObject("Fill", &bar).add<bc::UiImage>();
  slider.fill = &fill;
  slider.value = 0.4f;
  t.frames(1);
  EXPECT_FLOAT_EQ(fill.fillAmount, 0.4f);
  EXPECT_EQ(fill.fillMethod, bc::FillMethod::Horizontal);
}

}  // namespace

// Any window wider than 9:16 (or taller than 9:21) lays the canvas out at the edge of that range.
TEST_F(LayoutTest, AWindowBeyondThePortraitRangeKeepsTheCanvasInIt) {
  struct Case {
    int w, h;
    float canvasHeight;
  };
  for (const Case c : {Case{1600, 900, 1920}, Case{800, 800, 1920}, Case{400, 1200, 2520}}) {
    ui.setWindowSize(c.w, c.h);
    load(kLayoutScene);
    expectLaidOut(c.canvasHeight, std::to_string(c.w) + "x" + std::to_string(c.h));
  }
}

// A badge anchored to the top edge bobs in world space, and so does the ring on an icon anchored
// there; a resize moves the edge, and the bobs (made with the old positions) move with it.
TEST_F(LayoutTest, MoveTweensFollowTheirObjectsThroughAResize) {
  load(R"({"objects": [
    {"name": "Canvas", "components": [{"class": "Canvas"}, {"class": "RectTransform"}],
     "children": [
      {"name": "Badge", "components": [{"class": "RectTransform", "anchorMin": [0.5, 1],
        "anchorMax": [0.5, 1], "sizeDelta": [100, 100], "anchoredPosition": [0, -100]}]},
      {"name": "Icon", "components": [{"class": "RectTransform", "anchorMin": [1, 1],
        "anchorMax": [1, 1], "sizeDelta": [100, 100], "anchoredPosition": [-100, -100]}],
       "children": [{"name": "Ring"}]}]}]})");
  bc::Object& badge = t.obj("/Canvas/Badge");
  bc::Object& icon = t.obj("/Canvas/Icon");
  bc::Object& ring = t.obj("/Canvas/Icon/Ring");
  const bc::TweenOptions bob{.time = 1, .ease = bc::Ease::Linear, .loop = bc::Loop::PingPong};
  t.world().tweens().move(badge, badge.position() + Vec3(0, 20, 0), bob);
  t.world().tweens().move(ring, ring.position() + Vec3(30, 0, 0), bob);
  t.frames(30);

  ui.setWindowSize(1080, 2160);  // 9:18: the top edge rises from 960 to 1080
  for (int f = 0; f < 90; ++f) {
    t.frames(1);
    SCOPED_TRACE(f);
    ASSERT_EQ(icon.position(), Vec3(440, 980, 0));
    ASSERT_GE(badge.position().y, 980 - 1e-3f);
    ASSERT_LE(badge.position().y, 1000 + 1e-3f);
    const Vec3 d = ring.position() - icon.position();
    ASSERT_GE(d.x, -1e-3f);
    ASSERT_LE(d.x, 30 + 1e-3f);
    ASSERT_NEAR(d.y, 0, 1e-3f);
  }
}
