// The sight fan's outline, thinned before drawing: fewer points, same shape.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/render/render_internal.h"

namespace vt {
namespace {

// Distance from p to the nearest segment of the polyline.
float DistanceToPolyline(const FanPoint& p, const std::vector<FanPoint>& line) {
    // A line with fewer than two points has no segments, so this large start value is returned and
    // fails the caller's tolerance check.
    float best = 1e9f;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const float dx = line[i + 1].x - line[i].x, dz = line[i + 1].z - line[i].z;
        const float len2 = dx * dx + dz * dz;
        // Projects p onto the segment, with a zero-length segment using its start point to avoid
        // dividing by zero. For the segment (0,0)-(2,0) and p at (3,1), t is 1.5, clamped to 1,
        // and the distance is hypot(1, 1), about 1.41.
        float t = len2 > 0.f ? ((p.x - line[i].x) * dx + (p.z - line[i].z) * dz) / len2 : 0.f;
        t = std::fmax(0.f, std::fmin(1.f, t));
        best = std::fmin(best, std::hypot(p.x - line[i].x - t * dx, p.z - line[i].z - t * dz));
    }
    return best;
}

struct FanCase {
    const char* what;
    std::vector<float> depth;
    size_t maxPoints;
};

// Sets samples [from, to) to d in a copy of base; with from equal to to, base comes back
// unchanged.
std::vector<float> Depths(int from, int to, float d, std::vector<float> base = std::vector<float>(kSightDepthSamples, -1.f)) {
    for (int i = from; i < to; ++i) base[size_t(i)] = d;
    return base;
}

TEST(SightFanOutline, ThinnedOutlineKeepsItsShapeWithFewPoints) {
    std::vector<float> slantedWall(kSightDepthSamples, -1.f);
    // Depth rises from 0.42 at sample 60 to 0.698 at sample 199, with a jump to the open rim on
    // either side.
    for (int i = 60; i < 200; ++i) slantedWall[size_t(i)] = 0.3f + 0.002f * float(i);
    const FanCase cases[] = {
        {"open rim", Depths(0, 0, -1.f), 40},
        {"obstacle across half", Depths(0, 128, 0.45f), 50},
        {"a slanted wall and two steps", slantedWall, 60},
        {"one sample sees something", Depths(77, 78, 0.2f), 50},
    };
    for (const FanCase& c : cases) {
        std::vector<FanPoint> full, thin;
        SightFanOutline(c.depth, kSightDepthSamples, 90.f, 1.f, full);
        // Thinning edits its argument in place, so the full outline is kept for comparison.
        thin = full;
        const float tol = 5e-4f;
        SimplifyFanOutline(thin, tol);
        EXPECT_LE(thin.size(), c.maxPoints) << c.what;
        EXPECT_LT(thin.size(), full.size()) << c.what;
        EXPECT_EQ(thin.front().x, full.front().x) << c.what;
        EXPECT_EQ(thin.back().z, full.back().z) << c.what;
        // Measures from each original point to the thinned line; the extra 1% absorbs float
        // rounding.
        for (const FanPoint& p : full) EXPECT_LE(DistanceToPolyline(p, thin), tol * 1.01f) << c.what;
    }
}

TEST(SightFanOutline, ShortOutlinesAreLeftAlone) {
    for (size_t n : {0u, 1u, 2u}) {
        std::vector<FanPoint> p(n, FanPoint{1.f, 0.f});
        SimplifyFanOutline(p, 0.1f);
        EXPECT_EQ(p.size(), n);
    }
}

}  // namespace
}  // namespace vt
