/*
 * Checks the seeded generator by drawing many values and looking at their bounds and coverage.
 * Integer ranges are expected to be half-open, float ranges closed at both ends, and equal seeds
 * to give equal sequences. Each generator gets a fixed seed, so a failure can be repeated.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/random/random.h"

namespace vt {
namespace {

TEST(Random, IntegerRangeExcludesItsMaximumAndReachesItsMinimum) {
    Random r(1);
    struct Case { int a, b; };
    for (Case c : {Case{1, 19}, Case{0, 2}, Case{-3, 3}, Case{4, 6}}) {
        std::set<int> seen;
        // The widest case, [1, 19), holds 18 values, so 4000 draws make a missed value practically
        // impossible.
        for (int i = 0; i < 4000; ++i) {
            const int x = r.Range(c.a, c.b);
            ASSERT_GE(x, c.a);
            ASSERT_LT(x, c.b);
            seen.insert(x);
        }
        EXPECT_EQ(static_cast<int>(seen.size()), c.b - c.a) << "every value in [" << c.a << ", " << c.b << ") drawn";
    }
    EXPECT_EQ(r.Range(5, 5), 5) << "an empty range gives its minimum";
    // With the bounds reversed the first argument still comes back.
    EXPECT_EQ(r.Range(5, 2), 5);
}

TEST(Random, FloatRangeIncludesBothEnds) {
    Random r(2);
    for (int i = 0; i < 200000; ++i) {
        const float x = r.Range(0.1f, 0.3f);
        ASSERT_GE(x, 0.1f);
        ASSERT_LE(x, 0.3f);
    }
    // The ends are reachable. Floats near 1e6 are 1/16 apart, so both ends
    // of this range come up often if they can come up at all.
    Random t(3);
    bool low = false, high = false;
    // Only 17 floats lie in this closed range, so the loop normally stops long before 20000 draws.
    for (int i = 0; i < 20000 && !(low && high); ++i) {
        const float x = t.Range(1000000.f, 1000001.f);
        ASSERT_GE(x, 1000000.f);
        ASSERT_LE(x, 1000001.f);
        low |= x == 1000000.f;
        high |= x == 1000001.f;
    }
    EXPECT_TRUE(low);
    EXPECT_TRUE(high);
}

TEST(Random, SameSeedSameSequence) {
    Random a(42), b(42), c(43);
    std::vector<int> va, vb, vc;
    for (int i = 0; i < 50; ++i) {
        va.push_back(a.Range(0, 1000));
        vb.push_back(b.Range(0, 1000));
        vc.push_back(c.Range(0, 1000));
    }
    EXPECT_EQ(va, vb);
    EXPECT_NE(va, vc);
    a.Seed(7);
    b.Seed(7);
    EXPECT_EQ(a.Range(0.f, 1.f), b.Range(0.f, 1.f));
}

}  // namespace
}  // namespace vt
