#include "engine/physics/internal/fan.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/core/portable_math.h"

namespace vt::phys {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr double kTwoPi = 6.283185307179586;
// Spans are widened by this much on each side (radians): far more than the
// error of FastAtan2 (about 1e-5) and of the rays' float directions (about
// 1e-7), far less than the cone's step between rays (about 6e-3).
constexpr double kSlack = 2e-3;

// atan2 to within about 1e-5 radians: a spans' estimate, never a result.
float FastAtan2(float y, float x) {
    const float ax = std::abs(x), ay = std::abs(y);
    const float hi = std::max(ax, ay), lo = std::min(ax, ay);
    if (hi == 0.f) return 0.f;
    const float a = lo / hi, s = a * a;
    float r = ((((0.0208351f * s - 0.0851330f) * s + 0.1801410f) * s - 0.3302995f) * s + 0.9998660f) * a;
    if (ay > ax) r = 1.57079637f - r;
    if (x < 0.f) r = 3.14159274f - r;
    return y < 0.f ? -r : r;
}

using BoxCut = FanCaster::BoxCut;

// The plane slab test of each ray of [i0, i1] against the box, keeping the
// nearest hit per ray and what it reads as. Same arithmetic as a scalar slab
// test with the parallel case (|v| < 1e-12) folded into infinite
// reciprocals, written without branches so it vectorises. Needs the origin
// off the box's slab planes (|p| != h), where 0 × ∞ would appear; the sign
// of an infinite reciprocal is then irrelevant. kBlank: a ray stopped here
// reads -1.
template <bool kBlank>
VT_WIDE_CLONES void BoxRun(const BoxCut& b, int i0, int i1, const float* __restrict dx,
                           const float* __restrict dz, float* __restrict best, float* __restrict out) {
    const float a0 = -b.h0 - b.p0, c0 = b.h0 - b.p0, a1 = -b.h1 - b.p1, c1 = b.h1 - b.p1;
    for (int i = i0; i <= i1; ++i) {
        const float v0 = dx[i] * b.ux + dz[i] * b.uz;
        const float v1 = dx[i] * b.wx + dz[i] * b.wz;
        // Both sides of each choice are computed: selects vectorise, branches do not.
        const float r0 = 1.f / v0, r1 = 1.f / v1;
        const float inv0 = std::abs(v0) < 1e-12f ? std::copysign(kInf, v0) : r0;
        const float inv1 = std::abs(v1) < 1e-12f ? std::copysign(kInf, v1) : r1;
        const float t10 = a0 * inv0, t20 = c0 * inv0, t11 = a1 * inv1, t21 = c1 * inv1;
        const float lo0 = t10 > t20 ? t20 : t10, hi0 = t10 > t20 ? t10 : t20;
        const float lo1 = t11 > t21 ? t21 : t11, hi1 = t11 > t21 ? t11 : t21;
        const float tmin = lo0 > lo1 ? lo0 : lo1, tfar = hi0 < hi1 ? hi0 : hi1;
        const bool hit = (tmin > 0.f) & (tmin <= tfar) & (tmin < best[i]);
        best[i] = hit ? tmin : best[i];
        out[i] = hit ? (kBlank ? -1.f : tmin) : out[i];
    }
}

// The same test one ray at a time, with the parallel case as a branch: for
// an origin on one of the box's slab planes.
void BoxRunScalar(const BoxCut& b, float shown, int i0, int i1, const float* dx, const float* dz, float* best,
                  float* out) {
    for (int i = i0; i <= i1; ++i) {
        const float p[2] = {b.p0, b.p1};
        const float v[2] = {dx[i] * b.ux + dz[i] * b.uz, dx[i] * b.wx + dz[i] * b.wz};
        const float h[2] = {b.h0, b.h1};
        float tmin = 0.f, tfar = best[i];
        bool entered = false, miss = false;
        for (int k = 0; k < 2 && !miss; ++k) {
            if (std::abs(v[k]) < 1e-12f) {
                miss = p[k] < -h[k] || p[k] > h[k];
                continue;
            }
            const float inv = 1.f / v[k];
            float t1 = (-h[k] - p[k]) * inv, t2 = (h[k] - p[k]) * inv;
            if (t1 > t2) std::swap(t1, t2);
            if (t1 > tmin) tmin = t1, entered = true;
            if (t2 < tfar) tfar = t2;
            miss = tmin > tfar;
        }
        if (!miss && entered && tmin < best[i]) best[i] = tmin, out[i] = shown < 0.f ? shown : tmin;
    }
}

// A disc (centre at (vx, vz) from the origin, radius r) against each ray of
// [i0, i1]: the nearer root of the ray's quadratic.
template <bool kBlank>
VT_WIDE_CLONES void CircleRun(const FanCaster::CircleCut& c, int i0, int i1, const float* __restrict dx,
                              const float* __restrict dz, float* __restrict best, float* __restrict out) {
    const float vx = c.vx, vz = c.vz, r = c.r, q = c.q;
    for (int i = i0; i <= i1; ++i) {
        const float along = vx * dx[i] + vz * dz[i];
        const float disc = along * along - q;
        const float t = along - std::sqrt(disc >= 0.f ? disc : 0.f);
        const bool hit = !(along + r < 0.f) & !(along - r > best[i]) & (disc >= 0.f) & (t >= 0.f) & (t < best[i]);
        best[i] = hit ? t : best[i];
        out[i] = hit ? (kBlank ? -1.f : t) : out[i];
    }
}

// Ray i's direction: the start direction (c0, s0) turned by i steps, in
// double, rounded to float once.
VT_WIDE_CLONES void TurnDirections(double c0, double s0, const double* __restrict ec, const double* __restrict es,
                                   int n, float* __restrict dx, float* __restrict dz) {
    for (int i = 0; i < n; ++i) {
        dx[i] = static_cast<float>(c0 * ec[i] - s0 * es[i]);
        dz[i] = static_cast<float>(s0 * ec[i] + c0 * es[i]);
    }
}

// At least as far as any of the n rays still reaches: the largest
// magnitude, which for distances (>= 0, or +inf) is the largest value. Such
// floats order as their bit patterns do, so the reduction runs on integers
// and vectorises without loosening float rules; a NaN reads as farther than
// anything.
VT_WIDE_CLONES float Farthest(const float* __restrict best, int n) {
    uint32_t top = 0;
    for (int i = 0; i < n; ++i) {
        uint32_t b;
        std::memcpy(&b, &best[i], sizeof b);
        b &= 0x7fffffffu;
        top = b > top ? b : top;
    }
    float f;
    std::memcpy(&f, &top, sizeof f);
    return f;
}

}  // namespace

