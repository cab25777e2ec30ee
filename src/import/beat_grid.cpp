#include "import/beat_grid.h"

#include "import/aubio_calls.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace songs {

namespace {

constexpr unsigned kTempoWindow = 1024, kTempoHop = 512;
constexpr unsigned kOnsetWindow = 1024, kOnsetHop = 256;

struct FvecDel {
  const AubioCalls* aubio;
  void operator()(fvec_t* v) const { aubio->delFvec(v); }
};
using Fvec = std::unique_ptr<fvec_t, FvecDel>;

// Runs an aubio processor hop by hop over the song; `step` sees each hop's output.
template <class Step>
void eachHop(const AubioCalls& aubio, const std::vector<float>& mono, unsigned hop, Step step) {
  Fvec in(aubio.newFvec(hop), {&aubio}), out(aubio.newFvec(2), {&aubio});
  for (std::size_t at = 0; at < mono.size(); at += hop) {
    for (unsigned i = 0; i < hop; ++i) in->data[i] = at + i < mono.size() ? mono[at + i] : 0.f;
    step(in.get(), out.get());
  }
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

struct Line {
  double a = 0, p = 0;  // t = a + p * k
};

// Least squares through (k, t), dropping points further than `reject` from the line and fitting
// again, twice.
std::optional<Line> fitLine(std::vector<std::pair<double, double>> pts, double reject) {
  Line line;
  for (int round = 0; round < 3; ++round) {
    if (pts.size() < 4) return std::nullopt;
    double sk = 0, st = 0, skk = 0, skt = 0;
    for (auto [k, t] : pts) {
      sk += k;
      st += t;
      skk += k * k;
      skt += k * t;
    }
    const double n = static_cast<double>(pts.size());
    const double den = n * skk - sk * sk;
    if (std::abs(den) < 1e-9) return std::nullopt;
    line.p = (n * skt - sk * st) / den;
    line.a = (st - line.p * sk) / n;
    std::erase_if(
        pts, [&](auto pt) { return std::abs(line.a + line.p * pt.first - pt.second) > reject; });
  }
  return line;
}

}  // namespace

std::optional<BeatGrid> findBeatGrid(const std::vector<float>& mono, int rate, std::string& error) {
  const AubioCalls* aubio = aubioCalls(error);
  if (!aubio) return std::nullopt;
  BeatGrid grid;
  grid.seconds = static_cast<double>(mono.size()) / rate;
  const auto urate = static_cast<unsigned>(rate);

  std::vector<double> beats;
  double trackerBpm = 0;
  {
    aubio_tempo_t* tempo = aubio->newTempo("default", kTempoWindow, kTempoHop, urate);
    if (!tempo) {
      error = "节拍检测无法启动";
      return std::nullopt;
    }
    eachHop(*aubio, mono, kTempoHop, [&](fvec_t* in, fvec_t* out) {
      aubio->tempoDo(tempo, in, out);
      if (out->data[0] != 0) beats.push_back(aubio->tempoLastS(tempo));
    });
    trackerBpm = aubio->tempoBpm(tempo);
    aubio->delTempo(tempo);
  }
  {
    aubio_onset_t* onset = aubio->newOnset("default", kOnsetWindow, kOnsetHop, urate);
    if (!onset) {
      error = "起音检测无法启动";
      return std::nullopt;
    }
    aubio->onsetSetMinioiMs(onset, 50);
    eachHop(*aubio, mono, kOnsetHop, [&](fvec_t* in, fvec_t* out) {
      aubio->onsetDo(onset, in, out);
      if (out->data[0] != 0)
        grid.onsets.push_back(
            {aubio->onsetLastS(onset), static_cast<float>(aubio->onsetDescriptor(onset))});
    });
    aubio->delOnset(onset);
  }
  // Strengths relative to the song's median, so thresholds do not depend on the level.
  {
    std::vector<double> s;
    for (const Onset& o : grid.onsets) s.push_back(o.strength);
    const double m = std::max(1e-6, median(s));
    for (Onset& o : grid.onsets) o.strength = static_cast<float>(o.strength / m);
  }
  // The tracker's tempo, or the gaps between its beats when it gives none, sets the octave.
  double p0 = trackerBpm > 40 && trackerBpm < 300 ? 60 / trackerBpm : 0;
  if (!p0 && beats.size() >= 8) {
    std::vector<double> gaps;
    for (std::size_t i = 1; i < beats.size(); ++i) gaps.push_back(beats[i] - beats[i - 1]);
    p0 = median(gaps);
  }
  if (p0 < 60.0 / 300 || p0 > 60.0 / 40 || grid.onsets.size() < 8) {
    error = "这首歌里找不到稳定的节拍";
    return std::nullopt;
  }
  std::optional<Line> line = Line{0, p0};
  // The tracker's period is only as fine as its hop, which over a few minutes drifts by beats.
  // The attacks fix it: the period near the tracker's at which the attacks line up best (their
  // phases, weighted by strength, add up most), searched finely enough to stay within a
  // twentieth of a beat over the whole song.
  {
    double bestScore = -1, bestP = line->p, bestPhase = 0;
    const double step = std::max(1e-6, line->p * line->p / (20 * std::max(grid.seconds, 1.0)));
    for (double p = line->p * 0.96; p <= line->p * 1.04; p += step) {
      double re = 0, im = 0;
      for (const Onset& o : grid.onsets) {
        const double w = std::min(4.0, static_cast<double>(o.strength));
        const double ph = 2 * M_PI * o.time / p;
        re += w * std::cos(ph);
        im += w * std::sin(ph);
      }
      const double score = std::sqrt(re * re + im * im);
      if (score > bestScore) {
        bestScore = score;
        bestP = p;
        bestPhase = std::atan2(im, re);
      }
    }
    double total = 0;
    for (const Onset& o : grid.onsets) total += std::min(4.0, static_cast<double>(o.strength));
    // Attacks at random moments add up to about the square root of their number.
    if (bestScore < 0.15 * total) {
      error = "这首歌里找不到稳定的节拍";
      return std::nullopt;
    }
    line->p = bestP;
    line->a = bestPhase / (2 * M_PI) * bestP;
  }
  // Then a line through the attacks nearest the beats places them to the millisecond.
  std::vector<std::pair<double, double>> hits;
  for (const Onset& o : grid.onsets) {
    const double kk = std::round((o.time - line->a) / line->p);
    if (std::abs(line->a + kk * line->p - o.time) < 0.08 * line->p) hits.emplace_back(kk, o.time);
  }
  if (hits.size() >= 8)
    if (auto fine = fitLine(hits, 0.03 * line->p)) line = fine;

  grid.period = line->p;
  grid.first = line->a - std::floor(line->a / line->p) * line->p;

  // Energies relative to the song's median, so thresholds do not depend on the level.
  const auto step = static_cast<std::size_t>(BeatGrid::kEnvelopeStep * rate);
  std::vector<double> energies;
  for (std::size_t from = 0; from < mono.size(); from += step) {
    const std::size_t to = std::min(mono.size(), from + step);
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(mono[i]) * mono[i];
    energies.push_back(std::sqrt(sum / static_cast<double>(to - from)));
  }
  const double em = std::max(1e-6, median(energies));
  for (double e : energies) grid.envelope.push_back(static_cast<float>(e / em));
  return grid;
}

std::optional<BeatGrid> gridFromTaps(const BeatGrid& song, const std::vector<double>& taps) {
  if (taps.size() < 4) return std::nullopt;
  std::vector<double> gaps;
  for (std::size_t i = 1; i < taps.size(); ++i) gaps.push_back(taps[i] - taps[i - 1]);
  const double p0 = median(gaps);
  if (p0 < 60.0 / 300 || p0 > 60.0 / 40) return std::nullopt;
  std::vector<std::pair<double, double>> pts;
  double k = 0;
  pts.emplace_back(0.0, taps[0]);
  for (std::size_t i = 1; i < taps.size(); ++i) {
    k += std::max(1.0, std::round(gaps[i - 1] / p0));
    pts.emplace_back(k, taps[i]);
  }
  auto line = fitLine(pts, p0 / 3);
  if (!line) return std::nullopt;
  BeatGrid g = song;
  if (song.period > 0 && std::abs(line->p / song.period - 1) < kTapTempoAgreement) {
    // A few seconds of taps place the beat but cannot beat the song's own period, which the
    // attacks of the whole song fix: only the phase comes from the taps (their circular mean,
    // with the taps far off it dropped once).
    auto phaseOf = [&](const std::vector<double>& ts) {
      double re = 0, im = 0;
      for (double t : ts) {
        re += std::cos(2 * M_PI * t / song.period);
        im += std::sin(2 * M_PI * t / song.period);
      }
      return std::atan2(im, re) / (2 * M_PI) * song.period;
    };
    const double rough = phaseOf(taps);
    std::vector<double> near;
    for (double t : taps) {
      const double r = std::remainder(t - rough, song.period);
      if (std::abs(r) < song.period / 4) near.push_back(t);
    }
    const double phase = near.size() >= 4 ? phaseOf(near) : rough;
    g.first = phase - std::floor(phase / song.period) * song.period;
    return g;
  }
  g.period = line->p;
  g.first = line->a - std::floor(line->a / line->p) * line->p;
  return g;
}

}  // namespace songs
