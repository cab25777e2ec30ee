/*
 * Maps scene names to files and tracks background loads in async_. loadAsync adds an operation,
 * pollAsync turns its text into a World or an error, and the operation then leaves the list
 * through takeReadyActivation or takeFailures.
 */
#include "platform/scene/scene_manager.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/scene/world.h"

namespace bc {

namespace {
// A file that cannot be opened yields an empty string, so the problem shows up only when the text
// is built into a World.
std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
}  // namespace

AsyncSceneLoad::AsyncSceneLoad() = default;
AsyncSceneLoad::~AsyncSceneLoad() = default;

SceneManager::SceneManager() = default;
SceneManager::~SceneManager() = default;

void SceneManager::addSceneDir(const std::filesystem::path& dir) {
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) return;
  // The key is the file stem, so "menu.json" becomes "menu"; a later file with the same stem
  // replaces the earlier one.
  for (auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.is_regular_file() && e.path().extension() == ".json")
      scenes_[e.path().stem().string()] = e.path();
}

void SceneManager::addScene(std::string name, std::filesystem::path file) {
  scenes_[std::move(name)] = std::move(file);
}

std::vector<std::string> SceneManager::names() const {
  std::vector<std::string> out;
  for (auto& [n, _] : scenes_) out.push_back(n);
  return out;
}

std::optional<std::filesystem::path> SceneManager::fileFor(const std::string& nameOrPath) const {
  if (auto it = scenes_.find(nameOrPath); it != scenes_.end()) return it->second;
  std::error_code ec;
  // A plain unregistered name is not tried as a file; only a '/' or a ".json" ending marks a path.
  if (nameOrPath.find('/') != std::string::npos || nameOrPath.ends_with(".json"))
    if (std::filesystem::is_regular_file(nameOrPath, ec)) return std::filesystem::path(nameOrPath);
  return std::nullopt;
}

std::shared_ptr<AsyncSceneLoad> SceneManager::loadAsync(std::string name) {
  auto op = std::make_shared<AsyncSceneLoad>();
  op->name_ = name;
  op->allowSceneActivation = true;
  if (auto file = fileFor(name)) {
    op->file_ = *file;
    if (threaded_) {
      op->text_ = std::async(std::launch::async, [f = *file] { return readAll(f); });
    } else {
      op->textValue_ = readAll(*file);
      op->hasText_ = true;
    }
  } else {
    // The failed operation is still queued, so takeFailures can report it.
    op->error_ = "no scene named '" + name + "'";
  }
  async_.push_back(op);
  return op;
}

std::optional<std::string> SceneManager::takeRequest() {
  auto r = std::move(request_);
  // Moving from an optional leaves it engaged, so without the reset the request would be seen
  // again.
  request_.reset();
  return r;
}

std::shared_ptr<AsyncSceneLoad> SceneManager::takeReadyActivation() {
  std::erase_if(async_, [](auto& op) { return op->done_; });
  for (auto& op : async_)
    if (op->world_ && op->allowSceneActivation) {
      auto ready = op;
      std::erase(async_, op);
      return ready;
    }
  return nullptr;
}

}  // namespace bc

namespace bc {
std::vector<std::shared_ptr<AsyncSceneLoad>> SceneManager::takeFailures() {
  std::vector<std::shared_ptr<AsyncSceneLoad>> out;
  for (auto& op : async_)
    if (op->failed()) out.push_back(op);
  std::erase_if(async_, [](auto& op) { return op->failed(); });
  return out;
}
}  // namespace bc