void FanCaster::Begin(const Vec3& origin, float startAngle, float stepAngle, int count, float reach, int blankMask) {
    o_ = origin;
    n_ = std::max(0, count);
    reach_ = reach;
    blankMask_ = blankMask;
    stepAbs_ = std::abs(stepAngle);
    sign_ = stepAngle < 0.f ? -1.f : 1.f;
    spanTotal_ = static_cast<double>(std::max(0, n_ - 1)) * static_cast<double>(stepAbs_);
    narrow_ = spanTotal_ + 2 * kSlack < 3.1315926535;
    nearLimit_ = 0.05f * std::max(1.f, (std::abs(origin.x) + std::abs(origin.z)) * 0.01f);
    boxes_.clear();
    circles_.clear();
    shapes_.clear();
    pending_.clear();
    // The rotations by i steps depend on the step alone: a cone keeps its
    // opening, so the table outlives its fans. Directions are turned in
    // double so every ray is within a float's rounding of (cos θi, sin θi).
    if (tableStep_ != stepAngle || tableCount_ < n_) {
        stepCos_.resize(static_cast<size_t>(n_));
        stepSin_.resize(static_cast<size_t>(n_));
        for (int i = 0; i < n_; ++i) {
            const double a = static_cast<double>(i) * static_cast<double>(stepAngle);
            stepCos_[static_cast<size_t>(i)] = vt::Cos(a);
            stepSin_[static_cast<size_t>(i)] = vt::Sin(a);
        }
        tableStep_ = stepAngle;
        tableCount_ = n_;
    }
    best_.assign(static_cast<size_t>(n_), reach);
    shown_.assign(static_cast<size_t>(n_), -1.f);
    // A seeker that stands or walks straight keeps its directions.
    if (directionsValid_ && dirStart_ == startAngle && dirStep_ == stepAngle && dirCount_ == n_) return;
    dx_.resize(static_cast<size_t>(n_));
    dz_.resize(static_cast<size_t>(n_));
    const double c0 = vt::Cos(static_cast<double>(startAngle)), s0 = vt::Sin(static_cast<double>(startAngle));
    TurnDirections(c0, s0, stepCos_.data(), stepSin_.data(), n_, dx_.data(), dz_.data());
    d0x_ = static_cast<float>(c0);
    d0z_ = static_cast<float>(s0);
    d1x_ = n_ > 0 ? dx_.back() : d0x_;
    d1z_ = n_ > 0 ? dz_.back() : d0z_;
    directionsValid_ = true;
    dirStart_ = startAngle;
    dirStep_ = stepAngle;
    dirCount_ = n_;
}

