// Drawing tests: small scenes rendered by the real renderer into a real window (Xvfb + Mesa),
// read back and checked pixel by pixel against what the scene asks for.
#include "platform/render/renderer.h"

#include <cmath>
#include <string>
#include <vector>

#include "gl_test_support.h"
#include "platform/render/mip_chain.h"
#include "platform/text/glyph_atlas.h"
#include "platform/ui/ui_draw_list.h"

namespace {

using bctest::GlTest;
using bctest::near;
using bctest::pixel;
using bctest::Rgb;
using bctest::toRgb;

// A camera at z = -10 looking along +z, and a clear colour no test draws with.
std::string scene(const std::string& settings, const std::string& objects) {
  return R"({"name": "T", "settings": {"clearColor": "#102030")" +
         (settings.empty() ? "" : ", " + settings) + R"(}, "objects": [
    {"name": "Cam", "tag": "MainCamera", "position": [0, 0, -10],
     "components": [{"class": "Camera", "fieldOfView": 60}]})" +
         (objects.empty() ? "" : ", " + objects) + "]}";
}
const Rgb kClear{0x10, 0x20, 0x30};

bc::Camera& camera(bctest::TestEngine& t) {
  return *t.obj("/Cam").get<bc::Camera>();
}

TEST_F(GlTest, LitCubeIsDrawnWhereItStandsAndNowhereElse) {
  load(scene(R"("ambient": [0.2, 0.2, 0.2])", R"(
    {"name": "Sun", "rotation": [30, 20, 0], "components": [{"class": "Light", "type": "directional"}]},
    {"name": "Cube", "scale": [2, 2, 2], "components": [{"class": "MeshRenderer", "color": [0.9, 0.3, 0.1]}]})"));
  const bc::Image img = draw();
  ASSERT_EQ(img.width, width);
  // The camera's aspect follows the drawable, so the cube is square on screen.
  EXPECT_FLOAT_EQ(camera(*engine).aspect, float(width) / float(height));
  const Rgb centre = pixel(img, width / 2, height / 2);
  EXPECT_FALSE(near(centre, kClear, 8)) << "the cube is missing";
  EXPECT_GT(centre.r, centre.g + 40);  // its own colour, lit
  EXPECT_GT(centre.r,
            int(0.9f * 0.2f * 255) + 30);  // more than ambient alone: the sun shines on it
  for (auto [x, y] : {std::pair{2, 2}, {width - 3, 2}, {2, height - 3}, {width - 3, height - 3}})
    EXPECT_TRUE(near(pixel(img, x, y), kClear, 1)) << x << "," << y;
  // The cube's right edge: inside just left of it, background just right of it.
  const glm::ivec2 edge = toPixel(camera(*engine), {1, 0, -1});
  EXPECT_FALSE(near(pixel(img, edge.x - 3, edge.y), kClear, 8));
  EXPECT_TRUE(near(pixel(img, edge.x + 3, edge.y), kClear, 1));
}

TEST_F(GlTest, EveryPrimitiveShowsItsFrontFaces) {
  // Culling keeps the outside of each closed mesh and the front of the flat ones.
  for (const char* mesh : {"cube", "sphere", "cylinder", "quad"}) {
    SetUp();
    load(scene(
        "",
        std::string(
            R"({"name": "M", "components": [{"class": "MeshRenderer", "lit": false, "color": "#FFFFFF", "mesh": ")") +
            mesh + "\"}]}"));
    EXPECT_TRUE(near(pixel(draw(), width / 2, height / 2), {255, 255, 255}, 1)) << mesh;
  }
  // A plane faces up: seen from above it shows, from below it does not.
  SetUp();
  load(scene(
      "",
      R"({"name": "P", "position": [0, -1, 0], "components": [{"class": "MeshRenderer", "mesh": "plane", "lit": false}]})"));
  engine->obj("/Cam").setPosition({0, 4, -6});
  engine->obj("/Cam").setEuler({40, 0, 0});
  EXPECT_TRUE(near(pixel(draw(), width / 2, height / 2), {255, 255, 255}, 1)) << "plane from above";
  engine->obj("/Cam").setPosition({0, -6, -6});
  engine->obj("/Cam").setEuler({-40, 0, 0});
  EXPECT_TRUE(near(pixel(draw(), width / 2, height / 2), kClear, 1)) << "plane from below";
}

// exp² fog: a white unlit surface at distance d shows mix(fog, white, exp(-(density d)²)).
TEST_F(GlTest, FogTintsDistantSurfacesTowardsTheFogColour) {
  const float density = 0.05f;
  const bc::Color fog(0.8f, 0.1f, 0.2f, 1);
  struct Case {
    const char* label;
    bool fogOn;
  };
  for (const Case c : {Case{"fog on", true}, Case{"fog off", false}}) {
    SetUp();
    load(scene(
        std::string(R"("fog": )") + (c.fogOn ? "true" : "false") +
            R"(, "fogDensity": 0.05, "fogColor": [0.8, 0.1, 0.2])",
        R"({"name": "Near", "position": [-0.8, 0, -6], "components": [{"class": "MeshRenderer", "lit": false}]},
                  {"name": "Far", "position": [6, 0, 12], "scale": [4, 4, 1], "components": [{"class": "MeshRenderer", "lit": false}]})"));
    const bc::Image img = draw();
    const bc::Camera& cam = camera(*engine);
    const bc::Vec3 eye = engine->obj("/Cam").position();
    for (bc::Vec3 face : {bc::Vec3(-0.8f, 0, -6.5f), bc::Vec3(6, 0, 11.5f)}) {
      const float d = glm::length(face - eye);
      const float f = c.fogOn ? std::exp(-(density * d) * (density * d)) : 1.0f;
      const Rgb want = toRgb(glm::mix(fog, bc::Color(1), f));
      const glm::ivec2 p = toPixel(cam, face);
      EXPECT_TRUE(near(pixel(img, p.x, p.y), want, 3)) << c.label << " at distance " << d;
    }
  }
}

TEST_F(GlTest, LineRendererDrawsAlongItsPathWithItsWidthsAndColours) {
  load(scene("", R"({"name": "Line", "components": [{"class": "LineRenderer",
      "startWidth": 1.2, "endWidth": 0.3, "startColor": "#FF0000", "endColor": "#0000FF",
      "positions": [[-3, -2, 0], [3, -2, 0], [3, 3, 0]]}]})"));
  const bc::Image img = draw();
  const bc::Camera& cam = camera(*engine);
  const auto at = [&](bc::Vec3 p) {
    const glm::ivec2 q = toPixel(cam, p);
    return pixel(img, q.x, q.y);
  };
  // Total length 11: colour and width go by the distance travelled.
  EXPECT_TRUE(near(at({-2.9f, -2, 0}),
                   toRgb(glm::mix(bc::Color(1, 0, 0, 1), bc::Color(0, 0, 1, 1), 0.1f / 11)), 8));
  EXPECT_TRUE(near(at({3, 2.9f, 0}),
                   toRgb(glm::mix(bc::Color(1, 0, 0, 1), bc::Color(0, 0, 1, 1), 10.9f / 11)), 8));
  EXPECT_TRUE(near(at({0, 0.5f, 0}), kClear, 1)) << "inside the bend: nothing";
  // Vertical thickness near the start is larger than the horizontal one near the end.
  const auto run = [&](glm::ivec2 from, glm::ivec2 step) {
    int n = 0;
    for (glm::ivec2 p = from; p.x >= 0 && p.y >= 0 && p.x < width && p.y < height; p += step) {
      if (near(pixel(img, p.x, p.y), kClear, 2)) break;
      ++n;
    }
    glm::ivec2 back = from - step;
    for (; back.x >= 0 && back.y >= 0 && back.x < width && back.y < height; back -= step) {
      if (near(pixel(img, back.x, back.y), kClear, 2)) break;
      ++n;
    }
    return n;
  };
  const int startThick = run(toPixel(cam, {-2.5f, -2, 0}), {0, 1});
  const int endThick = run(toPixel(cam, {3, 2.5f, 0}), {1, 0});
  const float pxPerUnit = float(toPixel(cam, {1, 0, 0}).x - toPixel(cam, {0, 0, 0}).x);
  EXPECT_NEAR(startThick, glm::mix(1.2f, 0.3f, 0.5f / 11) * pxPerUnit, 2.5f);
  EXPECT_NEAR(endThick, glm::mix(1.2f, 0.3f, 10.5f / 11) * pxPerUnit, 2.5f);
}

// A two-texel texture (black | white) along a line of two equal segments: stretched once along
// the whole line, or once per segment.
TEST_F(GlTest, LineTextureStretchesOrRepeatsPerSegment) {
  bc::Image tex;
  tex.width = 2;
  tex.height = 1;
  tex.rgba = {0, 0, 0, 255, 255, 255, 255, 255};
  const auto picture = bc::Picture::make(tex, "black-white");
  for (bool repeat : {false, true}) {
    SetUp();
    load(scene(
        "",
        R"({"name": "Line", "components": [{"class": "LineRenderer", "startWidth": 1, "endWidth": 1,
        "positions": [[-4, 0, 0], [0, 0, 0], [4, 0, 0]]}]})"));
    auto* line = engine->obj("/Line").get<bc::LineRenderer>();
    line->material.texture = picture;
    line->repeatPerSegment = repeat;
    const bc::Image img = draw();
    const auto at = [&](float x) {
      const glm::ivec2 q = toPixel(camera(*engine), {x, 0, 0});
      return pixel(img, q.x, q.y);
    };
    // Checked where u falls on a texel's centre: stretched u = (x + 4) / 8, repeated (x + 4) / 4.
    const Rgb black{0, 0, 0}, white{255, 255, 255};
    if (repeat) {
      EXPECT_TRUE(near(at(-3), black, 8));
      EXPECT_TRUE(near(at(-1), white, 8));
      EXPECT_TRUE(near(at(1), black, 8)) << "the second segment starts the texture again";
      EXPECT_TRUE(near(at(3), white, 8));
    } else {
      EXPECT_TRUE(near(at(-2), black, 8));
      EXPECT_TRUE(near(at(2), white, 8));
      EXPECT_GT(at(1).r, 150) << "past the middle of the one stretched texture";
    }
  }
}

