#pragma once
// One of a pair of transfer gates: an actor stepping onto it (the player in
// any role, even caged; the AI seeker; AI hiders, caught or free) is moved
// onto the partner gate and flagged, so it is not sent straight back. The
// flag clears when it walks off a gate other than the one it jumped from.
//
// Actors land on the navigation mesh at the partner's arrival point (inside
// the partner's volume) and their agents are warped there at once; a caught
// actor's cage, a child of it, goes along, and a rescue under way at the old
// place is given up.

#include "engine/core/object.h"

namespace vt {

class AudioManage;

class TransferGate : public Component {
public:
    Ref<GameObject> anotherGate;  // the partner gate (set in the level)
    Ref<AudioManage> audioManage; // found on "AudioManage"
    int teleports = 0;            // actors sent from this gate this match, for the match report

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    // Where actors sent to this gate land: the navigation mesh point nearest
    // the gate's centre, at the height the actor's centre stands.
    Vec3 ArrivalPoint() const;
};

}  // namespace vt
