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
#include "engine/ui/ui.h"
#include "game/match/GameScene.h"
#include "game/menu/TextTable.h"
#include "game/props/PoolManage.h"
#include "game/shared/profile.h"
#include "game/player/Buff.h"
#include "game/props/CreateProps.h"
#include "game/props/Prop.h"
#include "game/props/PropManage.h"

namespace vt {
namespace {

// The level file is read separately from the built scene, and the two are compared.
TEST(LevelProps, EveryPropPointHasASpawnerAndTheLevelItsTablesAndBuffBar) {
    for (const char* name : {"Level0", "Level1", "Level2", "Level3"}) {
        Engine engine;
        // A fixed seed makes the random choices repeat from run to run.
        engine.random().Seed(3);
        engine.EmplaceModule<PhysicsWorld>(engine);
        engine.EmplaceModule<NavWorld>(engine);
        Prefs::Of(engine).SetString(profile::kPlayerIdentity, profile::kHider);
        // Content is registered before LoadScene, which is then given nothing but the level's
        // name.
        content::RegisterContent(engine);
        const content::LevelData data = content::LoadLevelFile(content::LevelFilePath(name));
        engine.LoadScene(name);
        const auto points = engine.FindObjectsOfType<CreateProps>();
        // Fatal, because the loop indexes both lists with one counter. It also means that a level
        // without prop points must have no spawners. The comparison relies on spawners being found
        // in the order of the file.
        ASSERT_EQ(points.size(), data.propPoints.size()) << name;
        for (size_t i = 0; i < points.size(); ++i)
            EXPECT_NEAR(Distance(points[i]->transform().position(), data.propPoints[i]), 0.f, 1e-4f) << name << " " << i;
        EXPECT_NE(engine.Find(profile::kMainCamera)->GetComponent<PropManage>(), nullptr) << name;
        Buff* bar = engine.Find(profile::kGameCanvas)->GetComponent<Buff>();
        ASSERT_NE(bar, nullptr) << name;
        EXPECT_FALSE(bar->buffSlider->activeSelf()) << name;

        // Created straight from the template's path, without the pool, to look at the template
        // itself.
        GameObject* prop = engine.Instantiate(profile::kPropPath, Vec3(0), Quat(1, 0, 0, 0));
        EXPECT_EQ(prop->tag(), profile::kTagProp);
        ASSERT_NE(prop->GetComponent<Prop>(), nullptr);
        EXPECT_TRUE(prop->GetComponent<SphereCollider>()->isTrigger);
    }
}

// The two rule props in a built level, taken by the player: the tip shows
// in the current language for a second, the catch bar changes its picture
// for the lowered goal, the rescue time is stored; the next level is fresh.
TEST(LevelProps, RulePropsShowTheirTipAndTheLoweredGoalOnTheCatchBar) {
    // The tip also tells the two rows apart later: it selects the tip object, the expected effects
    // and the side whose table is compared.
    struct Case {
        const char* role;
        const char* key;
        TextId tip;
    };
    for (const Case& c : {Case{profile::kSeeker, "goalDown", TextId::CatchGoalTip},
                          Case{profile::kHider, "rescueTimeDown", TextId::RescueTimeTip}}) {
        Engine engine;
        engine.random().Seed(3);
        engine.EmplaceModule<PhysicsWorld>(engine);
        engine.EmplaceModule<NavWorld>(engine);
        Prefs& prefs = Prefs::Of(engine);
        prefs.SetString(profile::kPlayerIdentity, c.role);
        content::RegisterContent(engine);
        engine.LoadScene("Level1");
        // Advances in whole frames of 1/60 second. Adding 0.5 rounds to the nearest count, so 0.1
        // gives 6 frames even if the product falls just below 6.
        auto run = [&](float seconds) {
            for (int i = 0, n = static_cast<int>(seconds * 60.f + 0.5f); i < n; ++i) engine.Frame(1.f / 60.f);
        };
        run(0.2f);
        auto* gs = engine.Find(profile::kGameCanvas)->GetComponent<GameScene>();
        auto* manage = engine.Find(profile::kMainCamera)->GetComponent<PropManage>();
        GameObject* tip = (c.tip == TextId::CatchGoalTip ? gs->catchGoalTip : gs->rescueTimeTip).get();
        ASSERT_NE(tip, nullptr);
        Image* back = gs->catchBackground->GetComponent<Image>();
        // Picture and goal are noted before the prop is taken, as both are compared afterwards.
        const auto pictureBefore = back->texture;
        const int goal = gs->catchGoal;
        // Both sides' tables are cut down to one key, so a draw from either can give nothing but
        // the prop under test.
        manage->SeekerProps = manage->HiderProps = {c.key};

        GameObject* player = engine.Find(profile::kPlayer);
        CreateProps* point = engine.FindObjectsOfType<CreateProps>().front();
        GameObject* prop = PoolManage::instance->GetObj(profile::kPropPath);
        prop->transform().SetParent(&point->transform(), false);
        // Set after the parent, so the prop ends up on the player wherever the spawner stands.
        prop->transform().SetPosition(player->transform().position());
        run(0.1f);
        // An inactive prop means it was taken. If it wasn't, the checks below would have nothing
        // to show, so this is fatal.
        ASSERT_FALSE(prop->activeSelf()) << c.key;
        EXPECT_TRUE(tip->activeSelf()) << c.key;
        EXPECT_EQ(tip->GetComponentInChildren<Text>()->text(),
                  TextTable::Of(engine).Get(c.tip, Localization::Current())) << c.key;
        if (c.tip == TextId::CatchGoalTip) {
            EXPECT_EQ(gs->catchGoal, goal - 1);
            EXPECT_EQ(back->texture, gs->catchBackgroundImg1);
            // Guards against the lowered-goal picture having been there from the start.
            EXPECT_NE(back->texture, pictureBefore);
        } else {
            // The rescue prop must leave the catch goal and its picture alone; its effect is the
            // stored time, 1.5 instead of the 2 a new level starts with.
            EXPECT_EQ(gs->catchGoal, goal);
            EXPECT_EQ(back->texture, pictureBefore);
            EXPECT_FLOAT_EQ(prefs.GetFloat(profile::kRescueTime), 1.5f);
        }
        // Together with the earlier 0.1 second this makes 1.2 seconds since the prop was placed,
        // past the one second the tip stays.
        run(1.1f);
        EXPECT_FALSE(tip->activeSelf()) << c.key;

        // The same engine loads the level again, so its Prefs still hold what the first round
        // stored. The new level has to put the rescue time back to 2 itself.
        engine.LoadScene("Level1");
        run(0.1f);
        EXPECT_FLOAT_EQ(prefs.GetFloat(profile::kRescueTime), 2.f) << c.key;
        // PropManage is looked up again because the earlier pointer belongs to the previous scene.
        // Its table was overwritten above with a single key, so matching the initial table shows
        // that the change didn't carry over.
        EXPECT_EQ(engine.Find(profile::kMainCamera)->GetComponent<PropManage>()->Table(
                      c.tip == TextId::CatchGoalTip ? props::Side::Seeker : props::Side::Hider),
                  props::InitialTable(c.tip == TextId::CatchGoalTip ? props::Side::Seeker : props::Side::Hider))
            << c.key;
    }
}

}  // namespace
}  // namespace vt
