// Props in the built levels: a spawner on every prop point of the level
// file, the prop tables on the camera, the buff bar on the match canvas,
// and the prop template the pool hands out.

#include <gtest/gtest.h>

#include "content/content.h"
#include "content/level_data.h"
#include "engine/core/engine.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "engine/render/render.h"
#include "game/shared/profile.h"
#include "game/player/Buff.h"
#include "game/props/CreateProps.h"
#include "game/props/Prop.h"
#include "game/props/PropManage.h"

namespace vt {
namespace {

TEST(LevelProps, EveryPropPointHasASpawnerAndTheLevelItsTablesAndBuffBar) {
    for (const char* name : {"Level0", "Level1", "Level2", "Level3"}) {
        Engine engine;
        engine.random().Seed(3);
        engine.EmplaceModule<PhysicsWorld>(engine);
        engine.EmplaceModule<NavWorld>(engine);
        Prefs::Of(engine).SetString(profile::kPlayerIdentity, profile::kHider);
        content::RegisterContent(engine);
        const content::LevelData data = content::LoadLevelFile(content::LevelFilePath(name));
        engine.LoadScene(name);
        const auto points = engine.FindObjectsOfType<CreateProps>();
        ASSERT_EQ(points.size(), data.propPoints.size()) << name;
        for (size_t i = 0; i < points.size(); ++i)
            EXPECT_NEAR(Distance(points[i]->transform().position(), data.propPoints[i]), 0.f, 1e-4f) << name << " " << i;
        EXPECT_NE(engine.Find(profile::kMainCamera)->GetComponent<PropManage>(), nullptr) << name;
        Buff* bar = engine.Find(profile::kGameCanvas)->GetComponent<Buff>();
        ASSERT_NE(bar, nullptr) << name;
        EXPECT_FALSE(bar->buffSlider->activeSelf()) << name;

        GameObject* prop = engine.Instantiate(profile::kPropPath, Vec3(0), Quat(1, 0, 0, 0));
        EXPECT_EQ(prop->tag(), profile::kTagProp);
        ASSERT_NE(prop->GetComponent<Prop>(), nullptr);
        EXPECT_TRUE(prop->GetComponent<SphereCollider>()->isTrigger);
    }
}

}  // namespace
}  // namespace vt
