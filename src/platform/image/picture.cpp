/*
 * Holds a picture whose pixels are either given at construction or decoded once on demand. The
 * done flag publishes the result: image and error text are written before it is set, and readers
 * test it first.
 */
#include "platform/image/picture.h"

namespace bc {

Picture::Picture(Image img, std::string pictureName)
    : name(std::move(pictureName)), size_{img.width, img.height}, image_(std::move(img)) {
  done_.store(true, std::memory_order_relaxed);
}

std::shared_ptr<const Picture> Picture::deferred(ImageSize size, Decoder decode, std::string name) {
  auto p = std::make_shared<Picture>();
  p->name = std::move(name);
  p->size_ = size;
  p->decode_ = std::move(decode);
  // The default constructor marks the picture as done, which would make pixels() skip the decode.
  p->done_.store(false, std::memory_order_relaxed);
  return p;
}

int Picture::width() const {
  return decoded() && error_.empty() ? image_.width : size_.width;
}

int Picture::height() const {
  return decoded() && error_.empty() ? image_.height : size_.height;
}

const Image& Picture::pixels() const {
  if (!decoded()) decodeOnce();
  return image_;
}

void Picture::decodeOnce() const {
  // If the decoder throws, call_once stays unspent and the next pixels() call tries again.
  std::call_once(once_, [this] {
    std::string why;
    std::optional<Image> img = decode_ ? decode_(why) : std::nullopt;
    if (img && (img->width != size_.width || img->height != size_.height)) {
      why = "its pixels are " + std::to_string(img->width) + "x" + std::to_string(img->height) +
            ", its header said " + std::to_string(size_.width) + "x" + std::to_string(size_.height);
      img.reset();
    }
    if (img)
      image_ = std::move(*img);
    else
      error_ = why.empty() ? "the picture cannot be decoded" : why;
    decode_ = nullptr;  // its copy of the file goes with it
    // Release pairs with the acquire load in decoded().
    done_.store(true, std::memory_order_release);
  });
}

std::optional<std::string> Picture::takeDecodeError() const {
  // The exchange runs last, so asking before a failure doesn't use up the single report.
  if (!decoded() || error_.empty() || errorTaken_.exchange(true)) return std::nullopt;
  return error_;
}

}  // namespace bc