TEST_F(GlTest, TextureShowsUprightAndScrollsWithItsOffset) {
  // 2 x 2: red top-left, green top-right, blue bottom-left, white bottom-right.
  bc::Image tex;
  tex.width = tex.height = 2;
  tex.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  const auto picture = bc::Picture::make(tex, "quadrants");
  for (float offset : {0.0f, 0.5f}) {
    SetUp();
    load(scene(
        "",
        R"({"name": "Q", "scale": [4, 4, 1], "components": [{"class": "MeshRenderer", "mesh": "quad", "lit": false}]})"));
    auto* mr = engine->obj("/Q").get<bc::MeshRenderer>();
    mr->material.texture = picture;
    mr->material.textureOffset = {offset, 0};
    const bc::Image img = draw();
    const auto at = [&](float x, float y) {
      const glm::ivec2 q = toPixel(camera(*engine), {x, y, 0});
      return pixel(img, q.x, q.y);
    };
    const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255};
    const bool s = offset > 0;  // half a turn along u swaps left and right
    EXPECT_TRUE(near(at(-1, 1), s ? green : red, 3)) << "offset " << offset;
    EXPECT_TRUE(near(at(1, 1), s ? red : green, 3)) << "offset " << offset;
    EXPECT_TRUE(near(at(-1, -1), s ? white : blue, 3)) << "offset " << offset;
    EXPECT_TRUE(near(at(1, -1), s ? blue : white, 3)) << "offset " << offset;
  }
}

