/*
 * Answers exact geometric questions about world-space boxes and swept spheres: where a ray enters,
 * whether a point is inside, which point is nearest, and how far apart or how deep a pair is.
 * WShape::Finish must have derived R and the AABB first, because box tests read R and pair tests
 * reject on the AABB. PairContact then tries closed forms from cheapest to most general and leaves
 * the remaining pairs to ConvexSolver, while PairOverlaps takes shortcuts that give the same sign.
 * ConvexSolver writes its simplex and answer cache as it works, without a lock, so one solver
 * cannot serve two threads at once.
 */
#include "engine/physics/internal/shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

namespace vt::phys {

namespace {

btVector3 Bt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
Vec3 Vt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }

// Closest points between segments p1-q1 and p2-q2 (parameters s, t in 0..1).
void ClosestSegSeg(const Vec3& p1, const Vec3& q1, const Vec3& p2, const Vec3& q2, Vec3& c1, Vec3& c2) {
    const Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    // Compared with squared lengths, so a segment shorter than about 1e-6 units counts as a point
    // and is kept out of the divisions below.
    constexpr float eps = 1e-12f;
    float s = 0, t = 0;
    if (a <= eps && e <= eps) {
        c1 = p1;
        c2 = p2;
        return;
    }
    if (a <= eps) {
        t = std::clamp(f / e, 0.f, 1.f);
    } else {
        const float c = glm::dot(d1, r);
        if (e <= eps) {
            s = std::clamp(-c / a, 0.f, 1.f);
        } else {
            const float b = glm::dot(d1, d2), denom = a * e - b * b;
            // Parallel segments make denom zero, so s starts at 0 and the clamping of t corrects
            // it. With (0,0,0)-(2,0,0) and (1,1,0)-(3,1,0), s = 0 gives t = -0.5; t becomes 0, s
            // becomes 0.5, and the points are (1,0,0) and (1,1,0), 1 apart.
            s = denom > eps ? std::clamp((b * f - c * e) / denom, 0.f, 1.f) : 0.f;
            t = (b * s + f) / e;
            // Once t is pinned to an end, the earlier s no longer belongs to it and must be solved
            // again for that end point.
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.f, 1.f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.f, 1.f);
            }
        }
    }
    c1 = p1 + d1 * s;
    c2 = p2 + d2 * t;
}

Vec3 ClosestOnSegment(const Vec3& a, const Vec3& b, const Vec3& p) {
    const Vec3 ab = b - a;
    const float l2 = glm::dot(ab, ab);
    // A ball has both ends equal; returning here avoids dividing zero by zero.
    if (l2 <= 1e-12f) return a;
    return a + ab * std::clamp(glm::dot(p - a, ab) / l2, 0.f, 1.f);
}

// A unit vector perpendicular-ish fallback for coincident centres.
Vec3 AnyUp(const Vec3& v) { return glm::length(v) > 1e-6f ? glm::normalize(v) : Vec3(0, 1, 0); }

bool RaySphere(const Vec3& c, float r, const Vec3& o, const Vec3& d, float& t) {
    const Vec3 m = o - c;
    const float b = glm::dot(m, d), cc = glm::dot(m, m) - r * r;
    // Outside the sphere and heading away from it, so both roots would lie behind the origin.
    if (cc > 0 && b > 0) return false;
    const float disc = b * b - cc;
    if (disc < 0) return false;
    // The nearer root of the quadratic, whose leading term is 1 because d is unit length. Centre
    // (5,0,0), r = 1, ray along +x from 0: b = -5, cc = 24, disc = 1, t = 4. From inside the
    // sphere this root is negative, which reads as no hit although t has been written.
    t = -b - std::sqrt(disc);
    return t >= 0;
}

// SphereBox's distance alone.
float SphereBoxDistance(const Vec3& p, float r, const WShape& box) {
    const Vec3 local = glm::transpose(box.R) * (p - box.c);
    const Vec3 cl = glm::clamp(local, -box.he, box.he);
    if (cl != local) return glm::length(local - cl) - r;
    // Inside, the distance is minus the gap to the nearest face, less r. This must stay in step
    // with SphereBox, or PairOverlaps and PairContact could disagree about the same pair.
    float best = box.he.x - std::abs(local.x);
    for (int i = 1; i < 3; ++i) best = std::min(best, box.he[i] - std::abs(local[i]));
    return -best - r;
}

