#pragma once
// The mixer's inner loop, apart from any device so it can be checked on
// plain arrays: channels of mono float samples at the device's rate, summed
// with their gains into one buffer and passed through a soft limiter that
// never reaches full scale. Runs on the audio thread: no allocation, no
// locks, nothing but arithmetic.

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

// The limiter: samples up to kLimiterKnee pass unchanged; above it they bend
// smoothly (same slope at the knee) toward kLimiterCeiling, which they never
// pass, so a busy moment is rounded off instead of cut flat at full scale.
inline constexpr float kLimiterKnee = 0.9f;
inline constexpr float kLimiterCeiling = 0.99f;
// One sample through the limiter; NaN comes out as silence.
float Limit(float v);

// The device's limiter, kept from one buffer to the next: where the mix
// would pass the knee it turns the whole mix down at once, just enough, and
// lets it back up over about kLimiterReleaseSeconds, so a loud moment keeps
// its shape a little quieter instead of being flattened. Limit() stays on
// as the last guard.
inline constexpr float kLimiterReleaseSeconds = 0.08f;
struct Limiter {
    float gain = 1.f;  // applied to the mix now, 0..1
    void Process(std::span<float> out);
};

// Fills out with the sum of every playing, unpaused channel times its gain,
// limited (see Limit), and moves each of them on by out.size() frames.
void MixInto(std::span<Channel> channels, std::span<float> out);
// The same through a Limiter first (what the device plays).
void MixInto(std::span<Channel> channels, std::span<float> out, Limiter& limiter);

}  // namespace vt::mix
