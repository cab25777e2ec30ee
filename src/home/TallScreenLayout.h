// How the home page adapts to tall screens: by the height-to-width ratio of the visible area,
// some blocks move down and the shop and notices views grow. The ratio is taken in single
// precision and compared, widened to double, with the double thresholds 1.9, 1.7 and 1.6
// (strictly greater, first match wins); so a float 1.9 (1.89999998) falls to the 1.7 row while a
// float 1.7 or 1.6 lies just above its own threshold. Sizes are in home canvas units.
#pragma once

#include <optional>

#include "platform/math/vec.h"

struct TallScreenLayout {
  // How far each block moves down (world y decreases), in the order they are applied.
  float itemsDown = 0;
  float titleDown = 0;
  float tabsDown = 0;
  float musicListDown = 0;
  bc::Vec2 shopViewSize{0};
  bc::Vec2 messageViewSize{0};
};

// The layout for a ratio; none at 1.6 or less (and for a ratio that is not a number).
std::optional<TallScreenLayout> tallScreenLayout(float ratio);
