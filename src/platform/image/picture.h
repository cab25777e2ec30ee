// A picture the game can show: a decoded image shared by sprites, textures and downloaded
// pictures. The renderer uploads it once per version.
#pragma once

#include <memory>
#include <string>

#include "platform/image/image.h"

namespace bc {

struct Picture {
  std::string name;
  Image image;
  // Bumped by whoever changes `image`, so a renderer knows to upload again.
  uint32_t version = 1;

  static std::shared_ptr<const Picture> make(Image img, std::string name = {}) {
    auto p = std::make_shared<Picture>();
    p->name = std::move(name);
    p->image = std::move(img);
    return p;
  }
};

}  // namespace bc
