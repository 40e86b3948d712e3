#include "engine/random/random.h"

#include <algorithm>

namespace vt {

int Random::Range(int a, int b) {
    if (b <= a) return a;
    // Unbiased: uniform_int_distribution is inclusive, so draw in [a, b-1].
    std::uniform_int_distribution<int> d(a, b - 1);
    return d(gen_);
}

float Random::Range(float a, float b) {
    if (b <= a) return a;
    // Both ends inclusive: draw a 24-bit lattice over [0, 1] so 1 is reachable.
    constexpr uint32_t kSteps = 1u << 24;
    std::uniform_int_distribution<uint32_t> d(0, kSteps);
    const uint32_t k = d(gen_);
    if (k == kSteps) return b;  // a + (b - a) * 1 can round past b
    const float t = static_cast<float>(k) / static_cast<float>(kSteps);
    return std::min(b, a + (b - a) * t);
}

}  // namespace vt
