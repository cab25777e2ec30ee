/*
 * Starts one looping world-space tween at creation, with no trigger.
 */
#include "scenery/Stage4FireFloorMoveManager.h"

void Stage4FireFloorMoveManager::onCreate() {
  tweens().move(object(), {-6, 1.65f, 1084},
                {.time = 40, .ease = bc::Ease::Linear, .loop = bc::Loop::PingPong});
}
