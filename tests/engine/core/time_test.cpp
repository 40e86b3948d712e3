/*
 * Checks how real frame time becomes scaled time and fixed steps. A counting component sits in an
 * engine that is driven by RunFor or by single frames, and its counts are compared with the
 * engine's clocks.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"

namespace vt {
namespace {

struct FixedCounter : Component {
    int fixed = 0, updates = 0;
    float fixedDt = 0.f;
    void FixedUpdate() override {
        ++fixed;
        fixedDt = engine().time().deltaTime();
    }
    void Update() override { ++updates; }
};

TEST(Time, FixedStepsFollowScaledTime) {
    Engine e;
    auto* c = e.CreateObject("c")->AddComponent<FixedCounter>();
    e.RunFor(1.f);  // 60 frames of 1/60 s
    EXPECT_EQ(e.time().frameCount(), 60u);
    // One second in steps of 0.02 s gives 50; the margin of 1 allows for rounding in the
    // accumulated time.
    EXPECT_NEAR(c->fixed, 50, 1);
    EXPECT_FLOAT_EQ(c->fixedDt, 0.02f) << "deltaTime inside FixedUpdate is the fixed step";

    e.time().SetTimeScale(0.5f);
    const int before = c->fixed;
    e.RunFor(1.f);
    // At half scale one real second adds 0.5 s of scaled time, so 25 steps. The clocks then read 1
    // + 0.5 = 1.5 scaled and 2 unscaled.
    EXPECT_NEAR(c->fixed - before, 25, 1);
    EXPECT_NEAR(e.time().time(), 1.5, 1e-3);
    EXPECT_NEAR(e.time().unscaledTime(), 2.0, 1e-3);
}

TEST(Time, TimeScaleZeroFreezesScaledTimeOnly) {
    Engine e;
    auto* c = e.CreateObject("c")->AddComponent<FixedCounter>();
    e.RunFor(0.1f);
    const int fixedBefore = c->fixed;
    const double timeBefore = e.time().time();
    e.time().SetTimeScale(0.f);
    for (int i = 0; i < 120; ++i) e.Frame(1.f / 60);
    EXPECT_EQ(c->fixed, fixedBefore) << "no fixed steps at time scale 0";
    EXPECT_EQ(e.time().time(), timeBefore);
    EXPECT_EQ(e.time().deltaTime(), 0.f);
    EXPECT_FLOAT_EQ(e.time().unscaledDeltaTime(), 1.f / 60);
    EXPECT_GT(c->updates, 120) << "frames go on";
    e.time().SetTimeScale(-3.f);
    EXPECT_EQ(e.time().timeScale(), 0.f) << "negative scales read as 0";
}

TEST(Time, CatchUpIsCapped) {
    Engine e;
    auto* c = e.CreateObject("c")->AddComponent<FixedCounter>();
    e.maxFixedStepsPerFrame = 8;
    e.Frame(0.f);
    e.Frame(5.f);  // a five-second stall
    // Five seconds would need 250 steps of 0.02 s; the cap lets 8 run.
    EXPECT_EQ(c->fixed, 8);
    e.Frame(0.02f);
    EXPECT_LE(c->fixed, 10) << "the dropped backlog does not come back";
}

}  // namespace
}  // namespace vt
