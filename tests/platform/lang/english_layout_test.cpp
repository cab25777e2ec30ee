// English labels fit where the Chinese ones do: every label of the shipped home, loading and
// stage scenes whose box has a fixed size is laid out with the real font in both languages, and
// an English text may not need more lines or width than the box gives when the Chinese fits.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/lang/catalogue.h"
#include "platform/text/font.h"
#include "platform/text/glyph_atlas.h"
#include "platform/text/text_layout.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

struct Label {
  std::string where, text;
  float width, height;
  bc::TextStyle style;
};

// The labels in boxes of a fixed size: anchors at one point, so sizeDelta is the box.
void collect(const Json& object, const std::string& path, std::vector<Label>& out) {
  const std::string here = path + "/" + object.value("name", "?");
  const Json* rect = nullptr;
  const Json* text = nullptr;
  if (auto comps = object.find("components"); comps != object.end()) {
    for (const Json& c : *comps) {
      if (c.value("class", "") == "RectTransform") rect = &c;
      if (c.value("class", "") == "Text") text = &c;
    }
  }
  if (rect && text && text->contains("text") && rect->contains("sizeDelta") &&
      rect->value("anchorMin", Json::array({0.5, 0.5})) ==
          rect->value("anchorMax", Json::array({0.5, 0.5}))) {
    Label l{here,
            text->at("text").get<std::string>(),
            rect->at("sizeDelta")[0].get<float>(),
            rect->at("sizeDelta")[1].get<float>(),
            {}};
    l.style.pixelSize = text->value("fontSize", 40);
    l.style.wrap = text->value("wrap", true);
    l.style.lineSpacing = text->value("lineSpacing", 1.2f);
    if (!l.text.empty()) out.push_back(l);
  }
  if (auto children = object.find("children"); children != object.end())
    for (const Json& child : *children) collect(child, here, out);
}

bool fits(const bc::TextMetrics& m, const Label& l) {
  return m.width <= l.width + 1 && m.height <= l.height * 1.05f + 2;
}

TEST(EnglishLayout, LabelsThatFitInChineseFitInEnglish) {
  std::string error;
  auto font = bc::Font::openDefault(error);
  ASSERT_TRUE(font) << error;
  bc::GlyphAtlas atlas(std::move(font));
  auto en = bc::Catalogue::loadPo(fs::path(BC_ASSET_DIR) / "lang" / "en.po", error);
  ASSERT_TRUE(en) << error;

  std::vector<fs::path> scenes = {fs::path(BC_ASSET_DIR) / "scenes" / "MainPage.json",
                                  fs::path(BC_ASSET_DIR) / "scenes" / "Loading.json",
                                  fs::path(BC_GENERATED_DIR) / "stages" / "Stage1.json"};
  size_t checked = 0;
  std::vector<bc::GlyphQuad> quads;
  for (const fs::path& scene : scenes) {
    std::ifstream in(scene);
    ASSERT_TRUE(in) << scene;
    std::vector<Label> labels;
    const Json doc = Json::parse(in);
    for (const Json& o : doc.at("objects")) collect(o, scene.stem().string(), labels);
    for (const Label& l : labels) {
      const auto zh = bc::layoutText(atlas, l.text, l.width, l.height, l.style, quads);
      if (!fits(zh, l)) continue;  // laid out that way on purpose, in both languages
      const std::string& shown = en->translate(l.text);
      const auto m = bc::layoutText(atlas, shown, l.width, l.height, l.style, quads);
      ++checked;
      EXPECT_TRUE(fits(m, l)) << l.where << ": '" << shown << "' needs " << m.width << " x "
                              << m.height << " in a box of " << l.width << " x " << l.height;
    }
  }
  EXPECT_GT(checked, 50u) << "the scenes' labels were not found";
}

}  // namespace
