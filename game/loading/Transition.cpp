/*
 * Drives the cover animation through two animator triggers and reports when a clip has run to its
 * end. SceneLoader fires StartTrans, polls IsCovered, swaps the scenes, then does the same with
 * EndTrans and IsUncovered. Without an animator the queries answer true, so a switch goes ahead
 * with no animation.
 */
#include "game/loading/Transition.h"

#include "engine/animation/animation.h"

namespace vt {

void Transition::Awake() {
    if (!animator) animator = Ref<Animator>(GetComponent<Animator>());
    if (Animator* a = animator.get()) a->updateMode = Animator::UpdateMode::UnscaledTime;
}

void Transition::StartTrans() {
    if (Animator* a = animator.get()) {
        // A trigger stays set until a transition uses it, so a leftover "End" could uncover the
        // scene straight after covering it.
        a->ResetTrigger("End");
        a->SetTrigger("Start");
    }
}

void Transition::EndTrans() {
    if (Animator* a = animator.get()) {
        a->ResetTrigger("Start");
        a->SetTrigger("End");
    }
}

bool Transition::IsAnimationDone() const {
    const Animator* a = animator.get();
    // normalizedTime counts in clip lengths: 0.5 is halfway, and 1 or more means the clip has
    // played once.
    return !a || a->GetCurrentAnimatorStateInfo(0).normalizedTime >= 1.f;
}

bool Transition::HasPlayed(const std::string& state) const {
    const Animator* a = animator.get();
    if (!a) return true;  // nothing to wait for
    const AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
    return info.IsName(state) && info.normalizedTime >= 1.f;
}

}  // namespace vt
