#include "engine/random/random.h"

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
    const float t = static_cast<float>(d(gen_)) / static_cast<float>(kSteps);
    return a + (b - a) * t;
}

}  // namespace vt
