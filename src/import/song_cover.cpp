/*
 * Paints a square cover from a song's beat grid and its stage description. The ground is the
 * dimmed theme picture, or a plain colour without one. Over it the turn beats become a zigzag
 * path, which is scaled to the picture and stroked in layers from the widest to the narrowest;
 * markers and the start ring follow, so they sit on top of the track. Pixels outside the picture
 * are dropped while drawing, so path points may lie beyond its edges.
 */
#include "import/song_cover.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

namespace songs {

namespace {

using Rgb = std::array<float, 3>;

// Turns "#rrggbb" into three floats from 0 to 1: "#ff8000" gives 1, about 0.502, and 0. A missing
// key, another type, a wrong length or no leading '#' gives the fallback.
Rgb colour(const nlohmann::json& j, const char* key, Rgb fallback) {
  if (!j.is_object() || !j.contains(key) || !j[key].is_string()) return fallback;
  const std::string s = j[key].get<std::string>();
  if (s.size() != 7 || s[0] != '#') return fallback;
  Rgb c{};
  for (int i = 0; i < 3; ++i) {
    try {
      c[static_cast<std::size_t>(i)] =
          static_cast<float>(std::stoi(s.substr(1 + 2 * i, 2), nullptr, 16)) / 255.f;
    } catch (const std::exception&) {
      return fallback;
    }
  }
  return c;
}

// Starts as opaque white. Blending leaves the alpha byte alone, so the picture stays opaque
// whatever is drawn.
struct Canvas {
  bc::Image image;
  explicit Canvas(int size) {
    image.width = image.height = size;
    image.rgba.assign(static_cast<std::size_t>(size * size * 4), 255);
  }
  // Colour and `a` have to lie in 0 to 1 for the result to fit a byte. Black at a = 0.5 over a
  // value of 200 leaves 100.
  void blend(int x, int y, Rgb c, float a) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height || a <= 0) return;
    auto* p = &image.rgba[static_cast<std::size_t>((y * image.width + x) * 4)];
    for (std::size_t i = 0; i < 3; ++i)
      p[i] = static_cast<std::uint8_t>(std::lround(p[i] * (1 - a) + c[i] * 255 * a));
  }
  // A segment of `width` pixels with round ends, its edge smoothed over a pixel.
  void line(float x0, float y0, float x1, float y1, float width, Rgb c, float alpha) {
    const float r = width / 2;
    const int xa = static_cast<int>(std::floor(std::min(x0, x1) - r - 1));
    const int xb = static_cast<int>(std::ceil(std::max(x0, x1) + r + 1));
    const int ya = static_cast<int>(std::floor(std::min(y0, y1) - r - 1));
    const int yb = static_cast<int>(std::ceil(std::max(y0, y1) + r + 1));
    const float dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    for (int y = std::max(ya, 0); y <= std::min(yb, image.height - 1); ++y)
      for (int x = std::max(xa, 0); x <= std::min(xb, image.width - 1); ++x) {
        // Measured from the pixel's centre, hence the half.
        const float px = static_cast<float>(x) + 0.5f - x0, py = static_cast<float>(y) + 0.5f - y0;
        // How far along the segment the nearest point lies. Clamping to the ends is what makes
        // them round, and a segment of no length takes t = 0, which lets dot() draw a disc with
        // this same code.
        const float t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.f, 1.f) : 0.f;
        const float d = std::hypot(px - t * dx, py - t * dy);
        // Coverage falls from full to none over one pixel: with width 8 (r = 4), a distance of 3.5
        // gives 1, 4 gives 0.5 and 4.5 gives 0.
        blend(x, y, c, alpha * std::clamp(r + 0.5f - d, 0.f, 1.f));
      }
  }
  void dot(float x, float y, float radius, Rgb c) { line(x, y, x, y, 2 * radius, c, 1); }
};

}  // namespace

