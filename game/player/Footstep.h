#pragma once
// Footprint emitter on every actor: while switched on, leaves one print per
// `delta` of travel, alternating left and right of the path.

#include "engine/core/object.h"
#include "game/shared/ActorParts.h"

namespace vt {

class ParticleSystem;

class Footstep : public Component, public parts::FootprintTrail {
public:
    Ref<ParticleSystem> footstepParticle;  // template
    bool isFootstepActive = false;
    Vec3 lastEmit{0};    // world position of the last print
    float delta = 1.f;   // units of travel between prints
    float gap = 0.5f;    // units sideways from the path
    int dir = 1;         // which foot, +1 right or -1 left

    void Start() override;
    void Update() override;

    void SetFootprints(bool on) override { isFootstepActive = on; }
};

}  // namespace vt