TEST_F(GlTest, PointLightCountsOnlyWhileItsObjectIsActive) {
  load(scene(R"("ambient": [0, 0, 0])", R"(
    {"name": "Wall", "position": [0, 0, 2], "scale": [12, 12, 1], "components": [{"class": "MeshRenderer"}]},
    {"name": "Lamp", "position": [-1.5, 1.5, 0.5], "components": [{"class": "Light", "type": "point", "color": [1, 0.9, 0.2], "intensity": 1.5, "range": 4}]})"));
  const bc::Camera& cam = camera(*engine);
  const glm::ivec2 underLamp = toPixel(cam, {-1.5f, 1.5f, 1.5f});
  const glm::ivec2 outOfRange = toPixel(cam, {3.5f, -3.5f, 1.5f});
  bc::Image img = draw();
  const Rgb lit = pixel(img, underLamp.x, underLamp.y);
  EXPECT_GT(lit.r, 150);
  EXPECT_GT(lit.r, lit.b + 80);  // the lamp's warm colour
  EXPECT_TRUE(near(pixel(img, outOfRange.x, outOfRange.y), {0, 0, 0}, 1)) << "beyond the range";
  engine->obj("/Lamp").setActive(false);
  img = draw();
  EXPECT_TRUE(near(pixel(img, underLamp.x, underLamp.y), {0, 0, 0}, 1)) << "the lamp is off";
}

// Twelve cubes, each with a short-range lamp just in front of it, and one cube no lamp reaches:
// more lamps than one mesh may take, yet every cube gets its own and only its own.
TEST_F(GlTest, EachMeshIsLitOnlyByTheLightsThatReachIt) {
  std::string objects = R"({"name": "Far", "position": [0, -4, 0], "scale": [0.6, 0.6, 0.6],
    "components": [{"class": "MeshRenderer"}]})";
  std::vector<bc::Vec3> cubes;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 4; ++col) {
      const bc::Vec3 c(-2.25f + 1.5f * col, -1.5f + 1.5f * row, 0);
      cubes.push_back(c);
      const std::string at = std::to_string(c.x) + ", " + std::to_string(c.y);
      const std::string n = std::to_string(cubes.size());
      objects +=
          R"(, {"name": "Cube)" + n + R"(", "position": [)" + at +
          R"(, 0], "scale": [0.6, 0.6, 0.6], "components": [{"class": "MeshRenderer"}]},
        {"name": "Lamp)" +
          n + R"(", "position": [)" + at +
          R"(, -0.8], "components": [{"class": "Light", "type": "point", "intensity": 2, "range": 0.9}]})";
    }
  load(scene(R"("ambient": [0, 0, 0])", objects));
  const bc::Image img = draw();
  const bc::Camera& cam = camera(*engine);
  for (size_t i = 0; i < cubes.size(); ++i) {
    const glm::ivec2 p = toPixel(cam, cubes[i] + bc::Vec3(0, 0, -0.3f));
    EXPECT_GT(pixel(img, p.x, p.y).r, 80) << "cube " << i + 1 << " is not lit by its lamp";
  }
  const glm::ivec2 far = toPixel(cam, {0, -4, -0.3f});
  EXPECT_TRUE(near(pixel(img, far.x, far.y), {0, 0, 0}, 1)) << "no lamp reaches the far cube";
  EXPECT_EQ(renderer().lightPairs(), cubes.size()) << "a lamp shaded a cube beyond its range";
}

