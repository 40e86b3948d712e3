#pragma once
// What every actor (the player's, the AI seeker, the AI hiders) does the
// same way: the speed buff and mucus combined into a running speed and a
// run-animation rate, the sight cone's two sizes, footprints after mucus,
// and coins and mucus met with the actor's own body. Each actor class keeps
// its own fields under the game's names and calls these for the rule.

#include "engine/core/object.h"
#include "game/shared/ActorParts.h"

namespace vt::rules {

// ---- skin ----

// The skin the player's actor wears: the stored "playerModel" when it is a
// skin the player owns, else skin 0. The store and what is owned stay as they are.
int SkinInUse(Engine& engine);
// True when the skin is owned (skin 0 always is).
bool OwnsSkin(Engine& engine, int skin);

// ---- speed ----

// Units per second: the actor's base speed, plus the speed buff's bonus
// while it runs, plus mucus's (negative) change while the actor stands in it.
inline float RunningSpeed(float base, bool speedUp, float speedUpValue, bool inMucus, float mucusValue) {
    return base + (speedUp ? speedUpValue : 0.f) + (inMucus ? mucusValue : 0.f);
}
// Playback rate of the run ("runSpeed") for the same two states: 1, sped up
// 1.5, in mucus 0.75, both 1.25.
float RunSpeed(bool speedUp, bool inMucus);
// Sets the model's "runSpeed" for the two states.
void ShowRunSpeed(const Ref<GameObject>& model, bool speedUp, bool inMucus);

// ---- sight ----

// The seeker's sight at one size: the drawn cone's local scale, the cone's
// range in units and the catch scope's local scale.
struct Vision {
    Vec3 coneScale;
    float range;  // units
    Vec3 scopeScale;
};
// At 12 the scope's sphere reaches the 2.5 units the cone draws.
inline const Vision kVisionNormal{Vec3(12, 12, 0), 2.5f, Vec3(12, 10, 12)};
// The vision buff widens cone and scope by 16/12. The cone's range grows
// by the same factor (3.33 units, not a round 4): its depth samples are
// fractions of the range drawn across the fan's radius, so a longer range
// than the fan would draw every wall short of where it stands, and the
// scope that catches reaches exactly as far as what is drawn.
inline const Vision kVisionUp{Vec3(16, 16, 0), 2.5f * 16.f / 12.f, Vec3(16, 10, 16)};
// Sizes a seeker's cone visual, the range of its emitter's cone and its scope.
void SetVision(const Ref<GameObject>& coneOfSight, const Ref<GameObject>& coneOfSightPoint,
               const Ref<GameObject>& scope, const Vision& vision);

// ---- footprints ----

inline constexpr float kFootprintSeconds = 3.f;  // scaled game time, from each step into mucus
// Switches the actor's footprint emitter on or off.
void SetFootprints(Component& actor, bool on);
// Footprints from now for kFootprintSeconds, a pending end moved on. The
// end is A's own HideFootstep, so each actor cancels only its own.
template <class A>
void ShowFootprints(A& actor) {
    actor.CancelInvoke(&A::HideFootstep);
    SetFootprints(actor, true);
    actor.Invoke(&A::HideFootstep, kFootprintSeconds);
}

// ---- trigger volumes ----

// True when the trigger event being delivered carries this tag and touched
// the actor's own body: coins and mucus are met with the body, not with a
// scope reaching out 2.5 units.
bool BodyMeets(const Component& actor, const GameObject& other, const char* tag);
// Mucus underfoot (entering, or on any step inside): true when the actor is
// slowed now. Once per stay; not while held (caught or stunned), so an actor
// freed inside mucus is slowed on its next step there.
inline bool StepIntoMucus(bool& isInMucus, bool held) {
    if (isInMucus || held) return false;
    isInMucus = true;
    return true;
}
// Out of mucus: true when the actor's speed is to be worked out again.
inline bool StepOutOfMucus(bool& isInMucus, bool held) {
    if (held) return false;
    isInMucus = false;
    return true;
}
// A coin met: its sound and sparkle above the actor, and the coin goes.
// Paying for it is the player's business; AI actors take coins unpaid.
void TakeCoin(Component& actor, GameObject& coin, parts::CoinSound* audio);

}  // namespace vt::rules
