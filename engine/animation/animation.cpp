/*
 * Runs animators as state machines that keep a state, a normalized time and named parameters,
 * without posing anything themselves. Animators register with the engine's module on Awake, and
 * its Update advances those that are active. Each advance first takes at most one transition, then
 * moves time in the resulting state. Parameters of every kind are stored as floats, and setting
 * one clears the settled_ flag that otherwise lets the transition check be skipped.
 */
#include "engine/animation/animation.h"

#include <algorithm>
#include <cmath>

namespace vt {

// The pointer leads into the params_ vector and is good only until a parameter is added, so
// callers use it at once.
Animator::Param* Animator::Find(const std::string& name) {
    for (auto& p : params_)
        if (p.name == name) return &p;
    return nullptr;
}

const Animator::Param* Animator::Find(const std::string& name) const {
    for (auto& p : params_)
        if (p.name == name) return &p;
    return nullptr;
}

// A name not seen before creates the parameter, so nothing needs declaring first. An existing one
// keeps its kind and only changes value.
void Animator::SetBool(const std::string& name, bool value) {
    settled_ = false;
    if (Param* p = Find(name)) { p->value = value ? 1.f : 0.f; return; }
    params_.push_back({name, Param::Bool, value ? 1.f : 0.f});
}

bool Animator::GetBool(const std::string& name) const {
    const Param* p = Find(name);
    return p && p->value != 0.f;
}

void Animator::SetFloat(const std::string& name, float value) {
    settled_ = false;
    // A NaN or infinity stored here could spread into the normalized time through a state's speed
    // parameter.
    if (!std::isfinite(value)) value = 0.f;
    if (Param* p = Find(name)) { p->value = value; return; }
    params_.push_back({name, Param::Float, value});
}

float Animator::GetFloat(const std::string& name) const {
    const Param* p = Find(name);
    return p ? p->value : 0.f;
}

// The trigger stays set across frames until a transition that names it as a trigger is taken, or
// ResetTrigger clears it.
void Animator::SetTrigger(const std::string& name) {
    settled_ = false;
    if (Param* p = Find(name)) { p->value = 1.f; return; }
    params_.push_back({name, Param::Trigger, 1.f});
}

void Animator::ResetTrigger(const std::string& name) {
    settled_ = false;
    if (Param* p = Find(name)) p->value = 0.f;
}

bool Animator::GetTrigger(const std::string& name) const { return GetBool(name); }

bool Animator::HasParameter(const std::string& name) const { return Find(name) != nullptr; }

int Animator::StateIndex(const std::string& name) const {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return static_cast<int>(i);
    return -1;
}

// A repeated name is ignored and the first definition stands. The length is a divisor in Advance,
// so a length that is zero, negative or not finite becomes 1. The first state added becomes the
// current one.
void Animator::AddState(const std::string& name, float lengthSeconds, bool loop, const std::string& speedParameter) {
    if (StateIndex(name) >= 0) return;
    const float len = std::isfinite(lengthSeconds) && lengthSeconds > 0.f ? lengthSeconds : 1.f;
    states_.push_back({name, len, loop, speedParameter});
    settled_ = false;
    if (current_ < 0) {
        current_ = 0;
        normalized_ = 0.f;
    }
}

void Animator::AddTransition(const std::string& from, const std::string& to, std::vector<AnimatorCondition> conditions,
                             float exitTime) {
    const int f = from.empty() ? -1 : StateIndex(from);
    const int t = StateIndex(to);
    if (t < 0 || (!from.empty() && f < 0)) return;  // states first, then transitions
    // The count is read before the conditions are moved away, so that each condition gets its own
    // cached index slot, with -1 for not looked up yet.
    const size_t n = conditions.size();
    transitions_.push_back({f, t, std::move(conditions), exitTime, std::vector<int>(n, -1)});
    if (exitTime >= 0.f) {
        if (f < 0) anyStateTimed_ = true;
        else states_[static_cast<size_t>(f)].timed = true;
    }
    settled_ = false;
}

// Playing the current state restarts it at the given time. Pending triggers are left set, and an
// unknown name changes nothing.
void Animator::Play(const std::string& state, float normalizedTime) {
    const int i = StateIndex(state);
    if (i < 0) return;
    current_ = i;
    normalized_ = std::isfinite(normalizedTime) ? std::max(0.f, normalizedTime) : 0.f;
    settled_ = false;
}

AnimatorStateInfo Animator::GetCurrentStateInfo() const {
    AnimatorStateInfo info;
    if (current_ >= 0) {
        const State& s = states_[static_cast<size_t>(current_)];
        info.name = s.name;
        info.length = s.length;
        info.loop = s.loop;
    }
    info.normalizedTime = normalized_;
    return info;
}

bool Animator::Holds(const Transition& t) const {
    if (t.from >= 0 && t.from != current_) return false;
    if (t.from < 0 && t.to == current_) return false;  // an any-state transition does not re-enter its target
    // A negative exit time means no waiting. Normalized time is not wrapped while it runs forward,
    // so 2.5 is halfway through the third loop and an exit time above 1 can wait for several
    // loops.
    if (t.exitTime >= 0.f && normalized_ < t.exitTime) return false;
    for (size_t k = 0; k < t.conditions.size(); ++k) {
        const AnimatorCondition& c = t.conditions[k];
        const float v = ConditionValue(t, k);
        switch (c.mode) {
            case AnimatorCondition::Mode::If:
            case AnimatorCondition::Mode::Trigger:
                if (v == 0.f) return false;
                break;
            case AnimatorCondition::Mode::IfNot:
                if (v != 0.f) return false;
                break;
            case AnimatorCondition::Mode::Greater:
                if (!(v > c.threshold)) return false;
                break;
            case AnimatorCondition::Mode::Less:
                if (!(v < c.threshold)) return false;
                break;
        }
    }
    return true;
}

// Every animator checks its transitions every frame: look each parameter
// up by name once, not per check.
float Animator::ConditionValue(const Transition& t, size_t k) const {
    // An index survives growth of params_, which a pointer would not, and parameters are only ever
    // appended. A missing parameter reads as 0 and is searched for again next time, so it is found
    // once someone sets it.
    int& idx = t.params[k];
    if (idx < 0) {
        const Param* p = Find(t.conditions[k].parameter);
        if (!p) return 0.f;
        idx = static_cast<int>(p - params_.data());
    }
    return params_[static_cast<size_t>(idx)].value;
}

// Needs a current state, which Advance makes sure of before calling.
void Animator::Evaluate() {
    // Every actor's animator asks every frame; most frames nothing changed.
    if (settled_) return;
    // Any-state transitions first, then the current state's, in the order added.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& t : transitions_) {
            if ((pass == 0) != (t.from < 0)) continue;
            if (!Holds(t)) continue;
            // Only the triggers of the transition taken are used up; those of transitions that
            // failed stay set for a later frame.
            for (const auto& c : t.conditions)
                if (c.mode == AnimatorCondition::Mode::Trigger) ResetTrigger(c.parameter);
            current_ = t.to;
            normalized_ = 0.f;
            settled_ = false;
            return;
        }
    }
    // An exit time can come true through the passing of time alone, so a state with a timed way
    // out must be checked again every frame.
    settled_ = !anyStateTimed_ && !states_[static_cast<size_t>(current_)].timed;
}

