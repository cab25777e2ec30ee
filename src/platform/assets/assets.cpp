#include "platform/assets/assets.h"

namespace bc {

std::optional<std::filesystem::path> Assets::resolve(std::string_view name) const {
  const std::filesystem::path rel(name);
  if (name.empty() || rel.is_absolute()) return std::nullopt;
  for (const auto& part : rel)
    if (part == "..") return std::nullopt;
  for (const auto& root : roots_) {
    std::error_code ec;
    auto p = root / rel;
    if (std::filesystem::is_regular_file(p, ec)) return p;
  }
  return std::nullopt;
}

std::size_t Assets::releaseUnused() {
  std::size_t released = 0;
  for (auto it = cache_.begin(); it != cache_.end();) {
    const auto rule = releasable_.find(it->first.first);
    if (rule != releasable_.end() && rule->second(it->second)) {
      it = cache_.erase(it);
      ++released;
    } else {
      ++it;
    }
  }
  return released;
}

}  // namespace bc
