/*
 * Checks the engine's own trigonometric, exponential and hyperbolic functions in three ways.
 * Sweeps over ranges and a grid compare them with the C library and bound the error in units in
 * the last place, counted by two distance helpers on the raw bits. Special inputs such as signed
 * zeros, infinities and NaN are then compared exactly, and a table of pinned float results fixes
 * the bits themselves. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/portable_math.h"

namespace vt {
namespace {

// Distance in units in the last place; same-signed finite values only.
int64_t UlpsF(float a, float b) {
    // Also takes +0 and -0 as equal, before the sign test below would part them.
    if (a == b) return 0;
    // Bit patterns count in opposite directions on the two sides of zero, so a wrong sign gets a
    // distance that fails every limit.
    if (std::signbit(a) != std::signbit(b)) return std::numeric_limits<int64_t>::max();
    // Neighbouring floats of one sign have neighbouring bit patterns: 1.0f is 0x3f800000 and the
    // next float 0x3f800001, so the distance is 1. Widening first lets the difference go negative.
    return std::abs(static_cast<int64_t>(std::bit_cast<uint32_t>(a)) - std::bit_cast<uint32_t>(b));
}

int64_t UlpsD(double a, double b) {
    if (a == b) return 0;
    if (std::signbit(a) != std::signbit(b)) return std::numeric_limits<int64_t>::max();
    const uint64_t ia = std::bit_cast<uint64_t>(a), ib = std::bit_cast<uint64_t>(b);
    // Takes the smaller from the larger, since an unsigned difference would wrap. With equal signs
    // the result fits in int64_t.
    return static_cast<int64_t>(ia > ib ? ia - ib : ib - ia);
}

// Plain function pointers taking double: each lambda without captures converts to one, and its
// double argument settles which overload is called.
struct Unary {
    const char* name;
    double (*ours)(double);
    double (*ref)(double);
    double lo, hi;
};

// Every float result is the correctly rounded double result rounded once,
// so it sits within one float ulp of the C library's; doubles within a few.
TEST(PortableMath, UnaryFunctionsAgreeWithTheCLibraryOverASweep) {
    const Unary cases[] = {
        {"Sin", [](double x) { return Sin(x); }, [](double x) { return std::sin(x); }, -100.0, 100.0},
        {"Cos", [](double x) { return Cos(x); }, [](double x) { return std::cos(x); }, -100.0, 100.0},
        {"Sin far", [](double x) { return Sin(x); }, [](double x) { return std::sin(x); }, -3e5, 3e5},
        {"Tan", [](double x) { return Tan(x); }, [](double x) { return std::tan(x); }, -10.0, 10.0},
        {"Atan", [](double x) { return Atan(x); }, [](double x) { return std::atan(x); }, -50.0, 50.0},
        {"Asin", [](double x) { return Asin(x); }, [](double x) { return std::asin(x); }, -1.0, 1.0},
        {"Acos", [](double x) { return Acos(x); }, [](double x) { return std::acos(x); }, -1.0, 1.0},
        {"Exp", [](double x) { return Exp(x); }, [](double x) { return std::exp(x); }, -700.0, 700.0},
        {"Tanh", [](double x) { return Tanh(x); }, [](double x) { return std::tanh(x); }, -25.0, 25.0},
        {"Tanh near 0", [](double x) { return Tanh(x); }, [](double x) { return std::tanh(x); }, -0.5, 0.5},
    };
    // The odd count gives 200000 equal intervals with both ends included, and puts the middle step
    // of a symmetric range exactly on 0.
    constexpr int kSteps = 200001;
    for (const Unary& c : cases) {
        int64_t worstF = 0, worstD = 0;
        double worstAt = 0;
        for (int i = 0; i < kSteps; ++i) {
            // Rounded to float first, so the sweep visits only inputs a float caller could pass.
            const float xf = static_cast<float>(c.lo + (c.hi - c.lo) * i / (kSteps - 1));
            const double x = xf;
            const double ours = c.ours(x), ref = c.ref(x);
            const int64_t uf = UlpsF(static_cast<float>(ours), static_cast<float>(ref));
            const int64_t ud = UlpsD(ours, ref);
            // Must come before worstD is raised, or the comparison could never be true.
            if (ud > worstD) worstAt = x;
            worstF = std::max(worstF, uf);
            worstD = std::max(worstD, ud);
        }
        EXPECT_LE(worstF, 1) << c.name;
        EXPECT_LE(worstD, 4) << c.name << " worst at " << worstAt;
    }
}

TEST(PortableMath, Atan2AgreesWithTheCLibraryInEveryQuadrant) {
    int64_t worstF = 0, worstD = 0;
    for (int i = -200; i <= 200; ++i) {
        for (int j = -200; j <= 200; ++j) {
            // Unequal steps vary the ratio y / x; the zero indices add both axes and the origin.
            const float y = static_cast<float>(i) * 0.037f, x = static_cast<float>(j) * 0.041f;
            const double ours = Atan2(static_cast<double>(y), static_cast<double>(x));
            const double ref = std::atan2(static_cast<double>(y), static_cast<double>(x));
            // Calls the float overload itself, where the unary sweep narrows the double result.
            worstF = std::max(worstF, UlpsF(Atan2(y, x), static_cast<float>(ref)));
            worstD = std::max(worstD, UlpsD(ours, ref));
        }
    }
    EXPECT_LE(worstF, 1);
    EXPECT_LE(worstD, 4);
}

TEST(PortableMath, EdgeValuesFollowTheCConventions) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // -0.0 == 0.0 holds, so only the sign bit can show that the zero kept its sign.
    EXPECT_TRUE(std::signbit(Sin(-0.0)));
    EXPECT_EQ(Cos(0.0), 1.0);
    EXPECT_TRUE(std::isnan(Sin(inf)));
    EXPECT_TRUE(std::isnan(Cos(nan)));
    EXPECT_TRUE(std::isnan(Asin(1.5)));
    EXPECT_TRUE(std::isnan(Acos(-1.0001)));
    EXPECT_TRUE(std::isnan(Atan2(nan, 1.0)));
    EXPECT_EQ(Acos(1.0), 0.0);
    EXPECT_EQ(Acos(-1.0), std::acos(-1.0));
    EXPECT_EQ(Asin(1.0), std::asin(1.0));
    EXPECT_EQ(Atan(inf), std::atan(inf));
    EXPECT_EQ(Exp(0.0), 1.0);
    EXPECT_EQ(Exp(-inf), 0.0);
    EXPECT_EQ(Exp(inf), inf);
    EXPECT_EQ(Tanh(inf), 1.0);
    EXPECT_EQ(Tanh(-inf), -1.0);
    // atan2 of signed zeros and infinities, as C defines them.
    const double pairs[][2] = {{0.0, 0.0},   {-0.0, 0.0}, {0.0, -0.0}, {-0.0, -0.0}, {0.0, -1.0}, {-0.0, -1.0},
                               {1.0, 0.0},   {-1.0, 0.0}, {inf, inf},  {-inf, inf},  {inf, -inf}, {-inf, -inf},
                               {1.0, -inf},  {-1.0, inf}, {inf, 2.0},  {-inf, -2.0}, {3.0, -4.0}, {-3.0, -4.0}};
    for (const auto& p : pairs) {
        const double ours = Atan2(p[0], p[1]), ref = std::atan2(p[0], p[1]);
        EXPECT_EQ(ours, ref) << p[0] << ", " << p[1];
        // Equality alone would accept the wrong zero: atan2(-0.0, 0.0) is -0.0, and +0.0 would
        // pass the line above.
        EXPECT_EQ(std::signbit(ours), std::signbit(ref)) << p[0] << ", " << p[1];
    }
}

// The point of these functions: the same bits on every platform. The table
// was taken once; a change to any result here would change match play.
TEST(PortableMath, PinnedResultsAreBitExact) {
    struct Pin {
        const char* what;
        float got;
        uint32_t bits;
    };
    const Pin pins[] = {
        {"Sin(0.5f)", Sin(0.5f), 0x3ef57744u},
        {"Sin(-7.77f)", Sin(-7.77f), 0xbf7f1907u},
        {"Sin(10000.f)", Sin(10000.f), 0xbe9c797du},
        {"Cos(2.3f)", Cos(2.3f), 0xbf2a9110u},
        {"Cos(123.456f)", Cos(123.456f), 0xbf183f1bu},
        {"Tan(1.2f)", Tan(1.2f), 0x40249e23u},
        {"Atan2(0.3f, -0.7f)", Atan2(0.3f, -0.7f), 0x402f261bu},
        {"Atan2(-5.f, 0.001f)", Atan2(-5.f, 0.001f), 0xbfc9094du},
        {"Asin(0.6f)", Asin(0.6f), 0x3f24bc7eu},
        {"Acos(-0.25f)", Acos(-0.25f), 0x3fe967aeu},
        {"Tanh(0.8f)", Tanh(0.8f), 0x3f29fe50u},
        {"Exp(3.1f)", Exp(3.1f), 0x41b19566u},
    };
    // Compares bits with no tolerance: a Sin(0.5f) of 0x3ef57745 is one ulp off, which the sweep
    // allows, but fails here.
    for (const Pin& p : pins) EXPECT_EQ(std::bit_cast<uint32_t>(p.got), p.bits) << p.what;
}

}  // namespace
}  // namespace vt
