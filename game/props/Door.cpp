/*
 * Switches a door between passable and solid, with the collider's isTrigger flag as the only
 * record of the state. An actor leaving the volume shuts it, and a delayed TriggerOn opens it
 * again.
 */
#include "game/props/Door.h"

#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"

namespace vt {

namespace {
void Paint(GameObject& o, const Color& c) {
    if (auto* r = o.GetComponent<MeshRenderer>()) r->material()->SetColor(c);
}
}  // namespace

bool Door::IsOpen() const {
    const auto* box = GetComponent<BoxCollider>();
    return !box || box->isTrigger;
}

void Door::OnTriggerEnter(Collider& other) {
    if (IsOpen()) occupants_.Enter(other);
}

void Door::OnTriggerExit(Collider& other) {
    // The leaver is removed before the door shuts, or StepOut would move an actor that is already
    // through.
    occupants_.Exit(other);
    if (doors::ShutsDoors(other)) TriggerOff();
}

void Door::TriggerOff() {
    auto* box = GetComponent<BoxCollider>();
    if (!box || !box->isTrigger) return;
    box->isTrigger = false;
    if (auto* ob = GetComponent<NavMeshObstacle>()) ob->carving = true;
    Paint(gameObject(), kClosedColor);
    occupants_.StepOut(*box);
    ++timesShut;
    Invoke(&Door::TriggerOn, doors::kShutSeconds);
}

void Door::TriggerOn() {
    auto* box = GetComponent<BoxCollider>();
    if (!box || box->isTrigger) return;
    box->isTrigger = true;
    if (auto* ob = GetComponent<NavMeshObstacle>()) ob->carving = false;
    Paint(gameObject(), kOpenColor);
}

}  // namespace vt
