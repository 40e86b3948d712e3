#include "game/player/Footstep.h"

#include "engine/render/render.h"

namespace vt {

void Footstep::Start() { lastEmit = transform().position(); }

void Footstep::Update() {
    if (!isFootstepActive) return;
    const Vec3 here = transform().position();
    if (Distance(lastEmit, here) <= delta) return;
    if (ParticleSystem* ps = footstepParticle.get()) {
        // Prints sit just above the floor (the actor's centre is 0.45 up),
        // alternating feet so the trail reads as steps.
        const Vec3 at = here + transform().right() * (gap * static_cast<float>(dir)) - Vec3(0, 0.4f, 0);
        ps->EmitAt(at, transform().eulerAngles().y);
    }
    dir = -dir;
    lastEmit = here;
}

}  // namespace vt
