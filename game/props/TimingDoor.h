#pragma once
// A door like Door that also changes its look and layer: shut, it is solid
// on layer 0, drawn with the `standard` shader and its obstacle enabled;
// open, it is see-through (`diffuse`) on layer 13 with the obstacle off.
// On its first frame it opens whatever state the level left it in, and no
// start-up call is left pending that could open it early later on.

#include <string>

#include "engine/core/object.h"
#include "game/props/DoorRules.h"

namespace vt {

class TimingDoor : public Component {
public:
    static inline const Color kOpenColor{0.f, 175.f / 255.f, 1.f, 50.f / 255.f};
    static inline const Color kClosedColor{0.f, 175.f / 255.f, 1.f, 1.f};

    std::string standard = "Standard";  // shader while shut (set in the level)
    std::string diffuse = "Diffuse";    // shader while open (set in the level)
    int timesShut = 0;                  // by actors this match, for the match report

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    void TriggerOff();
    void TriggerOn();

    bool IsOpen() const;

private:
    void Shut();
    doors::Occupants occupants_;
};

}  // namespace vt
