#pragma once
// "Prefabs/Audio/AudioManage": the audio object with its music tracks and
// the twelve cue sources. The clips are synthesized, but only when first
// sounded or by the warm-up below, so a run without a speaker never pays.

#include <thread>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"

namespace vt::content {

void RegisterAudioPrefab(Engine& engine);

// Every cue, then every music track, as the prefab hands them out; their
// samples may not be made yet.
std::vector<AudioClipHandle> SoundClips();

// The clips a window needs first: every cue and the menu's music track.
std::vector<AudioClipHandle> WarmUpClips();

// Makes the samples of WarmUpClips() on a worker thread from construction
// on, so the menu's sounds are ready by the end of the boot screen.
// Destroying it stops after the clip in hand.
class SoundWarmUp {
public:
    SoundWarmUp();

private:
    std::jthread thread_;
};

// Makes the clips of the music and the cues (not their samples) now, if no
// one has yet; safe from any thread.
void MakeSounds();
// True once the music and cues exist.
bool SoundsMade();

}  // namespace vt::content
