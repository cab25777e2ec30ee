/*
 * Checks dragging in a scroll view by building a JSON scene, steering a pointer frame by frame and
 * reading back the view's normalised position. The scene text is shared, and a table of fragments
 * and expected numbers turns it into a horizontal or a vertical case. Results arrive by two
 * routes: listeners added in the test, and scene actions that land in the Probe on /Logic. Loading
 * builds the scene anew, so component references are fetched after it.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui_test_support.h"

namespace {

using bc::Vec2;
using bctest::Probe;

// A 600 x 400 view at the centre: child 0 is the viewport, the viewport's child 0 the content,
// which holds one tappable card. `axes` and `content` differ per case.
std::string scrollScene(const std::string& axes, const std::string& content,
                        const std::string& cardPlace) {
  // The arguments are spliced in as bare JSON members, without braces or outer commas, because the
  // text around them supplies both; an empty one would leave a stray comma. The viewport stretches
  // over the list and adds no size of its own, so it also measures 600 x 400.
  return R"({"objects": [
    {"name": "Logic", "components": [{"class": "Probe"}]},
    {"name": "Canvas", "components": [{"class": "Canvas"}, {"class": "RectTransform"}],
     "children": [
      {"name": "List", "components": [{"class": "RectTransform", "sizeDelta": [600, 400]},
        {"class": "ScrollView", "viewport": "Viewport", "content": "Viewport/Content", )" +
         axes + R"(, "onEndDrag": [{"target": "/Logic", "call": "Probe.Poke"}]}],
       "children": [
        {"name": "Viewport", "components": [{"class": "RectTransform", "anchorMin": [0, 0],
          "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
         "children": [
          {"name": "Content", "components": [{"class": "RectTransform", )" +
         content + R"(}],
           "children": [{"name": "Card", "components": [
             {"class": "RectTransform", "sizeDelta": [200, 200], )" +
         cardPlace +
         R"(}, {"class": "Image"},
             {"class": "Button", "onClick": [{"target": "/Logic", "call": "Probe.Add", "arg": 1}]}]}]}
         ]}]}]}]})";
}

struct Axis {
  const char* name;
  std::string axes, content, cardPlace;  // the card sits 100 inside the near end
  Vec2 card;                             // the card's centre on the canvas at the start
  // The content follows the pointer, so reaching the right end means moving left and reaching the
  // bottom means moving up.
  Vec2 direction;                        // pointer movement that scrolls towards the other end
  // Normalised positions: horizontal starts at 0 on the left, vertical at 1 on top. The content is
  // 1200 longer than the view on either axis (1800 - 600 and 1600 - 400), so a drag of 300 covers
  // a quarter of the travel and reads 0.25 or 0.75.
  float start, at300, end;
};

// The card centres follow from the layout: the view's left edge is at x = -300 and the card is
// anchored 100 in, giving -200; its top edge is at y = 200, giving 100.
const Axis kAxes[] = {
    {"horizontal",
     R"("horizontal": true, "vertical": false)",
     R"("anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "pivot": [0, 0.5], "sizeDelta": [1800, 400])",
     R"("anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "anchoredPosition": [100, 0])",
     {-200, 0},
     {-1, 0},
     0,
     0.25f,
     1},
    {"vertical",
     R"("horizontal": false, "vertical": true)",
     R"("anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1], "sizeDelta": [600, 1600])",
     R"("anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "anchoredPosition": [0, -100])",
     {0, 100},
     {0, 1},
     1,
     0.75f,
     0},
};

struct ScrollViewTest : bctest::UiFixture {
  float position(const Axis& a) {
    auto& sv = get<bc::ScrollView>("/Canvas/List");
    return a.direction.x != 0 ? sv.horizontalNormalizedPosition() : sv.verticalNormalizedPosition();
  }
  void setPosition(const Axis& a, float v) {
    auto& sv = get<bc::ScrollView>("/Canvas/List");
    a.direction.x != 0 ? sv.setHorizontalNormalizedPosition(v)
                       : sv.setVerticalNormalizedPosition(v);
  }
  const Probe& probe() { return *t.obj("/Logic").get<Probe>(); }
};

TEST_F(ScrollViewTest, DragMovesContentWithinItsTravel) {
  for (const Axis& a : kAxes) {
    SCOPED_TRACE(a.name);
    load(scrollScene(a.axes, a.content, a.cardPlace));
    auto& sv = get<bc::ScrollView>("/Canvas/List");
    auto& card = get<bc::Button>("/Canvas/List/Viewport/Content/Card");
    std::vector<std::string> events;
    sv.addBeginDragListener([&] { events.push_back("begin"); });
    sv.addEndDragListener([&] { events.push_back("end"); });
    EXPECT_FLOAT_EQ(position(a), a.start);

    press(a.card);
    moveTo(a.card + a.direction * 5.0f);
    EXPECT_TRUE(events.empty()) << "a small wobble is still a tap";
    EXPECT_FLOAT_EQ(position(a), a.start);
    EXPECT_TRUE(card.pressed);

    // The expected position counts all 300 units from the press point, so the distance moved
    // before the drag began is not lost.
    moveTo(a.card + a.direction * 300.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"begin"}));
    EXPECT_TRUE(sv.dragging());
    EXPECT_FALSE(card.pressed) << "the drag cancels the press";
    EXPECT_NEAR(position(a), a.at300, 1e-5);

    moveTo(a.card + a.direction * 2000.0f);
    EXPECT_NEAR(position(a), a.end, 1e-5) << "no overshoot past the far end";
    release(a.card + a.direction * 2000.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "end"}));
    EXPECT_FALSE(sv.dragging());
    EXPECT_EQ(std::count(probe().calls.begin(), probe().calls.end(), "Poke"), 1)
        << "the onEndDrag action ran";
    EXPECT_EQ(probe().number, 0) << "the card was not clicked";

    // Moving the content from code must not raise drag events. Returning to the start puts the
    // card back under a.card, which the tap below needs.
    setPosition(a, 0.5f);
    EXPECT_NEAR(position(a), 0.5f, 1e-5);
    setPosition(a, a.start);
    tap(a.card);
    EXPECT_EQ(probe().number, 1) << "a tap inside the view still clicks";
    EXPECT_EQ(events.size(), 2u);
  }
}

TEST_F(ScrollViewTest, ContentThatFitsReadsZeroAndStays) {
  const Axis& a = kAxes[0];
  // One width equals the view's and the other is 150 narrower, so the travel is zero or negative
  // and a plain offset / travel would have no useful value.
  for (const float width : {600.0f, 450.0f}) {
    SCOPED_TRACE(width);
    load(scrollScene(a.axes, a.content, a.cardPlace));
    rect("/Canvas/List/Viewport/Content").setSize({width, 400});
    bc::Object& content = t.obj("/Canvas/List/Viewport/Content");
    // Recorded after the resize, so that only the set position and the drag below could change it.
    const bc::Vec3 before = content.position();
    EXPECT_EQ(position(a), 0);
    setPosition(a, 1);
    press(a.card);
    moveTo(a.card + Vec2(-300, 0));
    release(a.card + Vec2(-300, 0));
    EXPECT_EQ(content.position(), before);
    EXPECT_EQ(position(a), 0);
  }
}

TEST_F(ScrollViewTest, ViewGoingInactiveMidDragEndsTheDrag) {
  const Axis& a = kAxes[0];
  load(scrollScene(a.axes, a.content, a.cardPlace));
  auto& sv = get<bc::ScrollView>("/Canvas/List");
  int ends = 0;
  sv.addEndDragListener([&] { ++ends; });
  press(a.card);
  moveTo(a.card + Vec2(-100, 0));
  ASSERT_TRUE(sv.dragging());
  // The pointer is still held during the next frame, so the drag can end only because the view
  // went inactive.
  t.obj("/Canvas/List").setActive(false);
  t.frames(1);
  EXPECT_FALSE(sv.dragging());
  EXPECT_EQ(ends, 1);
  // The late release must not report the same end a second time.
  release(a.card);
  EXPECT_EQ(ends, 1);
}

}  // namespace