float FanCaster::Alpha(float x, float z) const {
    return sign_ * FastAtan2(d0x_ * z - d0z_ * x, d0x_ * x + d0z_ * z);
}

bool FanCaster::MayMeetWedge(float vx, float vz, float r) const {
    if (!narrow_) return true;
    // Less than half a turn: the wedge is where both edge rays' half-planes meet.
    const float margin = r + static_cast<float>(kSlack) * std::sqrt(vx * vx + vz * vz) + 1e-4f;
    const float side0 = sign_ * (d0x_ * vz - d0z_ * vx), side1 = sign_ * (vx * d1z_ - vz * d1x_);
    return side0 >= -margin && side1 >= -margin;
}

bool FanCaster::MayMeetBounds(float loX, float loZ, float hiX, float hiZ) const {
    if (!narrow_) return true;
    // The box's circle, widened past any rounding: what lies wholly outside
    // the wedge no ray reaches, however near the origin it is.
    const float ex = (hiX - loX) * 0.5f, ez = (hiZ - loZ) * 0.5f;
    const float vx = (loX + hiX) * 0.5f - o_.x, vz = (loZ + hiZ) * 0.5f - o_.z;
    const float r = std::sqrt(ex * ex + ez * ez) * 1.0001f + 1e-4f;
    return MayMeetWedge(vx, vz, r);
}

template <class F>
void FanCaster::Cover(float a0, float a1, F&& f) const {
    if (n_ <= 0) return;
    const double lo = static_cast<double>(a0) - kSlack, hi = static_cast<double>(a1) + kSlack;
    if (stepAbs_ <= 0.f) {
        // Every ray runs along ray 0 (fan angle 0).
        for (int k = -1; k <= 1; ++k)
            if (lo + kTwoPi * k <= 0.0 && hi + kTwoPi * k >= 0.0) return f(0, n_ - 1);
        return;
    }
    const double step = static_cast<double>(stepAbs_);
    for (int k = -1;; ++k) {
        const double l = lo + kTwoPi * k, h = hi + kTwoPi * k;
        if (l > spanTotal_) break;
        if (h < 0.0) continue;
        const int i0 = static_cast<int>(std::max(0.0, std::ceil(l / step)));
        const int i1 = static_cast<int>(std::min(static_cast<double>(n_ - 1), std::floor(h / step)));
        if (i0 <= i1) f(i0, i1);
    }
}

template <class F>
bool FanCaster::BoxSpan(const BoxCut& b, F&& f) const {
    // The corners' directions bound the rays that can meet it; seen from
    // outside, a rectangle spans less than half a turn.
    float a[4];
    for (int k = 0; k < 4; ++k) {
        const float s0 = (k & 1) ? b.h0 : -b.h0, s1 = (k & 2) ? b.h1 : -b.h1;
        a[k] = Alpha(b.cx + b.ux * s0 + b.wx * s1, b.cz + b.uz * s0 + b.wz * s1);
    }
    float amin = std::min({a[0], a[1], a[2], a[3]}), amax = std::max({a[0], a[1], a[2], a[3]});
    if (std::abs(amax - amin - 3.14159265f) < 0.01f) return false;  // too near half a turn to tell
    if (amax - amin > 3.14159265f) {
        // It lies behind ray 0, across the ±π seam: count the seam's far side on.
        for (float& x : a)
            if (x < 0.f) x += 6.28318531f;
        amin = std::min({a[0], a[1], a[2], a[3]});
        amax = std::max({a[0], a[1], a[2], a[3]});
    }
    Cover(amin, amax, f);
    return true;
}

