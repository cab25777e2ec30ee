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
#include <functional>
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
  // Starts decoding, on other threads, the assets the file's fields name whose type loads in
  // parallel (pictures), so they are ready when the file loads; the returned call waits for them
  // and puts them in the cache, on the thread that uses it (call it before the load). Nothing
  // wrong with the file is reported here: the load does that.
  std::function<void()> preloadAssets(const std::filesystem::path& file) const;

 private:
  const ComponentRegistry& registry_;
  Services& services_;
};

}  // namespace bc
