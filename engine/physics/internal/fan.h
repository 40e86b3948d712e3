#pragma once
// A horizontal fan of rays from one point, cast against the shapes the
// physics world hands it one by one. A fan is flat, so upright boxes are
// rectangles and upright capsules circles in its plane; each shape is
// tested only against the rays whose directions can meet it (its angular
// span as seen from the origin, widened by a safety margin), and the tests
// over a run of rays are plain loops the compiler turns into vector code.
// The answer per ray is that of the exact test on every shape: the span only
// decides which rays are worth asking.
//
// Buffers are kept between fans: nothing is allocated once warmed up.

#include <span>
#include <vector>

#include "engine/physics/internal/shapes.h"

namespace vt::phys {

class FanCaster {
public:
    // Starts a fan: ray i runs along (cos θi, 0, sin θi), θi = start + i × step
    // (radians), from origin, at most reach units (may be infinite).
    void Begin(const Vec3& origin, float startAngle, float stepAngle, int count, float reach);

    // A box turned about the vertical only (its second axis is world up).
    void AddUprightBox(const WShape& box, int layer);
    // An upright capsule or a ball: the disc where it cuts the fan's plane,
    // centre (cx, cz), radius r.
    void AddCircle(float cx, float cz, float r, int layer);
    // Anything else, with the full 3-D test; the AABB bounds its span.
    void AddShape(const WShape& shape, int layer);

    // Per ray: the distance to the first shape added that it meets, or -1 for
    // no hit or a first hit on a layer in blankMask. Writes count values.
    void Finish(int blankMask, std::span<float> out) const;

    int count() const { return n_; }

private:
    // Calls f(i0, i1) for every run of ray indices whose fan angle (radians
    // from ray 0 in the sweep's sense) may fall within [a0, a1].
    template <class F>
    void Cover(float a0, float a1, F&& f) const;
    // Fan angle of the direction (x, z) in (-π, π], to about 1e-5 radians.
    float Alpha(float x, float z) const;
    // True when a shape this close (units) to the origin must be tested on
    // every ray: its span would be too sensitive to rounding.
    bool TooClose(float distance) const { return distance < nearLimit_; }

    Vec3 o_{0};
    int n_ = 0;
    float reach_ = 0;
    float stepAbs_ = 0;  // |step|, radians
    float sign_ = 1;     // +1 when the fan sweeps towards +θ
    float d0x_ = 1, d0z_ = 0;
    float nearLimit_ = 0.05f;
    double spanTotal_ = 0;  // (count - 1) × |step|

    // Unit-step rotations (cos, sin of i × step) for the last step and count.
    std::vector<double> stepCos_, stepSin_;
    float tableStep_ = 0;
    int tableCount_ = -1;

    std::vector<float> dx_, dz_, best_;
    std::vector<int> layer_;
};

}  // namespace vt::phys