void FanCaster::Push(Kind kind, int index, float near, bool blank, bool allRays) {
    Pending p;
    p.near = near;
    p.order = static_cast<int>(pending_.size());
    p.kind = kind;
    p.blank = blank;
    p.allRays = allRays;
    p.shown = blank ? -1.f : 0.f;
    p.index = index;
    pending_.push_back(p);
}

void FanCaster::AddUprightBox(const WShape& w, int layer) {
    if (n_ <= 0) return;
    if (o_.y < w.c.y - w.he.y || o_.y > w.c.y + w.he.y) return;
    BoxCut b;
    b.ux = w.R[0].x, b.uz = w.R[0].z, b.wx = w.R[2].x, b.wz = w.R[2].z;
    b.h0 = w.he.x, b.h1 = w.he.z;
    const float rx = o_.x - w.c.x, rz = o_.z - w.c.z;
    b.p0 = rx * b.ux + rz * b.uz;
    b.p1 = rx * b.wx + rz * b.wz;
    b.cx = -rx, b.cz = -rz;
    // A ray from inside never hits.
    if (std::abs(b.p0) < b.h0 && std::abs(b.p1) < b.h1) return;
    const float ex = std::max(std::abs(b.p0) - b.h0, 0.f), ez = std::max(std::abs(b.p1) - b.h1, 0.f);
    const float dist = std::sqrt(ex * ex + ez * ez);
    if (dist > reach_ * (1.f + 1e-5f) + 1e-5f) return;
    const bool onPlane = std::abs(b.p0) == b.h0 || std::abs(b.p1) == b.h1;
    const bool close = onPlane || TooClose(dist);
    if (!close && !MayMeetWedge(b.cx, b.cz, std::sqrt(b.h0 * b.h0 + b.h1 * b.h1))) return;
    boxes_.push_back(b);
    Push(onPlane ? Kind::BoxOnPlane : Kind::Box, static_cast<int>(boxes_.size()) - 1, dist, Blank(layer), close);
}

void FanCaster::AddCircle(float cx, float cz, float r, int layer) {
    if (n_ <= 0) return;
    CircleCut c;
    c.vx = cx - o_.x, c.vz = cz - o_.z, c.r = r;
    const float d2 = c.vx * c.vx + c.vz * c.vz;
    if (d2 < r * r) return;  // the fan starts inside it
    c.q = c.vx * c.vx + c.vz * c.vz - r * r;
    const float dist = std::sqrt(d2) - r;
    if (dist > reach_ * (1.f + 1e-5f) + 1e-5f) return;
    const bool close = TooClose(dist);
    if (!close && !MayMeetWedge(c.vx, c.vz, r)) return;
    circles_.push_back(c);
    Push(Kind::Circle, static_cast<int>(circles_.size()) - 1, dist, Blank(layer), close);
}

void FanCaster::AddShape(const WShape& s, int layer) {
    if (n_ <= 0) return;
    const float hx = (s.hi.x - s.lo.x) * 0.5f, hz = (s.hi.z - s.lo.z) * 0.5f;
    const float cx = (s.lo.x + s.hi.x) * 0.5f, cz = (s.lo.z + s.hi.z) * 0.5f;
    ShapeCut c;
    c.shape = &s;
    c.r = std::sqrt(hx * hx + hz * hz);
    c.vx = cx - o_.x, c.vz = cz - o_.z;
    const float d = std::sqrt(c.vx * c.vx + c.vz * c.vz);
    if (d - c.r > reach_ * (1.f + 1e-5f) + 1e-5f) return;
    const bool close = TooClose(d - c.r);
    if (!close && !MayMeetWedge(c.vx, c.vz, c.r)) return;
    shapes_.push_back(c);
    Push(Kind::Shape, static_cast<int>(shapes_.size()) - 1, std::max(d - c.r, 0.f), Blank(layer), close);
}

