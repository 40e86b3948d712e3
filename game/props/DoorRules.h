#pragma once
// What Door and TimingDoor do alike: telling an actor's body from its scope
// and from a caught hider, keeping track of the bodies standing in the
// door's volume, and stepping them out of it when the door turns solid, so
// nobody is shut inside a wall.

#include <vector>

#include "engine/core/object.h"

namespace vt {
class BoxCollider;
class Collider;
}

namespace vt::doors {

// Seconds a door stays shut behind whoever walked through it.
inline constexpr float kShutSeconds = 3.f;

// The actor's root when the collider is an actor's own body (not a scope,
// a cage or anything else), else null.
GameObject* ActorBody(Collider& other);
// True for a free actor's body: tagged "Hider" or "Seeker". Caught hiders
// ("HiderBeCaught") and scopes do not shut doors.
bool ShutsDoors(Collider& other);

// The bodies standing in one door's volume.
class Occupants {
public:
    void Enter(Collider& other);
    void Exit(Collider& other);
    // Moves every body still inside to the nearer side of the door's thin
    // axis, just clear of the carved area, agents warped along; the list
    // empties (a solid door holds no one).
    void StepOut(const BoxCollider& door);

private:
    std::vector<Ref<GameObject>> inside_;
};

}  // namespace vt::doors
