// Ambient motion: bubbles and clouds wrapping on screen, spinning, following.

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "game/props/Bubble.h"
#include "game/props/Cloud.h"
#include "game/props/GameobjectFollow.h"
#include "game/props/RotateSelf.h"

namespace vt {
namespace {

class Ambient : public ::testing::Test {
protected:
    Ambient() {
        UiModule::Of(engine).SetScreenSize(1920, 1080);
        engine.BeginBuild();
        canvas = &CreateCanvas(engine, "Canvas")->gameObject();
        engine.EndBuild();
    }
    GameObject* Element(Vec2 size) {
        GameObject* o = CreateUiObject(engine, "Element", canvas);
        RectOf(*o).SetSize(size);
        return o;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(1.f / 60.f);
    }
    Engine engine;
    GameObject* canvas = nullptr;
};

// The two edges are treated differently, so the test crosses the left one first and the top one
// after it with the same bubble.
TEST_F(Ambient, ABubbleLeavingLeftIsNotWrappedButOneLeavingTheTopIs) {
    GameObject* o = Element(Vec2(100, 100));
    auto* b = o->AddComponent<Bubble>();
    b->moveDirectionX = -1;
    o->transform().SetPosition(Vec3(-500, 100, 0));
    Frames(2);
    EXPECT_LT(o->transform().position().x, -500.f) << "left of the screen and still drifting left";
    EXPECT_EQ(b->moveDirectionX, -1);

    // One pixel beyond the screen height plus the bubble's own 100, the point at which it has left
    // the top completely.
    o->transform().SetPosition(Vec3(900, 1080 + 100 + 1, 0));
    Frames(1);
    EXPECT_EQ(b->moveDirectionX, 1) << "each rise drifts the other way";
    const Vec3 p = o->transform().position();
    // The slowest interval allowed below is 400, which makes a step at most 1080 / 400 = 2.7
    // pixels, so a tolerance of 3 covers one step of rise on top of the wrap.
    EXPECT_NEAR(p.y, -100.f, 3.f) << "back just below the bottom edge";
    EXPECT_GE(p.x, 960.f - 200.f - 5.f);
    EXPECT_LE(p.x, 960.f + 200.f + 5.f);
    EXPECT_GE(b->moveIntervalY, 400.f);
    EXPECT_LE(b->moveIntervalY, 900.f);
}

TEST_F(Ambient, ABubbleStepsByTheScreenEveryFrameWhateverTheFrameTime) {
    GameObject* o = Element(Vec2(50, 50));
    auto* b = o->AddComponent<Bubble>();
    o->transform().SetPosition(Vec3(100, 100, 0));
    Frames(1);
    const Vec3 p = o->transform().position();
    // The expected step holds no frame time: an interval of 960 would give 1920 / 960 = 2 pixels a
    // frame at whatever rate frames come.
    EXPECT_NEAR(p.x, 100.f + 1920.f / b->moveIntervalX, 1e-3f);
    EXPECT_NEAR(p.y, 100.f + 1080.f / b->moveIntervalY, 1e-3f);
}

TEST_F(Ambient, ACloudReentersHalfOffTheLeftEdgeBetweenAFifthAndNineTenthsUp) {
    GameObject* o = Element(Vec2(300, 120));
    auto* c = o->AddComponent<Cloud>();
    // Height and interval are drawn at random on each return, so 40 returns test the limits of the
    // draw and not one lucky value. On this screen the heights run from 216 to 972.
    for (int i = 0; i < 40; ++i) {
        o->transform().SetPosition(Vec3(1920 + 300 + 1, 500, 0));
        Frames(1);
        const Vec3 p = o->transform().position();
        // Half of the 300-pixel width, so the cloud comes back with its middle on the left edge.
        EXPECT_NEAR(p.x, -150.f, 1e-3f);
        EXPECT_GE(p.y, 1080.f * 0.2f - 1e-3f);
        EXPECT_LE(p.y, 1080.f * 0.9f + 1e-3f);
        EXPECT_GE(c->moveInterval, 600.f);
        EXPECT_LE(c->moveInterval, 1600.f);
    }
}

TEST_F(Ambient, SpinningAndFollowing) {
    engine.BeginBuild();
    GameObject* spinner = engine.CreateObject("Spinner");
    auto* r = spinner->AddComponent<RotateSelf>();
    r->dir = Vec3(0, 1, 0);
    r->multi = 90.f;
    GameObject* target = engine.CreateObject("Target");
    target->transform().SetPosition(Vec3(3, 0.45f, -2));
    GameObject* label = engine.CreateObject("Label");
    label->AddComponent<GameobjectFollow>()->target = target->ref();
    engine.EndBuild();
    // Sixty frames are one second, which at 90 degrees a second about y makes a quarter turn. The
    // label is expected 0.5 above its target: 0.45 + 0.5 = 0.95.
    Frames(60);
    EXPECT_NEAR(AngleBetween(spinner->transform().rotation(), Euler(0, 90, 0)), 0.f, 0.5f);
    EXPECT_NEAR(Distance(label->transform().position(), Vec3(3, 0.95f, -2)), 0.f, 1e-4f);
}

}  // namespace
}  // namespace vt
