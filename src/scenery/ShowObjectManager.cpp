/*
 * The runner's entry shows gameObj when isShow is set and hides it otherwise; isRoutine matters
 * only for hiding, where it picks HideObject over a direct call.
 */
#include "scenery/ShowObjectManager.h"

#include "scenery/SceneryRules.h"

void ShowObjectManager::describe(bc::Fields<ShowObjectManager>& f) {
  f.required("gameObj", &ShowObjectManager::gameObj);
  f("isShow", &ShowObjectManager::isShow)("isRoutine", &ShowObjectManager::isRoutine);
}

void ShowObjectManager::onTriggerEnter(const bc::Contact& c) {
  if (!scenery::isRunner(c)) return;
  if (isShow)
    gameObj->setActive(true);
  else if (!isRoutine)
    gameObj->setActive(false);
  else
    startRoutine(HideObject());
}

bc::Routine ShowObjectManager::HideObject() {
  gameObj->setActive(false);
  // The wait comes after the hiding and so does not delay it; co_await makes this function a
  // coroutine.
  co_await bc::nextFrame();
}
