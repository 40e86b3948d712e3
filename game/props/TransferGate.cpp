#include "game/props/TransferGate.h"

#include "engine/core/engine.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "game/ai/HiderAI.h"
#include "game/ai/SeekerAI.h"
#include "game/menu/AudioManage.h"
#include "game/player/PlayerControler.h"
#include "game/shared/ActorFx.h"
#include "game/shared/Catchable.h"
#include "game/shared/profile.h"

namespace vt {

namespace {

// How far from a gate's centre the mesh point actors land on may lie: the
// gate's volume is 0.8 across, and landing inside it is what lets the flag
// clear when the actor walks off.
constexpr float kArrivalReach = 0.35f;

// An actor's two gate fields, found as the gates tell actors apart: by the
// name "Player" first, then by tag.
struct GateFlags {
    bool* forbid = nullptr;
    Ref<GameObject>* gate = nullptr;
};

GateFlags FlagsOf(GameObject& o) {
    if (o.name() == profile::kPlayer) {
        if (auto* p = o.GetComponent<PlayerControler>()) return {&p->isTransferForbid, &p->transferGate};
        return {};
    }
    if (o.CompareTag(profile::kTagSeeker)) {
        if (auto* s = o.GetComponent<SeekerAI>()) return {&s->isTransferForbid, &s->transferGate};
        return {};
    }
    if (o.CompareTag(profile::kTagHider) || o.CompareTag(profile::kTagHiderBeCaught)) {
        if (auto* h = o.GetComponent<HiderAI>()) return {&h->isTransferForbid, &h->transferGate};
    }
    return {};
}

}  // namespace

void TransferGate::Start() {
    if (!audioManage) audioManage = fx::FindComponent<AudioManage>(engine(), profile::kAudioManage);
}

Vec3 TransferGate::ArrivalPoint() const {
    const Vec3 centre = transform().position();
    NavWorld& nav = NavWorld::Get(engine());
    if (auto p = nav.SamplePosition(centre, 1.f)) {
        const Vec3 d(p->x - centre.x, 0.f, p->z - centre.z);
        if (glm::length(d) <= kArrivalReach) return *p;
    }
    return centre;
}

void TransferGate::OnTriggerEnter(Collider& other) {
    GameObject& actor = other.gameObject();
    // The actor's own body only: a scope reaching over the gate is not the actor.
    if (other.attachedRigidbody() == nullptr || &other.attachedRigidbody()->gameObject() != &actor) return;
    const GateFlags flags = FlagsOf(actor);
    if (!flags.forbid || *flags.forbid) return;
    auto* partner = anotherGate ? anotherGate->GetComponent<TransferGate>() : nullptr;
    if (!anotherGate) return;

    if (audioManage) audioManage->PlayTransferAudio();
    Transform& t = actor.transform();
    const float centreHeight = t.position().y - transform().position().y;
    const Vec3 landing = partner ? partner->ArrivalPoint() : anotherGate->transform().position();
    const Vec3 to = landing + Vec3(0, centreHeight, 0);
    t.SetPosition(to);
    // The agent follows at once, so it does not walk back to where it was.
    if (auto* agent = actor.GetComponent<NavMeshAgent>(); agent && agent->isActiveAndEnabled()) agent->Warp(landing);
    if (auto* caged = actor.GetComponent<Catchable>(); caged && caged->IsCaught()) caged->BeCarried();
    *flags.gate = gameObject().ref();
    *flags.forbid = true;
    ++teleports;
}

void TransferGate::OnTriggerExit(Collider& other) {
    GameObject& actor = other.gameObject();
    if (other.attachedRigidbody() == nullptr || &other.attachedRigidbody()->gameObject() != &actor) return;
    const GateFlags flags = FlagsOf(actor);
    if (!flags.forbid) return;
    if (*flags.forbid && flags.gate->get() != &gameObject()) *flags.forbid = false;
}

}  // namespace vt
