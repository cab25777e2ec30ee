// Scene-side audio: the AudioSource class for scene files and the asset loader for clips.
//
// registerAudioComponents adds "AudioSource" with the fields "clip" (an AudioClip asset name),
// "playOnAwake", "loop" and "volume". installAudioLoader makes Assets load AudioClip assets
// (OGG or WAV, told from the bytes) with AudioClip::load; a clip that fails to decode fails the
// scene that names it, with the decoder's reason. Long music is streamed
// (AudioClip::Decoding::Auto) and clips are releasable: one no scene holds any more is dropped at
// the next scene change.
#pragma once

namespace bc {

class Assets;
class ComponentRegistry;

void registerAudioComponents(ComponentRegistry& registry);
void installAudioLoader(Assets& assets);

}  // namespace bc
