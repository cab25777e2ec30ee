// LazyAsset: an asset a scene names but loads on first use instead of with the scene, for lists
// of large assets of which a scene shows one at a time (the carousel's preview music). The scene
// loader still checks that the name resolves, so a missing file fails the load as it would for
// an asset loaded at once; a file that is there but does not decode is an error at get().
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/assets/assets.h"

namespace bc {

template <class T>
class LazyAsset {
 public:
  LazyAsset() = default;
  // An asset already at hand (code and tests that build it themselves).
  LazyAsset(std::shared_ptr<const T> loaded) : loaded_(std::move(loaded)) {}  // NOLINT: implicit
  LazyAsset(Assets* assets, std::string name) : assets_(assets), name_(std::move(name)) {}

  explicit operator bool() const { return loaded_ || (assets_ && !name_.empty()); }
  const std::string& name() const { return name_; }
  bool loaded() const { return loaded_ != nullptr; }

  // Loads it the first time (the assets' cache shares it); nullptr with the reason on failure.
  std::shared_ptr<const T> get(std::string& error) {
    if (!loaded_ && assets_ && !name_.empty()) loaded_ = assets_->get<T>(name_, error);
    return loaded_;
  }

 private:
  Assets* assets_ = nullptr;
  std::string name_;
  std::shared_ptr<const T> loaded_;
};

}  // namespace bc
