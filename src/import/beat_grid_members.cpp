// The beat grid's own arithmetic, apart from the tracker (beat_grid.cpp) that needs aubio: a build
// without aubio (the web one) still reads grids.
#include "import/beat_grid.h"

#include <algorithm>
#include <cmath>

namespace songs {

int BeatGrid::beatCount() const {
  return period > 0 ? static_cast<int>(std::floor((seconds - first) / period)) + 1 : 0;
}

std::vector<double> BeatGrid::beatTimes() const {
  std::vector<double> out;
  for (int k = 0, n = beatCount(); k < n; ++k) out.push_back(time(k));
  return out;
}

float BeatGrid::energy(double from, double to) const {
  const auto n = static_cast<long>(envelope.size());
  const long a = std::clamp(static_cast<long>(from / kEnvelopeStep), 0L, n);
  const long b = std::clamp(static_cast<long>(std::ceil(to / kEnvelopeStep)), a, n);
  if (a == b) return 0;
  double sum = 0;
  for (long i = a; i < b; ++i) sum += envelope[static_cast<std::size_t>(i)];
  return static_cast<float>(sum / static_cast<double>(b - a));
}

void BeatGrid::scaleTempo(double factor) {
  period /= factor;
  // Beat 0 stays the first beat at or after the start.
  first = std::fmod(first, period);
}

}  // namespace songs
