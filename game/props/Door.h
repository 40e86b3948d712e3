#pragma once
// A door that shuts for 3 s behind whoever walks through it. Open, its box
// collider is a trigger and actors pass; shut, the box is solid and its
// obstacle carves the navigation mesh, so AI actors plan around it until it
// opens again. Caught hiders and actors' scopes do not shut it. An actor
// still inside when it shuts is stepped out to the nearer side.

#include "engine/core/object.h"
#include "game/props/DoorRules.h"

namespace vt {

class Door : public Component {
public:
    static inline const Color kOpenColor{0.f, 0.f, 1.f, 50.f / 255.f};
    static inline const Color kClosedColor{0.f, 0.f, 1.f, 1.f};

    int timesShut = 0;  // this match, for the match report

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    // Shut (solid, carving, closed colour) and open again in 3 s; nothing while shut.
    void TriggerOff();
    // Open (a trigger, no carving, open colour); nothing while open.
    void TriggerOn();

    bool IsOpen() const;

private:
    doors::Occupants occupants_;
};

}  // namespace vt
