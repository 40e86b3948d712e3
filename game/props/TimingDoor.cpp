/*
 * Switches a door between solid and passable by flipping its box's trigger flag, with obstacle,
 * material and layer following. An actor's exit shuts it, and the shut itself schedules the
 * reopening. The state is read from that flag, so both switches test it first and do nothing when
 * already there.
 */
#include "game/props/TimingDoor.h"

#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "game/shared/profile.h"

namespace vt {

void TimingDoor::Start() {
    gameObject().SetLayer(profile::kLayerOpenTimingDoor);
    // Shutting first makes TriggerOn run in full even if the level left the box a trigger, as it
    // returns early on one.
    Shut();
    TriggerOn();
    // The reopening the start-up shut scheduled would cut short a shut
    // that an actor causes in the first 3 s.
    CancelInvoke(&TimingDoor::TriggerOn);
}

bool TimingDoor::IsOpen() const {
    const auto* box = GetComponent<BoxCollider>();
    return !box || box->isTrigger;
}

void TimingDoor::OnTriggerEnter(Collider& other) {
    if (IsOpen()) occupants_.Enter(other);
}

void TimingDoor::OnTriggerExit(Collider& other) {
    occupants_.Exit(other);
    if (doors::ShutsDoors(other)) TriggerOff();
}

void TimingDoor::TriggerOff() {
    // Read before Shut flips the box, so a door already shut is not counted again.
    const bool wasOpen = IsOpen();
    Shut();
    if (wasOpen) ++timesShut;
}

void TimingDoor::Shut() {
    auto* box = GetComponent<BoxCollider>();
    // A door already shut keeps its pending reopening; a second shut does not push it back.
    if (!box || !box->isTrigger) return;
    box->isTrigger = false;
    if (auto* ob = GetComponent<NavMeshObstacle>()) {
        ob->carving = true;
        ob->SetEnabled(true);
    }
    if (auto* r = GetComponent<MeshRenderer>()) {
        r->material()->SetColor(kClosedColor);
        r->material()->SetShader(standard);
    }
    occupants_.StepOut(*box);
    Invoke(&TimingDoor::TriggerOn, doors::kShutSeconds);
    gameObject().SetLayer(profile::kLayerDefault);
}

void TimingDoor::TriggerOn() {
    auto* box = GetComponent<BoxCollider>();
    if (!box || box->isTrigger) return;
    box->isTrigger = true;
    if (auto* ob = GetComponent<NavMeshObstacle>()) {
        ob->carving = false;
        ob->SetEnabled(false);
    }
    if (auto* r = GetComponent<MeshRenderer>()) {
        r->material()->SetColor(kOpenColor);
        r->material()->SetShader(diffuse);
    }
    gameObject().SetLayer(profile::kLayerOpenTimingDoor);
}

}  // namespace vt
