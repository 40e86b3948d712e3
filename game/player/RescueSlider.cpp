#include "game/player/RescueSlider.h"

#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "game/shared/ActorFx.h"

namespace vt {

namespace {
constexpr float kStunSeconds = 3.f;  // the seeker's stun by a counter
}

void RescueSlider::Start() { fx::SetActive(rescueCanvas, false); }

void RescueSlider::Update() {
    // An empty bar already hidden and at zero: the steps below would change
    // nothing, and every actor carries a bar through the whole match.
    if (rescueTime == 0.f) {
        const GameObject* canvas = rescueCanvas.get();
        const Slider* s = rescueSlider.get();
        if ((!canvas || !canvas->activeSelf()) && (!s || s->value() == 0.f)) return;
    }
    if (rescueTime > 0.f) {
        rescueTime -= engine().time().deltaTime();
    } else {
        // A time that lands exactly on zero must hide the bar as well as one
        // that overshoots, or a spent bar would stay up.
        rescueTime = 0.f;
        fx::SetActive(rescueCanvas, false);
    }
    if (Slider* s = rescueSlider.get()) s->SetValue(rescueTime);
}

void RescueSlider::RescueStart() { Fill(fx::StoredRescueTime(engine())); }

void RescueSlider::RescueSelfStart() { Fill(kStunSeconds); }

void RescueSlider::RescueStop() { fx::SetActive(rescueCanvas, false); }

void RescueSlider::Fill(float seconds) {
    rescueTime = seconds;
    if (Slider* s = rescueSlider.get()) {
        s->SetMaxValue(seconds);
        s->SetValue(seconds);
    }
    fx::SetActive(rescueCanvas, true);
}

}  // namespace vt
