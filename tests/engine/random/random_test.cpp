#include <gtest/gtest.h>

#include <algorithm>
#include <random>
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
        for (int i = 0; i < 4000; ++i) {
            const int x = r.Range(c.a, c.b);
            ASSERT_GE(x, c.a);
            ASSERT_LT(x, c.b);
            seen.insert(x);
        }
        EXPECT_EQ(static_cast<int>(seen.size()), c.b - c.a) << "every value in [" << c.a << ", " << c.b << ") drawn";
    }
    EXPECT_EQ(r.Range(5, 5), 5) << "an empty range gives its minimum";
    EXPECT_EQ(r.Range(5, 2), 5);
}

#if defined(__GLIBCXX__)
// The draws are written out so the browser build (another C++ library)
// draws the same; under libstdc++ they must be exactly its
// uniform_int_distribution's, or every recorded match would change. Wide
// ranges too, where the rejection step runs.
TEST(Random, DrawsAsTheDesktopLibraryDoes) {
    struct Case { int a, b; };
    for (Case c : {Case{0, 2}, Case{-3, 3}, Case{1, 19}, Case{0, 1 << 30}, Case{-2000000000, 2000000000}}) {
        Random r(77);
        std::mt19937_64 reference(77);
        std::uniform_int_distribution<int> d(c.a, c.b - 1);
        for (int i = 0; i < 20000; ++i) ASSERT_EQ(r.Range(c.a, c.b), d(reference)) << "[" << c.a << ", " << c.b << ") draw " << i;
    }
    Random r(78);
    std::mt19937_64 reference(78);
    std::uniform_int_distribution<uint32_t> lattice(0, 1u << 24);
    for (int i = 0; i < 20000; ++i) {
        const uint32_t k = lattice(reference);
        const float expected = k == (1u << 24) ? 3.f : std::min(3.f, -1.f + 4.f * (static_cast<float>(k) / float(1u << 24)));
        ASSERT_EQ(r.Range(-1.f, 3.f), expected) << "float draw " << i;
    }
}
#endif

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
