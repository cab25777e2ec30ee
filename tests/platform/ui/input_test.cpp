/*
 * Checks which button answers to a tap, a scripted click or the Enter key. The buttons in the
 * scenes call Probe.Add with different amounts, so one running sum shows both which of them fired
 * and how often. Pointer and key input is set for a coming frame and takes effect when frames run,
 * while click() addresses a button by its path. Groups, buttons and pictures are changed between
 * inputs to see who takes the hit next.
 */
#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "ui_test_support.h"

namespace {

using bc::Vec2;
using bctest::Probe;

// Back (400 x 400 at the centre) adds 1; Front (200 x 200, drawn later, overlapping Back's right
// half) adds 10; its Label child bubbles to it; Decor is a see-through picture over Front.
constexpr const char* kButtons = R"({"objects": [
  {"name": "Logic", "components": [{"class": "Probe"}]},
  {"name": "Canvas", "components": [{"class": "Canvas"}, {"class": "RectTransform"}],
   "children": [
    {"name": "Back", "components": [
      {"class": "RectTransform", "sizeDelta": [400, 400]}, {"class": "Image"},
      {"class": "Button", "onClick": [{"target": "/Logic", "call": "Probe.Add", "arg": 1}]}]},
    {"name": "Group", "components": [{"class": "AlphaGroup"}, {"class": "RectTransform"}],
     "children": [
      {"name": "Front", "components": [
        {"class": "RectTransform", "sizeDelta": [200, 200], "anchoredPosition": [100, 0]}, {"class": "Image"},
        {"class": "Button", "onClick": [{"target": "/Logic", "call": "Probe.Add", "arg": 10}]}],
       "children": [{"name": "Label", "components": [
         {"class": "RectTransform", "sizeDelta": [100, 40]}, {"class": "Image"},
         {"class": "Text", "text": "OK"}]}]}]},
    {"name": "Decor", "components": [
      {"class": "RectTransform", "sizeDelta": [200, 200], "anchoredPosition": [100, 0]},
      {"class": "Image", "raycastTarget": false}]}
  ]}]})";

struct InputTest : bctest::UiFixture {
  // Sum of the clicks since the scene was loaded: in kButtons a 1 stands for Back and a 10 for
  // Front, so 11 means one click on each.
  int added() { return t.obj("/Logic").get<Probe>()->number; }
};

