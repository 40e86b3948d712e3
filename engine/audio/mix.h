#pragma once
// The mixer's inner loop, apart from any device so it can be checked on
// plain arrays: channels of mono float samples at the device's rate, summed
// with their gains into one buffer and clamped to -1..1. Runs on the audio
// thread: no allocation, no locks, nothing but arithmetic.

#include <cstddef>
#include <cstdint>
#include <span>

namespace vt::mix {

// The rate the device runs at, and so the rate every clip is mixed at.
inline constexpr int kRate = 44100;

// One voice's place in its samples, floats or 16-bit (long music: half the
// memory). Playing while either is set: a one-shot clears it once its last
// sample is mixed, a loop wraps to the start.
struct Channel {
    const float* samples = nullptr;  // frames values, -1..1; not owned
    const int16_t* pcm = nullptr;    // or frames values, full scale 32767; not owned
    size_t frames = 0;
    size_t position = 0;             // the next frame to mix
    float gain = 1.f;                // 0..1
    bool loop = false;
    bool paused = false;             // holds its place, adds nothing

    bool playing() const { return samples || pcm; }
    const void* data() const { return samples ? static_cast<const void*>(samples) : pcm; }
    void End() { samples = nullptr, pcm = nullptr; }
};

// Fills out with the sum of every playing, unpaused channel times its gain,
// clamped to -1..1, and moves each of them on by out.size() frames.
void MixInto(std::span<Channel> channels, std::span<float> out);

}  // namespace vt::mix
