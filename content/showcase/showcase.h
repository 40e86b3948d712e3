#pragma once
// "Showcase": one scene that shows everything the renderer draws — a lit
// floor with boxes, capsule actors with name labels in the four languages,
// a sight cone cut off by a wall, a particle burst and a UI panel.
//
// The layout constants are public so screenshot tests know where to look.

#include "engine/core/math.h"

namespace vt {
class Engine;
}

namespace vt::content {

// Registers the "Showcase" scene.
void RegisterShowcase(Engine& engine);

namespace showcase {
// The seeker whose cone is drawn (capsule centre, world space).
inline const Vec3 kSeekerPosition{-1.8f, 0.45f, 0.f};
inline constexpr float kSightAngle = 90.f;   // degrees
inline constexpr float kSightRange = 2.5f;   // units
// The wall that cuts the cone: centre and size (world space).
inline const Vec3 kWallCentre{-2.6f, 0.5f, 1.35f};
inline const Vec3 kWallSize{0.25f, 1.f, 2.1f};
// A box on layer 9, which the main camera's mask (-513) leaves out; magenta
// so a screenshot shows at once if it is drawn.
inline const Vec3 kHiddenBoxPosition{0.9f, 0.5f, 2.6f};
inline constexpr int kHiddenLayer = 9;
inline const Color kHiddenBoxColor{1.f, 0.f, 1.f, 1.f};
inline const Color kFloorColor{0.74f, 0.87f, 0.58f, 1.f};
}  // namespace showcase

}  // namespace vt::content
