#include "decor/AudioVisable.h"

void AudioVisable::onCreate() {
  audioSource = object().get<bc::AudioSource>();
  if (audioSource) audioSource->watchSpectrum();
}

void AudioVisable::onUpdate() {
  GetSpectrumAudioSource();
  MakeFrequencyBands();
  BandBuffer();
  CreateAudioBands();
}

// The music's bands come with its spectrum, computed where the spectrum is (ahead, off the frame,
// when the mixer foresees it); fed samples are summed here.
void AudioVisable::GetSpectrumAudioSource() {
  if (audioSource) audioSource->spectrum(samples, &frequencyBands, freqBand);
}

void AudioVisable::MakeFrequencyBands() {
  if (!audioSource) freqBand = frequencyBands(samples);
}

std::array<float, 8> AudioVisable::frequencyBands(std::span<const float, 512> bins) {
  // Each band adds its bins one after another, a chain of dependent additions; the top band's
  // chain (258 bins) is as long as the seven below it together, so the two run side by side.
  // Every band still adds in bin order: the sums are exactly those of one plain loop.
  std::array<float, 8> bands{};
  std::size_t bin = 0, top = 254;  // the next bin of the lower bands and of the top one
  float topSum = 0;
  const auto weighted = [&](std::size_t i) { return bins[i] * static_cast<float>(i + 1); };
  for (std::size_t band = 0; band < 7; ++band) {
    const std::size_t end = bin + (std::size_t{2} << band);
    float sum = 0;
    for (; bin < end; ++bin, ++top) {
      sum += weighted(bin);
      topSum += weighted(top);
    }
    // Divided by the running count, not the band's own: kept as the bars were tuned to it.
    bands[band] = sum / static_cast<float>(end) * 10;
  }
  for (; top < bins.size(); ++top) topSum += weighted(top);
  bands[7] = topSum / static_cast<float>(bins.size()) * 10;
  return bands;
}

void AudioVisable::BandBuffer() {
  for (size_t i = 0; i < 8; ++i) {
    if (freqBand[i] > bandBuffer[i]) {
      bandBuffer[i] = freqBand[i];
      bufferDecrease[i] = 0.005f;
    }
    // The fall speeds up: 0.005, 0.006, 0.0072. If it drops below the raw level, the next frame's
    // first test lifts it again.
    if (freqBand[i] < bandBuffer[i]) {
      bandBuffer[i] -= bufferDecrease[i];
      bufferDecrease[i] *= 1.2f;
    }
  }
}

void AudioVisable::CreateAudioBands() {
  for (size_t i = 0; i < 8; ++i) {
    if (freqBand[i] > _freqBandHighest[i]) _freqBandHighest[i] = freqBand[i];
    _audioBandBuffer[i] = bandBuffer[i] / _freqBandHighest[i];
  }
}
