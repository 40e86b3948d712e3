#include "engine/random/random.h"

#include <algorithm>

namespace vt {

namespace {

// A uniform draw in [0, range) from the 64-bit generator, by Lemire's
// multiply-and-reject method. Written out rather than taken from
// std::uniform_int_distribution: the standard fixes the generator's
// numbers but not how a distribution maps them, and the C++ libraries of
// the desktop (libstdc++) and of the browser build (libc++) map them
// differently, so the same seed would play different matches. This is the
// mapping libstdc++ uses for a 64-bit generator, so the desktop's matches
// stay as they were.
uint64_t Below(std::mt19937_64& gen, uint64_t range) {
    unsigned __int128 product = static_cast<unsigned __int128>(gen()) * range;
    uint64_t low = static_cast<uint64_t>(product);
    if (low < range) {
        const uint64_t threshold = (0 - range) % range;
        while (low < threshold) {
            product = static_cast<unsigned __int128>(gen()) * range;
            low = static_cast<uint64_t>(product);
        }
    }
    return static_cast<uint64_t>(product >> 64);
}

}  // namespace

int Random::Range(int a, int b) {
    if (b <= a) return a;
    // Unbiased, in [a, b-1].
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    return static_cast<int>(static_cast<int64_t>(a) + static_cast<int64_t>(Below(gen_, span)));
}

float Random::Range(float a, float b) {
    if (b <= a) return a;
    // Both ends inclusive: draw a 24-bit lattice over [0, 1] so 1 is reachable.
    constexpr uint32_t kSteps = 1u << 24;
    const uint32_t k = static_cast<uint32_t>(Below(gen_, uint64_t{kSteps} + 1));
    if (k == kSteps) return b;  // a + (b - a) * 1 can round past b
    const float t = static_cast<float>(k) / static_cast<float>(kSteps);
    return std::min(b, a + (b - a) * t);
}

}  // namespace vt
