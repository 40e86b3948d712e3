// Bodies: constraint bits, gravity, velocity, push-out from walls, and
// shapes that follow scale.

#include <gtest/gtest.h>

#include "tests/engine/physics/physics_fixture.h"

namespace vt::test {
namespace {

TEST(Constraints, BitsFreezeTheirAxes) {
    struct Case {
        int constraints;
        bool falls;      // y may change
        bool slides;     // x and z may change
    };
    const Case cases[] = {
        {kFreezeAll, false, false},
        {kFreezeRotation, true, true},
        {kFreezeAllButPositionY, true, false},
        {kFreezePositionY | kFreezeRotation, false, true},
    };
    static_assert(kFreezeAll == 126 && kFreezeRotation == 112 && kFreezeAllButPositionY == 122);
    for (const Case& c : cases) {
        PhysicsFixture f;
        GameObject* body = f.Actor("Body", Vec3(0, 3, 0), false, c.constraints);
        auto* rb = body->GetComponent<Rigidbody>();
        rb->SetVelocity(Vec3(1, 0, 1));
        f.Step(10);
        const Vec3 p = body->transform().position();
        EXPECT_EQ(p.y < 3.f, c.falls) << c.constraints;
        EXPECT_EQ(p.x > 0.f && p.z > 0.f, c.slides) << c.constraints;
        if (!c.slides) {
            EXPECT_EQ(rb->velocity().x, 0.f) << c.constraints;
        }
        // The transform can always be set by hand, whatever is frozen.
        body->transform().SetPosition(Vec3(5, 5, 5));
        EXPECT_EQ(body->transform().position(), Vec3(5, 5, 5));
    }
}

TEST(Gravity, ABodySettlesOnTheFloorAndStays) {
    PhysicsFixture f;
    f.Floor();
    GameObject* actor = f.Actor("Actor", Vec3(0, 1.5f, 0), false, kFreezeAllButPositionY);
    f.Step(100);
    EXPECT_NEAR(actor->transform().position().y, 0.45f, 0.01f);
    EXPECT_NEAR(actor->GetComponent<Rigidbody>()->velocity().y, 0.f, 0.3f);
    // No gravity: it hangs where it is put.
    actor->GetComponent<Rigidbody>()->useGravity = false;
    actor->transform().SetPosition(Vec3(0, 2, 0));
    actor->GetComponent<Rigidbody>()->SetVelocity(Vec3(0));
    f.Step(10);
    EXPECT_FLOAT_EQ(actor->transform().position().y, 2.f);
}

// The player walks by translating its transform every fixed step; walls at
// any angle keep it out, and it slides along them.
TEST(PushOut, WalkingIntoWallsStaysOutside) {
    struct Case {
        float wallYaw;
        Vec3 step;
    };
    const Case cases[] = {{0.f, Vec3(0.1f, 0, 0)}, {30.f, Vec3(0.1f, 0, 0.02f)}, {45.f, Vec3(0.12f, 0, 0)}};
    for (const Case& c : cases) {
        PhysicsFixture f;
        f.Floor();
        GameObject* wall = f.Box("Wall", Vec3(2, 1.5f, 0), Vec3(0.3f, 3, 20), false, 0, c.wallYaw);
        GameObject* player = f.Actor("Player", Vec3(0, 0.45f, 0));
        auto* wallCol = wall->GetComponent<BoxCollider>();
        auto* cap = player->GetComponent<CapsuleCollider>();
        for (int i = 0; i < 60; ++i) {
            player->transform().Translate(c.step);
            f.Step();
            const Vec3 p = player->transform().position();
            // Never inside: the capsule's centre stays a radius from the wall
            // (less a few millimetres where Bullet rounds the box's edges).
            const Vec3 q = wallCol->ClosestPoint(p);
            EXPECT_GE(Distance(p, q), cap->radius - 4e-3f) << "yaw " << c.wallYaw << " step " << i;
            EXPECT_NEAR(p.y, 0.45f, 0.01f);
        }
        // Still on the near side, having slid along the face.
        EXPECT_LT(wall->transform().InverseTransformPoint(player->transform().position()).x, 0.f);
    }
}

TEST(PushOut, TriggersNeitherPushNorGetPushed) {
    PhysicsFixture f;
    f.Floor();
    f.Box("Zone", Vec3(0, 0.5f, 0), Vec3(4, 1, 4), true);
    GameObject* player = f.Actor("Player", Vec3(0, 0.45f, 0));
    GameObject* scope = f.engine.CreateObject("Scope");
    scope->transform().SetParent(&player->transform(), false);
    auto* ball = scope->AddComponent<SphereCollider>();
    ball->isTrigger = true;
    ball->radius = 3.f;
    f.Box("Wall", Vec3(1.5f, 1, 0), Vec3(0.2f, 2, 2));  // inside the scope only
    f.Step(10);
    EXPECT_NEAR(player->transform().position().x, 0.f, 1e-4f);
    EXPECT_NEAR(player->transform().position().z, 0.f, 1e-4f);
}

TEST(PushOut, DynamicBodyIsPushedByAMovingKinematicOne) {
    PhysicsFixture f;
    f.Floor();
    GameObject* player = f.Actor("Player", Vec3(0, 0.45f, 0));
    GameObject* ai = f.Actor("AI", Vec3(-1, 0.45f, 0), true);
    for (int i = 0; i < 20; ++i) {
        ai->transform().Translate(Vec3(0.05f, 0, 0));
        f.Step();
    }
    EXPECT_NEAR(ai->transform().position().x, 0.f, 1e-4f);  // the kinematic one is not pushed
    EXPECT_GE(player->transform().position().x, 0.6f - 2e-3f);
}

TEST(Shapes, SizesFollowLossyScale) {
    PhysicsFixture f;
    GameObject* root = f.engine.CreateObject("Root");
    root->transform().SetLocalScale(Vec3(2, 1, 1));
    GameObject* child = f.engine.CreateObject("Child");
    child->transform().SetParent(&root->transform(), false);
    child->transform().SetLocalScale(Vec3(1, 3, 0.5f));
    auto* box = child->AddComponent<BoxCollider>();
    box->size = Vec3(1, 1, 1);
    box->center = Vec3(0.5f, 0, 0);
    EXPECT_NEAR(box->bounds().extents.x, 1.f, 1e-5f);
    EXPECT_NEAR(box->bounds().extents.y, 1.5f, 1e-5f);
    EXPECT_NEAR(box->bounds().extents.z, 0.25f, 1e-5f);
    EXPECT_NEAR(box->bounds().center.x, 1.f, 1e-5f);  // the centre scales too

    auto* ball = child->AddComponent<SphereCollider>();
    ball->radius = 0.5f;
    EXPECT_NEAR(ball->bounds().extents.x, 1.5f, 1e-5f);  // largest scale component

    auto* cap = child->AddComponent<CapsuleCollider>();
    cap->radius = 0.25f;
    cap->height = 1.f;
    cap->direction = 1;
    EXPECT_NEAR(cap->bounds().extents.y, 1.5f, 1e-5f);   // height × 3
    EXPECT_NEAR(cap->bounds().extents.x, 0.5f, 1e-5f);   // radius × max(2, 0.5)
}

}  // namespace
}  // namespace vt::test
