// Windowed runs of the beatcar executable on the simulated clock, and reading their screenshots:
// pixels by canvas position (1080 wide, origin at the centre, y up) and the contrast of colours.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/image/image.h"

namespace look {

namespace fs = std::filesystem;

struct WindowedRun {
  int code = -1;
  std::string out;
  fs::path dir;  // the run's folder: screenshots, save data, output
};

// A fresh folder per test under the build tree.
inline fs::path testDir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  std::replace(name.begin(), name.end(), '/', '_');
  const fs::path dir = fs::path(BC_BINARY_DIR) / "tests/stagelook" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Runs beatcar in the window, stepped 1/fps a frame with simulated audio; "{dir}" in the
// arguments is the run's folder.
inline WindowedRun runWindowed(std::string args) {
  WindowedRun r;
  r.dir = testDir();
  for (size_t at; (at = args.find("{dir}")) != std::string::npos;)
    args.replace(at, 5, r.dir.string());
  const fs::path log = r.dir / "output.txt";
  const std::string cmd = std::string(BC_BEATCAR) + " --fixed-step --data-dir " +
                          (r.dir / "data").string() + " " + args + " >" + log.string() + " 2>&1";
  const int status = std::system(cmd.c_str());
  r.code = WEXITSTATUS(status);
  std::ifstream in(log);
  std::stringstream ss;
  ss << in.rdbuf();
  r.out = ss.str();
  return r;
}

// The numbered screenshots "<stem>-NNN.png" of a run, in order.
inline std::vector<fs::path> shots(const fs::path& dir, const std::string& stem) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    if (n.rfind(stem + "-", 0) == 0 && e.path().extension() == ".png") out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

struct Rgb {
  float r = 0, g = 0, b = 0;  // 0..255
};

// Relative luminance of an sRGB colour.
inline float luminance(Rgb c) {
  const auto lin = [](float v) {
    v /= 255;
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
  };
  return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}

inline float contrast(Rgb a, Rgb b) {
  const float la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

inline float distance(Rgb a, Rgb b) {
  return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) +
                   (a.b - b.b) * (a.b - b.b));
}

inline Rgb hex(unsigned v) {
  return {float((v >> 16) & 255), float((v >> 8) & 255), float(v & 255)};
}

// A screenshot read by canvas position.
class Frame {
 public:
  explicit Frame(const fs::path& file) {
    std::string error;
    auto img = bc::loadImageFile(file, error);
    if (img) image_ = std::move(*img);
    error_ = error;
  }
  bool ok() const { return image_.width > 0; }
  const std::string& error() const { return error_; }
  int width() const { return image_.width; }
  int height() const { return image_.height; }
  float scale() const { return float(image_.width) / 1080; }
  float canvasHeight() const { return float(image_.height) / scale(); }

  Rgb pixel(int x, int y) const {
    x = std::clamp(x, 0, image_.width - 1);
    y = std::clamp(y, 0, image_.height - 1);
    const uint8_t* p = image_.rgba.data() + (size_t(y) * image_.width + x) * 4;
    return {float(p[0]), float(p[1]), float(p[2])};
  }
  // The pixel at a canvas point (origin at the centre, y up).
  Rgb at(float cx, float cy) const {
    return pixel(int(std::lround((cx + 540) * scale())),
                 int(std::lround((canvasHeight() * 0.5f - cy) * scale())));
  }
  // Every pixel of a canvas rectangle given by its centre and size.
  std::vector<Rgb> region(float cx, float cy, float w, float h) const {
    std::vector<Rgb> out;
    const int x0 = int((cx - w / 2 + 540) * scale()), x1 = int((cx + w / 2 + 540) * scale());
    const int y0 = int((canvasHeight() * 0.5f - cy - h / 2) * scale());
    const int y1 = int((canvasHeight() * 0.5f - cy + h / 2) * scale());
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) out.push_back(pixel(x, y));
    return out;
  }

 private:
  bc::Image image_;
  std::string error_;
};

// The share of `pixels` within `tolerance` of `colour`.
inline float shareNear(const std::vector<Rgb>& pixels, Rgb colour, float tolerance) {
  if (pixels.empty()) return 0;
  size_t n = 0;
  for (const Rgb& p : pixels)
    if (distance(p, colour) <= tolerance) ++n;
  return float(n) / float(pixels.size());
}

// A label's contrast against its surround in a region: the brightest tenth of the pixels (the
// glyphs) against the median (the plate or whatever lies behind the label).
inline float labelContrast(std::vector<Rgb> pixels) {
  if (pixels.empty()) return 0;
  std::sort(pixels.begin(), pixels.end(), [](Rgb a, Rgb b) { return luminance(a) < luminance(b); });
  const Rgb surround = pixels[pixels.size() / 2];
  const Rgb ink = pixels[pixels.size() - 1 - pixels.size() / 20];
  return contrast(ink, surround);
}

}  // namespace look