// Back covers x and y -200..200, Front x 0..200 and y -100..100, and Label x 50..150 and y
// -20..20. Most taps go to (100, 0), where all three lie under Decor, so a result of 1 means the
// hit fell through to Back and 0 that something above kept it.
TEST_F(InputTest, TopmostHitTakesTheTap) {
  struct Case {
    const char* name;
    // Changes the freshly loaded scene before the tap; null leaves it as loaded. The fixture comes
    // in as an argument because the table is built without capturing it.
    std::function<void(InputTest&)> setup;
    Vec2 at;
    int expected;
  };
  // The case without raycast on Front's picture taps (100, 60), above Label. At (100, 0) Label's
  // own picture would take the hit and pass it up to Front's button.
  const Case cases[] = {
      {"overlap goes to the later sibling", nullptr, {180, 80}, 10},
      {"outside the front only the back", nullptr, {-150, 0}, 1},
      {"a child's picture bubbles to its button", nullptr, {100, 10}, 10},
      {"outside every rectangle nothing", nullptr, {300, 300}, 0},
      {"alpha 0 group takes no hits",
       [](InputTest& f) { f.get<bc::AlphaGroup>("/Canvas/Group").alpha = 0; },
       {100, 0},
       1},
      {"non-blocking group lets hits through",
       [](InputTest& f) { f.get<bc::AlphaGroup>("/Canvas/Group").blocksRaycasts = false; },
       {100, 0},
       1},
      {"non-interactable group swallows the tap",
       [](InputTest& f) { f.get<bc::AlphaGroup>("/Canvas/Group").interactable = false; },
       {100, 0},
       0},
      {"non-interactable button swallows the tap",
       [](InputTest& f) { f.get<bc::Button>("/Canvas/Group/Front").interactable = false; },
       {100, 0},
       0},
      {"an inactive button is not there",
       [](InputTest& f) { f.t.obj("/Canvas/Group/Front").setActive(false); },
       {100, 0},
       1},
      {"a picture without raycast takes no hits",
       [](InputTest& f) { f.get<bc::UiImage>("/Canvas/Group/Front").raycastTarget = false; },
       {100, 60},
       1},
      {"a picture with raycast shields what is below",
       [](InputTest& f) { f.get<bc::UiImage>("/Canvas/Decor").raycastTarget = true; },
       {100, 0},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Loading again for each case brings back the scene's settings and a Probe at 0, so no change
    // leaks into the next case.
    load(kButtons);
    if (c.setup) c.setup(*this);
    tap(c.at);
    // Extra frames after the tap would show a click that fires more than once.
    t.frames(2);
    EXPECT_EQ(added(), c.expected);
  }
}

TEST_F(InputTest, ClickNeedsPressAndReleaseOverTheSameButton) {
  load(kButtons);
  auto& front = get<bc::Button>("/Canvas/Group/Front");
  int listened = 0;
  front.addListener([&] { ++listened; });

  press({100, 0});
  EXPECT_TRUE(front.pressed);
  t.frames(3);
  EXPECT_EQ(added(), 0) << "held: no click yet";
  // Ten units away from the press but still over Front, so the pointer may move between the two as
  // long as it ends on the same button.
  release({110, 5});
  EXPECT_FALSE(front.pressed);
  t.frames(3);
  EXPECT_EQ(added(), 10);
  EXPECT_EQ(listened, 1) << "scene actions and code listeners, once";

  press({100, 0});
  moveTo({-150, 0});
  release({-150, 0});  // over Back, which was not pressed
  EXPECT_FALSE(front.pressed);
  // Neither button counts: Front was pressed but not released on, and Back was released on but not
  // pressed. Otherwise the sum would be 20 or 11.
  EXPECT_EQ(added(), 10);

  // A press and a release within one frame still click.
  pointer.next.pointer = {-150, 0};
  // Both flags go into the same frame, over Back, which brings the sum from 10 to 11.
  pointer.next.pointerPressed = pointer.next.pointerReleased = true;
  t.frames(1);
  EXPECT_EQ(added(), 11);
}

TEST_F(InputTest, ButtonDestroyedWhilePressedIsForgotten) {
  load(kButtons);
  press({100, 0});
  // Takes Front away together with its group while it is held; the frame after it runs with the
  // pressed button gone.
  t.obj("/Canvas/Group").destroy();
  t.frames(1);
  release({100, 0});
  // With Front gone the release lands on Back, which lies underneath. Back was not the button
  // pressed, so it must not count either.
  EXPECT_EQ(added(), 0);
  tap({-150, 0});
  EXPECT_EQ(added(), 1) << "the system still works after losing its pressed button";
}

TEST_F(InputTest, ScriptedClicksReachActiveButtonsOnly) {
  load(R"({"objects": [
    {"name": "Logic", "components": [{"class": "Probe"}]},
    {"name": "Canvas", "components": [{"class": "Canvas"}], "children": [
      {"name": "Start", "components": [{"class": "RectTransform"},
        {"class": "Button", "onClick": [{"target": "/Logic", "call": "Probe.Poke"},
                                        {"target": "/Logic", "call": "Probe.Add", "arg": 2}]}]},
      {"name": "Hidden", "active": false, "children": [
        {"name": "Inner", "components": [{"class": "RectTransform"},
          {"class": "Button", "onClick": [{"target": "/Logic", "call": "Probe.Add", "arg": 100}]}]}]},
      {"name": "Dim", "components": [{"class": "RectTransform"},
        {"class": "Button", "interactable": false,
         "onClick": [{"target": "/Logic", "call": "Probe.Add", "arg": 100}]}]},
      {"name": "Bare", "components": [{"class": "RectTransform"}]}
    ]}]})");
  const Probe& probe = *t.obj("/Logic").get<Probe>();
  click("/Canvas/Start");
  // The button has two actions and one click runs both: Poke is recorded once and Add brings the
  // number to 2.
  EXPECT_EQ(std::count(probe.calls.begin(), probe.calls.end(), "Poke"), 1);
  EXPECT_EQ(probe.number, 2);

  struct Refused {
    const char* path;
    const char* why;
  };
  // Inner is active itself but sits under an inactive parent, which is enough to refuse it. Hidden
  // and dimmed buttons would add 100 if they fired, so the number staying at 2 proves that they
  // did not.
  for (const Refused r :
       {Refused{"/Canvas/Hidden/Inner", "not active"}, Refused{"/Canvas/Dim", "not interactable"},
        Refused{"/Canvas/Bare", "no button"}, Refused{"/Canvas/Missing", "no such object"}}) {
    SCOPED_TRACE(r.path);
    click(r.path);
    EXPECT_EQ(probe.number, 2);
    // The closing quote after the path ties the message to this path's end, so a longer path that
    // starts the same way would not match.
    EXPECT_TRUE(logged(std::string(r.path) + "' ignored: ")) << "the log names the path";
    EXPECT_TRUE(logged(r.why));
  }
  // Showing the parent is all that Inner needed: the same click now adds its 100 to the 2.
  t.obj("/Canvas/Hidden").setActive(true);
  click("/Canvas/Hidden/Inner");
  EXPECT_EQ(probe.number, 102);
}

