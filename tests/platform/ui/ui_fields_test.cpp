/*
 * Checks how UI components get their fields from scene JSON: pictures, enum names, numbers and
 * references to other parts. The fixture writes good and bad files into a scratch folder and adds
 * it as an asset root, so scenes name them by paths relative to that folder. Tests then either
 * load a scene and inspect the bound components, or take the load's error text and search it for
 * the field at fault. Where pictures are preloaded, that step goes through the same asset store
 * the load reads from, so it has to run first.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/image/sample_pictures.h"
#include "platform/scene/scene_loader.h"
#include "support/scratch.h"
#include "ui_test_support.h"

namespace {

namespace fs = std::filesystem;

struct UiFieldsTest : bctest::UiFixture {
  UiFieldsTest() {
    dir = bctest::testScratchDir("ui_fields");
    fs::create_directories(dir / "pics");
    std::ofstream(dir / "pics/broken.png") << "not a png at all";
    std::ofstream(dir / "pics/notes.txt") << "hello";
    std::ofstream(dir / "pics/lonely.svg") << "<svg xmlns='http://www.w3.org/2000/svg'/>";
    t.assets.addRoot(dir);
  }
  // This body runs before members and base are destroyed, so `dir` is still valid and the engine
  // is still alive while the files go.
  ~UiFieldsTest() override { fs::remove_all(dir); }

  // `component` must be one complete JSON object: it is spliced unchecked after the RectTransform,
  // so a stray brace would break the whole scene rather than one field. The result is found at
  // /Canvas/Pic.
  static std::string imageScene(const std::string& component) {
    return R"({"objects": [{"name": "Canvas", "components": [{"class": "Canvas"}], "children": [
      {"name": "Pic", "components": [{"class": "RectTransform"}, )" +
           component + "]}]}]}";
  }
  fs::path dir;
};

TEST_F(UiFieldsTest, IconsLoadByTheirSvgOrPngName) {
  std::string error;
  auto fromSvg = t.assets.get<bc::Picture>("icons/star.svg", error);
  ASSERT_TRUE(fromSvg) << error;
  auto fromPng = t.assets.get<bc::Picture>("icons/star.png", error);
  ASSERT_TRUE(fromPng) << error;
  EXPECT_EQ(fromSvg->width(), 256);
  EXPECT_EQ(fromSvg->height(), 256);
  // Equal pixels show that both names lead to the same raster; the .svg name stands for the PNG
  // beside it, while `name` keeps the spelling that was asked for.
  EXPECT_EQ(fromSvg->pixels().rgba, fromPng->pixels().rgba);
  EXPECT_EQ(fromSvg->name, "icons/star.svg");
  // The star is drawn in the middle on a transparent square.
  const auto alphaAt = [&](int x, int y) { return fromSvg->pixels().rgba[(y * 256 + x) * 4 + 3]; };
  // Four bytes a pixel with alpha last: (2, 2) reads byte (2 * 256 + 2) * 4 + 3 = 2059.
  EXPECT_EQ(alphaAt(2, 2), 0);
  EXPECT_EQ(alphaAt(128, 128), 255);

  load(imageScene(R"({"class": "Image", "sprite": "icons/heart.svg"})"));
  ASSERT_TRUE(get<bc::UiImage>("/Canvas/Pic").sprite);
  EXPECT_EQ(get<bc::UiImage>("/Canvas/Pic").sprite->width(), 256);
}

// Pictures decoded ahead of a load (while a window opens) are the ones the load binds, and a
// picture that cannot be decoded still fails the load by its field.
TEST_F(UiFieldsTest, PicturesDecodedAheadAreTheOnesTheLoadBinds) {
  const std::string scene =
      R"({"objects": [{"name": "Canvas", "components": [{"class": "Canvas"}], "children": [
        {"name": "A", "components": [{"class": "RectTransform"},
          {"class": "Image", "sprite": "icons/star.svg"}]},
        {"name": "B", "components": [{"class": "RectTransform"},
          {"class": "Image", "sprite": "icons/heart.svg"}]}]}]})";
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // preload reads it.
  std::ofstream(dir / "good.json") << scene;
  std::string error;
  // preloadAssets only returns the work; the final () runs it. Without that call nothing would be
  // decoded before the lookup below.
  bc::SceneLoader(t.registry, t.services).preloadAssets(dir / "good.json")();
  const auto star = t.assets.get<bc::Picture>("icons/star.svg", error);
  ASSERT_TRUE(star) << error;
  EXPECT_TRUE(star->decoded()) << "decoded ahead, off this thread";
  load(scene);
  // Compares handles, not pixels: a second decode of the same file would look identical yet fail
  // here.
  EXPECT_EQ(get<bc::UiImage>("/Canvas/A").sprite, star);
  ASSERT_TRUE(get<bc::UiImage>("/Canvas/B").sprite);
  EXPECT_EQ(get<bc::UiImage>("/Canvas/B").sprite->name, "icons/heart.svg");

  const std::string broken = imageScene(R"({"class": "Image", "sprite": "pics/broken.png"})");
  std::ofstream(dir / "broken.json") << broken;
  // The preload's failure is not reported here; the load that follows has to name the field
  // itself.
  bc::SceneLoader(t.registry, t.services).preloadAssets(dir / "broken.json")();
  error = t.loadError(broken);
  EXPECT_NE(error.find("Image.sprite"), std::string::npos) << error;
  EXPECT_NE(error.find("pics/broken.png"), std::string::npos) << error;
}

// A picture with a sound header and damaged pixel data loads by its size; the fault shows at the
// first pixel read (the renderer logs it). A scene's batch decodes ahead only when asked to.
TEST_F(UiFieldsTest, DamagedPixelDataIsFoundAtTheFirstPixelRead) {
  std::string error;
  ASSERT_TRUE(bc::writePng(dir / "pics/whole.png", bc::test::gradient(32, 32), error)) << error;
  std::ifstream in(dir / "pics/whole.png", std::ios::binary);
  const std::string whole{std::istreambuf_iterator<char>(in), {}};
  for (const auto decoding : {bc::PictureDecoding::Ahead, bc::PictureDecoding::WhenNeeded}) {
    const bool ahead = decoding == bc::PictureDecoding::Ahead;
    SCOPED_TRACE(ahead ? "decoded ahead" : "decoded when needed");
    bc::installPictureLoader(t.assets, decoding);
    // Each pass uses its own pictures because the asset store outlives the pass: a star already
    // decoded by the first would make the decoded() check of the second meaningless.
    const std::string cut = ahead ? "pics/cut-ahead.png" : "pics/cut-needed.png";
    const std::string good = ahead ? "icons/star.svg" : "icons/heart.svg";
    // A PNG's size sits in its first few dozen bytes, so keeping two thirds (200 of 300 bytes,
    // say) leaves the header whole and cuts off the end of the file.
    std::ofstream(dir / cut, std::ios::binary) << whole.substr(0, whole.size() * 2 / 3);
    const std::string scene =
        R"({"objects": [{"name": "Canvas", "components": [{"class": "Canvas"}], "children": [
          {"name": "A", "components": [{"class": "RectTransform"},
            {"class": "Image", "sprite": ")" +
        good + R"("}]},
          {"name": "B", "components": [{"class": "RectTransform"},
            {"class": "Image", "sprite": ")" +
        cut + R"(", "preserveAspect": true}]}]}]})";
    std::ofstream(dir / "cut.json") << scene;
    bc::SceneLoader(t.registry, t.services).preloadAssets(dir / "cut.json")();
    load(scene);
    const auto& goodSprite = get<bc::UiImage>("/Canvas/A").sprite;
    const auto& cutSprite = get<bc::UiImage>("/Canvas/B").sprite;
    ASSERT_TRUE(goodSprite && cutSprite);
    // These checks must precede any pixels() call, which would itself decode a picture left for
    // later.
    EXPECT_EQ(goodSprite->decoded(), ahead);
    EXPECT_EQ(cutSprite->decoded(), ahead);
    EXPECT_EQ(cutSprite->width(), 32) << "the header's size, with or without pixels";
    EXPECT_EQ(cutSprite->height(), 32);
    t.frames(2);  // laid out by its size; nothing here reads pixels
    EXPECT_FALSE(goodSprite->pixels().rgba.empty());
    EXPECT_TRUE(cutSprite->pixels().rgba.empty());
    // Asked for only after pixels(), since in the second pass that read is what produces the
    // error.
    const auto reason = cutSprite->takeDecodeError();
    ASSERT_TRUE(reason);
    // substr(5) drops "pics/", so "pics/cut-ahead.png" is searched for as "cut-ahead.png" and the
    // message may give any folder before it.
    EXPECT_NE(reason->find(cut.substr(5)), std::string::npos) << *reason;
  }
}

TEST_F(UiFieldsTest, BadValuesFailTheLoadNamingTheField) {
  // All of `mentions` must occur in the one error text, in any order.
  struct Case {
    std::string component;
    std::vector<std::string> mentions;
  };
  const Case cases[] = {
      {R"({"class": "Image", "sprite": "icons/nothing.png"})",
       {"/Canvas/Pic", "Image.sprite", "icons/nothing.png", "not found"}},
      {R"({"class": "Image", "sprite": "pics/broken.png"})", {"Image.sprite", "pics/broken.png"}},
      {R"({"class": "Image", "sprite": "pics/notes.txt"})", {"Image.sprite", "not a picture"}},
      {R"({"class": "Image", "sprite": "pics/lonely.svg"})",
       {"Image.sprite", "no rasterised picture 'pics/lonely.png'"}},
      {R"({"class": "Image", "fillMethod": "Diagonal"})",
       {"Image.fillMethod", "'Diagonal'", "Horizontal"}},
      {R"({"class": "Text", "alignment": 4})", {"Text.alignment", "expected a text"}},
      {R"({"class": "Slider", "fill": "Nowhere"})", {"Slider.fill"}},
      {R"({"class": "ScrollView", "content": "/Canvas"})", {"ScrollView.content"}},
      {R"({"class": "RectTransform", "anchoredPosition": [1, 2, 3]})",
       {"RectTransform.anchoredPosition", "2 numbers"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    const std::string error = t.loadError(imageScene(c.component));
    for (const auto& m : c.mentions) EXPECT_NE(error.find(m), std::string::npos) << error;
  }
}

TEST_F(UiFieldsTest, CopiesPointAtTheirOwnParts) {
  bc::World& w = load(R"({
    "templates": [{"name": "Row", "components": [{"class": "RectTransform",
        "sizeDelta": [900, 120]},
       {"class": "Slider", "value": 0.5, "fill": "Bar"},
       {"class": "ScrollView", "viewport": "View", "content": "View/Items"}],
      "children": [
       {"name": "Bar", "components": [{"class": "RectTransform"},
         {"class": "Image", "fillMethod": "Vertical", "fillAmount": 0.3}]},
       {"name": "View", "components": [{"class": "RectTransform"}], "children": [
         {"name": "Items", "components": [{"class": "RectTransform"},
           {"class": "Text", "text": "行", "alignment": "LowerRight", "wrap": false}]}]}]}],
    "objects": [{"name": "Canvas", "components": [{"class": "Canvas"}]}]})");
  // The references in the template are paths relative to Row, such as "View/Items"; the pointer
  // comparisons below fail if the copy still points into the template.
  bc::Object& copy = w.instantiate(*w.templates().find("Row"), &t.obj("/Canvas"));
  auto* slider = copy.get<bc::Slider>();
  auto* view = copy.get<bc::ScrollView>();
  EXPECT_EQ(slider->fill, copy.find("Bar")->get<bc::UiImage>());
  EXPECT_EQ(view->viewport, copy.find("View")->get<bc::RectTransform>());
  EXPECT_EQ(view->content, copy.find("View/Items")->get<bc::RectTransform>());
  EXPECT_EQ(slider->fill->fillMethod, bc::FillMethod::Vertical);
  const auto* text = copy.find("View/Items")->get<bc::Text>();
  EXPECT_EQ(text->alignment, bc::TextAlign::LowerRight);
  EXPECT_FALSE(text->wrap);
  // The slider reaches its bar during a frame, not at instantiation: one frame turns the copy's
  // fillAmount from the authored 0.3 into the slider's 0.5.
  t.frames(1);
  EXPECT_FLOAT_EQ(slider->fill->fillAmount, 0.5f) << "the copy's slider drives the copy's bar";
  EXPECT_FLOAT_EQ(w.templates().find("Row")->find("Bar")->get<bc::UiImage>()->fillAmount, 0.3f)
      << "templates are never laid out or mirrored";
}

}  // namespace
