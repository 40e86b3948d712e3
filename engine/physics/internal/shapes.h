#pragma once
// World-space shapes and the exact tests the physics world runs on them:
// rays, point containment, and closest distance / penetration of a pair.
// Spheres and capsules are one kind here (a segment swept by a radius);
// boxes are oriented. Pairs that need a convex solver (box with box, box
// with a capsule not along one of its axes) go to Bullet's GJK/EPA through
// ConvexSolver.

#include <memory>

#include <glm/glm.hpp>

#include "engine/core/math.h"

class btConvexShape;

// Marks a hot loop to be built twice, plain and for AVX2, the one used
// chosen when the program starts; the arithmetic is the same either way
// (no fused multiply-adds), only wider. Not under ThreadSanitizer: the
// loader runs the clones' chooser before the sanitizer is up.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(__SANITIZE_THREAD__)
#define VT_WIDE_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VT_WIDE_CLONES
#endif

namespace vt::phys {

using Mat3 = glm::mat3;

struct WShape {
    enum Type : uint8_t { Box, Swept } type = Box;
    Vec3 c{0};      // centre, world space
    Quat q{1, 0, 0, 0};
    Mat3 R{1.f};    // columns: the box's axes in world space
    Vec3 he{0};     // box half extents
    Vec3 a{0}, b{0};  // swept: segment ends (equal for a sphere)
    float r = 0;    // swept: radius
    Vec3 lo{0}, hi{0};  // world AABB

    void Finish();  // computes R and the AABB from the rest
    void Translate(const Vec3& d);
};

// Distance along the unit ray (o, d) to where it enters s, within tmax.
// False for a miss or when o lies inside s (rays start "from within" freely).
bool RayShape(const WShape& s, const Vec3& o, const Vec3& d, float tmax, float& t, Vec3& normal);

// True when p is inside s (boundary excluded).
bool Contains(const WShape& s, const Vec3& p);

// Point of s nearest p (p itself when inside).
Vec3 ClosestPoint(const WShape& s, const Vec3& p);

struct Contact {
    float distance = 0;  // negative when the shapes overlap
    Vec3 normal{0};      // unit, from b toward a
    Vec3 point{0};       // on b's surface
};

// Owns a Bullet shape; users of this header need not see Bullet's.
struct ShapeDeleter {
    void operator()(btConvexShape* s) const;
};
using ShapePtr = std::unique_ptr<btConvexShape, ShapeDeleter>;

// Bullet's convex machinery for the pairs without a closed form.
class ConvexSolver {
public:
    ConvexSolver();
    ~ConvexSolver();
    // Shape for s in its own frame (kept by the caller, rebuilt when the
    // dimensions change).
    static ShapePtr MakeShape(const WShape& s);
    // Closest distance (negative: penetration) of a and b, their normal and
    // point; false when the solver finds no answer. Recent answers are reused
    // for identical inputs.
    bool Solve(const WShape& a, const btConvexShape* sa, const WShape& b, const btConvexShape* sb, Contact& out);

private:
    bool SolveUncached(const WShape& a, const btConvexShape* sa, const WShape& b, const btConvexShape* sb,
                       Contact& out);
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Closest distance (or penetration) between a and b. sa/sb are the Bullet
// shapes of a and b (used for box pairs). Returns false when the AABBs are
// apart by more than maxDistance, without filling out.
bool PairContact(const WShape& a, const btConvexShape* sa, const WShape& b, const btConvexShape* sb,
                 float maxDistance, ConvexSolver& solver, Contact& out);

// True when a and b overlap (a negative distance): what PairContact with
// maxDistance 0 says, for callers that need no normal or point.
bool PairOverlaps(const WShape& a, const btConvexShape* sa, const WShape& b, const btConvexShape* sb,
                  ConvexSolver& solver);

}  // namespace vt::phys