// Sphere (centre p, radius r) against an oriented box.
Contact SphereBox(const Vec3& p, float r, const WShape& box, bool sphereIsA) {
    const Vec3 local = glm::transpose(box.R) * (p - box.c);
    const Vec3 cl = glm::clamp(local, -box.he, box.he);
    Contact out;
    Vec3 nLocal;
    // A centre exactly on a face is unchanged by the clamp and goes to the other branch, so len is
    // not zero in the division here.
    if (cl != local) {
        const Vec3 d = local - cl;
        const float len = glm::length(d);
        nLocal = d / len;
        out.distance = len - r;
        out.point = box.c + box.R * cl;
    } else {
        // Centre inside: leave through the nearest face.
        int axis = 0;
        float best = box.he.x - std::abs(local.x);
        for (int i = 1; i < 3; ++i) {
            const float g = box.he[i] - std::abs(local[i]);
            // The strict comparison gives ties to the lowest axis, so equal gaps resolve the same
            // way every time.
            if (g < best) best = g, axis = i;
        }
        nLocal = Vec3(0);
        nLocal[axis] = local[axis] >= 0 ? 1.f : -1.f;
        // With half extents (1,2,3), a local centre (0.5,0,0) and r = 0.25, the gaps are 0.5, 2
        // and 3: the sphere leaves through +x and the distance is -0.75.
        out.distance = -best - r;
        Vec3 onFace = local;
        onFace[axis] = box.he[axis] * nLocal[axis];
        out.point = box.c + box.R * onFace;
    }
    const Vec3 n = box.R * nLocal;  // from the box toward the sphere
    // Contact wants the normal from b toward a and the point on b's surface. When the sphere is b,
    // both the normal's sign and the surface that carries the point change.
    if (sphereIsA) {
        out.normal = n;
    } else {
        out.normal = -n;
        out.point = p - n * r;
    }
    return out;
}

// Capsule (segment a-b, radius r) against an oriented box, in closed form
// when the segment runs along one of the box's axes: an upright actor
// against an upright or y-turned box, every pair a level asks about each
// step. False for any other pair (the caller falls back to the solver).
bool CapsuleBoxAlongAxis(const Vec3& a, const Vec3& b, float r, const WShape& box, bool capsuleIsA, Contact& out) {
    const Mat3 Rt = glm::transpose(box.R);
    const Vec3 la = Rt * (a - box.c), lb = Rt * (b - box.c);
    const Vec3 d = lb - la;
    // k becomes the box axis the segment runs along most; i and j are the two across it.
    int k = 0;
    for (int i = 1; i < 3; ++i)
        if (std::abs(d[i]) > std::abs(d[k])) k = i;
    const int i = (k + 1) % 3, j = (k + 2) % 3;
    // The tolerance grows with the segment's length, since rounding in the rotated ends grows too.
    // A tilted capsule is turned away before out is touched.
    const float tol = 1e-5f * (1.f + std::abs(d[k]));
    if (std::abs(d[i]) > tol || std::abs(d[j]) > tol) return false;
    const Vec3& he = box.he;
    const float u = (la[i] + lb[i]) * 0.5f, v = (la[j] + lb[j]) * 0.5f;
    const float s0 = std::min(la[k], lb[k]), s1 = std::max(la[k], lb[k]);
    // Closest points: across the axis by clamping, along it by the gap
    // between the two intervals (the middle of their overlap if they meet).
    Vec3 segP, boxP;
    segP[i] = u, segP[j] = v;
    boxP[i] = std::clamp(u, -he[i], he[i]), boxP[j] = std::clamp(v, -he[j], he[j]);
    if (s1 < -he[k]) {
        segP[k] = s1, boxP[k] = -he[k];
    } else if (s0 > he[k]) {
        segP[k] = s0, boxP[k] = he[k];
    } else {
        // The middle of the shared interval: a segment from -1 to 3 in a box reaching from -2 to 2
        // overlaps on -1 to 2, giving 0.5. Equal values here leave no gap along the axis.
        segP[k] = boxP[k] = (std::max(s0, -he[k]) + std::min(s1, he[k])) * 0.5f;
    }
    const Vec3 diff = segP - boxP;
    const float len = glm::length(diff);
    Vec3 nLocal(0);
    if (len > 0.f) {
        nLocal = diff / len;
        out.distance = len - r;
    } else {
        // The axis runs through the box: out by the shortest way, across
        // through a side face or along through an end face.
        float best = he[i] - std::abs(u);
        int axis = i;
        float sign = u >= 0 ? 1.f : -1.f;
        if (const float g = he[j] - std::abs(v); g < best) best = g, axis = j, sign = v >= 0 ? 1.f : -1.f;
        // Leaving through an end face means the whole segment must pass it, so the far end counts.
        // With he[k] = 2 and a segment from 1 to 5, going out by + costs 2 - 1 = 1 and by - costs
        // 5 + 2 = 7.
        if (const float g = he[k] - s0; g < best) best = g, axis = k, sign = 1.f;
        if (const float g = s1 + he[k]; g < best) best = g, axis = k, sign = -1.f;
        nLocal[axis] = sign;
        boxP[axis] = he[axis] * sign;
        // The deepest part of the capsule is the end that leaves last, and the contact point is
        // taken from there when the capsule is b.
        if (axis == k) segP[k] = sign > 0 ? s0 : s1;
        out.distance = -best - r;
    }
    const Vec3 n = box.R * nLocal;  // from the box toward the capsule
    if (capsuleIsA) {
        out.normal = n;
        out.point = box.c + box.R * boxP;
    } else {
        out.normal = -n;
        out.point = box.c + box.R * segP - n * r;
    }
    return true;
}

}  // namespace