void Animator::Advance(float dt) {
    if (!(dt >= 0.f) || !std::isfinite(dt)) dt = 0.f;
    clock_ += dt * speed;
    if (current_ < 0) {
        // No states: a one-second clock, so normalized time still moves.
        normalized_ += dt * speed;
        return;
    }
    Evaluate();
    const State& s = states_[static_cast<size_t>(current_)];
    float rate = speed;
    if (!s.speedParameter.empty()) rate *= GetFloat(s.speedParameter);
    // With length 2, a rate of 1.5 and dt of 0.1, this adds 0.075.
    normalized_ += dt * rate / s.length;
    // Negative speed can run below the start: a looping state wraps, -0.25 becoming 0.75, and any
    // other stops at 0.
    if (normalized_ < 0.f) normalized_ = s.loop ? normalized_ + std::ceil(-normalized_) : 0.f;
}

void Animator::Awake() {
    auto& m = AnimationModule::Of(engine());
    // The module holds a Ref, which turns null once the animator is destroyed; Update drops such
    // entries, so OnDestroy has nothing to undo.
    m.animators_.push_back(ref<Animator>());
}

void Animator::OnDestroy() {}

AnimationModule& AnimationModule::Of(Engine& engine) {
    if (auto* m = engine.GetModule<AnimationModule>()) return *m;
    return engine.EmplaceModule<AnimationModule>();
}

void AnimationModule::Update(float dt, float unscaledDt) {
    bool dead = false;
    // Index loop: an animator's owner may add animators while we go.
    for (size_t i = 0; i < animators_.size(); ++i) {
        Animator* a = animators_[i].get();
        if (!a) { dead = true; continue; }
        if (!a->isActiveAndEnabled()) continue;
        a->Advance(a->updateMode == Animator::UpdateMode::UnscaledTime ? unscaledDt : dt);
    }
    // Removal waits until the loop is over, so no index shifts while animators are being advanced.
    if (dead)
        animators_.erase(std::remove_if(animators_.begin(), animators_.end(), [](auto& r) { return !r; }),
                         animators_.end());
}

}  // namespace vt