void FanCaster::Cast(const Pending& p) {
    float* best = best_.data();
    float* out = shown_.data();
    // Rays already stopped nearer than anything of this shape cannot change:
    // leave them out at the ends of each run (with room for rounding).
    const float keep = KeepBeyond(p.near);
    auto trimmed = [&](int& i0, int& i1) {
        while (i0 <= i1 && best[i0] < keep) ++i0;
        while (i1 >= i0 && best[i1] < keep) --i1;
        return i0 <= i1;
    };
    switch (p.kind) {
        case Kind::Box:
        case Kind::BoxOnPlane: {
            const BoxCut& b = boxes_[static_cast<size_t>(p.index)];
            const bool scalar = p.kind == Kind::BoxOnPlane;
            auto run = [&](int i0, int i1) {
                if (!trimmed(i0, i1)) return;
                if (scalar)
                    BoxRunScalar(b, p.shown, i0, i1, dx_.data(), dz_.data(), best, out);
                else if (p.blank)
                    BoxRun<true>(b, i0, i1, dx_.data(), dz_.data(), best, out);
                else
                    BoxRun<false>(b, i0, i1, dx_.data(), dz_.data(), best, out);
            };
            if (p.allRays || !BoxSpan(b, run)) run(0, n_ - 1);
            break;
        }
        case Kind::Circle: {
            const CircleCut& c = circles_[static_cast<size_t>(p.index)];
            auto run = [&](int i0, int i1) {
                if (!trimmed(i0, i1)) return;
                if (p.blank)
                    CircleRun<true>(c, i0, i1, dx_.data(), dz_.data(), best, out);
                else
                    CircleRun<false>(c, i0, i1, dx_.data(), dz_.data(), best, out);
            };
            if (p.allRays) return run(0, n_ - 1);
            const float ac = Alpha(c.vx, c.vz);
            const float half = FastAtan2(c.r, std::sqrt(std::max(c.q, 0.f)));
            Cover(ac - half, ac + half, run);
            break;
        }
        case Kind::Shape: {
            const ShapeCut& c = shapes_[static_cast<size_t>(p.index)];
            auto run = [&](int i0, int i1) {
                if (!trimmed(i0, i1)) return;
                for (int i = i0; i <= i1; ++i) {
                    const Vec3 dir(dx_[static_cast<size_t>(i)], 0.f, dz_[static_cast<size_t>(i)]);
                    const float along = c.vx * dir.x + c.vz * dir.z;
                    if (along + c.r < 0.f || along - c.r > best[i]) continue;
                    if (std::abs(c.vx * dir.z - c.vz * dir.x) > c.r) continue;
                    float t;
                    Vec3 normal;
                    if (RayShape(*c.shape, o_, dir, best[i], t, normal) && t < best[i])
                        best[i] = t, out[i] = p.shown < 0.f ? p.shown : t;
                }
            };
            if (p.allRays) return run(0, n_ - 1);
            const float d2 = c.vx * c.vx + c.vz * c.vz;
            const float ac = Alpha(c.vx, c.vz);
            const float half = FastAtan2(c.r, std::sqrt(std::max(d2 - c.r * c.r, 0.f)));
            Cover(ac - half, ac + half, run);
            break;
        }
    }
}

void FanCaster::Finish(std::span<float> out) {
    // Nearest first, so the ends of later spans can be left out; ties keep
    // the order the shapes came in.
    std::sort(pending_.begin(), pending_.end(), [](const Pending& a, const Pending& b) {
        return a.near != b.near ? a.near < b.near : a.order < b.order;
    });
    // A shape that starts beyond every ray's stop changes none of them (its
    // runs would all be trimmed away), and the ones after it start farther.
    float farthest = Farthest(best_.data(), n_);
    for (const Pending& p : pending_) {
        if (farthest < KeepBeyond(p.near)) break;
        Cast(p);
        farthest = Farthest(best_.data(), n_);
    }
    const int n = std::min(n_, static_cast<int>(out.size()));
    std::copy(shown_.begin(), shown_.begin() + n, out.begin());
}

}  // namespace vt::phys
