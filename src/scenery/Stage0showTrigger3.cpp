/*
 * The runner's entry starts a routine that pairs three lists by index and starts a move and a turn
 * per piece.
 */
#include "scenery/Stage0showTrigger3.h"

#include "scenery/SceneryRules.h"

void Stage0showTrigger3::describe(bc::Fields<Stage0showTrigger3>& f) {
  f("ObjList", &Stage0showTrigger3::ObjList)("ObjTargetList", &Stage0showTrigger3::ObjTargetList)(
      "ObjTargetRoateList", &Stage0showTrigger3::ObjTargetRoateList);
}

void Stage0showTrigger3::onTriggerEnter(const bc::Contact& c) {
  if (!scenery::isRunner(c)) return;
  startRoutine(DoShow());
}

bc::Routine Stage0showTrigger3::DoShow() {
  for (int i = 0; i < static_cast<int>(ObjList.size()); ++i) {
    const auto at = static_cast<size_t>(i);
    // With 5 pieces, 5 targets and 3 angles, pieces 0 to 2 move and the routine ends at i = 3.
    if (at >= ObjTargetList.size() || at >= ObjTargetRoateList.size()) co_return;
    if (bc::Object* showObj = ObjList[at]) {
      tweens().move(*showObj, ObjTargetList[at], {.time = kMoveTime, .ease = bc::Ease::Linear});
      tweens().rotate(*showObj, ObjTargetRoateList[at],
                      {.time = kTurnTime, .ease = bc::Ease::Linear});
    }
    // This only staggers the starts; the moves themselves overlap.
    co_await bc::nextFrame();
  }
}
