#pragma once
// "Prefabs/Audio/AudioManage": the audio object with its music tracks and
// the twelve cue sources, all synthesized the first time it is built.

#include "engine/core/engine.h"

namespace vt::content {

void RegisterAudioPrefab(Engine& engine);

// Synthesizes the music and the cues now, if no one has yet (safe from any
// thread; a build of the audio object meanwhile waits for them).
void MakeSounds();
// True once the music and cues exist.
bool SoundsMade();

}  // namespace vt::content