std::optional<bc::Image> themeCoverPicture(const nlohmann::json& description,
                                           const std::filesystem::path& assetDir) {
  int index = 0;
  if (auto it = description.find("carousel"); it != description.end() && it->is_object())
    if (auto i = it->find("index"); i != it->end() && i->is_number_integer()) index = i->get<int>();
  // The index counts from zero and the files from one, so index 2 reads cover_stage3.png. Without
  // a usable index the first cover is taken.
  const auto file = assetDir.parent_path() / "generated" / "icons" /
                    ("cover_stage" + std::to_string(index + 1) + ".png");
  std::string error;
  return bc::loadImageFile(file, error, 1024);
}

bc::Image drawSongCover(const BeatGrid& grid, const nlohmann::json& d,
                        const std::optional<bc::Image>& themeCover) {
  const nlohmann::json floor = d.value("floor", nlohmann::json::object());
  const Rgb ground = colour(floor, "groundColor", {0.1f, 0.12f, 0.22f});
  const Rgb track = colour(floor, "color", {0.9f, 0.9f, 0.95f});
  const Rgb edge = colour(floor, "altColor", {0.6f, 0.6f, 0.7f});
  Canvas c(kCoverSize);

  // The ground: the theme's cover dimmed toward its ground colour, so the track stands out.
  for (int y = 0; y < kCoverSize; ++y)
    for (int x = 0; x < kCoverSize; ++x) {
      Rgb base = ground;
      if (themeCover && themeCover->width > 0 && themeCover->height > 0) {
        // Takes the nearest source pixel and stretches a picture that is not square. The index
        // stays inside: for a width of 512, x = 255 reads column 510.
        const int sx = x * themeCover->width / kCoverSize, sy = y * themeCover->height / kCoverSize;
        const auto* p =
            &themeCover->rgba[static_cast<std::size_t>((sy * themeCover->width + sx) * 4)];
        for (std::size_t i = 0; i < 3; ++i) base[i] = p[i] / 255.f;
      }
      // Brightness rises from 0.35 at the top row to nearly 0.5 at the bottom, before the ground
      // colour is added.
      const float shade = 0.35f + 0.15f * static_cast<float>(y) / kCoverSize;
      auto* p = &c.image.rgba[static_cast<std::size_t>((y * kCoverSize + x) * 4)];
      for (std::size_t i = 0; i < 3; ++i)
        p[i] = static_cast<std::uint8_t>(
            std::lround(255 * std::clamp(base[i] * shade + ground[i] * 0.3f, 0.f, 1.f)));
    }

  // The track from above: a straight between two turns, heading up and to the right in turn;
  // turned by 45 degrees so the run climbs the picture.
  std::vector<double> turns;
  if (auto it = d.find("turns"); it != d.end() && it->is_array())
    for (const auto& t : *it)
      if (t.is_number()) turns.push_back(t.get<double>());
  const double speed = d.value("speed", 10.0);
  struct P {
    double beat, x, y;
  };
  // The path starts at beat 0 in the origin, with y growing upward.
  std::vector<P> pts{{0, 0, 0}};
  bool alongZ = true;
  for (double beat : turns) {
    // Length is speed times the seconds between two turns. The beats need to be in rising order,
    // or a straight would come out negative.
    const double len = speed * (grid.time(beat) - grid.time(pts.back().beat));
    // After the 45-degree turn both directions climb: a straight of 10 along z moves by (-7.07,
    // 7.07), the next one of 10 along x by (7.07, 7.07).
    const double dx = alongZ ? 0 : len, dz = alongZ ? len : 0;
    pts.push_back({beat, pts.back().x + (dx - dz) / std::sqrt(2.0),
                   pts.back().y + (dx + dz) / std::sqrt(2.0)});
    alongZ = !alongZ;
  }
  // Scale: a straight of the usual length is a finger wide, so the turns read; the track starts
  // at the bottom and runs off the top, centred on what shows of it.
  std::vector<double> lengths;
  for (std::size_t i = 1; i < pts.size(); ++i)
    lengths.push_back(std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y));
  std::sort(lengths.begin(), lengths.end());
  // The median, so a few long straights do not set the scale. The lower limit keeps the division
  // below finite.
  const double usual = lengths.empty() ? 1 : std::max(1e-3, lengths[lengths.size() / 2]);
  double height = 0;
  for (const P& p : pts) height = std::max(height, p.y);
  const double margin = 30, room = kCoverSize - 2 * margin;
  // The larger of two scales wins. With a usual straight of 10, a track 40 high gets 196 / 40 =
  // 4.9 and fits whole; one 400 high gets 30 / 10 = 3 and runs off the top.
  const double scale = std::max(30 / usual, room / std::max(height, 1e-3));
  double sumX = 0;
  int inView = 0;
  for (const P& p : pts)
    if (p.y * scale <= kCoverSize) {
      sumX += p.x;
      ++inView;
    }
  const double cx = inView ? sumX / inView : 0;
  auto at = [&](double x, double y) {
    // Picture rows grow downward, so y is flipped; the start lands 30 pixels above the bottom
    // edge.
    return std::pair{static_cast<float>(kCoverSize / 2.0 + (x - cx) * scale),
                     static_cast<float>(kCoverSize - margin - y * scale)};
  };
  auto along = [&](double beat) {  // the point of the track at a beat
    // Interpolates within the straight that holds the beat. A beat after the last turn lands on
    // the end of the path.
    for (std::size_t i = 1; i < pts.size(); ++i)
      if (beat <= pts[i].beat) {
        const double f = (beat - pts[i - 1].beat) / std::max(1e-9, pts[i].beat - pts[i - 1].beat);
        return at(pts[i - 1].x + f * (pts[i].x - pts[i - 1].x),
                  pts[i - 1].y + f * (pts[i].y - pts[i - 1].y));
      }
    return at(pts.back().x, pts.back().y);
  };
  const Rgb shadow{0, 0, 0};
  // Each layer covers the whole track before the next begins, so the shadow of a later straight
  // never darkens the surface of an earlier one.
  for (const auto& [width, col, alpha] :
       {std::tuple{17.f, shadow, 0.45f}, std::tuple{13.f, edge, 1.f}, std::tuple{8.f, track, 1.f}})
    for (std::size_t i = 1; i < pts.size(); ++i) {
      const auto [ax, ay] = at(pts[i - 1].x, pts[i - 1].y);
      const auto [bx, by] = at(pts[i].x, pts[i].y);
      // With beats in rising order the path only climbs, so nothing later can come back into view.
      // The 20 pixels leave room for the widest stroke's half width of 8.5.
      if (std::max(ay, by) < -20) break;  // the rest lies above the picture
      c.line(ax, ay, bx, by, width, col, alpha);
    }
  for (const char* key : {"checkpoints", "stars"}) {
    // Stars are drawn second, so a star covers a checkpoint on the same beat.
    const bool star = key[0] == 's';
    if (auto it = d.find(key); it != d.end() && it->is_array())
      for (const auto& m : *it)
        if (m.is_object() && m.contains("beat") && m["beat"].is_number()) {
          const auto [x, y] = along(m["beat"].get<double>());
          // The dark disc is 1.5 pixels larger in radius than the one drawn over it, which leaves
          // a thin outline.
          c.dot(x, y, star ? 6.5f : 5.5f, {0.15f, 0.1f, 0.2f});
          c.dot(x, y, star ? 5.f : 4.f, star ? Rgb{1.f, 0.82f, 0.25f} : Rgb{1, 1, 1});
        }
  }
  // The start: a ring where the car sets off.
  const auto [sx, sy] = at(0, 0);
  c.dot(sx, sy, 9, {0.15f, 0.1f, 0.2f});
  c.dot(sx, sy, 7, {1.f, 0.62f, 0.16f});
  return c.image;
}

}  // namespace songs
