// The AI actor templates as the levels create them: their scopes, cone and
// models wired so that a catch, a show and the cone's buffer work end to end.

#include <gtest/gtest.h>

#include "content/models/role_models.h"
#include "content/prefabs/actors.h"
#include "content/prefabs/props.h"
#include "engine/core/engine.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "engine/render/render.h"
#include "game/ai/ConeOfSight.h"
#include "game/ai/HiderAI.h"
#include "game/ai/SeekerAI.h"
#include "game/props/GetModel.h"
#include "game/props/PoolManage.h"
#include "game/shared/profile.h"

namespace vt {
namespace {

class AITemplates : public ::testing::Test {
protected:
    AITemplates() {
        e.random().Seed(3);
        e.EmplaceModule<PhysicsWorld>(e);
        e.EmplaceModule<NavWorld>(e);
        Prefs::Of(e).SetString(profile::kPlayerIdentity, profile::kHider);
        Prefs::Of(e).SetFloat(profile::kRescueTime, 2.f);
        content::RegisterActorPrefabs(e);
        content::RegisterRoleModels(e);
        content::RegisterPropPrefabs(e);
        e.BeginBuild();
        e.CreateObject("PoolManage")->AddComponent<PoolManage>();
        GameObject* floor = e.CreateObject("Floor");
        floor->transform().SetPosition(Vec3(0, -0.5f, 0));
        floor->AddComponent<BoxCollider>()->size = Vec3(30, 1, 30);
        e.EndBuild();
        BuildNavMesh(e, "AITemplates");
    }
    void Run(float seconds) {
        for (int i = 0, n = static_cast<int>(seconds * 60.f); i < n; ++i) e.Frame(1.f / 60.f);
    }
    Engine e;
};

TEST_F(AITemplates, SeekerTemplateCatchesAHiderInFrontAndCagesIt) {
    GameObject* hiderObj = e.Instantiate(profile::kHiderPath, Vec3(0, 0.45f, 1.6f), Euler(0, 180, 0));
    GameObject* seekerObj = e.Instantiate(profile::kSeekerPath, Vec3(0, 0.45f, 0), QuatIdentity());
    auto* hider = hiderObj->GetComponent<HiderAI>();
    auto* seeker = seekerObj->GetComponent<SeekerAI>();
    ASSERT_NE(hider, nullptr);
    ASSERT_NE(seeker, nullptr);
    Run(0.1f);
    ASSERT_TRUE(hider->model);
    ASSERT_TRUE(seeker->model);
    // The hidden hider's mesh is on layer 9 with it, so a seeker's camera skips it.
    GameObject* mesh = hider->model->GetComponentInChildren<GetModel>()->model.get();
    ASSERT_NE(mesh, nullptr);
    Run(2.0f);
    EXPECT_EQ(mesh->layer(), profile::kLayerHiddenHider);
    // Hold the hider still so the catch does not depend on where it roams.
    hider->hiderNav->SetEnabled(false);
    hider->isHideStart = false;
    Run(3.5f);
    EXPECT_TRUE(hider->isBeCaught);
    EXPECT_EQ(mesh->layer(), profile::kLayerCaughtHider);
    ASSERT_TRUE(hider->cage);
    EXPECT_EQ(hider->cage->name(), profile::kCagePath);
}

TEST_F(AITemplates, SeekerConeFeedsItsMaterialOnceCatchingStarts) {
    GameObject* wall = e.CreateObject("Wall");
    wall->transform().SetPosition(Vec3(0, 0.5f, 1.35f));
    wall->AddComponent<BoxCollider>()->size = Vec3(3, 1, 0.2f);
    GameObject* seekerObj = e.Instantiate(profile::kSeekerPath, Vec3(0, 0.45f, 0), QuatIdentity());
    auto* seeker = seekerObj->GetComponent<SeekerAI>();
    Run(5.2f);
    ASSERT_TRUE(seeker->coneOfSightPoint->activeSelf());
    auto* cone = seeker->coneOfSightPoint->GetComponent<ConeOfSight>();
    ASSERT_NE(cone, nullptr);
    ASSERT_NE(cone->m_ConeOfSightMat.get(), nullptr);
    // Facing +Z at the wall 1.25 away: the middle sample reads 0.45, as the shader expects.
    seekerObj->GetComponent<NavMeshAgent>()->SetEnabled(false);
    seekerObj->transform().SetPosition(Vec3(0, 0.45f, 0));
    seekerObj->transform().SetRotation(QuatIdentity());
    Run(0.1f);
    EXPECT_NEAR(cone->m_aDepthBuffer[128], 0.45f, 1e-3f);
    const auto values = cone->m_ConeOfSightMat->material()->GetFloatArray(kSightDepthBuffer);
    ASSERT_EQ(values.size(), 256u);
    EXPECT_EQ(values[128], cone->m_aDepthBuffer[128]);
}

}  // namespace
}  // namespace vt
