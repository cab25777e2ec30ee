/*
 * Checks the quads that the UI system produces from a scene: their rectangles, texture
 * coordinates, colours, clip bounds and order. Each test loads a JSON scene, changes components
 * through references into the live world, and calls draw() again to see the effect. Several
 * changes are drawn without a frame in between, so building the list has to pick them up by
 * itself. Where a picture and its touch area must agree, as with canvas order and clipping, taps
 * are sent as well and a Probe adds up which buttons answered.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "ui_test_support.h"

namespace {

using bc::Color;
using bc::Vec2;

struct DrawListTest : bctest::UiFixture {
  // Builds into the one member list, replacing what was there, so a reference from an earlier call
  // shows the newest drawing. Copy a quad or a number out first if it must be compared across two
  // drawings.
  const bc::UiDrawList& draw() {
    ui.buildDrawList(t.world(), list);
    return list;
  }
  // Lives as long as the fixture so that the references handed out by draw() stay valid; the text
  // test also reads its atlas directly.
  bc::UiDrawList list;
};

// A 200 x 100 bar at the centre; the canvas has no rectangle of its own.
constexpr const char* kBar = R"({"objects": [
  {"name": "Canvas", "components": [{"class": "Canvas"}], "children": [
    {"name": "Bar", "components": [{"class": "RectTransform", "sizeDelta": [200, 100]},
      {"class": "Image", "sprite": "icons/star.svg", "color": [1, 0.5, 0.25, 1]}]}]}]})";

TEST_F(DrawListTest, FilledImagesAreCutWithTheirTextureCoordinates) {
  struct Case {
    bc::FillMethod method;
    float amount;
    Vec2 min, max, uvMin, uvMax;
  };
  // The last two rows cover the limits: an amount of 1.5 is held to 1 and draws the whole bar, and
  // without a fill method the amount of 0.25 has no effect.
  const Case cases[] = {
      {bc::FillMethod::Horizontal, 0.5f, {-100, -50}, {0, 50}, {0, 0}, {0.5f, 1}},
      {bc::FillMethod::Vertical, 0.5f, {-100, -50}, {100, 0}, {0, 0.5f}, {1, 1}},
      {bc::FillMethod::Horizontal, 1.5f, {-100, -50}, {100, 50}, {0, 0}, {1, 1}},
      {bc::FillMethod::None, 0.25f, {-100, -50}, {100, 50}, {0, 0}, {1, 1}},
  };
  load(kBar);
  auto& image = get<bc::UiImage>("/Canvas/Bar");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    image.fillMethod = c.method;
    image.fillAmount = c.amount;
    const auto& quads = draw().quads;
    // Stops the test here on a wrong count, since the checks below index the first quad.
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].min, c.min);
    EXPECT_EQ(quads[0].max, c.max);
    EXPECT_EQ(quads[0].uvMin, c.uvMin);
    EXPECT_EQ(quads[0].uvMax, c.uvMax);
    EXPECT_EQ(quads[0].color, Color(1, 0.5f, 0.25f, 1));
    ASSERT_NE(quads[0].picture, nullptr);
    // The picture is still 256 wide for a half fill, because the cut is expressed in the texture
    // coordinates alone.
    EXPECT_EQ(quads[0].picture->width(), 256);
  }
  image.fillMethod = bc::FillMethod::Horizontal;
  image.fillAmount = 0;
  EXPECT_TRUE(draw().quads.empty()) << "an empty fill draws nothing";

  // A turned object keeps its rectangle and carries the turn about its pivot.
  image.fillMethod = bc::FillMethod::None;
  t.obj("/Canvas/Bar").setPosition({40, 30, 0});
  t.obj("/Canvas/Bar").setLocalEuler({0, 0, 30});
  // Taken by value, so q stays as it is even if the list is built again.
  const bc::UiQuad q = draw().quads.at(0);
  EXPECT_NEAR(q.angle, 30 * M_PI / 180, 1e-5);
  EXPECT_EQ(q.pivot, Vec2(40, 30));
  // The corner before turning: the pivot (40, 30) less half the size (100, 50) gives (-60, -20).
  // Position moves the rectangle, while the rotation travels in the angle.
  EXPECT_EQ(q.min, Vec2(-60, -20));
}

TEST_F(DrawListTest, AlphaGroupsMultiplyInDrawingOrder) {
  load(R"({"objects": [
    {"name": "Canvas", "components": [{"class": "Canvas"}], "children": [
      {"name": "Outer", "components": [{"class": "AlphaGroup", "alpha": 0.5},
        {"class": "RectTransform"}, {"class": "Image", "color": [1, 0, 0, 1]}],
       "children": [{"name": "Inner", "components": [{"class": "AlphaGroup", "alpha": 0.4},
         {"class": "RectTransform"}],
        "children": [{"name": "Leaf", "components": [{"class": "RectTransform"},
          {"class": "Image", "color": [0, 1, 0, 0.5]}]}]}]},
      {"name": "After", "components": [{"class": "RectTransform"},
        {"class": "Image", "color": [0, 0, 1, 1]}]}]}]})");
  {
    // Quads come parent first, then children, then the next sibling: Outer, Leaf, After. Inner has
    // no image and adds none, yet its alpha still counts for Leaf: 0.5 * 0.4 from the groups times
    // its own 0.5 gives 0.1.
    const auto& q = draw().quads;
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0].color, Color(1, 0, 0, 0.5f));
    // Green stays at 1, so fading touches the alpha channel and does not darken the colour.
    EXPECT_EQ(q[1].color.g, 1);
    EXPECT_FLOAT_EQ(q[1].color.a, 0.5f * 0.4f * 0.5f);
    EXPECT_EQ(q[2].color, Color(0, 0, 1, 1)) << "a sibling after the group is untouched";
    EXPECT_EQ(q[0].picture, nullptr) << "no sprite: plain colour";
  }
  // At alpha 0 the group's own image and Leaf below it leave the list instead of staying as
  // invisible quads; After is the one left.
  get<bc::AlphaGroup>("/Canvas/Outer").alpha = 0;
  EXPECT_EQ(draw().quads.size(), 1u);
  get<bc::AlphaGroup>("/Canvas/Outer").alpha = 1;
  // With the group opaque again, hiding Inner takes Leaf with it, which leaves Outer and After.
  t.obj("/Canvas/Outer/Inner").setActive(false);
  EXPECT_EQ(draw().quads.size(), 2u) << "inactive objects draw nothing";
}

TEST_F(DrawListTest, GroupThatIgnoresParentGroupsKeepsItsOwnAlpha) {
  load(R"({"objects": [
    {"name": "Canvas", "components": [{"class": "Canvas"}], "children": [
      {"name": "Page", "components": [{"class": "AlphaGroup", "alpha": 0.7},
        {"class": "RectTransform"}],
       "children": [{"name": "Tray", "components": [
         {"class": "AlphaGroup", "alpha": 0.9, "ignoreParentGroups": true},
         {"class": "RectTransform"}, {"class": "Image", "color": [1, 0, 0, 1]}],
        "children": [{"name": "Inner", "components": [{"class": "AlphaGroup", "alpha": 0.5},
          {"class": "RectTransform"}, {"class": "Image", "color": [0, 1, 0, 1]}]}]}]}]}]})");
  // Tray is drawn before Inner. Had Page still counted, they would be 0.9 * 0.7 = 0.63 and 0.315
  // instead of 0.9 and 0.45.
  const auto& q = draw().quads;
  ASSERT_EQ(q.size(), 2u);
  EXPECT_FLOAT_EQ(q[0].color.a, 0.9f) << "the page's 0.7 does not fade the tray";
  EXPECT_FLOAT_EQ(q[1].color.a, 0.45f) << "groups below the tray multiply as usual";
}

TEST_F(DrawListTest, CanvasesDrawAndTakeHitsBySortOrder) {
  load(R"({"objects": [
    {"name": "Logic", "components": [{"class": "Probe"}]},
    {"name": "Over", "components": [{"class": "Canvas", "sortOrder": 1}], "children": [
      {"name": "Dialog", "components": [{"class": "RectTransform"},
        {"class": "Image", "color": [1, 0, 0, 1]},
        {"class": "Button", "onClick": [{"target": "/Logic", "call": "Probe.Add", "arg": 1}]}]}]},
    {"name": "Under", "components": [{"class": "Canvas"}], "children": [
      {"name": "Page", "components": [{"class": "RectTransform"},
        {"class": "Image", "color": [0, 0, 1, 1]},
        {"class": "Button", "onClick": [{"target": "/Logic", "call": "Probe.Add", "arg": 10}]}]}]}
  ]})");
  // Over comes first in the scene but has the higher sortOrder, so its red quad must come last, on
  // top of the blue one.
  const auto& q = draw().quads;
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].color, Color(0, 0, 1, 1));
  EXPECT_EQ(q[1].color, Color(1, 0, 0, 1));
  tap({0, 0});
  // Both buttons cover the centre. Dialog adds 1 and Page adds 10, so the sum tells which one
  // answered: 1 here means that Page got nothing, and 11 further down means that only Page took
  // the second tap.
  EXPECT_EQ(t.obj("/Logic").get<bctest::Probe>()->number, 1);

  // Code raising the lower canvas above the other swaps them from the next frame on.
  get<bc::Canvas>("/Under").sortOrder = 2;
  tap({0, 0});
  EXPECT_EQ(t.obj("/Logic").get<bctest::Probe>()->number, 11);
  EXPECT_EQ(draw().quads.at(1).color, Color(0, 0, 1, 1));
}

TEST_F(DrawListTest, PressedButtonIsTinted) {
  load(R"({"objects": [{"name": "Canvas", "components": [{"class": "Canvas"}], "children": [
    {"name": "Go", "components": [{"class": "RectTransform"}, {"class": "Image"},
      {"class": "Button", "pressedTint": [0.5, 0.5, 0.5, 1]}]}]}]})");
  press({0, 0});
  // The image is white when released, so while it is held its quad has exactly the tint's colour.
  EXPECT_EQ(draw().quads.at(0).color, Color(0.5f, 0.5f, 0.5f, 1));
  release({0, 0});
  EXPECT_EQ(draw().quads.at(0).color, Color(1, 1, 1, 1));
}

TEST_F(DrawListTest, ChineseTextBecomesGlyphQuadsInsideItsRectangle) {
  load(R"({"objects": [{"name": "Canvas", "components": [{"class": "Canvas"}], "children": [
    {"name": "Label", "components": [
      {"class": "RectTransform", "sizeDelta": [600, 100], "anchoredPosition": [100, 200]},
      {"class": "Text", "text": "获得星数：3", "fontSize": 48, "alignment": "MiddleLeft",
       "color": [1, 1, 0, 1]}]}]}]})");
  const auto& quads = draw().quads;
  ASSERT_NE(list.atlas, nullptr);
  // Counted in characters, not bytes: the string takes 16 bytes in UTF-8, five characters of three
  // bytes and one digit.
  ASSERT_EQ(quads.size(), 6u) << "one quad per character";
  for (const auto& q : quads) {
    EXPECT_TRUE(q.glyph);
    EXPECT_EQ(q.color, Color(1, 1, 0, 1));
    // The box is 600 x 100 around (100, 200), which gives x -200..400 and y 150..250 as the bounds
    // for each glyph.
    EXPECT_GE(q.min.x, -200);
    EXPECT_LE(q.max.x, 400);
    EXPECT_GE(q.min.y, 150);
    EXPECT_LE(q.max.y, 250);
    EXPECT_LT(q.min.x, q.max.x);
    EXPECT_LT(q.uvMin.x, q.uvMax.x);
    EXPECT_LT(q.uvMin.y, q.uvMax.y) << "v runs down the atlas like the glyph's rows";
    EXPECT_GE(q.uvMin.x, 0);
    EXPECT_LE(q.uvMax.y, 1);
  }
  // Half the font size of 48 is allowed between the box's left edge and the first glyph.
  EXPECT_LT(quads.front().min.x, -200 + 24) << "left aligned";
  for (size_t i = 1; i < quads.size(); ++i) EXPECT_GT(quads[i].min.x, quads[i - 1].min.x);

  // A scale tween shrinks the laid-out glyphs about the pivot instead of changing their size.
  const float wide = quads.back().max.x - quads.front().min.x;
  t.obj("/Canvas/Label").setLocalScale({0.5f, 0.5f, 1});
  const auto& half = draw().quads;
  ASSERT_EQ(half.size(), 6u);
  EXPECT_NEAR(half.back().max.x - half.front().min.x, wide / 2, 0.5f);

  // Frames in which nothing was moved or resized are not laid out again, yet a new text, and a
  // box narrowed for a cut text, show at the next drawing.
  t.frames(3);
  auto& text = get<bc::Text>("/Canvas/Label");
  text.text = "获得星数：12";
  // Seven characters now, drawn without a frame after the text was assigned.
  EXPECT_EQ(draw().quads.size(), 7u);
  text.ellipsis = true;
  text.wrap = false;
  // Lets the layout come to rest with the new settings, so that the narrowing below is the one
  // change it has to notice.
  t.frames(3);
  rect("/Canvas/Label").setSizeDelta({150, 100});
  t.frames(1);
  const auto& cut = draw().quads;
  ASSERT_FALSE(cut.empty());
  EXPECT_LT(cut.size(), 7u);
  // The box is 150 wide around x 100 and drawn at half scale, so its right edge is at 100 + 37.5 =
  // 137.5.
  EXPECT_LE(cut.back().max.x, 100 + 75 * 0.5f) << "inside the narrowed box, at half scale";
  // The ellipsis is one character but three bytes in UTF-8, hence the last three bytes of the
  // string.
  EXPECT_EQ(text.shownText().substr(text.shownText().size() - 3), "\u2026");
}

TEST_F(DrawListTest, ScrollContentIsClippedToTheViewport) {
  load(R"({"objects": [{"name": "Logic", "components": [{"class": "Probe"}]},
    {"name": "Canvas", "components": [{"class": "Canvas"}], "children": [
    {"name": "List", "components": [{"class": "RectTransform", "sizeDelta": [600, 400]},
      {"class": "ScrollView", "viewport": "Viewport", "content": "Viewport/Content"}],
     "children": [{"name": "Viewport", "components": [{"class": "RectTransform",
        "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
       "children": [{"name": "Content", "components": [{"class": "RectTransform",
          "sizeDelta": [3000, 400]}],
         "children": [
          {"name": "Half", "components": [{"class": "RectTransform",
             "sizeDelta": [200, 200], "anchoredPosition": [300, 0]}, {"class": "Image"}, {"class": "Button",
             "onClick": [{"target": "/Logic", "call": "Probe.Add", "arg": 1}]}]},
          {"name": "Far", "components": [{"class": "RectTransform",
             "sizeDelta": [200, 200], "anchoredPosition": [1200, 0]}, {"class": "Image"}]}]}]}]},
    {"name": "Outside", "components": [{"class": "RectTransform",
      "anchoredPosition": [0, 600]},
      {"class": "Image"}]}]}]})");
  const auto& quads = draw().quads;
  // The viewport covers x -300..300. Half spans 200..400 and crosses its edge, Far spans
  // 1100..1300 and misses it, and Outside is not under the scroll view, so two quads remain.
  ASSERT_EQ(quads.size(), 2u) << "the far item is culled";
  EXPECT_EQ(quads[0].min, Vec2(200, -100)) << "half outside: drawn whole, scissored";
  EXPECT_EQ(quads[0].clipMin, Vec2(-300, -200));
  EXPECT_EQ(quads[0].clipMax, Vec2(300, 200));
  EXPECT_LT(quads[1].clipMin.x, -1e8f) << "outside the view nothing clips";

  // Taps on the scissored part of an item do not reach it.
  tap({350, 0});
  EXPECT_EQ(t.obj("/Logic").get<bctest::Probe>()->number, 0);
  tap({250, 0});
  EXPECT_EQ(t.obj("/Logic").get<bctest::Probe>()->number, 1);

  get<bc::ScrollView>("/Canvas/List").setHorizontalNormalizedPosition(1);
  // Content 3000 wide in a view of 600 shifts left by 1200 to show its right end. That brings Far
  // to the centre and puts Half at -900, so the count stays at two.
  EXPECT_EQ(draw().quads.size(), 2u) << "scrolled: the far item shows, the half one is gone";
}

TEST_F(DrawListTest, SliderMirrorsItsValueOnlyWhenItChanges) {
  load(R"({"objects": [{"name": "Canvas", "components": [{"class": "Canvas"}], "children": [
    {"name": "Bar", "components": [{"class": "RectTransform"},
      {"class": "Slider", "value": 0.25, "fill": "Fill"}],
     "children": [{"name": "Fill", "components": [{"class": "RectTransform"},
       {"class": "Image"}]}]}]}]})");
  auto& fill = get<bc::UiImage>("/Canvas/Bar/Fill");
  auto& slider = get<bc::Slider>("/Canvas/Bar");
  EXPECT_FLOAT_EQ(fill.fillAmount, 0.25f) << "mirrored before any creation handler";
  EXPECT_EQ(fill.fillMethod, bc::FillMethod::Horizontal);
  // Written past the slider, whose value stays 0.25. The slider must not put its own value back in
  // the frames that follow.
  fill.fillAmount = 0.6f;  // a completion bar driven through its image
  t.frames(3);
  EXPECT_FLOAT_EQ(fill.fillAmount, 0.6f);
  slider.value = 0.75f;
  t.frames(1);
  EXPECT_FLOAT_EQ(fill.fillAmount, 0.75f);
  slider.maxValue = 3;
  slider.value = 6;
  // 6 is held to the maximum of 3, a full fill that ends at the right edge, x 50; the earlier 0.75
  // would end at 25. No frame runs in between, so building the list has to mirror the slider
  // itself.
  EXPECT_FLOAT_EQ(draw().quads.at(0).max.x, 50) << "clamped to full, mirrored before drawing";
}

}  // namespace
