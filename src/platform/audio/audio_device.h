// Audio devices: what pulls samples out of a Mixer. Chosen once at start-up by the app.
//
//  - makeSdlAudioDevice: the sound card through SDL2 audio, 48000 Hz stereo float; it asks for
//    256-frame buffers and takes the size the device grants, which it reports to the mixer as
//    the output latency. Its callback calls the timed Mixer::mix, so positions interpolate
//    between buffers.
//    Initialises only SDL's audio subsystem (balanced on destruction). Returns nullptr and an
//    error text when no device opens; the caller logs it and picks the silent device.
//  - makeSimulatedAudioDevice: headless and deterministic. pump(dt) advances the voices by exactly
//    round(dt * 48000) frames (the fraction carries to the next pump), so positions and spectra
//    depend only on the sequence of dt values. It mixes nothing (Mixer::advance), has streamed
//    music decoded seconds ahead (Mixer::setStreamAhead), and after each pump starts the frame's
//    spectrum on the analyser thread (Mixer::prepareSpectra).
//  - makeSilentAudioDevice: a window without a sound card. pump() advances by the frames of the
//    wall-clock time since the previous pump (at most one second's worth, so a stall does not
//    fast-forward the music), mixing nothing.
//
// The Mixer must outlive its device. pump() is called once per frame from the main loop.
#pragma once

#include <memory>
#include <string>

namespace bc {

class Mixer;

class AudioDevice {
 public:
  virtual ~AudioDevice();
  virtual void pump(double frameSeconds) = 0;
  // True when samples are consumed at the wall-clock rate (SDL, silent), false when the frame's
  // dt drives consumption (simulated).
  virtual bool realtime() const = 0;
  // For the log's run header: which output this is.
  virtual std::string describe() const = 0;
};

std::unique_ptr<AudioDevice> makeSdlAudioDevice(Mixer& mixer, std::string& error);
std::unique_ptr<AudioDevice> makeSimulatedAudioDevice(Mixer& mixer);
std::unique_ptr<AudioDevice> makeSilentAudioDevice(Mixer& mixer);

}  // namespace bc
