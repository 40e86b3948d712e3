#pragma once
// The run's one seedable random generator.

#include <cstdint>
#include <random>

namespace vt {

class Random {
public:
    explicit Random(uint64_t seed = 0x5eed) : gen_(seed) {}
    void Seed(uint64_t seed) { gen_.seed(seed); }

    // Uniform integer a <= x < b; a when b <= a.
    int Range(int a, int b);
    // Uniform float a <= x <= b.
    float Range(float a, float b);
    // Uniform float 0 <= x <= 1.
    float Value() { return Range(0.f, 1.f); }

    std::mt19937_64& generator() { return gen_; }

private:
    std::mt19937_64 gen_;
};

}  // namespace vt
