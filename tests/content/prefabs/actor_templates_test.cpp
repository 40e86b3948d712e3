// The actor templates' parts, as the level builder and the actor code
// expect them.

#include <gtest/gtest.h>

#include <cmath>

#include "content/prefabs/actors.h"
#include "content/prefabs/parts.h"
#include "content/prefabs/props.h"
#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "game/ai/ConeOfSight.h"
#include "game/ai/HiderAI.h"
#include "game/ai/SeekerAI.h"
#include "game/player/PlayerControler.h"
#include "game/props/Reclaim.h"
#include "game/shared/profile.h"

namespace vt {
namespace {

// World direction (flat, unit) of a direction in an object's local space,
// through its full matrix (the cone's node is scaled flat).
Vec3 FlatWorldDirection(Transform& t, const Vec3& local) {
    // A w of 0 leaves out the object's position, so only its rotation and scale act on the
    // direction. Dropping y and normalizing then removes the length that the scale brought in.
    const Vec4 w = t.localToWorld() * Vec4(local, 0.f);
    return SafeNormalize(Vec3(w.x, 0.f, w.z));
}

// The drawn fan's first edge must lie where the sight cone's sample 0
// looks, or the cut-off at walls would be drawn mirrored.
TEST(ActorTemplates, TheDrawnFanAndTheSightSamplesAgree) {
    // Several headings are tried, since a mirrored or wrongly signed angle could happen to match
    // at one of them.
    for (float yaw : {0.f, 90.f, 200.f}) {
        Engine e;
        content::RegisterActorPrefabs(e);
        GameObject* seeker = e.Instantiate(profile::kSeekerPath, Vec3(0, 0.45f, 0), Euler(0, yaw, 0));
        SeekerAI* ai = seeker->GetComponent<SeekerAI>();
        ConeOfSight* cone = ai->coneOfSightPoint->GetComponent<ConeOfSight>();
        // Both pointers are followed below, so a missing one has to end the test here.
        ASSERT_TRUE(cone && cone->m_ConeOfSightMat);
        Transform& fan = cone->m_ConeOfSightMat->transform();
        const float half = cone->SightAngle * 0.5f * kDeg2Rad;
        // In the fan's own space the middle lies along +x and the first edge half the sight angle
        // towards +z; a 60 degree fan would start at (0.87, 0, 0.5).
        const Vec3 firstEdge = FlatWorldDirection(fan, Vec3(std::cos(half), 0, std::sin(half)));
        const Vec3 middle = FlatWorldDirection(fan, Vec3(1, 0, 0));
        // Sample 0 of the cone, as it casts it.
        const float first = cone->transform().eulerAngles().y - cone->SightAngle * 0.5f;
        // Yaw turns +x towards -z, while cos and sin turn it towards +z, hence the minus. A first
        // angle of 90 gives theta -90 and the direction (0, 0, -1).
        const float theta = -first * kDeg2Rad;
        const Vec3 sample0(std::cos(theta), 0, std::sin(theta));
        // For unit vectors a dot product above 0.999 means they are within about 2.6 degrees of
        // each other.
        EXPECT_GT(glm::dot(firstEdge, sample0), 0.999f) << yaw;
        EXPECT_GT(glm::dot(middle, seeker->transform().forward()), 0.999f) << "the fan looks ahead, yaw " << yaw;
        // Drawn size: the sight range at the cone's scale.
        const Vec4 rim = fan.localToWorld() * Vec4(content::kConeRadius, 0, 0, 0);
        EXPECT_NEAR(glm::length(Vec3(rim)), 2.5f, 1e-3f);
    }
}

TEST(ActorTemplates, ActorsHaveTheirTagsLayersBodiesAndLabels) {
    Engine e;
    content::RegisterActorPrefabs(e);
    GameObject* hider = e.Instantiate(profile::kHiderPath);
    EXPECT_EQ(hider->tag(), profile::kTagHider);
    EXPECT_EQ(hider->layer(), profile::kLayerHiddenHider);
    HiderAI* h = hider->GetComponent<HiderAI>();
    ASSERT_TRUE(h && h->hiderName && h->scope && h->hiderNav && h->rescueCanvas);
    // The label shares the body's layer, so a camera mask that leaves out the hidden hider leaves
    // out its name too.
    EXPECT_EQ(h->hiderName->layer(), profile::kLayerHiddenHider);
    EXPECT_EQ(h->scope->tag(), profile::kTagHiderScope);
    EXPECT_TRUE(h->scope->GetComponent<SphereCollider>()->isTrigger);
    auto* capsule = hider->GetComponent<CapsuleCollider>();
    ASSERT_NE(capsule, nullptr);
    EXPECT_FLOAT_EQ(capsule->radius, 0.3f);
    EXPECT_FLOAT_EQ(capsule->height, 0.9f);
    // The AI hider's body is kinematic, so contacts do not push it; the player's, checked at the
    // end, is not.
    EXPECT_TRUE(hider->GetComponent<Rigidbody>()->isKinematic);

    GameObject* seeker = e.Instantiate(profile::kSeekerPath);
    EXPECT_EQ(seeker->tag(), profile::kTagSeeker);
    SeekerAI* s = seeker->GetComponent<SeekerAI>();
    ASSERT_TRUE(s && s->SeekerName && s->scope && s->seekerNav && s->coneOfSight && s->coneOfSightPoint);
    EXPECT_EQ(s->scope->tag(), profile::kTagSeekerScope);
    // The scope at the seeker's scale 12 reaches as far as the sight.
    EXPECT_NEAR(s->scope->GetComponent<SphereCollider>()->radius * 12.f, 2.5f, 1e-5f);

    // Unlike the AI actors, the player comes from a build function that takes its position, not
    // from a prefab path.
    GameObject* player = content::BuildPlayer(e, Vec3(1, 0.45f, 2));
    EXPECT_EQ(player->name(), profile::kPlayer);
    PlayerControler* pc = player->GetComponent<PlayerControler>();
    ASSERT_TRUE(pc && pc->playerName && pc->scope && pc->rescueCanvas && pc->coneOfSight && pc->coneOfSightPoint);
    EXPECT_FALSE(player->GetComponent<Rigidbody>()->isKinematic) << "the player is pushed out of walls";
}

TEST(PropTemplates, PooledThingsCarryTheirParts) {
    Engine e;
    content::RegisterPropPrefabs(e);
    for (const char* fx : {profile::kGetPropEffectPath, profile::kCatchSmokePath, profile::kRescueEffectPath,
                           profile::kGetCoinEffectPath}) {
        GameObject* o = e.Instantiate(fx);
        EXPECT_NE(o->GetComponent<ParticleSystem>(), nullptr) << fx;
        ASSERT_NE(o->GetComponent<Reclaim>(), nullptr) << fx;
        EXPECT_FLOAT_EQ(o->GetComponent<Reclaim>()->reclaimWatingTime, 1.f);
    }
    GameObject* prop = e.Instantiate(profile::kPropPath);
    EXPECT_EQ(prop->tag(), profile::kTagProp);
    EXPECT_TRUE(prop->GetComponent<SphereCollider>()->isTrigger);
    GameObject* cage = e.Instantiate(profile::kCagePath);
    // Twelve bars, a knob and two rings in two draws: one mesh per colour.
    std::vector<MeshRenderer*> parts;
    cage->GetComponentsInChildren(parts);
    ASSERT_EQ(parts.size(), 2u);
    int triangles = 0;
    for (MeshRenderer* r : parts) triangles += r->mesh->triangleCount();
    EXPECT_GE(triangles, 12 * content::ThinCylinder()->triangleCount() + 2 * content::UnitCylinder()->triangleCount());
    EXPECT_GT(parts[1]->mesh->boundsMax().y, 1.f) << "the bars stand a cage high";
    GameObject* coin = content::BuildCoin(e, Vec3(2, 0, 3));
    EXPECT_EQ(coin->tag(), profile::kTagCoin);
    EXPECT_TRUE(coin->GetComponent<SphereCollider>()->isTrigger);
}

}  // namespace
}  // namespace vt
