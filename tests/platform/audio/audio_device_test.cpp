/*
 * Lets real time pass on an audio device and checks the position the mixer reports for a playing
 * voice. One device comes from SDL on its dummy driver, the other consumes the mix without SDL
 * output. Both are given the mixer by reference, so each test declares the mixer first and lets
 * the device go before it.
 */
#include "platform/audio/audio_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/audio/mixer.h"

namespace bc {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Mono zeros at 48000 Hz; 30 seconds are 1440000 samples.
std::shared_ptr<const AudioClip> silence(double seconds) {
  return AudioClip::fromSamples(std::vector<float>(static_cast<std::size_t>(seconds * 48000)), 1);
}

// SDL reads the driver name when its audio subsystem starts; each test sets it first.
void useDriver(const char* name) {
  ::setenv("SDL_AUDIODRIVER", name, 1);
}

TEST(SdlAudioDevice, PositionIsMonotonicOnTheDummyDriver) {
  useDriver("dummy");
  Mixer mixer;
  const Mixer::VoiceId voice = mixer.createVoice();
  // From 2 s there are 28 s left to play, so the voice cannot run out before the 5 s deadline
  // below.
  mixer.setClip(voice, silence(30));
  mixer.setPosition(voice, 2.0);

  std::string error;
  auto device = makeSdlAudioDevice(mixer, error);
  ASSERT_NE(device, nullptr) << error;
  EXPECT_TRUE(device->realtime());
  mixer.play(voice);

  // Sample the clock far more often than buffers arrive; it may pause but never step back.
  double last = mixer.position(voice);
  EXPECT_GE(last, 2.0);
  bool moved = false;
  const auto giveUp = Clock::now() + 5s;
  int reads = 0;
  // Goes on until there are 200 reads and some movement, and gives up after 5 s if the position
  // never moves.
  while (Clock::now() < giveUp && (reads < 200 || !moved)) {
    device->pump(0.001);
    const double now = mixer.position(voice);
    ASSERT_GE(now, last) << "read " << reads;
    moved = moved || now > 2.0;
    last = now;
    ++reads;
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_TRUE(moved) << "the dummy device never pulled a buffer";
  EXPECT_TRUE(mixer.isPlaying(voice));
  device.reset();  // the mixer outlives its device
}

TEST(SdlAudioDevice, UnavailableDriverGivesAnErrorInsteadOfADevice) {
  useDriver("no-such-driver");
  Mixer mixer;
  std::string error;
  EXPECT_EQ(makeSdlAudioDevice(mixer, error), nullptr);
  EXPECT_NE(error.find("SDL audio"), std::string::npos) << error;
  // The environment belongs to the whole process, so the usable driver name is put back for later
  // tests.
  useDriver("dummy");
}

TEST(SilentAudioDevice, ConsumesWallClockTimeNotFrameTime) {
  Mixer mixer;
  const Mixer::VoiceId voice = mixer.createVoice();
  mixer.setClip(voice, silence(10));
  mixer.play(voice);
  // Taken before the device exists, so elapsed covers all the time the device can have counted.
  const auto start = Clock::now();
  auto device = makeSilentAudioDevice(mixer);
  EXPECT_TRUE(device->realtime());
  std::this_thread::sleep_for(20ms);
  // Following this dt would run past the end of the 10 s clip. The bounds below allow one frame
  // for rounding.
  device->pump(100.0);  // the frame's dt is ignored
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  const double position = mixer.position(voice);
  EXPECT_GE(position, 0.02 - 1.0 / 48000);
  EXPECT_LE(position, elapsed + 1.0 / 48000);
}

}  // namespace
}  // namespace bc
