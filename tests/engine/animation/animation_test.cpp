/*
 * Drives small state machines through whole engine frames and reads back the current state and its
 * normalized time, where 1 is one full play. Parameters set on an animator take effect when a
 * later frame evaluates the transitions, so the tests run a frame between setting one and checking
 * the state. Expected times allow for the frame that enters a state, which also advances it.
 */
#include <gtest/gtest.h>

#include "engine/animation/animation.h"
#include "engine/core/engine.h"

namespace vt {
namespace {

constexpr float kFrame = 1.f / 60;

TEST(Animator, ParametersKeepTheirValues) {
    Engine e;
    auto* a = e.CreateObject("model")->AddComponent<Animator>();
    EXPECT_FALSE(a->GetBool("isMove"));
    EXPECT_EQ(a->GetFloat("runSpeed"), 0.f);
    // The two reads above returned defaults without creating the parameter.
    EXPECT_FALSE(a->HasParameter("isMove"));
    a->SetBool("isMove", true);
    a->SetFloat("runSpeed", 1.5f);
    // Setting false still registers the name, which the HasParameter check below relies on.
    a->SetBool("isDance", false);
    EXPECT_TRUE(a->GetBool("isMove"));
    EXPECT_EQ(a->GetFloat("runSpeed"), 1.5f);
    EXPECT_TRUE(a->HasParameter("isDance"));
    a->SetFloat("runSpeed", std::nanf(""));
    EXPECT_EQ(a->GetFloat("runSpeed"), 0.f) << "a NaN never reaches the model";
}

// The loading screen's machine: Idle, then "Start" covers, "End" uncovers.
Animator* TransitionMachine(Engine& e) {
    auto* a = e.CreateObject("Transition")->AddComponent<Animator>();
    a->AddState("Idle", 1.f);
    a->AddState("Cover", 0.5f, false);
    a->AddState("Uncover", 0.5f, false);
    // An empty source name lets the transition start from whichever state is current: Start is
    // taken from Idle, and End from Cover.
    a->AddTransition("", "Cover", {AnimatorCondition::Trigger("Start")});
    a->AddTransition("", "Uncover", {AnimatorCondition::Trigger("End")});
    return a;
}

TEST(Animator, TriggersMoveStatesAndAreConsumed) {
    Engine e;
    Animator* a = TransitionMachine(e);
    e.Frame(kFrame);
    EXPECT_TRUE(a->GetCurrentStateInfo().IsName("Idle"));
    a->SetTrigger("Start");
    EXPECT_TRUE(a->GetTrigger("Start"));
    e.Frame(kFrame);
    EXPECT_TRUE(a->GetCurrentStateInfo().IsName("Cover"));
    EXPECT_FALSE(a->GetTrigger("Start")) << "consumed by the transition";
    // With the entering frame this is about 0.417 s of a 0.5 s state, or 0.83; the next 0.15 s
    // brings it to about 1.13.
    e.RunFor(0.4f);
    EXPECT_LT(a->GetCurrentStateInfo().normalizedTime, 1.f);
    e.RunFor(0.15f);
    EXPECT_GE(a->GetCurrentStateInfo().normalizedTime, 1.f) << "played through once";
    EXPECT_TRUE(a->GetCurrentStateInfo().IsName("Cover")) << "a finished one-shot holds";
    a->SetTrigger("End");
    e.Frame(kFrame);
    EXPECT_TRUE(a->GetCurrentStateInfo().IsName("Uncover"));
    // Entering a state restarts its time: one frame of 0.5 s is about 0.03.
    EXPECT_LT(a->GetCurrentStateInfo().normalizedTime, 0.1f);
}

TEST(Animator, UnscaledAnimatorsRunAtTimeScaleZero) {
    Engine e;
    Animator* unscaled = TransitionMachine(e);
    unscaled->updateMode = Animator::UpdateMode::UnscaledTime;
    // Same machine, same trigger, same engine: the update mode is the sole difference between the
    // two.
    Animator* scaled = TransitionMachine(e);
    e.time().SetTimeScale(0.f);
    unscaled->SetTrigger("Start");
    scaled->SetTrigger("Start");
    e.RunFor(0.6f);
    EXPECT_GE(unscaled->GetCurrentStateInfo().normalizedTime, 1.f);
    EXPECT_EQ(scaled->GetCurrentStateInfo().normalizedTime, 0.f) << "scaled time stands still";
}

TEST(Animator, BoolConditionsExitTimeAndSpeedParameter) {
    Engine e;
    auto* a = e.CreateObject("model")->AddComponent<Animator>();
    a->AddState("Idle", 1.f);
    a->AddState("Run", 0.5f, true, "runSpeed");
    a->AddState("Dance", 2.f);
    a->AddTransition("Idle", "Run", {AnimatorCondition::If("isMove")});
    a->AddTransition("Run", "Idle", {AnimatorCondition::IfNot("isMove")});
    // The exit time is a fraction of Idle's 1 s, so Dance waits until 0.5 s. After the entering
    // frame, 0.3 s reaches about 0.32 and holds; another 0.3 s reaches about 0.62 and passes.
    a->AddTransition("Idle", "Dance", {AnimatorCondition::If("isDance")}, 0.5f);
    a->SetBool("isMove", true);
    a->SetFloat("runSpeed", 2.f);
    e.Frame(kFrame);
    EXPECT_TRUE(a->GetCurrentStateInfo().IsName("Run"));
    e.RunFor(0.25f);
    // 0.25 s plus the entering frame, at twice the rate of a 0.5 s state.
    EXPECT_NEAR(a->GetCurrentStateInfo().normalizedTime, (0.25f + kFrame) * 2.f / 0.5f, 0.02f)
        << "runSpeed 2 doubles the rate";
    a->SetBool("isMove", false);
    a->SetBool("isDance", true);
    e.Frame(kFrame);
    EXPECT_TRUE(a->GetCurrentStateInfo().IsName("Idle"));
    e.RunFor(0.3f);
    EXPECT_TRUE(a->GetCurrentStateInfo().IsName("Idle")) << "waits for its exit time";
    e.RunFor(0.3f);
    EXPECT_TRUE(a->GetCurrentStateInfo().IsName("Dance"));
}

TEST(Animator, DisabledOrDestroyedAnimatorsAreLeftAlone) {
    Engine e;
    GameObject* o = e.CreateObject("model");
    auto* a = o->AddComponent<Animator>();
    a->AddState("Idle", 1.f);
    a->SetEnabled(false);
    e.RunFor(0.5f);
    EXPECT_EQ(a->GetCurrentStateInfo().normalizedTime, 0.f);
    a->SetEnabled(true);
    e.RunFor(0.5f);
    // Time spent disabled is not made up: 1 s has run, but only the enabled half counts.
    EXPECT_NEAR(a->GetCurrentStateInfo().normalizedTime, 0.5f, 0.02f);
    e.Destroy(o);
    e.RunFor(0.1f);  // the module drops it without touching freed memory
}

}  // namespace
}  // namespace vt
