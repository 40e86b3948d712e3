#pragma once
// The transition screen's clips: poses the curtain from the transition's
// animator. "Cover" drops the curtain from above the screen, "Uncover"
// lifts it away; once lifted it is switched off so it draws nothing.

#include "engine/core/object.h"

namespace vt {
class Animator;
}

namespace vt::content {

class TransitionCurtain : public Component {
public:
    Ref<Animator> animator;
    Ref<GameObject> curtain;    // full-screen panel with the title
    float travel = 1200.f;      // canvas units the curtain moves (more than the screen's height)

    void LateUpdate() override;
};

}  // namespace vt::content
