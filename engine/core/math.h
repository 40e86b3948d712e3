#pragma once
// Vectors, quaternions and the rotation helpers the game speaks in.
//
// The world is laid out as a phone-game editor would: +X right, +Y up,
// +Z forward. Euler angles are degrees applied Z, then X, then Y
// (yaw outermost), so (60, 0, 0) looks forward and 60 degrees down.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace vt {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// Linear RGBA, each channel 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Blue() { return {0, 0, 1, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

constexpr float kDeg2Rad = 0.017453292519943295f;
constexpr float kRad2Deg = 57.29577951308232f;

// Identity rotation.
inline Quat QuatIdentity() { return Quat(1, 0, 0, 0); }

// Rotation from Euler angles in degrees (Z, then X, then Y).
Quat Euler(const Vec3& degrees);
inline Quat Euler(float x, float y, float z) { return Euler(Vec3(x, y, z)); }

// Euler angles in degrees, each in [0, 360), that Euler() turns back into q.
Vec3 EulerAngles(const Quat& q);

// Rotation whose +Z points along forward and whose +Y leans toward up;
// identity for a zero forward.
Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));

// Spherical interpolation, t clamped to 0..1.
Quat Slerp(const Quat& a, const Quat& b, float t);
// The same, with t outside 0..1 extrapolating (for eases that overshoot).
Quat SlerpUnclamped(const Quat& a, const Quat& b, float t);

// Rotates a toward b by at most maxDegrees.
Quat RotateTowards(const Quat& a, const Quat& b, float maxDegrees);

// Angle between two rotations in degrees (0..180).
float AngleBetween(const Quat& a, const Quat& b);

// Unsigned angle between two vectors in degrees (0..180); 0 if either is zero.
float Angle(const Vec3& a, const Vec3& b);

// Vector length and distance, in units.
inline float Length(const Vec3& v) { return glm::length(v); }
inline float Distance(const Vec3& a, const Vec3& b) { return glm::length(a - b); }

// Unit vector along v, or zero for a zero vector.
Vec3 SafeNormalize(const Vec3& v);

// Moves current toward target by at most maxDelta.
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta);

// Linear interpolation with t clamped to 0..1.
inline float Lerp(float a, float b, float t) { return a + (b - a) * glm::clamp(t, 0.f, 1.f); }
inline Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * glm::clamp(t, 0.f, 1.f); }
inline Color Lerp(const Color& a, const Color& b, float t) {
    t = glm::clamp(t, 0.f, 1.f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace vt
