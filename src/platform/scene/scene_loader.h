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

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/assets/assets.h"

#include "platform/scene/world.h"

namespace bc {

// A scene file being read and parsed on another thread (SceneLoader::prepareFile).
class PreparedScene {
 public:
  const std::filesystem::path& file() const { return file_; }

 private:
  friend class SceneLoader;
  struct Parsed {
    std::shared_ptr<const Json> scene;  // null: `error` says why
    std::string error;
    std::uint64_t digest = 0;  // sourceDigest of the file's bytes
  };
  std::filesystem::path file_;
  // The document comes first; its assets follow while the World is built from it.
  std::future<Parsed> parsed_;
  std::future<std::vector<Assets::Loaded>> assets_;
  std::future<void> disposal_;  // the parsed document, freed on another thread once loaded
};

class SceneLoader {
 public:
  SceneLoader(const ComponentRegistry& registry, Services& services)
      : registry_(registry), services_(services) {}

  std::unique_ptr<World> loadFile(const std::filesystem::path& file, std::string& error) const;
  std::unique_ptr<World> loadText(std::string_view text, const std::string& label,
                                  std::string& error) const;
  std::unique_ptr<World> loadJson(const Json& scene, const std::string& label,
                                  std::string& error) const {
    return loadJson(scene, label, error, {});
  }
  // Starts reading and parsing the file on another thread, and loading there the assets its
  // fields name whose type loads in parallel (pictures), so that loadPrepared() finds it all done:
  // the first scene, while the program starts and its window opens. The registry and the assets'
  // loaders must stay as they are until then. Nothing wrong with the file is reported here.
  std::shared_ptr<PreparedScene> prepareFile(const std::filesystem::path& file) const;
  // Waits for the parsed file and builds the World from it, failing as loadFile() would; the
  // preparation's assets go into the cache (on this thread, which owns it) before the fields
  // are bound.
  std::unique_ptr<World> loadPrepared(PreparedScene& prepared, std::string& error) const;
  // Only the assets of prepareFile(): the returned call waits for them and caches them.
  std::function<void()> preloadAssets(const std::filesystem::path& file) const;

 private:
  // `beforeBind` runs once every object exists, before any field is bound.
  std::unique_ptr<World> loadJson(const Json& scene, const std::string& label, std::string& error,
                                  const std::function<void()>& beforeBind) const;

  const ComponentRegistry& registry_;
  Services& services_;
};

}  // namespace bc
