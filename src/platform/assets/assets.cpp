/*
 * Finds asset files under the roots, loads batches on several threads and drops cached assets
 * nobody else holds. prefetch passes uncached names to loadAside, which runs the function
 * setParallel registered for the type; that one spreads the loads with runParallel, and adopt
 * caches the results. Helper threads never touch the cache.
 */
#include "platform/assets/assets.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace bc {

std::optional<std::filesystem::path> Assets::resolve(std::string_view name) const {
  const std::filesystem::path rel(name);
  if (name.empty() || rel.is_absolute()) return std::nullopt;
  for (const auto& part : rel)
    if (part == "..") return std::nullopt;
  for (const auto& root : roots_) {
    std::error_code ec;
    auto p = root / rel;
    // With an error code the check returns false instead of throwing, so the search moves on to
    // the next root.
    if (std::filesystem::is_regular_file(p, ec)) return p;
  }
  return std::nullopt;
}

void Assets::runParallel(std::size_t count, const std::function<void(std::size_t)>& job) {
#ifdef __EMSCRIPTEN__  // no threads on the web
  for (std::size_t i = 0; i < count; ++i) job(i);
#else
  constexpr std::size_t kMaxHelpers = 3;
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    // The shared counter hands out each index once, so a slow job doesn't hold up the rest.
    for (std::size_t i; (i = next.fetch_add(1)) < count;) job(i);
  };
  // hardware_concurrency may return 0; at least 1 keeps cores - 1 from wrapping. With 8 cores and
  // 5 jobs, 3 helpers join this thread.
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> helpers;
  for (std::size_t h = 0; h < std::min({kMaxHelpers, cores - 1, count - 1}); ++h)
    helpers.emplace_back(work);
  work();
  for (auto& t : helpers) t.join();
#endif
}

std::vector<Assets::Loaded> Assets::loadAside(std::type_index type,
                                              const std::vector<std::string>& names) const {
  std::vector<Loaded> out;
  if (auto it = loadAsiders_.find(type); it != loadAsiders_.end()) it->second(names, out);
  return out;
}

void Assets::adopt(std::vector<Loaded> loaded) {
  for (Loaded& l : loaded) cache_.try_emplace({l.type, std::move(l.name)}, std::move(l.value));
}

void Assets::prefetch(std::type_index type, const std::vector<std::string>& names) {
  std::vector<std::string> todo;
  for (const std::string& name : names)
    if (!cache_.count({type, name})) todo.push_back(name);
  if (todo.size() < 2) return;  // get() loads a single one as fast
  adopt(loadAside(type, todo));
}

std::size_t Assets::releaseUnused() {
  std::size_t released = 0;
  for (auto it = cache_.begin(); it != cache_.end();) {
    const auto rule = releasable_.find(it->first.first);
    if (rule != releasable_.end() && rule->second(it->second)) {
      // erase returns the next entry, so only the other branch advances.
      it = cache_.erase(it);
      ++released;
    } else {
      ++it;
    }
  }
  return released;
}

}  // namespace bc
