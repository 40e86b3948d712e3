#include "engine/audio/mix.h"

#include <algorithm>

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

void MixInto(std::span<Channel> channels, std::span<float> out) {
    std::fill(out.begin(), out.end(), 0.f);
    for (Channel& c : channels)
        if (c.playing() && !c.paused) AddChannel(c, out);
    for (float& v : out) v = std::clamp(v, -1.f, 1.f);
}

}  // namespace vt::mix
