// Assets by name: pictures, audio clips, fonts and other files the scenes refer to.
//
// A name is a relative path ("music/stage1.ogg", "icons/home.svg") looked up in the asset roots in
// order (the source tree's assets/, then the build's generated/). Each asset type has one loader;
// loaded assets are cached by (type, name) for the life of the service, except those of a type
// marked releasable: releaseUnused() drops them when nothing else holds them (the engine calls it
// when a scene ends, so music no scene plays does not stay in memory). A missing asset or one
// that fails to load is an error naming it.
//
// A type whose loader is safe to run on several threads at once may be marked parallel; then
// prefetch() loads a batch of its names side by side (a scene's pictures, say), and get() finds
// them cached. A batch may also prepare what it loads (decode a picture that get() leaves to its
// first use).
#pragma once

#include <any>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

namespace bc {

class Assets {
 public:
  explicit Assets(std::vector<std::filesystem::path> roots = {}) : roots_(std::move(roots)) {}

  void addRoot(std::filesystem::path root) { roots_.push_back(std::move(root)); }
  const std::vector<std::filesystem::path>& roots() const { return roots_; }
  // First existing file for the name; names with ".." or an absolute path are refused.
  std::optional<std::filesystem::path> resolve(std::string_view name) const;

  template <class T>
  using Loader =
      std::function<std::shared_ptr<const T>(const std::filesystem::path&, std::string&)>;

  template <class T>
  void setLoader(Loader<T> loader) {
    loaders_[std::type_index(typeid(T))] = std::move(loader);
  }
  template <class T>
  void setReleasable() {
    releasable_[std::type_index(typeid(T))] = [](const std::any& held) {
      return std::any_cast<const std::shared_ptr<const T>&>(held).use_count() == 1;
    };
  }
  // Drops cached assets of releasable types that only the cache holds; returns how many.
  std::size_t releaseUnused();

  // `prepare`, when given, runs on the loading thread after each asset of a batch loads: work the
  // asset would otherwise do on first use (a picture's decode), done ahead.
  template <class T>
  void setParallel(std::function<void(const T&)> prepare = {}) {
    loadAsiders_[std::type_index(typeid(T))] = [this, prepare = std::move(prepare)](
                                                   const std::vector<std::string>& names,
                                                   std::vector<Loaded>& out) {
      loadAsideOf<T>(names, prepare, out);
    };
  }
  // Loads the names not cached yet, several at a time, when the type is marked parallel (else
  // nothing). One that fails is not cached: get() loads it again and reports why.
  void prefetch(std::type_index type, const std::vector<std::string>& names);

  // Assets loaded away from the cache: loadAside() may run on any thread (it reads only the
  // roots and the loaders, set up before), adopt() puts them in the cache on the thread that
  // uses it. An asset cached meanwhile is kept, and so is the batch's first of a repeated name.
  struct Loaded {
    std::type_index type;
    std::string name;
    std::any value;
  };
  std::vector<Loaded> loadAside(std::type_index type, const std::vector<std::string>& names) const;
  void adopt(std::vector<Loaded> loaded);

  template <class T>
  bool hasLoader() const {
    return loaders_.count(std::type_index(typeid(T))) != 0;
  }

  template <class T>
  std::shared_ptr<const T> get(std::string_view name, std::string& error) {
    const auto type = std::type_index(typeid(T));
    const auto key = std::make_pair(type, std::string(name));
    if (auto it = cache_.find(key); it != cache_.end())
      return std::any_cast<std::shared_ptr<const T>>(it->second);
    auto lit = loaders_.find(type);
    if (lit == loaders_.end()) {
      error = "no loader for the asset type of '" + std::string(name) + "'";
      return nullptr;
    }
    const auto path = resolve(name);
    if (!path) {
      error = "asset '" + std::string(name) + "' not found";
      return nullptr;
    }
    std::string why;
    auto loaded = std::any_cast<const Loader<T>&>(lit->second)(*path, why);
    if (!loaded) {
      error = "asset '" + std::string(name) + "': " + why;
      return nullptr;
    }
    cache_[key] = loaded;
    return loaded;
  }

 private:
  // Runs job(0..count-1) on this thread and up to a few others; returns when all are done.
  static void runParallel(std::size_t count, const std::function<void(std::size_t)>& job);

  template <class T>
  void loadAsideOf(const std::vector<std::string>& names,
                   const std::function<void(const T&)>& prepare, std::vector<Loaded>& out) const {
    auto lit = loaders_.find(std::type_index(typeid(T)));
    if (lit == loaders_.end()) return;
    std::vector<std::pair<std::string, std::filesystem::path>> todo;
    for (const std::string& name : names) {
      bool queued = false;
      for (const auto& t : todo) queued = queued || t.first == name;
      if (queued) continue;
      if (auto path = resolve(name)) todo.emplace_back(name, std::move(*path));
    }
    const auto& load = std::any_cast<const Loader<T>&>(lit->second);
    std::vector<std::shared_ptr<const T>> loaded(todo.size());
    runParallel(todo.size(), [&](std::size_t i) {
      std::string why;
      loaded[i] = load(todo[i].second, why);
      if (loaded[i] && prepare) prepare(*loaded[i]);
    });
    for (std::size_t i = 0; i < todo.size(); ++i)
      if (loaded[i]) out.push_back({std::type_index(typeid(T)), todo[i].first, loaded[i]});
  }

  std::vector<std::filesystem::path> roots_;
  std::map<std::type_index, std::any> loaders_;
  std::map<std::pair<std::type_index, std::string>, std::any> cache_;
  std::map<std::type_index, std::function<bool(const std::any&)>> releasable_;  // true: unused
  std::map<std::type_index,
           std::function<void(const std::vector<std::string>&, std::vector<Loaded>&)>>
      loadAsiders_;
};

}  // namespace bc