TEST_F(InputTest, EnterPressesTheTopmostShownMainButton) {
  // A page with its main button and another; a dialog over it with its own main button.
  load(R"({"objects": [
    {"name": "Logic", "components": [{"class": "Probe"}]},
    {"name": "Canvas", "components": [{"class": "Canvas"}], "children": [
      {"name": "Page", "children": [
        {"name": "Start", "components": [{"class": "RectTransform"}, {"class": "Image"},
          {"class": "Button", "primary": true,
           "onClick": [{"target": "/Logic", "call": "Probe.Add", "arg": 1}]}]},
        {"name": "Other", "components": [{"class": "RectTransform"}, {"class": "Image"},
          {"class": "Button", "onClick": [{"target": "/Logic", "call": "Probe.Add", "arg": 100}]}]}]},
      {"name": "Dialog", "active": false, "children": [
        {"name": "Confirm", "components": [{"class": "RectTransform"}, {"class": "Image"},
          {"class": "Button", "primary": true,
           "onClick": [{"target": "/Logic", "call": "Probe.Add", "arg": 10}]}]}]}
    ]}]})");
  const Probe& probe = *t.obj("/Logic").get<Probe>();
  // Asks for Enter in the coming frame and runs that one frame, so each call is a single key
  // press.
  auto enter = [&] {
    pointer.next.enterPressed = true;
    t.frames(1);
  };
  enter();
  EXPECT_EQ(probe.number, 1) << "the page's main button, not the other one";
  t.obj("/Canvas/Dialog").setActive(true);
  enter();
  // Dialog comes after Page among the canvas's children and so lies over it. Its 10 is added to
  // the 1, while Start, still shown below, adds nothing.
  EXPECT_EQ(probe.number, 11) << "the dialog over the page takes it, and only it";
  get<bc::Button>("/Canvas/Dialog/Confirm").interactable = false;
  enter();
  // Confirm is still on top but not interactable, so the key goes on to Start, which adds 1. This
  // differs from a tap, which a non-interactable button swallows.
  EXPECT_EQ(probe.number, 12) << "a dimmed main button is passed over";
  t.obj("/Canvas/Dialog").setActive(false);
  t.obj("/Canvas/Page/Start").setActive(false);
  // Other is still shown and would add 100, but it is not marked primary, so Enter does not fall
  // back on it.
  enter();
  EXPECT_EQ(probe.number, 12) << "no main button shown: Enter does nothing";
  t.frames(2);
  EXPECT_EQ(probe.number, 12) << "one press, one click";
}

}  // namespace
