// The guide line's reveal window ahead of the runner, and the line drawing companion.
#include <set>
#include <vector>

#include "run/DrawWay.h"
#include "run/HelpLineManager.h"
#include "run_test_support.h"

namespace runtest {
namespace {

// Ten hidden markers 2 units apart from the origin along `step`, and a mover standing in for the
// runner.
json lineScene(bc::Vec3 step, bool target) {
  // The two lists must stay in step: entry i of `points` is the path of child i under Line, and
  // that order is the marker order the expected indexes refer to.
  json markers = json::array(), points = json::array();
  for (int i = 0; i < 10; ++i) {
    const bc::Vec3 p = step * static_cast<float>(i);
    markers.push_back(
        {{"name", "P" + std::to_string(i)}, {"active", false}, {"position", {p.x, p.y, p.z}}});
    points.push_back("/Line/P" + std::to_string(i));
  }
  return {{"objects",
           {{{"name", "Mover"}},
            {{"name", "Line"},
             {"components",
              {{{"class", "HelpLineManager"},
                {"pointsList", points},
                {"MainLine", "/Mover"},
                {"target", target}}}},
             {"children", markers}}}}};
}

// The mover is put at a place and left there for some frames. It jumps instead of driving, because
// the line needs frames to catch up, one marker each.
struct Step {
  bc::Vec3 moverAt;
  int frames;
};

// Lengths 0 and 2 both show three markers, 3 to 5 show one more than their number, and 6 shows all
// ten.
struct RevealCase {
  const char* name;
  int length;  // the car's guide-line length
  bc::Vec3 step;
  bool target;
  std::vector<Step> path;
  // The full set of visible markers, including those revealed earlier: markers already shown stay
  // on after the runner has passed them.
  std::set<int> visible;
  int index;  // the marker approached at the end
};

using GuideLine = RunTest;

TEST_F(GuideLine, RevealsAWindowAheadOfTheRunnerByTheCarsLength) {
  const bc::Vec3 alongZ{0, 0, 2}, towardMinusX{-2, 0, 0};
  // In the second case the first frame shows 0 to 3. The mover then jumps to z = 13, past P6 at 12
  // and short of P7 at 14. The index walks to 7 without revealing 4 to 6, and the window from 7 is
  // cut off at the last marker, 9.
  const RevealCase cases[] = {
      {"length 3 at the start", 3, alongZ, true, {{{0, 0, -1}, 3}}, {0, 1, 2, 3}, 0},
      {"length 3 near the end touches nothing past it",
       3,
       alongZ,
       true,
       {{{0, 0, -1}, 1}, {{0, 0, 13}, 12}},
       {0, 1, 2, 3, 7, 8, 9},
       7},
      {"length 0", 0, alongZ, true, {{{0, 0, -1}, 3}}, {0, 1, 2}, 0},
      {"length 2", 2, alongZ, true, {{{0, 0, -1}, 3}}, {0, 1, 2}, 0},
      {"length 4", 4, alongZ, true, {{{0, 0, -1}, 3}}, {0, 1, 2, 3, 4}, 0},
      {"length 5", 5, alongZ, true, {{{0, 0, -1}, 3}}, {0, 1, 2, 3, 4, 5}, 0},
      {"length 6 shows all and stops listening",
       6,
       alongZ,
       true,
       {{{0, 0, 30}, 15}},
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
       0},
      {"toward -x counts smaller x as ahead",
       3,
       towardMinusX,
       false,
       {{{1, 0, 0}, 3}},
       {0, 1, 2, 3},
       0},
      {"toward +x the same markers are all behind",
       3,
       towardMinusX,
       true,
       {{{1, 0, 0}, 15}},
       {},
       9},
      {"one step per frame, then it stays at the last marker",
       3,
       alongZ,
       true,
       {{{0, 0, 30}, 4}},
       {},
       4},
      {"past the last marker", 3, alongZ, true, {{{0, 0, 30}, 20}}, {}, 9},
  };
  for (const RevealCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The reset comes before the length is set, so that it cannot overwrite the value of this
    // case.
    resetSharedState();
    GmaeAtribute::carHelpLineNum = c.length;
    load(lineScene(c.step, c.target));
    for (const Step& s : c.path) {
      t.obj("/Mover").setPosition(s.moverAt);
      frames(s.frames);
    }
    // All ten markers are read, so one shown by mistake fails the case just like a missing one.
    std::set<int> shown;
    for (int i = 0; i < 10; ++i)
      if (t.obj("/Line/P" + std::to_string(i)).activeSelf()) shown.insert(i);
    EXPECT_EQ(shown, c.visible);
    EXPECT_EQ(t.obj("/Line").get<HelpLineManager>()->index(), c.index);
  }
}

TEST_F(GuideLine, DrawWayDrawsTwentySamplesPerPointAndKeepsItsFirstLook) {
  load({{"objects", {{{"name", "Way"}, {"components", {{{"class", "DrawWay"}}}}}}}});
  auto& way = *t.obj("/Way").get<DrawWay>();
  const bc::Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
  const std::vector<bc::Vec3> three{{0, 0, 0}, {0, 0, 10}, {10, 0, 10}};
  way.OnDrawLine(three, red, true);
  bc::LineRenderer* line = way.lineRenderer();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(&line->object(), t.world().findByPath("/Way/line"));
  // Twenty samples for each of the three points and one closing sample: 3 * 20 + 1 = 61. The two
  // points further down give 41 in the same way.
  EXPECT_EQ(line->positionCount(), 61);
  EXPECT_EQ(line->positions.front(), three.front());
  // The first sample is compared exactly, the last one only within a tolerance.
  EXPECT_NEAR(glm::distance(line->positions.back(), three.back()), 0, 1e-4);
  EXPECT_EQ(line->startWidth, 0.5f);
  EXPECT_EQ(line->endColor, red);

  const std::vector<bc::Vec3> two{{0, 0, 0}, {5, 0, 0}};
  way.OnDrawLine(two, blue, false);
  EXPECT_EQ(way.lineRenderer(), line) << "the line is reused";
  EXPECT_EQ(line->positionCount(), 41);
  EXPECT_EQ(line->startColor, red) << "the first colour stays";

  way.OnDrawLine({}, blue, false);
  EXPECT_EQ(line->positionCount(), 41) << "no points leave the line as it was";

  // Hiding empties the line but keeps its child object, while DestoryLine below removes the
  // object, so the next draw has to create a new one.
  way.HindLine();
  EXPECT_EQ(line->positionCount(), 0);
  EXPECT_NE(t.world().findByPath("/Way/line"), nullptr);

  way.DestoryLine();
  frame();
  EXPECT_EQ(t.world().findByPath("/Way/line"), nullptr);
  way.OnDrawLine(three, blue, false);
  ASSERT_NE(way.lineRenderer(), nullptr);
  EXPECT_EQ(way.lineRenderer()->startColor, blue) << "a new line takes the new colour";
}

}  // namespace
}  // namespace runtest
