// Rays: masks, triggers, origins inside shapes, and the fan's agreement
// with single rays.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/engine/physics/physics_fixture.h"

namespace vt::test {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Along +X from the origin: a hidden hider (layer 9) at 2, a caught one
// (layer 11) at 4, a layer-12 prop at 6, a wall at 8; a trigger zone over
// all of it.
class RayLine : public ::testing::Test {
protected:
    RayLine() {
        f.Box("Zone", Vec3(5, 0.5f, 0), Vec3(12, 3, 3), true);
        f.Actor("Hidden", Vec3(2, 0.45f, 0), true, kFreezeAll, 9);
        f.Actor("Caught", Vec3(4, 0.45f, 0), true, kFreezeAll, 11);
        f.Box("Prop", Vec3(6, 0.5f, 0), Vec3(0.5f, 1, 0.5f), false, 12);
        f.Box("Wall", Vec3(8, 1, 0), Vec3(0.4f, 2, 4));
    }
    PhysicsFixture f;
};

TEST_F(RayLine, MaskPicksTheFirstHittableLayer) {
    struct Case {
        int mask;
        const char* first;
        float distance;
    };
    const int notHidden = ~LayerBit(9);
    const Case cases[] = {
        {kDefaultRaycastLayers, "Hidden", 1.7f},
        {notHidden, "Caught", 3.7f},
        {-6401, "Hidden", 1.7f},                       // all but 8, 11, 12
        {-6401 & notHidden, "Wall", 7.8f},             // 11 and 12 looked through
        {notHidden & ~LayerBit(11), "Prop", 5.75f},
        {LayerBit(3), nullptr, 0.f},
    };
    for (const Case& c : cases) {
        auto hit = f.world.Raycast(Vec3(0, 0.45f, 0), Vec3(1, 0, 0), 100.f, c.mask);
        if (!c.first) {
            EXPECT_FALSE(hit) << c.mask;
            continue;
        }
        ASSERT_TRUE(hit) << c.mask;
        EXPECT_EQ(hit->gameObject->name(), c.first) << c.mask;
        EXPECT_NEAR(hit->distance, c.distance, 1e-4f) << c.mask;
        EXPECT_NEAR(hit->point.x, c.distance, 1e-4f);
        EXPECT_NEAR(hit->normal.x, -1.f, 1e-4f);
    }
}

TEST_F(RayLine, LengthDirectionAndOriginRules) {
    // Too short to reach the first hider.
    EXPECT_FALSE(f.world.Raycast(Vec3(0, 0.45f, 0), Vec3(1, 0, 0), 1.6f));
    // The direction need not be unit length.
    auto hit = f.world.Raycast(Vec3(0, 0.45f, 0), Vec3(10, 0, 0), 1.8f);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 1.7f, 1e-4f);
    // From inside the hider's own capsule the ray goes on to the next thing.
    hit = f.world.Raycast(Vec3(2, 0.45f, 0), Vec3(1, 0, 0));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject->name(), "Caught");
    // From inside the wall, looking out, nothing.
    EXPECT_FALSE(f.world.Raycast(Vec3(8, 1, 0), Vec3(1, 0, 0)));
    // A zero direction hits nothing.
    EXPECT_FALSE(f.world.Raycast(Vec3(0, 0.45f, 0), Vec3(0)));
}

TEST_F(RayLine, SolidifiedTriggerStartsBlocking) {
    GameObject* door = f.Box("Door", Vec3(1, 1, 0), Vec3(0.2f, 2, 2), true);
    auto hit = f.world.Raycast(Vec3(0, 0.45f, 0), Vec3(1, 0, 0));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject->name(), "Hidden");
    door->GetComponent<BoxCollider>()->isTrigger = false;
    hit = f.world.Raycast(Vec3(0, 0.45f, 0), Vec3(1, 0, 0));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject->name(), "Door");
    // The fan sees the same without waiting for a step.
    float d[1];
    f.world.RaycastFan(RayFan{Vec3(0, 0.45f, 0), 0.f, 0.f, 1}, d);
    EXPECT_NEAR(d[0], 0.9f, 1e-4f);
}

