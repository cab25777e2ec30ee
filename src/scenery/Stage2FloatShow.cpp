/*
 * Starts one looping tween on its own object at creation, with no trigger.
 */
#include "scenery/Stage2FloatShow.h"

void Stage2FloatShow::onCreate() {
  tweens().move(object(), {0, 0.8f, 0},
                {.time = 2, .ease = bc::Ease::Linear, .loop = bc::Loop::PingPong, .local = true});
}
