// Scenes by name, and the requests to switch between them.
//
// Scene names map to scene files (every *.json of the registered folders, by file stem, or a path
// given directly). Game code asks for a load, a reload of the active scene, or a background load
// with an activation switch; the app loop performs the switch between frames (frame step 9), so
// the frame that asked finishes in the old scene.
//
// Background load: the file is read and parsed, then the World is built; progress() is 0 until
// then and 0.9 once the scene is ready (the usual engine convention); the switch happens at the
// end of the first frame at which it is ready and allowSceneActivation is true; done() turns true
// when the new scene is active.
#pragma once

#include <cstdint>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bc {

class World;

class AsyncSceneLoad {
 public:
  AsyncSceneLoad();
  ~AsyncSceneLoad();  // out of line: World is incomplete here
  bool allowSceneActivation = true;
  float progress() const { return progress_; }
  bool done() const { return done_; }
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  const std::string& sceneName() const { return name_; }

 private:
  friend class SceneManager;
  std::string name_;
  std::filesystem::path file_;
  std::future<std::string> text_;  // file contents, read off the main thread
  bool hasText_ = false;
  std::string textValue_;
  std::unique_ptr<World> world_;
  float progress_ = 0;
  bool done_ = false;
  std::string error_;
};

class SceneManager {
 public:
  SceneManager();
  ~SceneManager();

  void addSceneDir(const std::filesystem::path& dir);
  void addScene(std::string name, std::filesystem::path file);
  std::vector<std::string> names() const;
  // A registered name, or a path to a scene file.
  std::optional<std::filesystem::path> fileFor(const std::string& nameOrPath) const;
  bool has(const std::string& name) const { return scenes_.count(name) != 0; }

  const std::string& activeName() const { return active_; }
  // The active scene's World::sourceDigest: its file's identity without reading the file again.
  std::optional<std::uint64_t> activeDigest() const { return activeDigest_; }
  void setActiveName(std::string n, std::optional<std::uint64_t> digest = std::nullopt) {
    active_ = std::move(n);
    activeDigest_ = digest;
  }

  // --- requests from game code ---
  void load(std::string name) { request_ = std::move(name); }
  // The game asks to end the application (the exit page); the app loop stops after this frame.
  void requestQuit() { quit_ = true; }
  bool quitRequested() const { return quit_; }
  void reload() { request_ = active_; }
  std::shared_ptr<AsyncSceneLoad> loadAsync(std::string name);
  // Read files on a worker thread (windowed) or at once (headless, deterministic).
  void setThreaded(bool t) { threaded_ = t; }

  // --- used by the app loop ---
  std::optional<std::string> takeRequest();
  // Advances background loads; `build` turns file text into a World (or an error).
  template <class Build>
  void pollAsync(Build&& build);
  // The background load whose scene should be switched in now, if any.
  std::shared_ptr<AsyncSceneLoad> takeReadyActivation();
  // Background loads that failed since the last call (the app logs them).
  std::vector<std::shared_ptr<AsyncSceneLoad>> takeFailures();
  std::unique_ptr<World> takeWorld(AsyncSceneLoad& op) { return std::move(op.world_); }
  void markActivated(AsyncSceneLoad& op) {
    op.done_ = true;
    op.progress_ = 1;
  }

 private:
  std::map<std::string, std::filesystem::path> scenes_;
  std::string active_;
  std::optional<std::uint64_t> activeDigest_;
  std::optional<std::string> request_;
  std::vector<std::shared_ptr<AsyncSceneLoad>> async_;
  bool threaded_ = false;
  bool quit_ = false;
};

template <class Build>
void SceneManager::pollAsync(Build&& build) {
  for (auto& op : async_) {
    if (op->world_ || op->failed()) continue;
    if (!op->hasText_) {
      if (op->text_.valid() &&
          op->text_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        continue;
      op->textValue_ = op->text_.valid() ? op->text_.get() : std::string();
      op->hasText_ = true;
    }
    std::string error;
    op->world_ = build(op->name_, op->file_, op->textValue_, error);
    if (!op->world_) op->error_ = error.empty() ? "scene failed to load" : error;
    op->progress_ = op->world_ ? 0.9f : 0.0f;
    op->textValue_.clear();
  }
}

}  // namespace bc
