// The SDL2 back-end of AudioDevice. SDL converts to the hardware format if it differs, so the
// mixer always sees 48000 Hz stereo float.
#include <SDL.h>

#include <chrono>

#include "platform/audio/audio_device.h"
#include "platform/audio/mixer.h"
#include "platform/sdl/sdl_calls.h"  // SDL opened on first use
#ifdef __EMSCRIPTEN__
#include "platform/web/browser.h"
#endif

namespace bc {

namespace {

// Asked for; the device may grant another size, which is then what the latency counts. A page's
// callback runs on the main thread between frames, so it needs a buffer that outlasts a frame.
#ifdef __EMSCRIPTEN__
constexpr Uint16 kBufferFrames = 2048;
#else
constexpr Uint16 kBufferFrames = 256;
#endif

class SdlAudioDevice final : public AudioDevice {
 public:
  explicit SdlAudioDevice(Mixer& mixer) : mixer_(mixer) {}

  ~SdlAudioDevice() override {
    if (device_ != 0) sdl().CloseAudioDevice(device_);  // waits for a running callback
    if (subsystem_) sdl().QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool open(std::string& error) {
    if (!sdlCalls(error)) return false;  // SDL is opened with the sound card
    if (sdl().InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error = std::string("SDL audio: cannot initialise: ") + sdl().GetError();
      return false;
    }
    subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = Mixer::kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = Mixer::kChannels;
    want.samples = kBufferFrames;
    want.callback = &SdlAudioDevice::callback;
    want.userdata = this;
    // Only the buffer size may change: SDL converts rate and format if the hardware differs, so
    // mix() always gets 48000 Hz stereo float.
    SDL_AudioSpec got{};
    device_ = sdl().OpenAudioDevice(nullptr, 0, &want, &got, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device_ == 0) {
      error = std::string("SDL audio: cannot open a 48000 Hz stereo output: ") + sdl().GetError();
      return false;
    }
    // SDL 2.26 reports no latency of its own; one granted buffer sits between the callback and
    // the listener.
    granted_ = got.samples > 0 ? got.samples : kBufferFrames;
    mixer_.setOutputLatency(static_cast<double>(granted_) / Mixer::kSampleRate);
    sdl().PauseAudioDevice(device_, 0);
    return true;
  }

#ifdef __EMSCRIPTEN__
  // No decoder thread on the web: each frame decodes the streams half a second ahead of the
  // callback, and the browser's own output latency joins the buffer's once the context reports it.
  void pump(double) override {
    mixer_.decodeAhead(0.5);
    const double browser = web::outputLatency();
    if (browser != browserLatency_) {
      browserLatency_ = browser;
      mixer_.setOutputLatency(static_cast<double>(granted_) / Mixer::kSampleRate + browser);
    }
  }
#else
  void pump(double) override {}  // the device's own thread pulls samples
#endif
  bool realtime() const override {
    return true;
  }
  std::string describe() const override {
    const char* driver = sdl().GetCurrentAudioDriver();
    return std::string("SDL ") + (driver ? driver : "audio") + ", 48000 Hz stereo";
  }

 private:
  static void SDLCALL callback(void* user, Uint8* stream, int bytes) {
    // The clock is read here, before mixing, so the position never counts a buffer early.
    const auto handedAt = Mixer::Clock::now();
    auto& self = *static_cast<SdlAudioDevice*>(user);
    const int frames = bytes / static_cast<int>(sizeof(float) * Mixer::kChannels);
    self.mixer_.mix(reinterpret_cast<float*>(stream), frames, handedAt);
  }

  Mixer& mixer_;
  SDL_AudioDeviceID device_ = 0;
  int granted_ = 0;  // frames per buffer
#ifdef __EMSCRIPTEN__
  double browserLatency_ = 0;  // seconds the browser adds, as last read
#endif
  bool subsystem_ = false;
};

}  // namespace

AudioDevice::~AudioDevice() = default;

std::unique_ptr<AudioDevice> makeSdlAudioDevice(Mixer& mixer, std::string& error) {
  auto device = std::make_unique<SdlAudioDevice>(mixer);
  if (!device->open(error)) return nullptr;
  return device;
}

}  // namespace bc
