/*
 * Turns stored values and actor states into shared results: which skin is worn, how fast the run
 * animation plays and how far a seeker sees. Changes to the scene go through the fx helpers or the
 * parts interfaces, and a missing object or component is skipped.
 */
#include "game/shared/ActorRules.h"

#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "game/shared/ActorFx.h"
#include "game/shared/profile.h"

namespace vt::rules {

bool OwnsSkin(Engine& engine, int skin) {
    if (skin == 0) return true;
    // The range test comes first, so a stored index such as 18 or -1 is refused before a key is
    // built and read.
    return skin > 0 && skin < static_cast<int>(profile::kRoleModelNames.size()) && Prefs::Of(engine).GetInt(profile::BuyKey(skin)) == 1;
}

int SkinInUse(Engine& engine) {
    const int stored = Prefs::Of(engine).GetInt(profile::kPlayerModel);
    return OwnsSkin(engine, stored) ? stored : 0;
}

float RunSpeed(bool speedUp, bool inMucus) { return 1.f + (speedUp ? 0.5f : 0.f) - (inMucus ? 0.25f : 0.f); }

void ShowRunSpeed(const Ref<GameObject>& model, bool speedUp, bool inMucus) {
    fx::SetAnimFloat(model, "runSpeed", RunSpeed(speedUp, inMucus));
}

void SetVision(const Ref<GameObject>& coneOfSight, const Ref<GameObject>& coneOfSightPoint,
               const Ref<GameObject>& scope, const Vision& vision) {
    if (GameObject* c = coneOfSight.get()) c->transform().SetLocalScale(vision.coneScale);
    if (GameObject* p = coneOfSightPoint.get())
        if (auto* cone = p->GetComponent<parts::SightRange>()) cone->SetSightRange(vision.range);
    if (GameObject* s = scope.get()) s->transform().SetLocalScale(vision.scopeScale);
}

void SetFootprints(Component& actor, bool on) {
    if (auto* f = actor.GetComponent<parts::FootprintTrail>()) f->SetFootprints(on);
}

bool BodyMeets(const Component& actor, const GameObject& other, const char* tag) {
    return other.CompareTag(tag) && fx::BodyTouched(actor);
}

void TakeCoin(Component& actor, GameObject& coin, parts::CoinSound* audio) {
    if (audio) audio->PlayCoinSound();
    // The effect is parented to the actor, not the coin, so destroying the coin below does not
    // take the sparkle with it.
    fx::PlayPooledEffect(actor.gameObject(), profile::kGetCoinEffectPath,
                         actor.transform().position() + Vec3(0, 0.7f, 0));
    actor.engine().Destroy(&coin);
}

}  // namespace vt::rules
