/*
 * Decides which colliders count as actors and keeps the list of those inside a door. Enter and
 * Exit maintain the list while the door is open. StepOut uses it up when the door turns solid.
 */
#include "game/props/DoorRules.h"

#include <algorithm>
#include <cmath>

#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "game/shared/profile.h"

namespace vt::doors {

namespace {
// Half an actor's width and a little more: outside the area a shut door
// carves, so the agent is on the mesh where it lands.
constexpr float kClearance = 0.3f + 0.08f;
}  // namespace

GameObject* ActorBody(Collider& other) {
    Rigidbody* body = other.attachedRigidbody();
    // A collider on a child object, such as a scope, reports a body that belongs to another object
    // and is rejected here.
    if (!body || &body->gameObject() != &other.gameObject()) return nullptr;
    return &other.gameObject();
}

bool ShutsDoors(Collider& other) {
    GameObject* actor = ActorBody(other);
    return actor && (actor->CompareTag(profile::kTagHider) || actor->CompareTag(profile::kTagSeeker));
}

void Occupants::Enter(Collider& other) {
    GameObject* actor = ActorBody(other);
    if (!actor) return;
    // An actor with several colliders can enter more than once but is listed once.
    for (auto& r : inside_)
        if (r.get() == actor) return;
    inside_.push_back(actor->ref());
}

void Occupants::Exit(Collider& other) {
    GameObject* actor = ActorBody(other);
    if (!actor) return;
    // Also drops entries whose object no longer exists.
    std::erase_if(inside_, [actor](const Ref<GameObject>& r) { return !r || r.get() == actor; });
}

void Occupants::StepOut(const BoxCollider& box) {
    const Transform& t = box.transform();
    const Vec3 size = glm::abs(box.size * t.lossyScale());
    const Vec3 centre = box.worldCenter();
    const int axis = size.x <= size.z ? 0 : 2;  // the door's thin side
    for (auto& r : inside_) {
        GameObject* actor = r.get();
        if (!actor) continue;
        // Undoes the door's rotation but not its scale, so distances stay in world units and match
        // size.
        Vec3 local = glm::inverse(t.rotation()) * (actor->transform().position() - centre);
        const float side = local[axis] < 0.f ? -1.f : 1.f;
        // For a door 0.2 thick and an actor at -0.05, side is -1 and the actor lands at -(0.1 +
        // 0.38) = -0.48. An actor exactly at the centre goes to the positive side.
        local[axis] = side * (size[axis] * 0.5f + kClearance);
        Vec3 out = centre + t.rotation() * local;
        out.y = actor->transform().position().y;
        actor->transform().SetPosition(out);
        if (auto* agent = actor->GetComponent<NavMeshAgent>(); agent && agent->isActiveAndEnabled())
            agent->Warp(out);
    }
    inside_.clear();
}

}  // namespace vt::doors
