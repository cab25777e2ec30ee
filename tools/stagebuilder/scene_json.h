// Small helpers for writing scene files (the format of platform/scene/scene_loader.h).
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "platform/math/vec.h"

namespace stagebuilder::scene {

using Json = nlohmann::ordered_json;

inline Json vec(bc::Vec3 v) {
  return Json::array({v.x, v.y, v.z});
}
inline Json vec(bc::Vec2 v) {
  return Json::array({v.x, v.y});
}
inline Json color(bc::Vec4 c) {
  return Json::array({c.r, c.g, c.b, c.a});
}

// An object with a local transform; add "components", "children", "tag", "active" as needed.
inline Json object(const std::string& name, bc::Vec3 position = bc::Vec3(0),
                   bc::Vec3 rotation = bc::Vec3(0), bc::Vec3 scale = bc::Vec3(1)) {
  // Position, rotation and scale are written only when they differ from 0, 0 and 1, so a missing
  // key stands for the default and plain group objects stay short.
  Json o = Json::object();
  o["name"] = name;
  if (position != bc::Vec3(0)) o["position"] = vec(position);
  if (rotation != bc::Vec3(0)) o["rotation"] = vec(rotation);
  if (scale != bc::Vec3(1)) o["scale"] = vec(scale);
  return o;
}

// "class" goes in first and ordered_json keeps that order in the file. A field itself named
// "class" would replace it.
inline Json component(const std::string& cls, Json fields = Json::object()) {
  Json c = Json::object();
  c["class"] = cls;
  for (auto& [k, v] : fields.items()) c[k] = v;
  return c;
}

// Creates the list on first use, so an object without children or components has no such key at
// all.
inline void add(Json& parent, const char* list, Json item) {
  if (!parent.contains(list)) parent[list] = Json::array();
  parent[list].push_back(std::move(item));
}

inline Json call(const std::string& target, const std::string& method) {
  return Json{{"target", target}, {"call", method}};
}

}  // namespace stagebuilder::scene
