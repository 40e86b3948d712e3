/*
 * Moves the object toward its target each frame, staying put without one.
 */
#include "game/props/GameobjectFollow.h"

#include <algorithm>

#include "engine/core/engine.h"

namespace vt {

void GameobjectFollow::Update() {
    GameObject* t = target.get();
    if (!t) return;
    targetPosition = t->transform().position() + Vec3(0, 0.5f, 0);
    // Capped at 1 so a large followSpeed lands on the point instead of overshooting.
    const float k = std::min(1.f, std::max(0.f, followSpeed * engine().time().deltaTime()));
    const Vec3 p = transform().position();
    transform().SetPosition(p + (targetPosition - p) * k);
}

}  // namespace vt
