#pragma once
// The seeker's visible cone of sight: every fixed step a fan of rays across
// the sight angle fills a depth buffer that the cone's shader reads as
// "_SightDepthBuffer" to cut the drawn fan off at walls.

#include <array>

#include "engine/core/object.h"
#include "game/shared/ActorParts.h"

namespace vt {

class MeshRenderer;

class ConeOfSight : public Component, public parts::SightRange {
public:
    float SightAngle = 90.f;   // full opening of the fan, degrees
    float MaxDistance = 2.5f;  // sight range, units (4 during a vision buff)
    static constexpr int BUFFER_SIZE = 256;
    // Depth samples: d >= 0 means an obstacle at d / 0.9 * MaxDistance;
    // -1 means nothing seen in that direction. Filled in place every step.
    std::array<float, BUFFER_SIZE> m_aDepthBuffer{};
    // Renderer of the cone mesh; its material receives the buffer.
    Ref<MeshRenderer> m_ConeOfSightMat;
    float rotSpeed = 0.f;  // spin about the vertical axis, degrees per second

    void Start() override;
    void FixedUpdate() override;

    void SetSightRange(float units) override { MaxDistance = units; }

    // Flat direction at angle radians from +X, scaled to dist.
    static Vec3 GetVector(float angle, float dist);
    // Recasts the fan from the current placement (what FixedUpdate does
    // after turning); exposed so tools can refresh the buffer on demand.
    void UpdateDepthBuffer();
};

}  // namespace vt
