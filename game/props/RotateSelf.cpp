#include "game/props/RotateSelf.h"

#include "engine/core/engine.h"

namespace vt {

void RotateSelf::Update() {
    const float dt = engine().time().deltaTime();
    // World-axis spin: the increment goes on the outside of the rotation.
    const Vec3 euler = dir * multi * dt;
    if (euler != lastEuler_) {
        lastEuler_ = euler;
        lastTurn_ = Euler(euler);
    }
    transform().SetRotation(lastTurn_ * transform().rotation());
}

}  // namespace vt
