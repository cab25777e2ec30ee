// Shared by the text suites: the game's own strings and an atlas on the default font.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/text/glyph_atlas.h"

namespace bc::test {

// Texts the game shows, with the digits, letters and symbols that appear beside them.
inline constexpr std::string_view kGameTexts[] = {
    "获得星数：", "温馨提示",     "场景光线充足,无须打开车灯",
    "系统通知",   "需要",         "钻石不足",
    "0123456789", "ABCXYZabcxyz", "%/#+-",
};

inline std::unique_ptr<GlyphAtlas> openAtlas(std::string& error, int width = 1024,
                                             int initialHeight = 256, int maxHeight = 4096) {
  auto font = Font::openDefault(error);
  if (!font) return nullptr;
  return std::make_unique<GlyphAtlas>(std::move(font), width, initialHeight, maxHeight);
}

}  // namespace bc::test
