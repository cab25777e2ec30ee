/*
 * Opens a stage carousel with a chosen number of cards and checks paging, selection and card
 * drawing. Two indices run side by side: nowindex is the page that arrows and swipes count from,
 * currentMusicIndex the stage whose title and cover are in use. Arrows move only the first, while
 * the end of a drag sets both: a slow drag takes the nearest page, a fast one jumps four pages
 * from nowindex. Cards are drawn from stored records, StageN for the normal mode and StageSN for
 * the special one, where N is the card's index plus one.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/GmaeAtribute.h"
#include "select/carousel_support.h"

namespace {

using bctest::CarouselSetup;
using bctest::CarouselTest;

// Page p of n cards sits at p / (n - 1), so five cards are 0.25 apart. A single card gets 0, where
// that formula would divide by zero. pageIndex is the last page's index, not the current page.
TEST_F(CarouselTest, PageValuesSpreadTheCardsOverTheScrollRange) {
  struct Case {
    int cards;
    float pageIndex;
    std::vector<float> values;
  } cases[] = {
      {1, 0, {0}},
      {2, 1, {0, 1}},
      {5, 4, {0, 0.25f, 0.5f, 0.75f, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cards);
    open({.cards = c.cards});
    EXPECT_EQ(helper->pageIndex, c.pageIndex);
    ASSERT_EQ(helper->listPageValue.size(), c.values.size());
    for (size_t p = 0; p < c.values.size(); ++p)
      EXPECT_FLOAT_EQ(helper->listPageValue[p], c.values[p]);
  }
}

// The page values must be spread over the 20 cards kept, not the 21 in the scene; otherwise the
// last used page would stop short of 1.
TEST_F(CarouselTest, OnlyTwentyCardsAreUsed) {
  open({.cards = 21});
  EXPECT_EQ(helper->listItem.size(), 20u);
  EXPECT_EQ(helper->pageIndex, 19);
  EXPECT_FLOAT_EQ(helper->listPageValue.back(), 1);
  EXPECT_FALSE(card(20).activeSelf());
  EXPECT_TRUE(card(19).activeSelf());
}

// With nothing stored, opening alone must make the first stage playable. The tab pictures work in
// pairs: on the normal tab TabL1 and TabR0 show, and the special tab swaps both pairs.
TEST_F(CarouselTest, FreshStoreOpensOnTheFirstStageWithTheNormalTab) {
  open({.cards = 3});
  EXPECT_EQ(helper->currentMusicIndex, 0);
  EXPECT_TRUE(helper->currentIsNormal);
  EXPECT_EQ(title(), "T0");
  EXPECT_EQ(cover(), covers[0].get());
  EXPECT_EQ(preview().clip, clips[0]);
  EXPECT_TRUE(preview().isPlaying());
  EXPECT_FALSE(shown("/Canvas/TabL0"));
  EXPECT_TRUE(shown("/Canvas/TabL1"));
  EXPECT_TRUE(shown("/Canvas/TabR0"));
  EXPECT_FALSE(shown("/Canvas/TabR1"));

  // Stage 1 needs no stars and opens; the others show what they need.
  EXPECT_EQ(g.text(card(0).path() + "/Done"), "完成度:0%");
  for (int j = 0; j < 3; ++j)
    EXPECT_EQ(g.get<bc::UiImage>(card(0).path() + "/Stars/S" + std::to_string(j)).sprite, unlit);
  // Child 4 is the lock panel that asks for stars; child 5, used further down, is the lock of the
  // special mode.
  EXPECT_FALSE(card(0).child(4)->activeSelf());
  EXPECT_TRUE(card(1).child(4)->activeSelf());
  EXPECT_EQ(g.text(card(1).path() + "/Lock/Need"), " 需要0/3");
  EXPECT_EQ(g.text(card(2).path() + "/Lock/Need"), " 需要0/6");
  EXPECT_TRUE(helper->currentMusicLineCanShow);
  EXPECT_TRUE(lineShown());
}

TEST_F(CarouselTest, OpensOnTheStagePlayedLast) {
  seeded();
  g.prefs().setInt("CurrentFinishStage", 2);
  open({.cards = 3});
  EXPECT_EQ(helper->currentMusicIndex, 2);
  EXPECT_EQ(title(), "T2");
  EXPECT_EQ(cover(), covers[2].get());
  EXPECT_EQ(preview().clip, clips[2]);
  EXPECT_NEAR(preview().time(), 1.0, 1e-3);
  EXPECT_FLOAT_EQ(position(), 1);
  // Opening moves the view and the selection but leaves nowindex at 0, so the next swipe counts
  // from page 0 and not from the page on view.
  EXPECT_EQ(helper->nowindex, 0);
  // Half a second of frames would reveal a glide back towards page 0.
  g.frames(30);
  EXPECT_FLOAT_EQ(position(), 1);  // it stays there instead of gliding home
}

// Index 7 does not exist among three cards, so the stored value is dropped rather than clamped to
// the last card.
TEST_F(CarouselTest, AStageNoLongerInTheCarouselOpensTheFirstOne) {
  seeded();
  g.prefs().setInt("CurrentFinishStage", 7);
  open({.cards = 3});
  EXPECT_EQ(helper->currentMusicIndex, 0);
  EXPECT_EQ(title(), "T0");
}

// With pages 0.25 apart, 0.625 lies exactly between pages 2 and 3 and goes to 2, while 0.63 is
// just past the middle and goes to 3. Two seconds per drag keeps the speed well below the swipe
// threshold.
TEST_F(CarouselTest, SlowDragSnapsToTheNearestPageAndTiesKeepTheLowerOne) {
  struct Case {
    float to;
    int page;
  } cases[] = {{0.625f, 2}, {0.30f, 1}, {0.90f, 4}, {0.12f, 0}, {0.63f, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    open({.cards = 5});
    drag(c.to, 2000);
    EXPECT_FALSE(helper->isDrag);
    EXPECT_EQ(helper->nowindex, c.page);
    EXPECT_FLOAT_EQ(helper->targetPos, helper->listPageValue[static_cast<size_t>(c.page)]);
    EXPECT_EQ(helper->currentMusicIndex, c.page);
    g.frames(120);
    EXPECT_NEAR(position(), helper->targetPos, 1e-3);
  }
}

// The target is nowindex plus or minus four, held to 0..9: 7 + 4 becomes 9 and 2 - 4 becomes 0.
// The last case shows that the distance dragged does not matter, since 0.5 still moves four pages.
TEST_F(CarouselTest, FastSwipeMovesFourPagesClampedAtTheEnds) {
  struct Case {
    int arrowsRight;  // sets nowindex before the swipe
    float delta;
    int page;
  } cases[] = {{1, 0.1f, 5}, {7, 0.1f, 9}, {2, -0.1f, 0}, {6, -0.1f, 2}, {0, 0.5f, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arrowsRight);
    open({.cards = 10});
    for (int i = 0; i < c.arrowsRight; ++i) helper->BtnRightGo();
    // Puts the view in the middle, leaving room to drag either way. It leaves nowindex alone, so
    // the expected pages follow from the arrow calls and not from this position.
    srect().setHorizontalNormalizedPosition(0.5f);
    dragBy(c.delta, 20);
    EXPECT_EQ(helper->nowindex, c.page);
    EXPECT_FLOAT_EQ(helper->targetPos, helper->listPageValue[static_cast<size_t>(c.page)]);
    EXPECT_EQ(helper->currentMusicIndex, c.page);
  }
}

// The speeds are 1.1 and 1.3 scroll ranges per second, one on each side of the threshold. Pages
// are 1/9 apart, so both drags end nearest to page 1; landing on page 4 can only come from the
// swipe rule.
TEST_F(CarouselTest, SwipeSpeedThresholdSeparatesSnapFromSwipe) {
  struct Case {
    float delta;
    int ms;
    int page;
  } cases[] = {{0.11f, 100, 1}, {0.13f, 100, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.delta);
    open({.cards = 10});
    dragBy(c.delta, c.ms);
    EXPECT_EQ(helper->nowindex, c.page);
  }
}

// The carousel opens on stage index 6, yet the swipe lands on 0 + 4, because opening does not set
// nowindex.
TEST_F(CarouselTest, FirstSwipeAfterOpeningCountsFromPageZero) {
  seeded();
  g.prefs().setInt("CurrentFinishStage", 6);
  open({.cards = 10});
  dragBy(0.05f, 10);
  EXPECT_EQ(helper->nowindex, 4);
  EXPECT_EQ(helper->currentMusicIndex, 4);

  // A slow drag sets the page from the position, and a swipe then counts from there.
  open({.cards = 10});
  drag(6.0f / 9, 3000);
  EXPECT_EQ(helper->nowindex, 6);
  // 6 + 4 is past the end, so the swipe stops at page 9.
  dragBy(0.05f, 10);
  EXPECT_EQ(helper->nowindex, 9);
}

// A span of 0 ms gives no usable speed, so the release must fall back to the nearest page: 0.3 * 9
// = 2.7, which is page 3.
TEST_F(CarouselTest, DragWithinOneMillisecondSnapsLikeASlowDrag) {
  open({.cards = 10});
  drag(0.3f, 0);  // a fast swipe would land on page 4
  EXPECT_EQ(helper->dragSpanTime, 0);
  EXPECT_EQ(helper->nowindex, 3);
  EXPECT_FLOAT_EQ(helper->targetPos, 3.0f / 9);
  EXPECT_EQ(helper->currentMusicIndex, 3);
  g.frames(120);
  EXPECT_NEAR(position(), 3.0f / 9, 1e-3);
}

TEST_F(CarouselTest, ArrowsMoveTheCarouselButKeepTheSelection) {
  open({.cards = 4});
  helper->BtnLeftGo();  // already at the first page
  EXPECT_EQ(helper->nowindex, 0);
  // Five steps from page 0 pass the end of four cards, so the index must stop at 3; the step back
  // then gives 2, at 2 / 3 of the range.
  for (int i = 0; i < 5; ++i) helper->BtnRightGo();
  EXPECT_EQ(helper->nowindex, 3);
  EXPECT_FLOAT_EQ(helper->targetPos, 1);
  helper->BtnLeftGo();
  EXPECT_EQ(helper->nowindex, 2);
  g.frames(120);
  EXPECT_NEAR(position(), 2.0f / 3, 1e-3);
  EXPECT_EQ(helper->currentMusicIndex, 0);
  EXPECT_EQ(title(), "T0");
  EXPECT_EQ(cover(), covers[0].get());
  EXPECT_EQ(preview().clip, clips[0]);
}

// Each frame covers smooting * frame time of the distance left, so the first frame goes 5 / 60 of
// the way from 0 to 1. With 1000 the factor would be about 16.7.
TEST_F(CarouselTest, GlideClosesOnTheTargetBySmootingPerSecond) {
  open({.cards = 2});
  helper->BtnRightGo();
  g.frames(1);  // factor 5 / 60 of the way
  EXPECT_NEAR(position(), 5.0f / 60, 1e-4);
  helper->smooting = 1000;  // a factor above 1 is held at 1: no overshoot
  g.frames(1);
  EXPECT_FLOAT_EQ(position(), 1);
}

TEST_F(CarouselTest, DragEndOnAnotherPageChangesTheSelection) {
  seeded();
  // Stores open records in both modes, so that no lock plays a part in the selection changes.
  for (int n = 1; n <= 3; ++n) {
    g.prefs().setString("Stage" + std::to_string(n), "0#0#0");
    g.prefs().setString("StageS" + std::to_string(n), "0#0#0");
  }
  open({.cards = 3, .clips = {true, true, false}});
  bc::Object& disc0 = *card(0).child(1);
  g.frames(60);
  EXPECT_NEAR(disc0.localEuler().z, 350, 0.5);  // 10 degrees a second, clockwise
  // Leaves the normal tab on purpose: selecting another stage must bring it back.
  helper->switchRightTabHandler();
  EXPECT_FALSE(helper->currentIsNormal);

  drag(0.5f, 2000);
  // The disc that turns belongs to the selected card. The change hands currentMusicImage to the
  // new card's disc and sets the old one upright again.
  EXPECT_EQ(helper->currentMusicIndex, 1);
  EXPECT_EQ(helper->currentMusicImage, card(1).child(1));
  EXPECT_NEAR(disc0.localEuler().z, 0, 1e-3);
  EXPECT_EQ(title(), "T1");
  EXPECT_EQ(cover(), covers[1].get());
  EXPECT_TRUE(helper->currentIsNormal);
  EXPECT_TRUE(shown("/Canvas/TabL1"));
  EXPECT_EQ(preview().clip, clips[1]);
  EXPECT_NEAR(preview().time(), 0.5, 1e-3);

  // Stage 3 has no preview: the one playing goes on.
  g.frames(30);
  drag(1, 2000);
  EXPECT_EQ(helper->currentMusicIndex, 2);
  EXPECT_EQ(title(), "T2");
  EXPECT_EQ(preview().clip, clips[1]);
  EXPECT_TRUE(preview().isPlaying());
  EXPECT_GT(preview().time(), 0.9);
}

// A record reads state#stars#percent, with state -1 for locked, 0 for open and 1 for finished.
// Lock, stars, percent and music line follow the record of the mode drawn, whereas FlgTask shows
// whenever the special record's state is 0, whichever mode is drawn.
TEST_F(CarouselTest, CardDrawingFollowsTheRecordOfTheMode) {
  struct Case {
    const char* normal;
    const char* special;
    bool isNormal;
    bool lockPanel, specialLock, flgTask;
    const char* done;
    int lit;
    bool canShow;
  } cases[] = {
      {"-1#0#0", "-1#0#0", true, true, false, false, "完成度:0%", 0, false},
      {"-1#0#0", "0#0#0", true, true, false, true, "完成度:0%", 0, false},
      {"0#0#40", "-1#0#0", false, false, true, false, "完成度:0%", 0, false},
      {"1#2#100", "0#0#0", true, false, false, true, "完成度:100%", 2, true},
      {"0#0#57", "1#3#100", true, false, false, false, "完成度:57%", 0, true},
      {"0#0#57", "0#0#12", false, false, false, true, "完成度:12%", 0, true},
      {"1#3#100", "1#1#100", false, false, false, false, "完成度:100%", 1, true},
  };
  seeded();
  g.prefs().setString("Stage1", "1#2#100");
  g.prefs().setString("StageS1", "1#1#100");
  open({.cards = 3, .unLockValues = {0, 5, 9}});
  // Stars of both modes add up: 2 from Stage1 and 1 from StageS1. That is the 3 in the lock text,
  // and the 5 is this card's entry in unLockValues.
  ASSERT_EQ(GmaeAtribute::currentOwnStars, 3);
  const std::string c1 = card(1).path();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.normal) + " " + c.special + (c.isNormal ? " normal" : " special"));
    g.prefs().setString("Stage2", c.normal);
    g.prefs().setString("StageS2", c.special);
    // Starts from the opposite value, so the call has to write the flag for the check to pass.
    helper->currentMusicLineCanShow = !c.canShow;
    helper->refreshCurrentMusicItem(1, c.isNormal);
    EXPECT_EQ(card(1).child(4)->activeSelf(), c.lockPanel);
    EXPECT_EQ(card(1).child(5)->activeSelf(), c.specialLock);
    EXPECT_EQ(shown("/Canvas/FlgTask"), c.flgTask);
    if (c.lockPanel) {
      EXPECT_EQ(g.text(c1 + "/Lock/Need"), " 需要3/5");
    }
    EXPECT_EQ(g.text(c1 + "/Done"), c.done);
    for (int j = 0; j < 3; ++j)
      EXPECT_EQ(g.get<bc::UiImage>(c1 + "/Stars/S" + std::to_string(j)).sprite,
                j < c.lit ? lit : unlit);
    EXPECT_EQ(helper->currentMusicLineCanShow, c.canShow);
    EXPECT_EQ(lineShown(), c.canShow);
  }
}

// Without a known state in the normal record, percent, stars and the line flag keep their last
// values. FlgTask still updates, since it depends on the special record alone.
TEST_F(CarouselTest, EmptyOrUnknownRecordLeavesTheCardAsItWas) {
  seeded();
  open({.cards = 2});
  const std::string c1 = card(1).path();
  g.prefs().setString("Stage2", "1#2#100");
  g.prefs().setString("StageS2", "0#0#0");
  // Draws a finished card with two stars first, so that a later overwrite would show.
  helper->refreshCurrentMusicItem(1, true);
  ASSERT_EQ(g.text(c1 + "/Done"), "完成度:100%");

  struct Case {
    const char* normal;
    const char* special;
    bool flgTask;
  } cases[] = {{"", "1#0#0", false},
               {"", "0#0#0", true},
               {"2#x#50", "1#0#0", false},
               {"broken", "0#0#0", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.normal);
    g.prefs().setString("Stage2", c.normal);
    g.prefs().setString("StageS2", c.special);
    // The finished record above set the flag, so it is cleared here to prove that an unreadable
    // record does not set it.
    helper->currentMusicLineCanShow = false;
    helper->refreshCurrentMusicItem(1, true);
    EXPECT_FALSE(card(1).child(4)->activeSelf());
    EXPECT_FALSE(card(1).child(5)->activeSelf());
    EXPECT_EQ(shown("/Canvas/FlgTask"), c.flgTask);
    EXPECT_EQ(g.text(c1 + "/Done"), "完成度:100%");
    EXPECT_EQ(g.get<bc::UiImage>(c1 + "/Stars/S1").sprite, lit);
    EXPECT_FALSE(helper->currentMusicLineCanShow);
  }
}

TEST_F(CarouselTest, TabsDrawTheSelectedCardInTheirModeOnlyOnce) {
  seeded();
  g.prefs().setString("Stage1", "0#0#30");
  g.prefs().setString("StageS1", "-1#0#0");
  g.prefs().setString("Stage2", "0#0#0");
  g.prefs().setString("StageS2", "-1#0#0");
  open({.cards = 2});
  EXPECT_TRUE(lineShown());

  helper->switchRightTabHandler();
  EXPECT_FALSE(helper->currentIsNormal);
  EXPECT_TRUE(card(0).child(5)->activeSelf());
  EXPECT_FALSE(card(0).child(4)->activeSelf());
  EXPECT_FALSE(lineShown());
  EXPECT_FALSE(shown("/Canvas/TabL1"));
  EXPECT_TRUE(shown("/Canvas/TabL0"));
  EXPECT_TRUE(shown("/Canvas/TabR1"));
  EXPECT_FALSE(shown("/Canvas/TabR0"));
  EXPECT_FALSE(card(1).child(5)->activeSelf());  // other cards keep their normal record

  // The record is opened without telling the card. A redraw would remove the special lock, so a
  // lock still on show means the second press was ignored.
  g.prefs().setString("StageS1", "0#0#0");
  helper->switchRightTabHandler();  // already selected: no redraw
  EXPECT_TRUE(card(0).child(5)->activeSelf());

  helper->switchLeftTabHandler();
  EXPECT_TRUE(helper->currentIsNormal);
  EXPECT_FALSE(card(0).child(5)->activeSelf());
  EXPECT_EQ(g.text(card(0).path() + "/Done"), "完成度:30%");
  EXPECT_TRUE(lineShown());
  EXPECT_TRUE(shown("/Canvas/TabL1"));
  EXPECT_FALSE(shown("/Canvas/TabR1"));
}

// The line has to be hidden for the whole drag and return only if the drag ends on the same stage
// and that stage's record in the current mode is not locked.
TEST_F(CarouselTest, MusicLineFadesInAndADragBackRestoresIt) {
  seeded();
  g.prefs().setString("Stage1", "0#0#0");
  g.prefs().setString("StageS1", "-1#0#0");
  open({.cards = 3});
  auto& cg = g.get<bc::AlphaGroup>("/Canvas/MusicLine");
  EXPECT_TRUE(lineShown());
  g.frames(3);
  EXPECT_GT(cg.alpha, 0);
  EXPECT_LT(cg.alpha, 1);
  g.frames(120);
  EXPECT_FLOAT_EQ(cg.alpha, 1);

  struct Case {
    bool special;  // the special record is locked: the line is hidden when the drag begins
    bool shownAfter;
  } cases[] = {{false, true}, {true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.special);
    if (c.special) helper->switchRightTabHandler();
    srect().beginDrag({0, 0});
    EXPECT_FALSE(lineShown());
    EXPECT_EQ(cg.alpha, 0);
    // With pages at 0, 0.5 and 1, a position of 0.2 is still nearest to page 0, so the selection
    // stays the same.
    srect().setHorizontalNormalizedPosition(0.2f);
    g.frames(150);  // no fade left running shows the line during the drag
    EXPECT_FALSE(lineShown());
    // Moves the clock on so that the release counts as a slow drag and snaps instead of swiping.
    g.t.clock.advance(2);
    srect().endDrag();
    EXPECT_EQ(helper->currentMusicIndex, 0);
    EXPECT_EQ(lineShown(), c.shownAfter);
    // Landing on the same stage keeps the tab, unlike a change of stage, which goes back to
    // normal.
    EXPECT_EQ(helper->currentIsNormal, !c.special);
  }
}

}  // namespace
