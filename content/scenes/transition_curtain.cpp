/*
 * Each LateUpdate derives the curtain's height afresh from the animator's state and clamped
 * progress: covering runs from travel down to 0, anything else from 0 back up.
 */
#include "content/scenes/transition_curtain.h"

#include <algorithm>

#include "engine/animation/animation.h"
#include "engine/tween/tween.h"

namespace vt::content {

void TransitionCurtain::LateUpdate() {
    const Animator* a = animator.get();
    GameObject* c = curtain.get();
    if (!a || !c) return;
    const AnimatorStateInfo s = a->GetCurrentStateInfo();
    const float t = std::clamp(s.normalizedTime, 0.f, 1.f);
    const bool covering = s.IsName("Cover");
    // Covering: from above the screen down onto it; uncovering: back up.
    const float y = covering ? travel * (1.f - Evaluate(Ease::OutCubic, t)) : travel * Evaluate(Ease::InOutSine, t);
    // A finished cover stays visible at height 0; any other state hides the curtain once t reaches
    // 1.
    const bool visible = covering || t < 1.f;
    if (c->activeSelf() != visible) c->SetActive(visible);
    if (visible) c->transform().SetLocalPosition(Vec3(0, y, 0));
}

}  // namespace vt::content
