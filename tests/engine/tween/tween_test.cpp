/*
 * Checks the easing curves as plain functions, then runs tweens in a live engine and compares
 * transforms, UI graphics and callback counts with values worked out by hand. Each fixture test
 * gets its own engine and one object, makes its tweens, and then steps time forward. The steps are
 * relative, so the moment a check refers to is the sum of the runs before it. Callbacks write to
 * locals of the test body by reference, and the tween module's active count shows whether ended
 * tweens have been dropped.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/engine.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"

namespace vt {
namespace {

TEST(Ease, CurvesAtSamplePoints) {
    struct Case { Ease ease; float t, want; };
    // Out-back with s = 1.70158: f(t) = (t-1)^2 ((s+1)(t-1) + s) + 1.
    const float s = 1.70158f;
    // With u = t - 1, t = 0.5 gives 0.25 * (2.70158 * -0.5 + 1.70158) + 1 = 1.0877, already past
    // the target halfway through. The in-back mirror gives -0.0877 at the same point.
    auto outBack = [s](float t) { const float u = t - 1; return u * u * ((s + 1) * u + s) + 1; };
    auto inBack = [s](float t) { return t * t * ((s + 1) * t - s); };
    // InOutQuad is sampled on both sides of its midpoint because its halves use different
    // formulas: 2 * 0.25^2 = 0.125 and 1 - 2 * 0.25^2 = 0.875.
    const Case cases[] = {
        {Ease::Linear, 0.f, 0.f},    {Ease::Linear, 0.25f, 0.25f},   {Ease::Linear, 1.f, 1.f},
        {Ease::OutQuad, 0.f, 0.f},   {Ease::OutQuad, 0.5f, 0.75f},   {Ease::OutQuad, 0.25f, 0.4375f},
        {Ease::OutQuad, 1.f, 1.f},   {Ease::InQuad, 0.5f, 0.25f},    {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::OutBack, 0.f, 0.f},   {Ease::OutBack, 0.5f, outBack(0.5f)}, {Ease::OutBack, 1.f, 1.f},
        {Ease::InBack, 0.f, 0.f},    {Ease::InBack, 0.5f, inBack(0.5f)},   {Ease::InBack, 1.f, 1.f},
        {Ease::Linear, -1.f, 0.f},   {Ease::OutQuad, 2.f, 1.f},  // clamped input
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Evaluate(c.ease, c.t), c.want, 1e-5f) << "ease " << static_cast<int>(c.ease) << " at " << c.t;
    // The overshoot: out-back peaks about 10% past the target, in-back dips about 10% below the start.
    float peak = 0.f, dip = 1.f;
    // The extremes lie between the table's samples, near t = 0.58 for out-back and t = 0.42 for
    // in-back, so a fine sweep is needed to find them.
    for (int i = 0; i <= 1000; ++i) {
        peak = std::max(peak, Evaluate(Ease::OutBack, i / 1000.f));
        dip = std::min(dip, Evaluate(Ease::InBack, i / 1000.f));
    }
    EXPECT_NEAR(peak, 1.1f, 0.01f);
    EXPECT_NEAR(dip, -0.1f, 0.01f);
}

struct TweenFixture : ::testing::Test {
    Engine e;
    // Initialised from e, so e has to stay declared above it.
    GameObject* o = e.CreateObject("o");
    void Run(float seconds) { e.RunFor(seconds); }
};

TEST_F(TweenFixture, MoveScaleAndNumberReachTheirTargetsWithCallbacks) {
    int steps = 0, done = 0;
    float value = -1.f;
    DoLocalMove(o->transform(), Vec3(10, 0, 0), 1.f).SetEase(Ease::Linear).OnUpdate([&] { ++steps; }).OnComplete(
        [&] { ++done; });
    DoScale(o->transform(), 2.f, 0.5f);
    DoValue(e, 0.f, 100.f, 2.f, [&](float v) { value = v; }).SetEase(Ease::Linear);
    Run(0.5f);
    // The tolerance covers about one frame: 10 units per second at 60 frames per second is 0.17 a
    // frame. The value tween below moves 50 per second, hence its wider 1.
    EXPECT_NEAR(o->transform().localPosition().x, 5.f, 0.2f);
    EXPECT_EQ(o->transform().localScale(), Vec3(2.f));
    EXPECT_NEAR(value, 25.f, 1.f);
    Run(0.6f);
    EXPECT_EQ(o->transform().localPosition(), Vec3(10, 0, 0));
    EXPECT_EQ(done, 1);
    // Updates come once a frame for the one second the tween lasts, so roughly 60 are expected,
    // with some slack.
    EXPECT_GE(steps, 55);
    Run(1.f);
    EXPECT_EQ(value, 100.f);
    EXPECT_EQ(done, 1) << "completes once";
    EXPECT_EQ(TweenModule::Of(e).activeCount(), 0);
}

TEST_F(TweenFixture, StartValueIsTakenWhenTheTweenStarts) {
    o->transform().SetLocalScale(Vec3(1));
    DoScale(o->transform(), 1.f, 0.5f).SetDelay(0.2f).SetEase(Ease::Linear);
    o->transform().SetLocalScale(Vec3(1.2f));  // set after the tween was made, as the shop does
    // Past the delay and halfway through: from 1.2 to 1 gives 1.1. A start value read at creation
    // would be 1, and the scale would stay at 1.
    Run(0.2f + 0.25f);
    EXPECT_NEAR(o->transform().localScale().x, 1.1f, 0.01f);
}

TEST_F(TweenFixture, RotateTakesTheShortWay) {
    // From 350 to 10 is 20 degrees through zero, while blending the raw numbers would pass through
    // 180. The largest absolute yaw tells the two paths apart.
    o->transform().SetEulerAngles(Vec3(0, 350, 0));
    float maxYawFromStart = 0.f;
    DoRotate(o->transform(), Vec3(0, 10, 0), 1.f).SetEase(Ease::Linear).OnUpdate([&] {
        const Vec3 f = o->transform().forward();
        const float yaw = std::atan2(f.x, f.z) * kRad2Deg;  // -10 at the start, +10 at the end
        maxYawFromStart = std::max(maxYawFromStart, std::abs(yaw));
    });
    Run(0.5f);
    EXPECT_NEAR(std::atan2(o->transform().forward().x, o->transform().forward().z) * kRad2Deg, 0.f, 1.f);
    Run(0.6f);
    EXPECT_NEAR(o->transform().eulerAngles().y, 10.f, 0.01f);
    EXPECT_LE(maxYawFromStart, 10.01f) << "never swings the long way through 180";
}

TEST_F(TweenFixture, YoyoLoopsGoBackAndForthForever) {
    DoLocalMoveX(o->transform(), 1.f, 1.f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
    struct Sample { float at, x; };
    const Sample samples[] = {{0.5f, 0.5f}, {1.0f, 1.0f}, {1.5f, 0.5f}, {2.0f, 0.f}, {2.5f, 0.5f}, {9.75f, 0.25f}};  // cycle 9 runs back
    float t = 0.f;
    for (const Sample& s : samples) {
        // Run takes a duration, so the time already covered is subtracted. At 9.75 the tween is
        // three quarters through odd cycle 9, running from 1 back to 0, which gives 0.25.
        Run(s.at - t);
        t = s.at;
        EXPECT_NEAR(o->transform().localPosition().x, s.x, 0.03f) << "at " << s.at;
    }
    EXPECT_EQ(TweenModule::Of(e).activeCount(), 1);
}

TEST_F(TweenFixture, FiniteLoopsEndWhereTheyShould) {
    int done = 0;
    // The handle is kept so that completion can still be asked for after the tween has ended.
    Tween t = DoLocalMoveX(o->transform(), 1.f, 0.5f).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo).OnComplete(
        [&] { ++done; });
    Run(1.1f);
    EXPECT_EQ(o->transform().localPosition().x, 0.f) << "two yoyo cycles end at the start";
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(t.IsComplete());
    GameObject* p = e.CreateObject("p");
    // Three restarts of 0.5 s end at 1.5 s. A restart cycle finishes at the target, unlike the
    // even yoyo count above.
    DoLocalMoveX(p->transform(), 1.f, 0.5f).SetLoops(3, LoopType::Restart);
    Run(1.6f);
    EXPECT_EQ(p->transform().localPosition().x, 1.f);
}

TEST_F(TweenFixture, KillAllStopsWithoutCompleting) {
    int done = 0;
    DoLocalMoveX(o->transform(), 10.f, 1.f).SetEase(Ease::Linear).OnComplete([&] { ++done; });
    DoValue(e, 0.f, 1.f, 1.f, [](float) {}).OnComplete([&] { ++done; });
    Run(0.5f);
    const float x = o->transform().localPosition().x;
    EXPECT_EQ(TweenModule::Of(e).KillAll(), 2);
    Run(1.f);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(o->transform().localPosition().x, x) << "stays where it was";
    EXPECT_EQ(TweenModule::Of(e).activeCount(), 0);

    // With complete, each jumps to its end.
    DoLocalMoveX(o->transform(), 3.f, 1.f).OnComplete([&] { ++done; });
    // No time passes before this call, so the jump to 3 and the callback both happen inside
    // KillAll itself.
    TweenModule::Of(e).KillAll(true);
    EXPECT_EQ(o->transform().localPosition().x, 3.f);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenFixture, UnscaledTweensRunAtTimeScaleZero) {
    GameObject* p = e.CreateObject("p");
    // SetUpdate(true) puts this tween on unscaled time; the second one keeps the default and
    // serves as the control.
    DoScale(o->transform(), 2.f, 0.5f).SetUpdate(true);
    DoScale(p->transform(), 2.f, 0.5f);
    e.time().SetTimeScale(0.f);
    Run(0.6f);
    EXPECT_EQ(o->transform().localScale(), Vec3(2.f));
    EXPECT_EQ(p->transform().localScale(), Vec3(1.f)) << "a scaled tween stands still";
}

TEST_F(TweenFixture, TweensDieWithTheirTarget) {
    int done = 0, steps = 0;
    DoLocalMoveX(o->transform(), 5.f, 1.f).OnComplete([&] { ++done; });
    GameObject* owner = e.CreateObject("owner");
    // A value tween has no object of its own to follow, so SetLink names the one whose destruction
    // ends it. The move above is tied to its transform without a link.
    DoValue(e, 0.f, 1.f, 1.f, [&](float) { ++steps; }).SetLink(*owner).OnComplete([&] { ++done; });
    Run(0.2f);
    const int stepsBefore = steps;
    e.Destroy(o);
    e.Destroy(owner);
    Run(1.f);  // the sanitizer build catches a write to the dead transform
    EXPECT_EQ(done, 0);
    EXPECT_EQ(steps, stepsBefore);
    EXPECT_EQ(TweenModule::Of(e).activeCount(), 0);
}

TEST_F(TweenFixture, FadeAndAnchoredMoveOnUi) {
    Canvas* canvas = CreateCanvas(e, "Canvas");
    GameObject* panel = CreateUiObject(e, "Panel", &canvas->gameObject());
    auto* img = panel->AddComponent<Image>();
    auto* text = panel->AddComponent<Text>();
    DoFade(*img, 0.5f, 0.3f);
    DoFade(*text, 0.f, 0.3f);
    DoAnchorPos(RectOf(*panel), Vec2(100, -50), 0.3f);
    Run(0.4f);
    EXPECT_FLOAT_EQ(img->color.a, 0.5f);
    EXPECT_FLOAT_EQ(img->color.r, 1.f) << "fading keeps the colour";
    EXPECT_FLOAT_EQ(text->color.a, 0.f);
    EXPECT_EQ(RectOf(*panel).anchoredPosition(), Vec2(100, -50));
    // Screen move: the pivot lands on the screen point.
    DoScreenMove(RectOf(*panel), Vec2(300, 200), 0.2f);
    Run(0.3f);
    // The centre stands in for the pivot, which works while the pivot is in the middle of the
    // rectangle.
    EXPECT_NEAR(RectOf(*panel).screenRect().center().x, 300.f, 0.01f);
    EXPECT_NEAR(RectOf(*panel).screenRect().center().y, 200.f, 0.01f);
}

TEST_F(TweenFixture, OutBackOvershootsScale) {
    o->transform().SetLocalScale(Vec3(0));
    float peak = 0.f;
    DoScale(o->transform(), 1.f, 0.5f).SetEase(Ease::OutBack).OnUpdate([&] {
        peak = std::max(peak, o->transform().localScale().x);
    });
    Run(0.6f);
    // The curve peaks near 1.1, but frames may step over the exact top, so the bound is looser.
    // The final scale must still be exact.
    EXPECT_GT(peak, 1.05f);
    EXPECT_EQ(o->transform().localScale(), Vec3(1.f));
}

}  // namespace
}  // namespace vt
