/*
 * Starts one looping tween in local space at creation, with no trigger.
 */
#include "scenery/Stage2SeaManager.h"

void Stage2SeaManager::onCreate() {
  tweens().move(object(), {-130, 0, 0},
                {.time = 110, .ease = bc::Ease::Linear, .loop = bc::Loop::PingPong, .local = true});
}
