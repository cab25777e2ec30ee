/*
 * Turns a window placement into one line of five integers in the preferences, reads it back, and
 * builds window options from it. Loading gives nullopt both for an absent value and for a rejected
 * one, and windowOptionsFor answers nullopt with default options, so a caller can chain the two
 * without an error path of its own.
 */
#include "app/window_memory.h"

#include <sstream>

#include "platform/log/log.h"
#include "platform/prefs/prefs.h"

namespace beatcar {

std::optional<bc::WindowPlacement> loadWindowPlacement(const bc::Prefs& prefs, bc::Log& log) {
  const std::string text = prefs.getString(kWindowPlacementKey, "");
  if (text.empty()) return std::nullopt;
  std::istringstream in(text);
  bc::WindowPlacement p;
  int fullscreen = -1;
  std::string rest;
  in >> p.x >> p.y >> p.width >> p.height >> fullscreen;
  // Exactly five numbers must be there: "0 0 800 600 1" passes, while "0 0 800 600" fails to parse
  // and "0 0 800 600 1 x" leaves something in rest.
  const bool read = !in.fail() && !(in >> rest);
  // Sizes beyond any screen are a damaged value, not a wish.
  if (!read || p.width < 1 || p.height < 1 || p.width > 16384 || p.height > 16384 ||
      (fullscreen != 0 && fullscreen != 1)) {
    log.error("window: ignoring the stored placement '" + text + "'");
    return std::nullopt;
  }
  p.fullscreen = fullscreen == 1;
  return p;
}

void saveWindowPlacement(bc::Prefs& prefs, const bc::WindowPlacement& p) {
  if (p.width < 1 || p.height < 1) return;  // a window never shown has nothing to keep
  const std::string text = std::to_string(p.x) + " " + std::to_string(p.y) + " " +
                           std::to_string(p.width) + " " + std::to_string(p.height) + " " +
                           (p.fullscreen ? "1" : "0");
  // An unchanged placement causes no write to the store.
  if (prefs.getString(kWindowPlacementKey, "") != text) prefs.setString(kWindowPlacementKey, text);
}

bc::WindowOptions windowOptionsFor(const std::optional<bc::WindowPlacement>& placement) {
  bc::WindowOptions o;
  if (!placement) return o;
  o.width = placement->width;
  o.height = placement->height;
  o.position = glm::ivec2(placement->x, placement->y);
  o.fullscreen = placement->fullscreen;
  return o;
}

}  // namespace beatcar