// Run this again after changing q, c, he, a, b or r directly: a stale AABB makes the pair tests
// reject shapes that really meet.
void WShape::Finish() {
    if (type == Box) {
        R = glm::mat3_cast(q);
        // Each world axis gathers the absolute share of all three box axes. A box with half
        // extents (1,1,1) turned 45 degrees about y reaches 1.414 along x and z and still 1 along
        // y.
        const Vec3 ext = glm::abs(R[0]) * he.x + glm::abs(R[1]) * he.y + glm::abs(R[2]) * he.z;
        lo = c - ext;
        hi = c + ext;
    } else {
        lo = glm::min(a, b) - Vec3(r);
        hi = glm::max(a, b) + Vec3(r);
    }
}

// Moving changes neither rotation nor size, so R stays valid and the AABB can be shifted instead
// of recomputed.
void WShape::Translate(const Vec3& d) {
    c += d;
    a += d;
    b += d;
    lo += d;
    hi += d;
}

// A box is cut by its three pairs of faces in its own axes; a swept shape is tried as two end
// balls and the cylinder between them. t and normal are written on a hit alone.
bool RayShape(const WShape& s, const Vec3& o, const Vec3& d, float tmax, float& t, Vec3& normal) {
    if (s.type == WShape::Box) {
        const Mat3 Rt = glm::transpose(s.R);
        const Vec3 lo = Rt * (o - s.c), ld = Rt * d;
        float tmin = 0.f, tfar = tmax;
        int axis = -1;
        bool inside = true;
        for (int i = 0; i < 3; ++i) {
            if (std::abs(lo[i]) >= s.he[i]) inside = false;
            // Running parallel to this pair of faces, the ray cannot cross them: it either lies
            // between them throughout or misses, and the division is avoided.
            if (std::abs(ld[i]) < 1e-12f) {
                if (lo[i] < -s.he[i] || lo[i] > s.he[i]) return false;
                continue;
            }
            const float inv = 1.f / ld[i];
            float t1 = (-s.he[i] - lo[i]) * inv, t2 = (s.he[i] - lo[i]) * inv;
            if (t1 > t2) std::swap(t1, t2);
            // The last pair of faces entered is where the ray meets the box, so its axis gives the
            // normal. With half extent 1, local origin -5 and direction +1, the pair spans t = 4
            // to 6.
            if (t1 > tmin) tmin = t1, axis = i;
            if (t2 < tfar) tfar = t2;
            if (tmin > tfar) return false;
        }
        // axis stays -1 when no face is entered at a positive distance, so a ray starting exactly
        // on a face also reads as a miss.
        if (inside || axis < 0) return false;
        t = tmin;
        Vec3 n(0);
        n[axis] = ld[axis] > 0 ? -1.f : 1.f;
        normal = s.R * n;
        return true;
    }
    // Swept sphere: the origin inside never hits.
    const Vec3 near = ClosestOnSegment(s.a, s.b, o);
    if (glm::dot(o - near, o - near) < s.r * s.r) return false;
    float best = tmax;
    bool hit = false;
    float tt;
    if (RaySphere(s.a, s.r, o, d, tt) && tt <= best) best = tt, hit = true;
    if (s.b != s.a && RaySphere(s.b, s.r, o, d, tt) && tt <= best) best = tt, hit = true;
    const Vec3 ab = s.b - s.a;
    const float L = glm::length(ab);
    if (L > 1e-6f) {
        const Vec3 u = ab / L, m = o - s.a;
        // Removing the part along the axis turns the cylinder into a circle in the plane across
        // it. A ray parallel to the axis leaves dd near zero, and then the end balls alone can be
        // hit.
        const Vec3 dd = d - u * glm::dot(d, u), mm = m - u * glm::dot(m, u);
        const float A = glm::dot(dd, dd), B = 2.f * glm::dot(mm, dd), C = glm::dot(mm, mm) - s.r * s.r;
        const float disc = B * B - 4 * A * C;
        if (A > 1e-12f && disc >= 0) {
            tt = (-B - std::sqrt(disc)) / (2 * A);
            // The quadratic describes an endless cylinder; a hit counts when it falls between the
            // segment's ends, and beyond them the end balls take over.
            const float along = glm::dot(m + d * tt, u);
            if (tt >= 0 && along >= 0 && along <= L && tt <= best) best = tt, hit = true;
        }
    }
    if (!hit) return false;
    t = best;
    const Vec3 p = o + d * t;
    normal = AnyUp(p - ClosestOnSegment(s.a, s.b, p));
    return true;
}