TEST_F(RayLine, FanBlanksIgnoredLayersAndMaxDistance) {
    float d[3];
    // Rays along +X, +Z and -X.
    RayFan fan{Vec3(0, 0.45f, 0), 0.f, static_cast<float>(M_PI / 2), 3};
    fan.blankMask = LayerBit(8) | LayerBit(9) | LayerBit(12) | LayerBit(13);
    f.world.RaycastFan(fan, d);
    EXPECT_EQ(d[0], -1.f);  // the hidden hider is first: blank
    EXPECT_EQ(d[1], -1.f);  // nothing there
    EXPECT_EQ(d[2], -1.f);
    f.engine.Find("Hidden")->SetLayer(10);
    f.world.RaycastFan(fan, d);
    EXPECT_NEAR(d[0], 1.7f, 1e-4f);
    fan.maxDistance = 1.f;
    f.world.RaycastFan(fan, d);
    EXPECT_EQ(d[0], -1.f);
}

// A level-like world: walls on a grid, rotated blocks, moving capsules. The
// fan must give exactly what 256 single rays give, including after the
// level changes under it.
TEST(RayFanAgreement, MatchesSingleRaysEverywhere) {
    PhysicsFixture f;
    f.Floor(15.f);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-14.f, 14.f), len(0.3f, 4.f), yaw(0.f, 90.f), h(0.2f, 3.f);
    std::uniform_int_distribution<int> layer(0, 13);
    // One draw per statement: compilers order the arguments of a call
    // differently, and the world must be the same under each.
    auto draw = [&](auto& dist) { return dist(rng); };
    auto ground = [&](float y) {
        const float x = draw(pos);
        return Vec3(x, y, draw(pos));
    };
    std::vector<GameObject*> boxes;
    for (int i = 0; i < 150; ++i) {
        const float height = draw(h);
        const Vec3 at = ground(height * 0.5f);
        const float sx = draw(len), sy = draw(h), sz = draw(len);
        const int onLayer = draw(layer);
        const float turn = i % 3 == 0 ? draw(yaw) : 0.f;
        boxes.push_back(f.Box("B" + std::to_string(i), at, Vec3(sx, sy, sz), i % 17 == 0, onLayer, turn));
    }
    std::vector<GameObject*> actors;
    for (int i = 0; i < 8; ++i) {
        const Vec3 at = ground(0.45f);
        actors.push_back(f.Actor("A" + std::to_string(i), at, true, kFreezeAll, draw(layer)));
    }

    auto compare = [&](const Vec3& o, int mask, int blank) -> int {
        float d[256];
        RayFan fan{o, -0.3f, static_cast<float>(2 * M_PI / 256), 256};
        fan.layerMask = mask;
        fan.blankMask = blank;
        f.world.RaycastFan(fan, d);
        int hits = 0;
        for (int i = 0; i < 256; ++i) {
            // Turned in double, as the fan turns its rays: a float angle is off by up to
            // 2e-7 rad, enough to move a grazing hit 30 units away by 3e-4.
            const double th = static_cast<double>(fan.startAngle) + static_cast<double>(fan.stepAngle) * i;
            const Vec3 dir(static_cast<float>(std::cos(th)), 0.f, static_cast<float>(std::sin(th)));
            auto hit = f.world.Raycast(o, dir, fan.maxDistance, mask);
            float expect = -1.f;
            if (hit && !(blank & LayerBit(hit->gameObject->layer()))) expect = hit->distance;
            if (expect >= 0) ++hits;
            EXPECT_NEAR(d[i], expect, 1e-4f) << "ray " << i << " from " << o.x << "," << o.z;
            if (std::abs(d[i] - expect) > 1e-4f) return -100000;  // one report per fan is enough
        }
        return hits;
    };
    int total = 0;
    for (int k = 0; k < 10; ++k) total += compare(ground(0.45f), kDefaultRaycastLayers, 0);
    total += compare(Vec3(0, 0.45f, 0), -6401, LayerBit(9) | LayerBit(13));
    EXPECT_GT(total, 1000);

    // Move and remove things; flip triggers; the fan keeps up.
    for (int i = 0; i < 8; ++i) actors[static_cast<size_t>(i)]->transform().Translate(Vec3(1, 0, -1));
    for (int i = 0; i < 20; ++i) boxes[static_cast<size_t>(i)]->GetComponent<BoxCollider>()->isTrigger ^= true;
    boxes[30]->transform().Translate(Vec3(2, 0, 0));
    f.engine.Destroy(boxes[31]);
    f.Step();
    boxes[32]->SetActive(false);
    for (int k = 0; k < 5; ++k) compare(ground(0.45f), kDefaultRaycastLayers, 0);
    // A box that keeps moving leaves the grid; still exact.
    for (int s = 0; s < 3; ++s) {
        boxes[40]->transform().Translate(Vec3(0.1f, 0, 0));
        f.Step();
        compare(boxes[40]->transform().position() + Vec3(-3, 0, 0.1f), kDefaultRaycastLayers, 0);
    }
    // A ray fan from outside the level looks in.
    compare(Vec3(-40, 0.45f, 3), kDefaultRaycastLayers, 0);
    // From inside an actor (its own capsule is not seen), and at the height
    // of the capsules' rounded tops.
    const Vec3 eye = actors[0]->transform().position();
    compare(eye, kDefaultRaycastLayers, 0);
    for (int k = 0; k < 4; ++k) compare(ground(0.7f), kDefaultRaycastLayers, 0);
}

