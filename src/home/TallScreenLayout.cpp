/*
 * Picks a fixed layout row by ratio; 1.8, for example, fails the first test and takes the second
 * row.
 */
#include "home/TallScreenLayout.h"

std::optional<TallScreenLayout> tallScreenLayout(float ratio) {
  const double r = ratio;
  if (r > 1.9) return TallScreenLayout{10, 60, 100, 120, {900, 1700}, {900, 1500}};
  if (r > 1.7) return TallScreenLayout{0, 0, 0, 0, {900, 1400}, {900, 1200}};
  if (r > 1.6) return TallScreenLayout{0, 0, 0, 0, {900, 1320}, {900, 1120}};
  return std::nullopt;
}
