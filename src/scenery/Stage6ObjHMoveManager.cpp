/*
 * The runner's entry starts up to three linear moves with one shared options value, so the pieces
 * set out and arrive together whatever their distances.
 */
#include "scenery/Stage6ObjHMoveManager.h"

#include "scenery/SceneryRules.h"

void Stage6ObjHMoveManager::describe(bc::Fields<Stage6ObjHMoveManager>& f) {
  using M = Stage6ObjHMoveManager;
  f("Move1Obj", &M::Move1Obj)("Move2Obj", &M::Move2Obj)("Move3Obj", &M::Move3Obj);
  f("Target1Vector", &M::Target1Vector)("Target2Vector", &M::Target2Vector)("Target3Vector",
                                                                            &M::Target3Vector);
  f("overTime", &M::overTime);
}

void Stage6ObjHMoveManager::onTriggerEnter(const bc::Contact& c) {
  if (!scenery::isRunner(c)) return;
  const bc::TweenOptions glide{.time = overTime, .ease = bc::Ease::Linear};
  // Each slot is tested by itself: with Move2Obj unset, the first and third pieces still move.
  if (Move1Obj) tweens().move(*Move1Obj, Target1Vector, glide);
  if (Move2Obj) tweens().move(*Move2Obj, Target2Vector, glide);
  if (Move3Obj) tweens().move(*Move3Obj, Target3Vector, glide);
}
