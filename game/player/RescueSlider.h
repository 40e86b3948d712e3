#pragma once
// The progress bar over an actor: a rescue counting down the stored
// "rescueTime", or the seeker's 3 s stun. Starts full and empties.

#include "engine/core/object.h"

namespace vt {

class Slider;

class RescueSlider : public Component {
public:
    Ref<GameObject> rescueCanvas;  // holds the bar (template)
    Ref<Slider> rescueSlider;      // the bar
    float rescueTime = 0.f;        // seconds left on the bar, scaled game time

    void Start() override;
    void Update() override;

    // Fills the bar with the stored "rescueTime" and shows it.
    void RescueStart();
    // Fills the bar with the 3 s of a stun and shows it.
    void RescueSelfStart();
    // Hides the bar at once.
    void RescueStop();

private:
    void Fill(float seconds);
};

}  // namespace vt
