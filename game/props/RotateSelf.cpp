#include "game/props/RotateSelf.h"

#include "engine/core/engine.h"

namespace vt {

void RotateSelf::Update() {
    const float dt = engine().time().deltaTime();
    // World-axis spin: the increment goes on the outside of the rotation.
    transform().SetRotation(Euler(dir * multi * dt) * transform().rotation());
}

}  // namespace vt
