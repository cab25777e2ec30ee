#include "scenery/FallingStoneManager.h"

#include "platform/physics/collider.h"
#include "scenery/SceneryRules.h"

namespace {

void drop(bc::Object* stone) {
  if (!stone) return;
  // A stone authored without a body has nothing to fall with.
  if (auto* body = stone->get<bc::Body>()) body->useGravity = true;
}

}  // namespace

void FallingStoneManager::describe(bc::Fields<FallingStoneManager>& f) {
  f("obj1", &FallingStoneManager::obj1)("obj2", &FallingStoneManager::obj2)(
      "obj3", &FallingStoneManager::obj3);
}

void FallingStoneManager::onTriggerEnter(const bc::Contact& c) {
  if (!scenery::isRunner(c)) return;
  drop(obj1);
  drop(obj2);
  drop(obj3);
}
