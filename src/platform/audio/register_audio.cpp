#include "platform/audio/register_audio.h"

#include "platform/assets/assets.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/scene/registry.h"

namespace bc {

void registerAudioComponents(ComponentRegistry& registry) {
  ClassInfo& info = registry.add<AudioSource>("AudioSource");
  Fields<AudioSource> f(info);
  // The strings are the names scene files use, so renaming one means changing the scenes as well.
  f("clip", &AudioSource::clip)("playOnAwake", &AudioSource::playOnAwake)(
      "loop", &AudioSource::loop)("volume", &AudioSource::volume);
}

void installAudioLoader(Assets& assets) {
  assets.setLoader<AudioClip>([](const std::filesystem::path& file, std::string& error) {
    return AudioClip::load(file, error);
  });
  assets.setReleasable<AudioClip>();
  // A clip's load reads its file and its headers only, safe side by side: a scene prepared ahead
  // has its music read on the preparing thread while the main thread builds its objects.
  assets.setParallel<AudioClip>();
}

}  // namespace bc
