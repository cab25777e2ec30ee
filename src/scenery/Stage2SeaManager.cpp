/*
 * One ping-pong tween, started at creation, does all the moving.
 */
#include "scenery/Stage2SeaManager.h"

void Stage2SeaManager::onCreate() {
  tweens().move(
      object(), kLoopTo,
      {.time = kLegTime, .ease = bc::Ease::Linear, .loop = bc::Loop::PingPong, .local = true});
}