bool Contains(const WShape& s, const Vec3& p) {
    if (s.type == WShape::Box) {
        const Vec3 l = glm::transpose(s.R) * (p - s.c);
        return std::abs(l.x) < s.he.x && std::abs(l.y) < s.he.y && std::abs(l.z) < s.he.z;
    }
    const Vec3 n = ClosestOnSegment(s.a, s.b, p);
    return glm::dot(p - n, p - n) < s.r * s.r;
}

Vec3 ClosestPoint(const WShape& s, const Vec3& p) {
    if (s.type == WShape::Box) {
        const Vec3 l = glm::transpose(s.R) * (p - s.c);
        return s.c + s.R * glm::clamp(l, -s.he, s.he);
    }
    const Vec3 n = ClosestOnSegment(s.a, s.b, p);
    const Vec3 d = p - n;
    const float len = glm::length(d);
    // This also catches p lying on the axis, where len is zero and the scaling below would divide
    // by it.
    if (len <= s.r) return p;
    return n + d * (s.r / len);
}

// ------------------------------------------------------------ convex solver

namespace {
// Everything Solve's answer depends on: the two shapes' placements and
// dimensions, and the Bullet shapes themselves.
struct SolveKey {
    const btConvexShape* sa;
    const btConvexShape* sb;
    float v[2][18];
    void Fill(const WShape& s, float* out) {
        // R and the AABB are left out because they derive from these values. Any new field that
        // affects the solver must be added here, with the 18 and the 36 in Hash changed to match.
        const float f[18] = {static_cast<float>(s.type), s.c.x, s.c.y, s.c.z, s.q.w, s.q.x, s.q.y, s.q.z, s.he.x,
                             s.he.y, s.he.z, s.a.x, s.a.y, s.a.z, s.b.x, s.b.y, s.b.z, s.r};
        std::memcpy(out, f, sizeof f);
    }
    bool operator==(const SolveKey& o) const {
        // Compares bits, not values: 0 and -0 count as different, which costs a repeated solve but
        // cannot return a wrong answer.
        return sa == o.sa && sb == o.sb && std::memcmp(v, o.v, sizeof v) == 0;
    }
    size_t Hash() const {
        uint64_t h = 1469598103934665603ull;
        auto mix = [&h](uint64_t x) { h = (h ^ x) * 1099511628211ull; };
        mix(reinterpret_cast<uintptr_t>(sa));
        mix(reinterpret_cast<uintptr_t>(sb));
        uint32_t bits[36];
        std::memcpy(bits, v, sizeof bits);
        for (uint32_t b : bits) mix(b);
        // The slot index uses the low six bits, and multiplication carries changes upward only.
        // Folding high bits down lets floats that differ in their upper bits reach different
        // slots.
        return static_cast<size_t>(h ^ (h >> 29));
    }
};
}  // namespace