// A mesh whose centre is out of a light's range but whose surface is within it is lit there; a
// lamp that reaches the same mesh only outside the view costs nothing.
TEST_F(GlTest, LightReachingAWideMeshEdgeLightsIt) {
  load(scene(R"("ambient": [0, 0, 0])", R"(
    {"name": "Wall", "position": [0, 0, 2], "scale": [12, 12, 1], "components": [{"class": "MeshRenderer"}]},
    {"name": "Lamp", "position": [2.5, 4, 0.5], "components": [{"class": "Light", "type": "point", "intensity": 2, "range": 2}]},
    {"name": "Aside", "position": [7, 0, 0.5], "components": [{"class": "Light", "type": "point", "intensity": 2, "range": 2}]})"));
  const bc::Image img = draw();
  const glm::ivec2 p = toPixel(camera(*engine), {2.5f, 4, 1.5f});
  EXPECT_GT(pixel(img, p.x, p.y).r, 80);
  EXPECT_EQ(renderer().lightPairs(), 1u);
}

TEST_F(GlTest, TransparentMeshesBlendBackToFront) {
  // Listed nearest first: only sorting makes the far one land underneath.
  load(scene(R"("clearColor": "#000000")", R"(
    {"name": "NearRed", "position": [0, 0, -2], "scale": [3, 3, 1], "components": [{"class": "MeshRenderer", "mesh": "quad", "lit": false, "transparent": true, "color": [1, 0, 0, 0.5]}]},
    {"name": "FarBlue", "position": [0, 0, 0], "scale": [3, 3, 1], "components": [{"class": "MeshRenderer", "mesh": "quad", "lit": false, "transparent": true, "color": [0, 0, 1, 0.5]}]},
    {"name": "Solid", "position": [2.5, 0, 3], "scale": [2, 8, 1], "components": [{"class": "MeshRenderer", "lit": false, "color": [0, 1, 0]}]})"));
  const bc::Image img = draw();
  const bc::Camera& cam = camera(*engine);
  // Red over (blue over black): (0.5, 0, 0.25).
  const glm::ivec2 c = toPixel(cam, {-0.5f, 0, -2});
  EXPECT_TRUE(near(pixel(img, c.x, c.y), {128, 0, 64}, 3));
  // Red over the opaque green drawn first: (0.5, 0.5, 0) where only the near quad covers it.
  const glm::ivec2 g = toPixel(cam, {1.4f, 0, -2});
  EXPECT_TRUE(near(pixel(img, g.x, g.y), {128, 128, 0}, 3));
}

TEST_F(GlTest, SkyGradientIsBehindEverythingAndFollowsRedraw) {
  load(scene("", R"({"name": "Sky", "components": [{"class": "SkyController", "profile": [
      {"name": "SkyUpperColorKey", "keys": [{"time": 0, "color": "#0000FF"}]},
      {"name": "SkyMiddleColorKey", "keys": [{"time": 0, "color": "#00FF00"}]},
      {"name": "SkyLowerColorKey", "keys": [{"time": 0, "color": "#FF0000"}]}]}]},
    {"name": "Cube", "components": [{"class": "MeshRenderer", "lit": false, "color": "#FFFFFF"}]})"));
  bc::Image img = draw();
  EXPECT_TRUE(near(pixel(img, width / 2, height / 2), {255, 255, 255}, 1)) << "the cube in front";
  EXPECT_TRUE(near(pixel(img, 4, height - 4), {255, 0, 0}, 2)) << "below the horizon: lower";
  // The top row looks 30 degrees up: a third of the way to the zenith, past the middle colour.
  const Rgb top = pixel(img, width / 2, 0);
  EXPECT_GT(top.g, 200);
  EXPECT_GT(top.b, 5);
  EXPECT_LT(top.r, 5);
  // The hue drift's way: first keys changed, then redraw.
  auto* sky = engine->obj("/Sky").get<bc::SkyController>();
  sky->currentProfile().group("SkyMiddleColorKey")->keys[0].color = {1, 1, 0, 1};
  sky->redraw();
  img = draw();
  EXPECT_GT(pixel(img, width / 2, 0).r, 200);
  engine->obj("/Sky").setActive(false);
  img = draw();
  EXPECT_TRUE(near(pixel(img, 4, 4), kClear, 1)) << "no active sky: the clear colour";
}

