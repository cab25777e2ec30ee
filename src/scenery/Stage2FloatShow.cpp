/*
 * A single ping-pong tween started at creation carries the whole motion.
 */
#include "scenery/Stage2FloatShow.h"

void Stage2FloatShow::onCreate() {
  tweens().move(
      object(), kLoopTo,
      {.time = kLegTime, .ease = bc::Ease::Linear, .loop = bc::Loop::PingPong, .local = true});
}