struct ConvexSolver::Impl {
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver epa;
    // GJK and EPA are pure functions of their inputs, and an actor standing
    // in a zone (or on the floor) asks the same question step after step:
    // the last answers are kept, keyed by the whole input, so a hit is the
    // very answer the solver would give again.
    struct Cached {
        SolveKey key;
        bool used = false, ok = false;
        Contact out;
    };
    static constexpr size_t kSlots = 64;  // power of two
    Cached cache[kSlots];
};

ConvexSolver::ConvexSolver() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to destroy it.
ConvexSolver::~ConvexSolver() = default;

void ShapeDeleter::operator()(btConvexShape* s) const { delete s; }

ShapePtr ConvexSolver::MakeShape(const WShape& s) {
    if (s.type == WShape::Box) {
        // Flat or empty boxes are given a minimal thickness. The shape holds dimensions alone; its
        // placement comes from FrameOf at each solve.
        const Vec3 he = glm::max(s.he, Vec3(1e-4f));
        auto* box = new btBoxShape(Bt(he));
        // Bullet rounds box edges by the margin; keep it small so boxes stay boxes.
        box->setMargin(std::min(0.01f, 0.5f * std::min({he.x, he.y, he.z})));
        return ShapePtr(box);
    }
    const float len = glm::length(s.b - s.a);
    if (len < 1e-6f) return ShapePtr(new btSphereShape(std::max(s.r, 1e-4f)));
    // Bullet's capsule height runs between the centres of the end balls, so len goes in without
    // the radius.
    return ShapePtr(new btCapsuleShape(std::max(s.r, 1e-4f), len));
}

namespace {
btTransform FrameOf(const WShape& s) {
    if (s.type == WShape::Box) return btTransform(btQuaternion(s.q.x, s.q.y, s.q.z, s.q.w), Bt(s.c));
    const Vec3 mid = (s.a + s.b) * 0.5f;
    const Vec3 ab = s.b - s.a;
    Quat q(1, 0, 0, 0);
    if (glm::length(ab) > 1e-6f) {
        // Shortest arc from +Y (Bullet's capsule axis) to the segment.
        const Vec3 u = glm::normalize(ab);
        // Pointing straight down, both 1 + u.y and the cross product vanish and cannot be
        // normalised, so a half turn about x is used.
        if (u.y < -0.999999f) {
            q = Quat(0, 1, 0, 0);
        } else {
            const Vec3 ax = glm::cross(Vec3(0, 1, 0), u);
            // For u = (1,0,0) the cross product is (0,0,-1), and the normalised quaternion is a
            // quarter turn about -z, which takes +Y to +X.
            q = glm::normalize(Quat(1.f + u.y, ax.x, ax.y, ax.z));
        }
    }
    return btTransform(btQuaternion(q.x, q.y, q.z, q.w), Bt(mid));
}
}  // namespace

bool ConvexSolver::Solve(const WShape& a, const btConvexShape* sa, const WShape& b, const btConvexShape* sb,
                         Contact& out) {
    SolveKey key;
    key.sa = sa;
    key.sb = sb;
    key.Fill(a, key.v[0]);
    key.Fill(b, key.v[1]);
    // Each key has one slot, and a different key landing there replaces the old answer.
    Impl::Cached& slot = impl_->cache[key.Hash() & (Impl::kSlots - 1)];
    if (slot.used && slot.key == key) {
        // Failures are remembered as well, and they leave the caller's out as it was.
        if (slot.ok) out = slot.out;
        return slot.ok;
    }
    slot.used = true;
    slot.key = key;
    slot.ok = SolveUncached(a, sa, b, sb, slot.out);
    if (slot.ok) out = slot.out;
    return slot.ok;
}

