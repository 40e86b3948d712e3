/*
 * Steps an engine by hand and counts what ran, to pin down when delayed calls and coroutines fire.
 * Each test starts calls or routines on a component, moves time on with Frame or RunFor, then
 * reads the counters or the log that the component kept. Scaled waits stand still at time scale
 * zero while realtime waits go on. Pending work belongs to its component: destroying the owner
 * drops both kinds, and deactivating its object stops routines.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/schedule/schedule.h"

namespace vt {
namespace {

constexpr float kFrame = 1.f / 60;

struct Caller : Component {
    int starts = 0, footsteps = 0, ticks = 0;
    void StatrCatch() { ++starts; }
    void HideFootstep() { ++footsteps; }
    void Tick() { ++ticks; }
};

TEST(Invoke, RunsAfterItsDelayOnScaledTime) {
    Engine e;
    auto* c = e.CreateObject("c")->AddComponent<Caller>();
    c->Invoke(&Caller::StatrCatch, 5.f);
    // The two runs end at 4.9 and about 5.1 seconds, either side of the delay, so the result does
    // not hang on the exact frame in which the call fires.
    e.RunFor(4.9f);
    EXPECT_EQ(c->starts, 0);
    EXPECT_TRUE(c->IsInvoking(&Caller::StatrCatch));
    e.RunFor(0.2f);
    EXPECT_EQ(c->starts, 1);
    EXPECT_FALSE(c->IsInvoking(&Caller::StatrCatch));
}

TEST(Invoke, CancelByMethodRemovesEveryPendingCallOfThatMethodOnly) {
    Engine e;
    auto* c = e.CreateObject("c")->AddComponent<Caller>();
    auto* other = e.CreateObject("d")->AddComponent<Caller>();
    c->Invoke(&Caller::HideFootstep, 0.5f);
    c->Invoke(&Caller::HideFootstep, 1.0f);
    c->InvokeRepeating(&Caller::HideFootstep, 0.2f, 0.2f);
    c->Invoke(&Caller::StatrCatch, 0.5f);
    other->Invoke(&Caller::HideFootstep, 0.5f);
    // Matches on both component and method, and takes the two single calls and the repeating one
    // together. The run below passes the latest of their times, 1.0, so a survivor would be
    // counted.
    c->CancelInvoke(&Caller::HideFootstep);
    EXPECT_FALSE(c->IsInvoking(&Caller::HideFootstep));
    e.RunFor(2.f);
    EXPECT_EQ(c->footsteps, 0);
    EXPECT_EQ(c->starts, 1) << "other methods keep their calls";
    EXPECT_EQ(other->footsteps, 1) << "other components keep their calls";
}

TEST(Invoke, RepeatingCallsKeepTheirInterval) {
    Engine e;
    auto* c = e.CreateObject("c")->AddComponent<Caller>();
    c->InvokeRepeating(&Caller::Tick, 0.5f, 0.25f);
    // The extra 0.01 leaves room for rounding at the fifth call. If each interval were counted
    // from a late frame instead of from the due time, the delays could add up and push that call
    // out.
    e.RunFor(1.51f);  // 0.5, 0.75, 1.0, 1.25, 1.5
    EXPECT_EQ(c->ticks, 5);
    c->CancelInvoke();
    e.RunFor(1.f);
    EXPECT_EQ(c->ticks, 5);
}

TEST(Invoke, FrozenAtTimeScaleZero) {
    Engine e;
    auto* c = e.CreateObject("c")->AddComponent<Caller>();
    c->Invoke(&Caller::StatrCatch, 0.1f);
    e.time().SetTimeScale(0.f);
    e.RunFor(3.f);
    EXPECT_EQ(c->starts, 0);
    // The call was held, not dropped: its 0.1 seconds begin to pass only once scaled time moves
    // again.
    e.time().SetTimeScale(1.f);
    e.RunFor(0.2f);
    EXPECT_EQ(c->starts, 1);
}

TEST(Invoke, DestroyedComponentsCallsNeverRun) {
    Engine e;
    GameObject* o = e.CreateObject("c");
    auto* c = o->AddComponent<Caller>();
    c->Invoke(&Caller::StatrCatch, 0.1f);
    c->InvokeRepeating(&Caller::Tick, 0.1f, 0.1f);
    e.Destroy(o);
    e.RunFor(1.f);  // a use-after-free here shows under the sanitizer build
    // Asks the scheduler and not c, because the component is gone by now and its counters must not
    // be read.
    EXPECT_EQ(e.scheduler().pendingCalls(), 0);
}

// ------------------------------------------------------------------ routines

struct Runner : Component {
    std::vector<std::string> log;
    bool flag = false;
    // Goes through the kinds of wait in turn and logs after each one, so the length of the log
    // tells a test which wait the routine has reached.
    Routine Steps() {
        log.push_back("begin");
        co_await NextFrame{};
        log.push_back("frame " + std::to_string(engine().time().frameCount()));
        co_await WaitForSeconds{0.5f};
        log.push_back("scaled");
        co_await WaitUntil{[this] { return flag; }};
        log.push_back("until");
        co_await EndOfFrame{};
        log.push_back("end of frame");
    }
    // The duration is taken by value, so it is copied into the coroutine's own frame and stays
    // valid after the caller has returned.
    Routine Realtime(float s) {
        co_await WaitForSecondsRealtime{s};
        log.push_back("realtime");
    }
    Routine Scaled(float s) {
        co_await WaitForSeconds{s};
        log.push_back("scaled");
    }
    // Never finishes by itself, so it ends only when stopped or when its owner is deactivated or
    // destroyed. The first tick is logged before the first wait.
    Routine Forever() {
        for (;;) {
            log.push_back("tick");
            co_await NextFrame{};
        }
    }
};

TEST(Routines, WaitsResumeWhereTheySay) {
    Engine e;
    auto* r = e.CreateObject("r")->AddComponent<Runner>();
    // Uses up one frame first, so the routine starts between frames and resumes in the second,
    // where frameCount() reads 1.
    e.Frame(kFrame);
    r->StartCoroutine(r->Steps());
    EXPECT_EQ(r->log, (std::vector<std::string>{"begin"})) << "runs at once up to its first wait";
    e.Frame(kFrame);
    ASSERT_EQ(r->log.size(), 2u);
    EXPECT_EQ(r->log[1], "frame 1");
    // The two runs add up to 0.45 and then 0.55 seconds, either side of the 0.5 second wait.
    e.RunFor(0.45f);
    EXPECT_EQ(r->log.size(), 2u);
    e.RunFor(0.1f);
    ASSERT_EQ(r->log.size(), 3u);
    e.RunFor(0.5f);
    EXPECT_EQ(r->log.size(), 3u) << "the condition is false";
    r->flag = true;
    // One frame is enough for both last entries: the condition is found true, and the end of that
    // same frame then completes the final wait.
    e.Frame(kFrame);
    EXPECT_EQ(r->log, (std::vector<std::string>{"begin", "frame 1", "scaled", "until", "end of frame"}));
}

struct StartsInUpdate : Component {
    Runner* runner = nullptr;
    bool started = false;
    void Update() override {
        if (started) return;
        // Set so that later updates return early; a second endless routine would add its own ticks
        // and spoil the count per frame.
        started = true;
        runner->StartCoroutine(runner->Forever());
    }
};

TEST(Routines, AWaitBegunInUpdateEndsNextFrame) {
    Engine e;
    auto* r = e.CreateObject("r")->AddComponent<Runner>();
    // The runner has to be set before the first frame, because Update dereferences it.
    e.CreateObject("s")->AddComponent<StartsInUpdate>()->runner = r;
    e.Frame(kFrame);
    EXPECT_EQ(r->log.size(), 1u) << "not resumed again in the frame it first waited";
    e.Frame(kFrame);
    EXPECT_EQ(r->log.size(), 2u);
    e.Frame(kFrame);
    EXPECT_EQ(r->log.size(), 3u) << "once per frame";
}

TEST(Routines, RealtimeWaitsGoOnAtTimeScaleZero) {
    Engine e;
    auto* r = e.CreateObject("r")->AddComponent<Runner>();
    e.time().SetTimeScale(0.f);
    r->StartCoroutine(r->Realtime(0.5f));
    r->StartCoroutine(r->Scaled(0.5f));
    e.RunFor(0.6f);
    EXPECT_EQ(r->log, (std::vector<std::string>{"realtime"}));
}

TEST(Routines, DieWithTheirComponentAndStopOnDeactivate) {
    Engine e;
    GameObject* o = e.CreateObject("r");
    auto* r = o->AddComponent<Runner>();
    r->StartCoroutine(r->Forever());
    e.Frame(kFrame);
    EXPECT_EQ(e.scheduler().runningRoutines(), 1);
    o->SetActive(false);
    // Deactivation stops the routine at once, with no frame needed in between.
    EXPECT_EQ(e.scheduler().runningRoutines(), 0);
    const size_t ticks = r->log.size();
    e.RunFor(0.2f);
    EXPECT_EQ(r->log.size(), ticks);
    o->SetActive(true);
    r->StartCoroutine(r->Forever());
    r->StopAllCoroutines();
    EXPECT_EQ(e.scheduler().runningRoutines(), 0);
    r->StartCoroutine(r->Forever());
    e.Destroy(o);
    e.RunFor(0.2f);
    EXPECT_EQ(e.scheduler().runningRoutines(), 0);

    // An inactive object cannot start one.
    GameObject* idle = e.CreateObject("idle");
    auto* ri = idle->AddComponent<Runner>();
    idle->SetActive(false);
    // Calling Forever() only creates the routine; StartCoroutine runs it up to its first wait. The
    // empty log shows that not even that part ran.
    ri->StartCoroutine(ri->Forever());
    EXPECT_TRUE(ri->log.empty());
}

TEST(Routines, WaitsUseTheClockOfTheirOwnEngine) {
    Engine a;
    auto* r = a.CreateObject("r")->AddComponent<Runner>();
    a.RunFor(10.f);  // a's clock is far ahead
    Engine b;        // the newest engine becomes current
    // The wait must end at 11 on a's clock. Taken from b, which starts near 0, it would end at 1,
    // long past for a, and the routine would resume on the next frame.
    r->StartCoroutine(r->Scaled(1.f));
    a.RunFor(0.5f);
    EXPECT_TRUE(r->log.empty());
    a.RunFor(0.6f);
    EXPECT_EQ(r->log, (std::vector<std::string>{"scaled"}));
}

}  // namespace
}  // namespace vt
