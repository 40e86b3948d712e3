#pragma once
// Animator: a parameter store (bool, float, trigger) with a small state
// machine whose current state has a normalized time. The game sets
// parameters; procedural models read them (and the state) to pose
// themselves; a loading screen asks whether the current clip has played.
//
//   anim->AddState("Idle", 1.f);                     // looping, 1 s
//   anim->AddState("Cover", 0.5f, /*loop=*/false);
//   anim->AddTransition("Idle", "Cover", {AnimatorCondition::Trigger("Start")});
//   anim->SetTrigger("Start");                       // next update: "Cover", time 0
//   anim->GetCurrentStateInfo().normalizedTime >= 1  // played through once
//
// Animators advance in the animation module's Update (after every
// component's Update, before the delayed calls), by scaled time, or by real
// time when updateMode is UnscaledTime, so an unscaled animator runs on
// while the game's time scale is 0.

#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace vt {

// One condition of a transition.
struct AnimatorCondition {
    enum class Mode { If, IfNot, Greater, Less, Trigger };
    Mode mode = Mode::If;
    std::string parameter;
    float threshold = 0.f;

    static AnimatorCondition If(std::string p) { return {Mode::If, std::move(p), 0.f}; }
    static AnimatorCondition IfNot(std::string p) { return {Mode::IfNot, std::move(p), 0.f}; }
    static AnimatorCondition Greater(std::string p, float v) { return {Mode::Greater, std::move(p), v}; }
    static AnimatorCondition Less(std::string p, float v) { return {Mode::Less, std::move(p), v}; }
    static AnimatorCondition Trigger(std::string p) { return {Mode::Trigger, std::move(p), 0.f}; }
};

// The state the animator is in.
struct AnimatorStateInfo {
    std::string name;             // "" when the animator has no states
    float length = 1.f;           // seconds per cycle at speed 1
    // Cycles played: 0..1 through the first, past 1 after that (a
    // non-looping state holds its last pose while the count goes on).
    float normalizedTime = 0.f;
    bool loop = true;
    bool IsName(const std::string& n) const { return name == n; }
};

class Animator : public Component {
public:
    enum class UpdateMode { Normal, UnscaledTime };
    UpdateMode updateMode = UpdateMode::Normal;
    float speed = 1.f;            // playback multiplier for every state

    // ---- parameters (a name used first by a setter comes into being) ----
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;
    void SetInteger(const std::string& name, int value) { SetFloat(name, static_cast<float>(value)); }
    int GetInteger(const std::string& name) const { return static_cast<int>(GetFloat(name)); }
    // A trigger stays set until a transition uses it (or ResetTrigger).
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool GetTrigger(const std::string& name) const;
    bool HasParameter(const std::string& name) const;

    // ---- states (built by content) ----
    // Adds a state; the first added is the default. speedParameter, if set,
    // names a float parameter that multiplies this state's playback rate.
    void AddState(const std::string& name, float lengthSeconds, bool loop = true,
                  const std::string& speedParameter = "");
    // A transition taken when all conditions hold; from "" means any state.
    // With exitTime >= 0 it also waits until the source state's normalized
    // time reaches exitTime. Triggers it uses are consumed when it fires.
    void AddTransition(const std::string& from, const std::string& to, std::vector<AnimatorCondition> conditions,
                       float exitTime = -1.f);
    // Jumps to a state at a normalized time (unknown names are ignored).
    void Play(const std::string& state, float normalizedTime = 0.f);

    AnimatorStateInfo GetCurrentStateInfo() const;
    // Same as GetCurrentStateInfo (layer 0 is the only layer).
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const { return GetCurrentStateInfo(); }
    // Seconds the animator has advanced in total (for procedural motion
    // that just needs a running clock).
    float clock() const { return clock_; }

    // Advances by dt seconds (the module calls it; tests may too).
    void Advance(float dt);

    void Awake() override;
    void OnDestroy() override;

private:
    struct Param { std::string name; enum Type { Bool, Float, Trigger } type; float value; };
    struct State {
        std::string name;
        float length;
        bool loop;
        std::string speedParameter;
        bool timed = false;  // some transition out of it waits on its normalized time
    };
    struct Transition {
        int from;
        int to;
        std::vector<AnimatorCondition> conditions;
        float exitTime;
        // Per condition, the index of its parameter once it exists
        // (parameters are never removed, so an index found stays right).
        mutable std::vector<int> params;
    };
    Param* Find(const std::string& name);
    const Param* Find(const std::string& name) const;
    float ConditionValue(const Transition& t, size_t k) const;
    int StateIndex(const std::string& name) const;
    bool Holds(const Transition& t) const;
    void Evaluate();

    std::vector<Param> params_;
    std::vector<State> states_;
    std::vector<Transition> transitions_;
    int current_ = -1;
    float normalized_ = 0.f;
    float clock_ = 0.f;
    // No transition can fire until a parameter, the state or the graph
    // changes: set when an evaluation took none and none waits on time.
    bool settled_ = false;
    bool anyStateTimed_ = false;  // an any-state transition waits on time
};

// Advances every animator of an engine. Created on demand.
class AnimationModule : public EngineModule {
public:
    static AnimationModule& Of(Engine& engine);
    void Update(float dt, float unscaledDt) override;

private:
    friend class Animator;
    std::vector<Ref<Animator>> animators_;
};

}  // namespace vt
