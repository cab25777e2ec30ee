// A picture the game can show: the pixels shared by sprites, textures and downloaded pictures.
//
// Its size is known from the start; its pixels may come later. A picture file is read up to its
// header when it loads and decoded on the first pixels() call (a texture upload, a pixel read),
// so a run that never draws never decodes. That first call, on whatever thread, decodes; calls
// meeting it on other threads wait for it. A decode that fails leaves the picture without pixels
// (an empty rgba, sizes as its header said) and keeps the reason; takeDecodeError() gives it out
// once, to the reader that logs it. The renderer uploads a picture once per version.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/image/image.h"

namespace bc {

class Picture {
 public:
  // Yields the pixels, or nullopt with the reason.
  using Decoder = std::function<std::optional<Image>(std::string& error)>;

  std::string name;
  // Bumped by whoever changes the pixels, so a renderer knows to upload again.
  uint32_t version = 1;

  Picture() { done_.store(true, std::memory_order_relaxed); }
  explicit Picture(Image img, std::string pictureName = {});
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  static std::shared_ptr<const Picture> make(Image img, std::string name = {}) {
    return std::make_shared<const Picture>(std::move(img), std::move(name));
  }
  // A picture of this size whose pixels `decode` gives on first use.
  static std::shared_ptr<const Picture> deferred(ImageSize size, Decoder decode,
                                                 std::string name = {});

  int width() const;
  int height() const;
  // Decodes first if that has not happened yet. Thread-safe.
  const Image& pixels() const;
  // For the picture's owner, who bumps `version` after a change.
  Image& pixels() {
    std::as_const(*this).pixels();
    return image_;
  }
  bool decoded() const { return done_.load(std::memory_order_acquire); }
  // Why the decode failed, the first time it is asked after the failure; nullopt otherwise.
  std::optional<std::string> takeDecodeError() const;

 private:
  void decodeOnce() const;

  ImageSize size_;
  mutable Image image_;
  mutable Decoder decode_;
  mutable std::string error_;
  mutable std::once_flag once_;
  mutable std::atomic<bool> done_{false};
  mutable std::atomic<bool> errorTaken_{false};
};

}  // namespace bc