bool ConvexSolver::SolveUncached(const WShape& a, const btConvexShape* sa, const WShape& b, const btConvexShape* sb,
                                 Contact& out) {
    impl_->simplex.reset();
    btGjkPairDetector gjk(sa, sb, &impl_->simplex, &impl_->epa);
    btDiscreteCollisionDetectorInterface::ClosestPointInput in;
    in.m_transformA = FrameOf(a);
    in.m_transformB = FrameOf(b);
    // No distance limit here: the cache key does not hold one, so a stored answer must suit any
    // maxDistance that PairContact applies afterwards.
    in.m_maximumDistanceSquared = BT_LARGE_FLOAT;
    btPointCollector pc;
    gjk.getClosestPoints(in, pc, nullptr);
    if (!pc.m_hasResult) return false;
    out.distance = pc.m_distance;
    out.normal = Vt(pc.m_normalOnBInWorld);
    out.point = Vt(pc.m_pointInWorld);
    return true;
}

// The Bullet shapes are used by the solver branch alone, so a ball may come with a null one, as
// OverlapSphere does.
bool PairContact(const WShape& a, const btConvexShape* sa, const WShape& b, const btConvexShape* sb,
                 float maxDistance, ConvexSolver& solver, Contact& out) {
    for (int i = 0; i < 3; ++i)
        if (a.lo[i] > b.hi[i] + maxDistance || b.lo[i] > a.hi[i] + maxDistance) return false;
    // This case goes first so that the branches below can take the other shape to be a box.
    if (a.type == WShape::Swept && b.type == WShape::Swept) {
        Vec3 ca, cb;
        ClosestSegSeg(a.a, a.b, b.a, b.b, ca, cb);
        const Vec3 d = ca - cb;
        const float len = glm::length(d);
        // Crossing axes give no direction to separate along, so up is chosen; the distance is then
        // minus the sum of the radii.
        out.normal = len > 1e-6f ? d / len : Vec3(0, 1, 0);
        out.distance = len - a.r - b.r;
        out.point = cb + out.normal * b.r;
    } else if (a.type == WShape::Swept && a.a == a.b) {
        out = SphereBox(a.a, a.r, b, true);
    } else if (b.type == WShape::Swept && b.a == b.b) {
        out = SphereBox(b.a, b.r, a, false);
    } else if (a.type == WShape::Swept && b.type == WShape::Box && CapsuleBoxAlongAxis(a.a, a.b, a.r, b, true, out)) {
    } else if (b.type == WShape::Swept && a.type == WShape::Box && CapsuleBoxAlongAxis(b.a, b.b, b.r, a, false, out)) {
    } else if (!solver.Solve(a, sa, b, sb, out)) {
        return false;
    }
    // Reaching here with false still leaves out filled, so callers must go by the return value.
    return out.distance <= maxDistance;
}

bool PairOverlaps(const WShape& a, const btConvexShape* sa, const WShape& b, const btConvexShape* sb,
                  ConvexSolver& solver) {
    for (int i = 0; i < 3; ++i)
        if (a.lo[i] > b.hi[i] || b.lo[i] > a.hi[i]) return false;
    // The same arithmetic as PairContact's distance, without the normal and
    // the point: most pairs a step tests are triggers, which need neither.
    if (a.type == WShape::Swept && b.type == WShape::Swept) {
        Vec3 ca, cb;
        ClosestSegSeg(a.a, a.b, b.a, b.b, ca, cb);
        return glm::length(ca - cb) - a.r - b.r < 0.f;
    }
    // Two swept shapes have already returned, so if either is a ball the other is a box.
    const bool aBall = a.type == WShape::Swept && a.a == a.b, bBall = b.type == WShape::Swept && b.a == b.b;
    if (aBall || bBall) return SphereBoxDistance(aBall ? a.a : b.a, aBall ? a.r : b.r, aBall ? b : a) < 0.f;
    Contact ct;
    // PairContact also accepts a distance of exactly 0, but shapes that merely touch do not
    // overlap.
    return PairContact(a, sa, b, sb, 0.f, solver, ct) && ct.distance < 0.f;
}

}  // namespace vt::phys
