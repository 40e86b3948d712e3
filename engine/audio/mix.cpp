#include "engine/audio/mix.h"

#include <algorithm>
#include <cmath>

namespace vt::mix {

namespace {

// Adds one channel into out, wrapping or ending at its last frame.
void AddChannel(Channel& c, std::span<float> out) {
    // A place past the end, or nothing to play, ends the channel rather
    // than reading outside the samples or looping forever on none.
    if (c.frames == 0 || c.position > c.frames) {
        c.End();
        return;
    }
    size_t done = 0;
    while (c.playing() && done < out.size()) {
        const size_t n = std::min(out.size() - done, c.frames - c.position);
        if (c.samples) {
            const float* from = c.samples + c.position;
            for (size_t i = 0; i < n; ++i) out[done + i] += from[i] * c.gain;
        } else {
            const int16_t* from = c.pcm + c.position;
            const float g = c.gain / 32767.f;
            for (size_t i = 0; i < n; ++i) out[done + i] += static_cast<float>(from[i]) * g;
        }
        done += n;
        c.position += n;
        if (c.position < c.frames) continue;  // out is full
        // Ended here, not at the next buffer: "is playing" turns false as
        // soon as the last sample is out.
        if (c.loop) c.position = 0;
        else c.End();
    }
}

}  // namespace

float Limit(float v) {
    const float a = std::fabs(v);
    if (a <= kLimiterKnee) return v;
    if (std::isnan(v)) return 0.f;
    // tanh has slope 1 at 0 and tends to 1: the curve leaves the straight
    // line without a kink and flattens out at the ceiling.
    constexpr float room = kLimiterCeiling - kLimiterKnee;
    const float y = kLimiterKnee + room * std::tanh((a - kLimiterKnee) / room);
    return std::copysign(std::min(y, kLimiterCeiling), v);
}

void Limiter::Process(std::span<float> out) {
    // One pole back towards 1 with the release's time constant.
    const float up = 1.f - std::exp(-1.f / (kLimiterReleaseSeconds * static_cast<float>(kRate)));
    float g = std::isfinite(gain) ? std::clamp(gain, 0.f, 1.f) : 1.f;
    for (float& v : out) {
        const float a = std::fabs(v);
        const float need = a > kLimiterKnee ? kLimiterKnee / a : 1.f;  // NaN and silence: no change
        if (need < g) g = need;
        else g += (1.f - g) * up;
        v = Limit(v * g);
    }
    gain = g;
}

namespace {

void Sum(std::span<Channel> channels, std::span<float> out) {
    std::fill(out.begin(), out.end(), 0.f);
    for (Channel& c : channels)
        if (c.playing() && !c.paused) AddChannel(c, out);
}

}  // namespace

void MixInto(std::span<Channel> channels, std::span<float> out) {
    Sum(channels, out);
    for (float& v : out) v = Limit(v);
}

void MixInto(std::span<Channel> channels, std::span<float> out, Limiter& limiter) {
    Sum(channels, out);
    limiter.Process(out);
}

}  // namespace vt::mix
