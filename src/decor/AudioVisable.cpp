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

void AudioVisable::GetSpectrumAudioSource() {
  if (audioSource) audioSource->spectrum(samples);
}

void AudioVisable::MakeFrequencyBands() {
  int count = 0;
  for (int i = 0; i < 8; ++i) {
    int sampleCount = 1 << (i + 1);
    if (i == 7) sampleCount += 2;
    float average = 0;
    for (int j = 0; j < sampleCount; ++j) {
      average += samples[static_cast<size_t>(count)] * static_cast<float>(count + 1);
      ++count;
    }
    // Divided by the running count, not the band's own: kept as the bars were tuned to it.
    average /= static_cast<float>(count);
    freqBand[static_cast<size_t>(i)] = average * 10;
  }
}

void AudioVisable::BandBuffer() {
  for (size_t i = 0; i < 8; ++i) {
    if (freqBand[i] > bandBuffer[i]) {
      bandBuffer[i] = freqBand[i];
      bufferDecrease[i] = 0.005f;
    }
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
