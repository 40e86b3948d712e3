#pragma once
// "Prefabs/Audio/AudioManage": the audio object with its music tracks and
// the twelve cue sources, all synthesized the first time it is built.

#include "engine/core/engine.h"

namespace vt::content {

void RegisterAudioPrefab(Engine& engine);

}  // namespace vt::content
