#include "engine/audio/mix.h"

#include <algorithm>

namespace vt::mix {

namespace {

// Adds one channel into out, wrapping or ending at its last frame.
void AddChannel(Channel& c, std::span<float> out) {
    // A place past the end, or nothing to play, ends the channel rather
    // than reading outside the samples or looping forever on none.
    if (c.frames == 0 || c.position > c.frames) {
        c.samples = nullptr;
        return;
    }
    size_t done = 0;
    while (c.samples && done < out.size()) {
        const size_t n = std::min(out.size() - done, c.frames - c.position);
        const float* from = c.samples + c.position;
        for (size_t i = 0; i < n; ++i) out[done + i] += from[i] * c.gain;
        done += n;
        c.position += n;
        if (c.position < c.frames) continue;  // out is full
        // Ended here, not at the next buffer: "is playing" turns false as
        // soon as the last sample is out.
        if (c.loop) c.position = 0;
        else c.samples = nullptr;
    }
}

}  // namespace

void MixInto(std::span<Channel> channels, std::span<float> out) {
    std::fill(out.begin(), out.end(), 0.f);
    for (Channel& c : channels)
        if (c.samples && !c.paused) AddChannel(c, out);
    for (float& v : out) v = std::clamp(v, -1.f, 1.f);
}

}  // namespace vt::mix
