/*
 * Starts one endless ping-pong tween at creation; no trigger is involved.
 */
#include "scenery/Stage4FireFloorMoveManager.h"

void Stage4FireFloorMoveManager::onCreate() {
  tweens().move(object(), kLoopTo,
                {.time = kLegTime, .ease = bc::Ease::Linear, .loop = bc::Loop::PingPong});
}
