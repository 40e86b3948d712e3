#pragma once
// A hider the seeker can cage and free hiders can rescue: an AI hider, or
// the player's actor in the hider role. Whoever acts on a caged hider (an
// AI rescuer and its scope, the player rescuing by touch; later props,
// counters and level devices) goes through these operations; the fields
// behind them (isBeCaught, isBeHelping, helpHiderScope, cage, ...) are
// written only by the class that declares them.

#include "engine/core/object.h"

namespace vt {

class Catchable : public Component {
public:
    // True while caught and caged.
    virtual bool IsCaught() const = 0;
    // True while caught with the seeker within its safe distance: rescuers keep away.
    virtual bool IsSeekerNear() const = 0;
    // True unless a rescuer other than claimer has taken the cage on.
    virtual bool FreeToClaim(const GameObject& claimer) const = 0;
    // A rescuer (an AI hider's scope, or the player's actor) takes the cage on;
    // others keep away until it is freed or the claim is released.
    virtual void BeClaimed(GameObject& claimer) = 0;
    // The rescuer gave up (caught, or walked off): the cage is free to claim
    // again and its rescue bar hides.
    virtual void ReleaseClaim() = 0;
    // An AI rescuer has reached the cage: the body is held still for the
    // rescue and the bar starts running down the stored rescue time.
    virtual void BeHeldForRescue() = 0;
    // Out of the cage, tagged a free hider again. A freed AI hider walks on at
    // agentSpeed (its rescuer's speed). hide: back on the hidden layer now, as
    // after an AI rescue; the player's rescue leaves that to the next show.
    virtual void BeFreed(float agentSpeed, bool hide) = 0;
    // Carried off by a transfer gate while caged: the cage, a child of the
    // actor, goes along and the rescue bar follows it; a rescue under way at
    // the old place is given up, and the cage is free to claim again.
    virtual void BeCarried() = 0;
};

}  // namespace vt