TEST_F(GlTest, BurstSparksLightUpAroundItAndVanishWithIt) {
  load(scene(R"("clearColor": "#000000")", R"({"name": "Burst", "components": [
      {"class": "BurstEffect", "color": [1, 0.8, 0.2], "lifetime": 0.5, "radius": 3, "sparks": 24}]})"));
  const auto litPixels = [&](const bc::Image& img) {
    int n = 0;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        const Rgb p = pixel(img, x, y);
        if (p.r > 40) {
          ++n;
          EXPECT_GE(p.r, p.b) << "sparks keep their colour";
        }
      }
    return n;
  };
  const int early = litPixels(draw(6));
  EXPECT_GT(early, 100);
  EXPECT_EQ(litPixels(draw(30)), 0) << "the burst has ended and its object is gone";
}

// --- UI overlay, from hand-made quads ---

TEST_F(GlTest, UiQuadsLandOnTheCanvasAndClipToTheirRectangle) {
  load(scene("", ""));
  bc::UiDrawList list;
  list.canvasSize = {1080, 1080.0f * height / width};
  const float top = list.canvasSize.y / 2;
  bc::UiQuad q;
  q.min = {0, 0};
  q.max = {540, top};  // the top-right quarter
  q.color = {1, 1, 0, 1};
  list.quads.push_back(q);
  bc::UiQuad clipped = q;  // the bottom-left quarter, clipped to its left half
  clipped.min = {-540, -top};
  clipped.max = {0, 0};
  clipped.color = {0, 1, 1, 1};
  clipped.clipMin = {-540, -top};
  clipped.clipMax = {-270, 0};
  list.quads.push_back(clipped);
  bc::UiQuad turned;  // a wide bar turned a quarter about its centre becomes a tall one
  turned.min = {-400, 300};
  turned.max = {-100, 340};
  turned.pivot = {-250, 320};
  turned.angle = glm::half_pi<float>();
  turned.color = {1, 0, 1, 1};
  list.quads.push_back(turned);
  renderer().setUiDrawList(&list);
  const bc::Image img = draw();
  const Rgb yellow{255, 255, 0}, cyan{0, 255, 255}, magenta{255, 0, 255};
  const auto at = [&](float cx, float cy) {  // canvas point -> image pixel
    return pixel(img, int((cx / 1080 + 0.5f) * width),
                 int((0.5f - cy / list.canvasSize.y) * height));
  };
  EXPECT_TRUE(near(at(270, top / 2), yellow, 1));
  EXPECT_TRUE(near(at(-270, top / 2 + 200), kClear, 1)) << "top-left stays empty";
  EXPECT_TRUE(near(at(-405, -top / 2), cyan, 1)) << "inside the clip";
  EXPECT_TRUE(near(at(-135, -top / 2), kClear, 1)) << "outside the clip";
  EXPECT_TRUE(near(at(-250, 440), magenta, 1)) << "turned bar, above its centre";
  EXPECT_TRUE(near(at(-370, 320), kClear, 1)) << "turned bar, where its end was";
}

