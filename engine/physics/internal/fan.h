#pragma once
// A horizontal fan of rays from one point, cast against the shapes the
// physics world hands it one by one. A fan is flat, so upright boxes are
// rectangles and upright capsules circles in its plane. Each shape is tested
// only against the rays whose directions can meet it (its angular span as
// seen from the origin, widened by a safety margin), nearest shapes first so
// that rays already stopped closer are left out at the ends of a span; the
// tests over a run of rays are plain loops the compiler turns into vector
// code. The answer per ray is that of the exact test on every shape: spans
// and order only decide which rays are worth asking.
//
// Buffers are kept between fans: nothing is allocated once warmed up.

#include <span>
#include <vector>

#include "engine/physics/internal/shapes.h"

namespace vt::phys {

class FanCaster {
public:
    // Starts a fan: ray i runs along (cos θi, 0, sin θi), θi = start + i × step
    // (radians), from origin, at most reach units (may be infinite). A first
    // hit on a layer in blankMask reads as no hit.
    void Begin(const Vec3& origin, float startAngle, float stepAngle, int count, float reach, int blankMask);

    // A box turned about the vertical only (its second axis is world up).
    void AddUprightBox(const WShape& box, int layer);
    // An upright capsule or a ball: the disc where it cuts the fan's plane,
    // centre (cx, cz), radius r.
    void AddCircle(float cx, float cz, float r, int layer);
    // Anything else, with the full 3-D test; its AABB bounds its span. The
    // shape must stay alive and unchanged until Finish.
    void AddShape(const WShape& shape, int layer);

    // False when no ray of the fan can meet anything within the world box
    // [lo, hi] (seen from above): a shape inside it can be left out before
    // it is looked at.
    bool MayMeetBounds(float loX, float loZ, float hiX, float hiZ) const;

    // Casts the rays. Per ray: the distance to the nearest shape it meets, or
    // -1 for no hit or a first hit on a blank layer. Writes count values.
    void Finish(std::span<float> out);

    int count() const { return n_; }

    // What a run of rays needs of an upright box: the origin in the box's
    // axes and the axes themselves in the plane.
    struct BoxCut {
        float p0, p1;  // origin relative to the centre, along the box's x and z axes
        float ux, uz, wx, wz;
        float h0, h1;  // half extents along them
        float cx, cz;  // centre relative to the origin
    };
    struct CircleCut {
        float vx, vz;  // centre relative to the origin
        float r;
        float q;       // |v|² - r²
    };
    struct ShapeCut {
        const WShape* shape;
        float vx, vz, r;  // bounding circle, centre relative to the origin
    };

private:
    enum class Kind : unsigned char { Box, BoxOnPlane, Circle, Shape };
    // A shape waiting for Finish, in the order of its nearest distance.
    struct Pending {
        float near;   // no ray meets it closer than this (units)
        int order;    // arrival, to break ties the same way every time
        Kind kind;
        bool blank;   // its layer reads as no hit
        bool allRays; // too close to the origin to trust a span
        float shown;  // -1 when blank (a ray stopped on it reads -1), else 0 (it reads the distance)
        int index;    // into the cut list of its kind
    };

    // Rays already stopped nearer than this cannot change for a shape no
    // ray meets closer than near (with room for rounding).
    static float KeepBeyond(float near) { return near * (1.f - 1e-4f) - 1e-5f; }

    void Push(Kind kind, int index, float near, bool blank, bool allRays);
    void Cast(const Pending& p);
    // Calls f(i0, i1) for every run of ray indices whose fan angle (radians
    // from ray 0 in the sweep's sense) may fall within [a0, a1].
    template <class F>
    void Cover(float a0, float a1, F&& f) const;
    // The runs of rays a box's corners bound, passed to f; false when the box
    // spans too close to half a turn to tell (then every ray is asked).
    template <class F>
    bool BoxSpan(const BoxCut& b, F&& f) const;
    // Fan angle of the direction (x, z) in (-π, π], to about 1e-5 radians.
    float Alpha(float x, float z) const;
    // True when a shape this close (units) to the origin must be tested on
    // every ray: its span would be too sensitive to rounding.
    bool TooClose(float distance) const { return distance < nearLimit_; }
    bool Blank(int layer) const { return ((static_cast<unsigned>(blankMask_) >> layer) & 1u) != 0; }
    // False when a disc (centre v from the origin, radius r) lies wholly
    // outside the fan's wedge; always true for fans of half a turn or more.
    bool MayMeetWedge(float vx, float vz, float r) const;

    Vec3 o_{0};
    int n_ = 0;
    float reach_ = 0;
    int blankMask_ = 0;
    float stepAbs_ = 0;  // |step|, radians
    float sign_ = 1;     // +1 when the fan sweeps towards +θ
    float d0x_ = 1, d0z_ = 0;
    float d1x_ = 1, d1z_ = 0;  // the last ray
    bool narrow_ = false;      // the fan spans less than half a turn
    float nearLimit_ = 0.05f;
    double spanTotal_ = 0;  // (count - 1) × |step|

    // Unit-step rotations (cos, sin of i × step) for the last step and count.
    std::vector<double> stepCos_, stepSin_;
    float tableStep_ = 0;
    int tableCount_ = -1;

    std::vector<float> dx_, dz_, best_, shown_;
    // The fan dx_/dz_ were turned for.
    bool directionsValid_ = false;
    float dirStart_ = 0, dirStep_ = 0;
    int dirCount_ = 0;
    std::vector<BoxCut> boxes_;
    std::vector<CircleCut> circles_;
    std::vector<ShapeCut> shapes_;
    std::vector<Pending> pending_;
};

}  // namespace vt::phys
