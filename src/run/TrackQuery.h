// Finding the behaviours of a loaded stage: the runner's companions, the track markers, the
// guide line. Used by the runner's star count, the run report and the autoplayer, which reads the
// track from the scene it plays rather than from the stage description.
#pragma once

#include <vector>

#include "platform/scene/world.h"

// Every T on every object of the scene, active or not, in the order the objects stand in the
// scene tree (file order for a loaded stage).
template <class T>
std::vector<T*> findInScene(const bc::World& world) {
  std::vector<T*> found;
  std::vector<const bc::Object*> stack;
  for (auto it = world.roots().rbegin(); it != world.roots().rend(); ++it)
    stack.push_back(it->get());
  while (!stack.empty()) {
    const bc::Object* o = stack.back();
    stack.pop_back();
    if (o->destroyed()) continue;
    for (auto& c : o->components())
      if (auto* t = dynamic_cast<T*>(c.get())) found.push_back(t);
    for (auto it = o->children().rbegin(); it != o->children().rend(); ++it)
      stack.push_back(it->get());
  }
  return found;
}

// The scene a behaviour lives in; null for one held in a template tree.
inline bc::World* sceneOf(const bc::Component& c) {
  return dynamic_cast<bc::World*>(&c.host());
}
