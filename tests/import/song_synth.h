// Test songs made on the spot: a click on every beat (accented on the bar), a bass note on the
// half beats, and an optional held chord with no click under it (a sustained section), written
// through libsndfile in any format it writes.
#pragma once

#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace songs_test {

struct SynthSong {
  double bpm = 128;
  double firstBeat = 0.25;  // seconds of the first click
  double seconds = 45;
  int rate = 44100;
  int channels = 2;
  // Beats [holdFrom, holdTo) carry a held chord instead of clicks (none when equal).
  int holdFrom = 0, holdTo = 0;
  bool bass = true;

  double beatTime(int k) const { return firstBeat + k * 60.0 / bpm; }
  bool held(int k) const { return k >= holdFrom && k < holdTo; }

  std::vector<float> mono() const {
    const auto n = static_cast<std::size_t>(seconds * rate);
    std::vector<float> out(n, 0.f);
    const double period = 60.0 / bpm;
    auto add = [&](double at, double length, auto wave) {
      const auto from = static_cast<std::size_t>(std::max(0.0, at) * rate);
      const auto to = std::min(n, static_cast<std::size_t>((at + length) * rate));
      for (std::size_t i = from; i < to; ++i) out[i] += wave(static_cast<double>(i) / rate - at);
    };
    for (int k = 0; beatTime(k) < seconds; ++k) {
      const double t = beatTime(k);
      if (held(k)) continue;
      const double gain = k % 4 == 0 ? 0.8 : 0.5;
      add(t, 0.05, [&](double x) {
        return static_cast<float>(gain * std::exp(-x * 90) * std::sin(2 * M_PI * 1500 * x));
      });
      add(t, 0.12, [&](double x) {
        return static_cast<float>(gain * std::exp(-x * 30) * std::sin(2 * M_PI * 70 * x));
      });
      if (bass && !held(k + 1))
        add(t + period / 2, period / 2 * 0.9, [&](double x) {
          const double env = std::min(1.0, x * 200) * std::exp(-x * 6);
          return static_cast<float>(0.12 * env * std::sin(2 * M_PI * 110 * x));
        });
    }
    if (holdTo > holdFrom) {
      const double a = beatTime(holdFrom), b = beatTime(holdTo);
      add(a, b - a, [&](double x) {
        const double env = std::min(1.0, x * 400) * std::min(1.0, (b - a - x) * 20);
        double v = 0;
        for (double f : {220.0, 277.18, 329.63}) v += std::sin(2 * M_PI * f * x);
        return static_cast<float>(0.25 * env * v);
      });
    }
    return out;
  }

  // Writes the song; `format` e.g. SF_FORMAT_WAV | SF_FORMAT_PCM_16. False when sndfile refuses.
  bool write(const std::filesystem::path& file, int format) const {
    const std::vector<float> m = mono();
    std::vector<float> frames(m.size() * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < m.size(); ++i)
      for (int c = 0; c < channels; ++c)
        frames[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] = m[i];
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* sf = sf_open(file.c_str(), SFM_WRITE, &info);
    if (!sf) return false;
    sf_command(sf, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // In blocks: libvorbis's encoder fails on one huge write.
    bool ok = true;
    for (std::size_t at = 0; at < m.size() && ok; at += 4096) {
      const auto count = static_cast<sf_count_t>(std::min<std::size_t>(4096, m.size() - at));
      ok = sf_writef_float(sf, frames.data() + at * static_cast<std::size_t>(channels), count) ==
           count;
    }
    return sf_close(sf) == 0 && ok;
  }
};

}  // namespace songs_test
