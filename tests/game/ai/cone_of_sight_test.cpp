// The sight cone's depth buffer: what the fan sees, in the shader's units.

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "game/ai/ConeOfSight.h"

namespace vt {
namespace {

class ConeOfSightTest : public ::testing::Test {
protected:
    ConeOfSightTest() {
        engine.EmplaceModule<PhysicsWorld>(engine);
        engine.BeginBuild();
        GameObject* o = engine.CreateObject("ConeOfSightPoint");
        o->transform().SetPosition(Vec3(0, 0.45f, 0));
        // The fan is centred on local +X: turned -90 degrees it looks along +Z.
        o->transform().SetEulerAngles(Vec3(0, -90, 0));
        cone = o->AddComponent<ConeOfSight>();
        renderer = o->AddComponent<MeshRenderer>(Mesh::ConeFan(90.f, 1.f),
                                                 std::make_shared<Material>(Color::White(), kShaderSightCone));
        cone->m_ConeOfSightMat = renderer;
        engine.EndBuild();
    }

    // A solid box whose near face (towards the cone) lies `near` units ahead along +Z.
    GameObject* Wall(float near, int layer = 0, float x = 0.f, float width = 0.5f) {
        engine.BeginBuild();
        GameObject* w = engine.CreateObject("Wall");
        w->SetLayer(layer);
        w->transform().SetPosition(Vec3(x, 0.5f, near + 0.1f));
        w->AddComponent<BoxCollider>()->size = Vec3(width, 1.f, 0.2f);
        engine.EndBuild();
        return w;
    }

    // An actor capsule (radius 0.3) whose near side lies `near` ahead along +Z.
    GameObject* Actor(float near, int layer) {
        engine.BeginBuild();
        GameObject* a = engine.CreateObject("Hider");
        a->SetLayer(layer);
        a->transform().SetPosition(Vec3(0, 0.45f, near + 0.3f));
        auto* rb = a->AddComponent<Rigidbody>();
        rb->constraints = kFreezeAll;
        rb->useGravity = false;
        auto* c = a->AddComponent<CapsuleCollider>();
        c->radius = 0.3f;
        c->height = 0.9f;
        engine.EndBuild();
        return a;
    }

    void Step(int frames = 3) {
        for (int i = 0; i < frames; ++i) engine.Frame(0.02f);
    }

    Engine engine;
    ConeOfSight* cone = nullptr;
    MeshRenderer* renderer = nullptr;
};

TEST_F(ConeOfSightTest, ObstacleDistanceScalesToPointNineAtRange) {
    struct Case {
        float range, near, expected;
    };
    const Case cases[] = {
        {2.5f, 1.25f, 0.45f},   // half the range
        {2.5f, 2.5f, 0.9f},     // exactly at the range
        {2.5f, 5.0f, 1.8f},     // beyond the range: not clamped
        {4.0f, 1.0f, 0.225f},   // vision buff
    };
    GameObject* wall = nullptr;
    for (const Case& c : cases) {
        if (wall) engine.DestroyImmediate(wall);
        wall = Wall(c.near);
        cone->MaxDistance = c.range;
        Step();
        EXPECT_NEAR(cone->m_aDepthBuffer[128], c.expected, 1e-4f) << "range " << c.range << " near " << c.near;
    }
}

TEST_F(ConeOfSightTest, NothingAheadReadsMinusOne) {
    Step();
    for (float d : cone->m_aDepthBuffer) EXPECT_EQ(d, -1.f);
}

TEST_F(ConeOfSightTest, IgnoredLayersBlankTheDirectionInsteadOfSeeingThrough) {
    Wall(2.0f);
    struct Case {
        int layer;
        bool blank;
    };
    // Hidden hider, seeker, see-through level object and open door blank the
    // sample; a shown or a caught hider is seen like any obstacle.
    const Case cases[] = {{9, true}, {8, true}, {12, true}, {13, true}, {10, false}, {11, false}, {0, false}};
    for (const Case& c : cases) {
        GameObject* a = Actor(1.0f, c.layer);
        Step();
        if (c.blank) {
            EXPECT_EQ(cone->m_aDepthBuffer[128], -1.f) << "layer " << c.layer;
        } else {
            EXPECT_NEAR(cone->m_aDepthBuffer[128], 1.0f / 2.5f * 0.9f, 1e-3f) << "layer " << c.layer;
        }
        engine.DestroyImmediate(a);
    }
}

TEST_F(ConeOfSightTest, SamplesSweepFromTheLeftEdgeToTheRightEdge) {
    // A narrow post ahead and to the left (world -X) of the cone's facing.
    Wall(1.0f, 0, -1.0f, 0.2f);
    Step();
    const auto& b = cone->m_aDepthBuffer;
    // Sample 0 looks 45 degrees left of the facing, sample 255 almost 45 right.
    int firstSeen = -1, lastSeen = -1;
    for (int i = 0; i < ConeOfSight::BUFFER_SIZE; ++i)
        if (b[i] >= 0.f) {
            if (firstSeen < 0) firstSeen = i;
            lastSeen = i;
        }
    ASSERT_GE(firstSeen, 0);
    EXPECT_LT(lastSeen, 128);
    EXPECT_EQ(b[128], -1.f);
    EXPECT_EQ(b[255], -1.f);
    // The post's centre (-1, 1.1) lies 42.3 degrees left: near sample 128 - 42.3 / 90 * 256.
    const int centre = (firstSeen + lastSeen) / 2;
    EXPECT_NEAR(centre, 128 - 42.27 / 90.0 * 256.0, 6.0);
}

TEST_F(ConeOfSightTest, MaterialReceivesTheBufferEveryStepAndSpinFollowsRotSpeed) {
    Wall(1.25f);
    cone->rotSpeed = 50.f;  // degrees per second
    const float yaw0 = cone->transform().eulerAngles().y;
    const uint64_t steps0 = engine.time().fixedStepCount();
    Step(10);
    const auto values = renderer->material()->GetFloatArray(kSightDepthBuffer);
    ASSERT_EQ(values.size(), 256u);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(values[i], cone->m_aDepthBuffer[i]);
    const float turned = static_cast<float>(engine.time().fixedStepCount() - steps0) * 50.f * 0.02f;
    float yaw = cone->transform().eulerAngles().y - yaw0;
    if (yaw < 0) yaw += 360.f;
    EXPECT_NEAR(yaw, turned, 1e-2f);
}

TEST(ConeOfSightVector, GetVectorIsFlatAtTheGivenAngle) {
    const Vec3 v = ConeOfSight::GetVector(kDeg2Rad * 90.f, 2.f);
    EXPECT_NEAR(v.x, 0.f, 1e-6f);
    EXPECT_EQ(v.y, 0.f);
    EXPECT_NEAR(v.z, 2.f, 1e-6f);
}

}  // namespace
}  // namespace vt
