#include "engine/core/math.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include "engine/core/portable_math.h"

namespace vt {

// glm::angleAxis would call the C library's sin and cos.
static Quat AngleAxis(float radians, const Vec3& axis) {
    const float half = radians * 0.5f;
    return Quat(Cos(half), axis * Sin(half));
}

Quat Euler(const Vec3& d) {
    const Quat qy = AngleAxis(d.y * kDeg2Rad, Vec3(0, 1, 0));
    // Most turns are about the vertical alone (agents, cones, spins): the
    // other two factors are then the same every time, so they are made once
    // and multiplied as before. Only +0 qualifies: -0 turns into other zeros.
    if (d.x == 0.f && !std::signbit(d.x) && d.z == 0.f && !std::signbit(d.z)) {
        static const Quat qx0 = AngleAxis(0.f, Vec3(1, 0, 0));
        static const Quat qz0 = AngleAxis(0.f, Vec3(0, 0, 1));
        return qy * qx0 * qz0;
    }
    const Quat qx = AngleAxis(d.x * kDeg2Rad, Vec3(1, 0, 0));
    const Quat qz = AngleAxis(d.z * kDeg2Rad, Vec3(0, 0, 1));
    return qy * qx * qz;
}

static float Wrap360(float deg) {
    float r = std::fmod(deg, 360.f);
    if (r < 0) r += 360.f;
    // Adding 360 to a tiny negative such as -0.00001 rounds to 360 itself, so values this close
    // snap to 0.
    if (r >= 360.f - 1e-4f) r = 0.f;
    return r;
}

Vec3 EulerAngles(const Quat& q) {
    const Vec3 f = q * Vec3(0, 0, 1);
    const Vec3 r = q * Vec3(1, 0, 0);
    const Vec3 u = q * Vec3(0, 1, 0);
    const float x = Asin(glm::clamp(-f.y, -1.f, 1.f));
    float y, z;
    if (std::fabs(f.y) < 0.9999f) {
        y = Atan2(f.x, f.z);
        z = Atan2(r.y, u.y);
    } else {
        // Looking straight up or down: yaw and roll share an axis; put it all in yaw.
        y = Atan2(-r.z, r.x);
        z = 0.f;
    }
    return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    const float len = glm::length(forward);
    if (len < 1e-6f) return QuatIdentity();
    const Vec3 z = forward / len;
    Vec3 x = glm::cross(up, z);
    // Forward parallel to up gives no sideways axis, so world Z replaces up, then world X if
    // forward is along Z too.
    if (glm::length(x) < 1e-6f) x = glm::cross(Vec3(0, 0, 1), z);
    if (glm::length(x) < 1e-6f) x = Vec3(1, 0, 0);
    x = glm::normalize(x);
    const Vec3 y = glm::cross(z, x);
    glm::mat3 m(x, y, z);
    return glm::normalize(glm::quat_cast(m));
}

Quat SlerpUnclamped(const Quat& a, const Quat& b, float t) {
    // The short way round; near-equal rotations blend linearly, where the
    // sine of the angle is too small to divide by.
    float cosTheta = glm::dot(a, b);
    Quat z = b;
    if (cosTheta < 0.f) {
        z = -b;
        cosTheta = -cosTheta;
    }
    if (cosTheta > 1.f - std::numeric_limits<float>::epsilon()) {
        const auto mix = [t](float p, float q) { return p * (1.f - t) + q * t; };
        return Quat(mix(a.w, z.w), mix(a.x, z.x), mix(a.y, z.y), mix(a.z, z.z));
    }
    const float angle = Acos(cosTheta);
    if (t == 1.f && angle == angle) {
        // The whole way (an agent's turn within its step, every frame): the
        // second weight is the divisor itself and the first the sine of +0,
        // made once. The same values in the same sums as the line below.
        static const float sinZero = Sin(0.f);
        const float s = Sin(angle);
        return (sinZero * a + s * z) / s;
    }
    return (Sin((1.f - t) * angle) * a + Sin(t * angle) * z) / Sin(angle);
}

Quat Slerp(const Quat& a, const Quat& b, float t) { return SlerpUnclamped(a, b, glm::clamp(t, 0.f, 1.f)); }

float AngleBetween(const Quat& a, const Quat& b) {
    const float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
    return 2.f * Acos(glm::clamp(d, 0.f, 1.f)) * kRad2Deg;
}

Quat RotateTowards(const Quat& a, const Quat& b, float maxDegrees) {
    const float angle = AngleBetween(a, b);
    if (angle <= 1e-4f) return b;
    // Rotations 90 degrees apart with maxDegrees 30 give t = 1/3.
    return Slerp(a, b, glm::min(1.f, maxDegrees / angle));
}

float Angle(const Vec3& a, const Vec3& b) {
    const float la = glm::length(a), lb = glm::length(b);
    if (la < 1e-9f || lb < 1e-9f) return 0.f;
    return Acos(glm::clamp(glm::dot(a, b) / (la * lb), -1.f, 1.f)) * kRad2Deg;
}

Vec3 SafeNormalize(const Vec3& v) {
    const float l = glm::length(v);
    return l > 1e-9f ? v / l : Vec3(0);
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
    const Vec3 d = target - current;
    const float l = glm::length(d);
    if (l <= maxDelta || l < 1e-9f) return target;
    return current + d / l * maxDelta;
}

}  // namespace vt
