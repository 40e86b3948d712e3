#pragma once
// Getting a clip's samples into the form the mixer reads: mono float at
// mix::kRate, every value finite and within -1..1. Every sound the game
// makes is already in that form and plays from its own samples; anything
// else gets a converted copy.

#include <cstdint>
#include <span>
#include <vector>

namespace vt::mix {

// True when samples of this layout can be mixed as they are.
bool MixesAsIs(std::span<const float> samples, int channels, int sampleRate);

// A mono copy at kRate, clamped to -1..1 (non-finite values become
// silence), as long as the clip at its own rate: round(frames * kRate /
// sampleRate) frames. Empty for a layout no device plays: other than 1 or
// 2 channels, or a rate outside 8..192 kHz.
std::vector<float> ToMixFormat(std::span<const float> samples, int channels, int sampleRate);

// Mixable samples (finite, -1..1) as 16-bit values for a long clip: half the
// memory, and a quantisation 96 dB down, below what a speaker gives back.
std::vector<int16_t> ToPcm16(std::span<const float> samples);

}  // namespace vt::mix
