// Scene files: JSON descriptions of a World.
//
//   { "name": "Demo",
//     "settings": { ... },                         scene-wide settings (fog, lights, camera, sky)
//     "templates": [ <object>, ... ],              template trees, copied at run time by name
//     "objects":   [ <object>, ... ] }
//   <object> = { "name": "Runner", "tag": "MainCar", "active": true,
//                "position": [x,y,z], "rotation": [x,y,z] (Euler degrees), "scale": [x,y,z],
//                "components": [ { "class": "MainLine", "enabled": true, "<field>": value, ... } ],
//                "children": [ <object>, ... ] }
//   Object references are paths: "/Root/Child" from the top of the file (for a template, its
//   first segment is the template's name; a scene's templates may also name scene objects), or
//   relative to the component's object ("Body",
//   "../Sibling"). Template references name a template of the file, else the template file
//   assets/templates/<name>.json. Transform values are local.
//
// Loading builds the whole tree, binds every field, and leaves the creation handlers to
// World::createAll(). An unknown class, unknown field, unknown key or a value of the wrong type
// fails the load with "<file>: <object path>: <Class>.<field>: <reason>".
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/scene/world.h"

namespace bc {

class SceneLoader {
 public:
  SceneLoader(const ComponentRegistry& registry, Services& services)
      : registry_(registry), services_(services) {}

  std::unique_ptr<World> loadFile(const std::filesystem::path& file, std::string& error) const;
  std::unique_ptr<World> loadText(std::string_view text, const std::string& label,
                                  std::string& error) const;
  std::unique_ptr<World> loadJson(const Json& scene, const std::string& label,
                                  std::string& error) const;

 private:
  const ComponentRegistry& registry_;
  Services& services_;
};

}  // namespace bc
