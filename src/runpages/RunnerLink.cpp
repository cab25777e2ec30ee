/*
 * Finds a scene's runner by scanning its behaviours and skipping destroyed ones; null when the
 * host is no world.
 */
#include "runpages/RunnerLink.h"

#include "platform/scene/world.h"

RunnerLink* runnerOf(const bc::Behaviour& b) {
  auto* world = dynamic_cast<bc::World*>(&const_cast<bc::Behaviour&>(b).host());
  if (!world) return nullptr;
  for (bc::Behaviour* other : world->behaviours())
    if (auto* r = dynamic_cast<RunnerLink*>(other); r && !other->object().destroyed()) return r;
  return nullptr;
}
