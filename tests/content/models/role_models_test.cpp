// The eighteen skin models: all there, each its own look, posed by their
// animation parameters.

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "content/models/role_models.h"
#include "engine/animation/animation.h"
#include "engine/core/engine.h"
#include "engine/render/render.h"
#include "game/props/GetModel.h"
#include "game/shared/profile.h"

namespace vt {
namespace {

// Builds the eighteen role models from their registered prefabs and checks them from two sides.
// The first two tests go through all the indices, comparing part counts and colours and then
// measuring each model at the actor's scale of 7. The last two take model 6, set Animator
// parameters and step frames: with a renderer module the limbs must follow the state, and without
// one the state changes while the leg stays at rest. Each test has its own engine, and the models
// must be registered before one is instantiated.
TEST(RoleModels, EighteenModelsEachWithItsOwnLook) {
    Engine e;
    content::RegisterRoleModels(e);
    std::set<std::string> looks;
    for (int i = 0; i < 18; ++i) {
        const std::string path = profile::RoleModelPath(i);
        ASSERT_TRUE(e.HasPrefab(path)) << path;
        GameObject* m = e.Instantiate(path);
        auto* marker = m->GetComponent<GetModel>();
        ASSERT_TRUE(marker && marker->model) << path;
        Animator* anim = m->GetComponentInChildren<Animator>();
        ASSERT_NE(anim, nullptr) << path;
        for (const char* p : {"isMove", "runSpeed", "isRescue", "isDance"}) EXPECT_TRUE(anim->HasParameter(p)) << path << " " << p;
        std::vector<MeshRenderer*> parts;
        marker->model->GetComponentsInChildren(parts);
        EXPECT_GE(parts.size(), 12u) << path;
        // A look: the part count and the colours, in order.
        std::string look = std::to_string(parts.size());
        // The key holds no shapes or positions, so two models that differ only in those count as
        // the same look. Channels are cut to whole steps: 0.5 becomes 127, and a smaller colour
        // difference within one step is lost.
        for (MeshRenderer* r : parts) {
            const Color c = r->sharedMaterial()->color();
            look += ":" + std::to_string(int(c.r * 255)) + "," + std::to_string(int(c.g * 255)) + "," +
                    std::to_string(int(c.b * 255));
        }
        EXPECT_TRUE(looks.insert(look).second) << path << " looks like another model";
        // Actor scale: about 0.9 units tall once the actor scales it by 7.
        m->transform().SetLocalScale(Vec3(7));
        // This takes the parts' origins, not their vertices, so the limits below are loose; the
        // next test measures the real outline.
        float top = 0.f;
        for (MeshRenderer* r : parts) top = std::max(top, r->transform().position().y);
        EXPECT_GT(top, 0.6f) << path;
        EXPECT_LT(top, 1.5f) << path;
    }
}

// Every vertex of every part, in world space.
template <typename F>
void ForEachVertex(const std::vector<MeshRenderer*>& parts, F&& f) {
    for (const MeshRenderer* r : parts) {
        const Mat4 m = r->transform().localToWorld();
        for (const Vertex& v : r->mesh->vertices) f(Vec3(m * Vec4(v.position, 1.f)));
    }
}

// At actor size every model stands on the floor, fits the actor's capsule
// and the cage (hats and held tools included), and is a person's size.
TEST(RoleModels, EachStandsOnTheFloorWithinTheCapsuleAndTheCage) {
    Engine e;
    content::RegisterRoleModels(e);
    for (int i = 0; i < 18; ++i) {
        const std::string path = profile::RoleModelPath(i);
        GameObject* m = e.Instantiate(path);
        m->transform().SetLocalScale(Vec3(7));
        std::vector<MeshRenderer*> parts;
        m->GetComponentsInChildren(parts);
        // The extremes start far outside any model so that the first vertex replaces them. Reach
        // is the flat distance from the world's vertical axis, so a vertex at x 0.3, z 0.4 gives
        // 0.5.
        float bottom = 1e9f, top = -1e9f, reach = 0.f;
        ForEachVertex(parts, [&](const Vec3& p) {
            bottom = std::min(bottom, p.y);
            top = std::max(top, p.y);
            reach = std::max(reach, std::hypot(p.x, p.z));
        });
        EXPECT_NEAR(bottom, 0.f, 0.005f) << path << ": the feet are not on the floor";
        EXPECT_LE(top, content::kRoleModelMaxHeight) << path;
        EXPECT_GT(top, 0.75f) << path;
        EXPECT_LE(reach, content::kRoleModelMaxReach) << path;
        e.DestroyImmediate(m);
    }
}

TEST(RoleModels, ParametersPoseTheModel) {
    Engine e;
    // Poses are only worked out for frames something draws.
    e.EmplaceModule<HeadlessRenderer>(e);
    content::RegisterRoleModels(e);
    GameObject* m = e.Instantiate(profile::RoleModelPath(6));
    Animator* anim = m->GetComponent<Animator>();
    Transform* legL = m->transform().Find("Mesh")->Find("LegL");
    Transform* armL = m->transform().Find("Mesh")->Find("Body")->Find("ArmL");
    ASSERT_TRUE(legL && armL);
    auto run = [&](int frames) {
        for (int i = 0; i < frames; ++i) e.Frame(1.f / 60.f);
    };
    run(10);
    EXPECT_EQ(anim->GetCurrentStateInfo().name, "Idle");
    anim->SetBool("isMove", true);
    float swing = 0.f;
    // One frame could catch the leg passing through the middle, so the largest swing over half a
    // second is kept.
    for (int i = 0; i < 30; ++i) {
        run(1);
        const float x = legL->localEulerAngles().x;
        // Folds the angle so that a backward swing counts like a forward one: 340 degrees gives
        // 20.
        swing = std::max(swing, std::min(x, 360.f - x));
    }
    EXPECT_EQ(anim->GetCurrentStateInfo().name, "Run");
    EXPECT_GT(swing, 20.f) << "legs swing while running";

    // isMove is still true here, so the dance has to win over the run.
    anim->SetBool("isDance", true);
    run(5);
    EXPECT_EQ(anim->GetCurrentStateInfo().name, "Dance");
    const float z = armL->localEulerAngles().z;
    EXPECT_GT(std::min(z, 360.f - z), 100.f) << "arms up in the dance";
    // Both earlier parameters are cleared first, so the rescue state is checked without competing
    // with them.
    anim->SetBool("isDance", false);
    anim->SetBool("isMove", false);
    anim->SetBool("isRescue", true);
    run(3);
    EXPECT_EQ(anim->GetCurrentStateInfo().name, "Rescue");
}

TEST(RoleModels, RunsThatDrawNothingSkipThePose) {
    Engine e;
    content::RegisterRoleModels(e);
    GameObject* m = e.Instantiate(profile::RoleModelPath(6));
    Transform* legL = m->transform().Find("Mesh")->Find("LegL");
    ASSERT_TRUE(legL);
    // Taken before any frame runs, as the reference for the last check.
    const Quat rest = legL->localRotation();
    m->GetComponent<Animator>()->SetBool("isMove", true);
    for (int i = 0; i < 30; ++i) e.Frame(1.f / 60.f);
    EXPECT_EQ(m->GetComponent<Animator>()->GetCurrentStateInfo().name, "Run") << "the animator still runs";
    // Compared exactly, without a tolerance, because even a slight pose change would mean the
    // skipped work was done.
    EXPECT_EQ(legL->localRotation(), rest);
}

}  // namespace
}  // namespace vt
