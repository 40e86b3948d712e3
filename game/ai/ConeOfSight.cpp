#include "game/ai/ConeOfSight.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/core/portable_math.h"
#include "game/shared/profile.h"

namespace vt {

namespace {
// Hits on these layers read as "nothing seen": the seeker itself (8), hidden
// hiders (9), level objects chosen to be see-through (12), open timing doors (13).
constexpr int kBlankLayers = LayerBit(profile::kLayerSeekerPlayer) | LayerBit(profile::kLayerHiddenHider) |
                             LayerBit(profile::kLayerSceneryIgnored) | LayerBit(profile::kLayerOpenTimingDoor);
}  // namespace

void ConeOfSight::Start() { m_aDepthBuffer.fill(-1.f); }

void ConeOfSight::FixedUpdate() {
    if (rotSpeed != 0.f) {
        const float step = rotSpeed * engine().time().fixedDeltaTime;
        transform().SetRotation(transform().rotation() * Euler(0, step, 0));
    }
    UpdateDepthBuffer();
    if (MeshRenderer* r = m_ConeOfSightMat.get())
        if (Material* m = r->material())
            m->SetFloatArray(kSightDepthBuffer, std::span<const float>(m_aDepthBuffer.data(), BUFFER_SIZE));
}

Vec3 ConeOfSight::GetVector(float angle, float dist) {
    return Vec3(vt::Cos(angle) * dist, 0.f, vt::Sin(angle) * dist);
}

void ConeOfSight::UpdateDepthBuffer() {
    const float step = SightAngle * 0.00390625f;
    const float yaw = transform().eulerAngles().y;
    const float first = yaw - SightAngle * 0.5f;
    // Sample i looks (step * i + first) degrees clockwise from +X seen from
    // above, so sample 128 lies along the object's local +X and the fan
    // matches the drawn cone mesh, whose first edge leans towards +Z.
    RayFan fan;
    fan.origin = transform().position();
    fan.startAngle = -first * kDeg2Rad;
    fan.stepAngle = -step * kDeg2Rad;
    fan.count = BUFFER_SIZE;
    fan.layerMask = kDefaultRaycastLayers;
    fan.blankMask = kBlankLayers;
    PhysicsWorld::Get(engine()).RaycastFan(fan, std::span<float>(m_aDepthBuffer.data(), BUFFER_SIZE));
    // 0.9 stands for an obstacle at exactly MaxDistance; farther ones are not clamped.
    const float scale = MaxDistance > 0.f ? 0.9f / MaxDistance : 0.f;
    for (float& d : m_aDepthBuffer)
        if (d >= 0.f) d *= scale;
}

}  // namespace vt
