/*
 * Starts two endless ping-pong tweens, one vertical by 2 units and one horizontal by 1.5, and
 * turns the disc by 20 degrees a second on update.
 */
#include "decor/ItemActivityManager.h"

#include "decor/DecorMotion.h"

void ItemActivityManager::describe(bc::Fields<ItemActivityManager>& f) {
  f.required("ActivityObj", &ItemActivityManager::ActivityObj);
  f.required("CDObj", &ItemActivityManager::CDObj);
  f.required("RingObj", &ItemActivityManager::RingObj);
}

void ItemActivityManager::onCreate() {
  decor::bob(tweens(), *ActivityObj, {0, 2, 0}, 1.2f);
  decor::bob(tweens(), *RingObj, {1.5f, 0, 0}, 1.0f);
}

void ItemActivityManager::onUpdate() {
  decor::spin(*CDObj, -20, deltaTime());
}