// The fan against single rays in the directions it says it casts (turned
// in double as the fan turns them), one report per fan. Returns the rays
// that hit something shown.
int CompareFanWithRays(PhysicsFixture& f, const RayFan& fan, const char* what) {
    std::vector<float> d(static_cast<size_t>(fan.count), 7.f);
    f.world.RaycastFan(fan, d);
    int shown = 0;
    for (int i = 0; i < fan.count; ++i) {
        const double th = static_cast<double>(fan.startAngle) + static_cast<double>(fan.stepAngle) * i;
        const Vec3 dir(static_cast<float>(std::cos(th)), 0.f, static_cast<float>(std::sin(th)));
        auto hit = f.world.Raycast(fan.origin, dir, fan.maxDistance, fan.layerMask);
        float expect = -1.f;
        if (hit && !(fan.blankMask & LayerBit(hit->gameObject->layer()))) expect = hit->distance;
        shown += expect >= 0;
        if (std::abs(d[static_cast<size_t>(i)] - expect) > 1e-4f) {
            ADD_FAILURE() << what << ": ray " << i << " reads " << d[static_cast<size_t>(i)] << ", a single ray "
                          << expect;
            return -1;
        }
    }
    return shown;
}

// The fan decides per shape which rays can meet it; these are the places
// where that decision is delicate.
TEST(RayFanAgreement, SpansHoldAtTheirEdges) {
    PhysicsFixture f;
    f.Floor(15.f);
    for (int k = 0; k < 8; ++k) {  // a ring of upright blocks, some turned, all around the middle
        const float a = static_cast<float>(k) * 0.785398f;
        f.Box("Ring" + std::to_string(k), Vec3(6 * std::cos(a), 1, 6 * std::sin(a)), Vec3(1.5f, 2, 0.6f), false,
              k % 3, static_cast<float>(k) * 17.f);
    }
    f.Box("Wall", Vec3(0, 1, 12), Vec3(30, 2, 0.5f));
    f.Box("Near", Vec3(2.5f, 1, 0), Vec3(1, 2, 1));              // its -x face lies on x = 2
    f.Box("Around", Vec3(-3, 1, -3), Vec3(1, 2, 1));             // holds the origin of one fan
    GameObject* tilted = f.Box("Tilted", Vec3(-4, 0.5f, 3), Vec3(2, 1, 2));
    tilted->transform().SetEulerAngles(Vec3(30, 10, 0));        // not upright: the full 3-D test
    GameObject* ball = f.engine.CreateObject("Ball");
    ball->transform().SetPosition(Vec3(1, 0.45f, 4));
    ball->AddComponent<SphereCollider>()->radius = 0.5f;
    GameObject* log = f.engine.CreateObject("Log");              // a capsule lying along x
    log->transform().SetPosition(Vec3(-1, 0.45f, -5));
    auto* lc = log->AddComponent<CapsuleCollider>();
    lc->radius = 0.3f, lc->height = 3.f, lc->direction = 0;
    f.Actor("Hidden", Vec3(3, 0.45f, -2), true, kFreezeAll, 9);
    f.Actor("Shown", Vec3(4.5f, 0.45f, -3), true, kFreezeAll, 10);
    f.Step();

    const float quarter = static_cast<float>(M_PI / 2), cone = -quarter / 256.f;
    struct Case {
        const char* what;
        Vec3 origin;
        float start, step;
        int count;
        float reach;
        int blank;
    };
    const Case cases[] = {
        {"the cone: clockwise, 256 rays over a quarter turn", Vec3(0, 0.45f, 0), 2.2f, cone, 256, kInf, 0},
        {"a quarter turn across the ±π seam", Vec3(0.5f, 0.45f, 0.5f), 2.8f, -cone, 256, kInf, 0},
        {"a clockwise quarter turn across the seam", Vec3(0.5f, 0.45f, 0.5f), -2.6f, cone, 256, kInf, 0},
        {"more than a whole turn", Vec3(0.3f, 0.45f, -0.7f), 0.4f, 0.0271f, 300, kInf, 0},
        {"every ray the same", Vec3(0, 0.45f, 0), 1.2f, 0.f, 16, kInf, 0},
        {"a short reach", Vec3(0, 0.45f, 0), -1.f, 0.02f, 200, 3.f, 0},
        {"from a face's plane", Vec3(2, 0.45f, -3), 0.2f, 0.013f, 256, kInf, 0},
        {"a hair from a face", Vec3(1.99f, 0.45f, 0.1f), -0.7f, 0.011f, 256, kInf, 0},
        {"from inside a block", Vec3(-3, 0.45f, -3), 0.f, 0.0245f, 256, kInf, 0},
        {"a blank hider hides what is behind it", Vec3(2, 0.45f, -1), -0.9f, 0.004f, 256, kInf, LayerBit(9)},
        {"the same rays, nothing blank", Vec3(2, 0.45f, -1), -0.9f, 0.004f, 256, kInf, 0},
        {"at the height of the capsules' caps", Vec3(0, 0.8f, 0), 0.f, 0.0245f, 256, kInf, 0},
    };
    int shown = 0;
    for (const Case& c : cases) {
        RayFan fan{c.origin, c.start, c.step, c.count};
        fan.maxDistance = c.reach;
        fan.blankMask = c.blank;
        shown += CompareFanWithRays(f, fan, c.what);
    }
    EXPECT_GT(shown, 1500);
}

TEST(OverlapSphere, FindsSolidsAndOptionallyTriggers) {
    PhysicsFixture f;
    f.Box("Near", Vec3(1, 0.5f, 0), Vec3(1, 1, 1));
    f.Box("Far", Vec3(5, 0.5f, 0), Vec3(1, 1, 1));
    f.Box("Zone", Vec3(0, 0.5f, 1), Vec3(1, 1, 1), true);
    std::vector<Collider*> out;
    EXPECT_EQ(f.world.OverlapSphere(Vec3(0, 0.5f, 0), 0.75f, out), 1);
    EXPECT_EQ(out[0]->gameObject().name(), "Near");
    EXPECT_EQ(f.world.OverlapSphere(Vec3(0, 0.5f, 0), 0.75f, out, kAllLayers, true), 2);
    EXPECT_EQ(f.world.OverlapSphere(Vec3(0, 0.5f, 0), 0.4f, out), 0);
}

}  // namespace
}  // namespace vt::test