TEST_F(GlTest, UiPicturesFollowTheirVersionAndGlyphsUseCoverage) {
  load(scene(R"("clearColor": "#000000")", ""));
  bc::Image red;
  red.width = red.height = 1;
  red.rgba = {255, 0, 0, 255};
  auto picture = std::make_shared<bc::Picture>(red);
  bc::UiDrawList list;
  list.canvasSize = {1080, 1080.0f * height / width};
  bc::UiQuad q;
  q.min = {-300, -300};
  q.max = {300, 300};
  q.picture = picture.get();
  list.quads.push_back(q);
  renderer().setUiDrawList(&list);
  EXPECT_TRUE(near(pixel(draw(), width / 2, height / 2), {255, 0, 0}, 1));
  picture->pixels().rgba = {0, 0, 255, 255};
  ++picture->version;  // a changed picture says so, and is uploaded again
  EXPECT_TRUE(near(pixel(draw(), width / 2, height / 2), {0, 0, 255}, 1));

  // A Chinese glyph from the atlas: white where the strokes cover, black between them.
  std::string error;
  auto font = bc::Font::openDefault(error);
  ASSERT_TRUE(font) << error;
  bc::GlyphAtlas atlas(std::move(font));
  const bc::Glyph g = atlas.glyph(U'龙', 96);  // a character with many strokes
  ASSERT_GT(g.width, 20);
  bc::UiQuad glyph;
  glyph.glyph = true;
  glyph.min = {-2.0f * g.width, -2.0f * g.height};  // four times the atlas size on the canvas
  glyph.max = {2.0f * g.width, 2.0f * g.height};
  glyph.uvMin = {float(g.x) / atlas.width(), float(g.y) / atlas.height()};
  glyph.uvMax = {float(g.x + g.width) / atlas.width(), float(g.y + g.height) / atlas.height()};
  list.quads = {glyph};
  list.atlas = &atlas;
  const bc::Image img = draw();
  int ink = 0, gaps = 0, grey = 0, total = 0;
  const float scale = float(width) / 1080;
  for (int y = int(height / 2 - 2 * g.height * scale); y < int(height / 2 + 2 * g.height * scale);
       ++y)
    for (int x = int(width / 2 - 2 * g.width * scale); x < int(width / 2 + 2 * g.width * scale);
         ++x) {
      const Rgb p = pixel(img, x, y);
      ink += p.r > 200;
      gaps += p.r < 30;
      grey += p.r == p.g && p.g == p.b;
      ++total;
    }
  EXPECT_GT(ink, 20);
  EXPECT_GT(gaps, 20);
  EXPECT_EQ(grey, total) << "coverage scales the tint's alpha only";
}

// A picture whose pixels turn out undecodable at its first upload is logged once and drawn as a
// quad without a picture, frame after frame.
TEST_F(GlTest, APictureThatFailsToDecodeIsLoggedOnceAndDrawnWithout) {
  load(scene(R"("clearColor": "#000000")", ""));
  int decodes = 0;
  auto picture = bc::Picture::deferred(
      {8, 8},
      [&](std::string& error) -> std::optional<bc::Image> {
        ++decodes;
        error = "pics/cut.png: PNG: data ends early";
        return std::nullopt;
      },
      "pics/cut.png");
  bc::UiDrawList list;
  list.canvasSize = {1080, 1080.0f * height / width};
  bc::UiQuad q;
  q.min = {-300, -300};
  q.max = {300, 300};
  q.color = {0, 1, 0, 1};
  q.picture = picture.get();
  list.quads.push_back(q);
  renderer().setUiDrawList(&list);
  const auto mentions = [] {
    int n = 0;
    for (const auto& e : rendererLog().entries())
      n += e.text.find("'pics/cut.png'") != std::string::npos &&
           e.text.find("data ends early") != std::string::npos;
    return n;
  };
  for (int frame = 0; frame < 3; ++frame)
    EXPECT_TRUE(near(pixel(draw(), width / 2, height / 2), {0, 255, 0}, 1)) << frame;
  EXPECT_EQ(decodes, 1);
  EXPECT_EQ(mentions(), 1);
}

// Pictures drawn far smaller than they are read their mipmaps: fine stripes average to grey
// instead of picking one stripe, whatever the picture's (odd) size.
TEST_F(GlTest, MinifiedPicturesAverageThroughTheirMipmaps) {
  load(scene(R"("clearColor": "#000000")", ""));
  for (const auto& [w, h] : {std::pair{64, 64}, std::pair{63, 37}, std::pair{5, 128}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    bc::Image stripes;
    stripes.width = w;
    stripes.height = h;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const std::uint8_t v = (x + y) % 2 ? 255 : 0;
        stripes.rgba.insert(stripes.rgba.end(), {v, v, v, 255});
      }
    auto picture = std::make_shared<bc::Picture>(std::move(stripes));
    bc::UiDrawList list;
    list.canvasSize = {1080, 1080.0f * height / width};
    bc::UiQuad q;
    const float px = 1080.0f / width;  // canvas units per pixel
    // 10 x 7 pixels on screen: no whole ratio, so without mipmaps some pixels would land on
    // texel centres and read black or white.
    q.min = {-5 * px, -3.5f * px};
    q.max = {5 * px, 3.5f * px};
    q.picture = picture.get();
    list.quads.push_back(q);
    renderer().setUiDrawList(&list);
    const bc::Image img = draw();
    for (int y = height / 2 - 2; y <= height / 2 + 2; ++y)
      for (int x = width / 2 - 3; x <= width / 2 + 3; ++x) {
        const Rgb p = pixel(img, x, y);
        EXPECT_NEAR(p.r, 128, 40) << x << "," << y << ": a mipmap level, not single stripes";
        EXPECT_EQ(p.r, p.b);
      }
  }
}

TEST(MipChain, HalvingAveragesEachTwoByTwoBlockAndClampsAnOddEdge) {
  struct Case {
    const char* what;
    int w, h;
    std::vector<std::uint8_t> src;  // one channel shown; all four get it
    std::vector<std::uint8_t> want;
  } cases[] = {
      {"2x2 to 1x1, rounded", 2, 2, {0, 1, 1, 1}, {1}},
      {"4x2 to 2x1", 4, 2, {0, 0, 200, 200, 0, 0, 100, 100}, {0, 150}},
      {"3x1: the odd column is dropped", 3, 1, {10, 20, 250}, {15}},
      {"1x3: a single column halves in height", 1, 3, {0, 100, 7}, {50}},
      {"1x1 stays", 1, 1, {9}, {9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> src, dst(c.want.size() * 4);
    for (std::uint8_t v : c.src) src.insert(src.end(), {v, v, v, v});
    bc::render_detail::halveRgba(src.data(), c.w, c.h, dst.data());
    for (std::size_t i = 0; i < c.want.size(); ++i)
      for (int k = 0; k < 4; ++k) EXPECT_EQ(dst[i * 4 + k], c.want[i]) << "texel " << i;
  }
}

// --- UI overlay, from the UI system's list ---

TEST_F(GlTest, UiSystemListShowsAHalfFilledImageAndAChineseLabel) {
  load(scene(R"("clearColor": "#000000")", R"(
    {"name": "Canvas", "components": [{"class": "Canvas"}], "children": [
      {"name": "Bar", "components": [{"class": "RectTransform", "sizeDelta": [600, 200]},
        {"class": "Image", "color": "#00FF00", "fillMethod": "Horizontal", "fillAmount": 0.5}]},
      {"name": "Label", "components": [
        {"class": "RectTransform", "sizeDelta": [900, 200], "anchoredPosition": [0, 500]},
        {"class": "Text", "text": "你好世界", "fontSize": 120, "color": "#FFFFFF"}]}]})"),
       true);
  const bc::Image img = draw();
  const float canvasH = 1080.0f * height / width;
  const auto at = [&](float cx, float cy) {
    return pixel(img, int((cx / 1080 + 0.5f) * width), int((0.5f - cy / canvasH) * height));
  };
  const Rgb green{0, 255, 0}, black{0, 0, 0};
  for (float x : {-290.0f, -150.0f, -10.0f}) EXPECT_TRUE(near(at(x, 0), green, 1)) << x;
  for (float x : {10.0f, 150.0f, 290.0f}) EXPECT_TRUE(near(at(x, 0), black, 1)) << x;
  int ink = 0, gaps = 0;
  for (float y = 420; y <= 580; y += 4)
    for (float x = -440; x <= 440; x += 4) {
      const Rgb p = at(x, y);
      ink += p.r > 200 && p.g > 200 && p.b > 200;
      gaps += near(p, black, 1);
    }
  EXPECT_GT(ink, 100) << "glyph strokes";
  EXPECT_GT(gaps, 300) << "between the strokes";
}

}  // namespace
