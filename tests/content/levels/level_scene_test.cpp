// The level scenes built from their files with the real content: what the
// scene holds, and a whole match run headless to its end.

#include <gtest/gtest.h>

#include "content/content.h"
#include "content/level_data.h"
#include "content/scenes/level_scene.h"
#include "engine/core/engine.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "engine/render/render.h"
#include "game/ai/HiderAI.h"
#include "game/ai/SeekerAI.h"
#include "game/match/GameCountdown.h"
#include "game/match/GameScene.h"
#include "game/menu/AudioManage.h"
#include "game/player/PlayerControler.h"
#include "game/props/EscapePointManage.h"
#include "game/shared/profile.h"

namespace vt {
namespace {

// Loads shipped levels into a headless engine and checks both the starting scene and a match
// stepped to its end. The tests share one fixture engine, which gtest builds afresh for each of
// them, so no level or preference carries over. A test that needs a level calls Load first, then
// steps time with Run and reads components found by object name. The navigation test stands apart
// with its own engine per level, and the last test checks how a faulty level is reported.
class LevelScene : public ::testing::Test {
protected:
    // The fixed default seed makes a run repeatable, since the AI match is played out for real.
    void Load(const char* scene, const char* role, uint64_t seed = 11) {
        engine.random().Seed(seed);
        engine.EmplaceModule<PhysicsWorld>(engine);
        engine.EmplaceModule<NavWorld>(engine);
        // The role goes into the preferences before the scene loads, because the loaded actors and
        // camera mask depend on it: the same kind of level gives six AI hiders to a seeker and
        // five plus an AI seeker to a hider.
        Prefs::Of(engine).SetString(profile::kPlayerIdentity, role);
        content::RegisterContent(engine);
        engine.LoadScene(scene);
    }
    // Turns seconds into fixed steps of 1/60 s. The added half rounds to the nearest frame, so 4.9
    // s gives 294 frames even if the float product lands just under 294.
    void Run(float seconds) {
        for (int i = 0, n = static_cast<int>(seconds * 60.f + 0.5f); i < n; ++i) engine.Frame(1.f / 60.f);
    }
    int Count(const char* tag) { return static_cast<int>(engine.FindAllWithTag(tag).size()); }
    Engine engine;
};

TEST_F(LevelScene, EveryLevelFileIsAScene) {
    content::RegisterContent(engine);
    for (const char* name : {"Level0", "Level1", "Level2", "Level3"}) EXPECT_TRUE(engine.HasScene(name)) << name;
}

TEST_F(LevelScene, APlayingLevelHoldsTheMatchAndItsActors) {
    Load("Level1", profile::kSeeker);
    for (const char* name : {profile::kGameCanvas, profile::kGameCountdown, profile::kMoneyManage, profile::kPlayer,
                             profile::kMainCamera, profile::kEscapePointManage, profile::kAudioManage,
                             profile::kPauseButton, "PoolManage", "IdentityManage"})
        EXPECT_NE(engine.Find(name), nullptr) << name;
    EXPECT_NE(engine.Find(profile::kPlayer)->GetComponent<PlayerControler>(), nullptr);
    // The player is the seeker here, so no AI takes that role; with the six hiders that makes
    // seven actors, the same total as in the hider test below.
    EXPECT_EQ(engine.FindObjectsOfType<HiderAI>().size(), 6u);
    EXPECT_EQ(engine.FindObjectsOfType<SeekerAI>().size(), 0u);
    EXPECT_EQ(Camera::Main(engine)->cullingMask, profile::kMaskSeekerCamera);
    EXPECT_GE(Count(profile::kTagCoin), 5);
    EXPECT_TRUE(NavWorld::Get(engine).hasMesh());
    auto* escape = engine.Find(profile::kEscapePointManage)->GetComponent<EscapePointManage>();
    EXPECT_GE(escape->areaPoints.size(), 4u);
    // The audio object survives the level.
    EXPECT_EQ(engine.Find(profile::kAudioManage)->sceneId(), 0);
}

TEST_F(LevelScene, AHiderPlayerSharesTheLevelWithFiveHidersAndASeeker) {
    Load("Level2", profile::kHider);
    EXPECT_EQ(engine.FindObjectsOfType<HiderAI>().size(), 5u);
    EXPECT_EQ(engine.FindObjectsOfType<SeekerAI>().size(), 1u);
    EXPECT_EQ(Camera::Main(engine)->cullingMask, profile::kMaskEverything);
}

TEST_F(LevelScene, AMatchRunsItsHidePhaseAndClockToTheEnd) {
    Load("Level1", profile::kSeeker);
    auto* clock = engine.Find(profile::kGameCountdown)->GetComponent<GameCountdown>();
    auto* scene = engine.Find(profile::kGameCanvas)->GetComponent<GameScene>();
    // 294 frames stop just short of the 5 s hide phase; the 12 after them reach 306, or 5.1 s, so
    // the change must fall between the two checks.
    Run(4.9f);
    EXPECT_FALSE(clock->isCatchStart);
    Run(0.2f);
    EXPECT_TRUE(clock->isCatchStart);
    Run(44.f);
    // At 49.1 s the clock must still be going. The scene may have ended early, but only with every
    // hider caught, so a quick seeker does not fail the test.
    EXPECT_FALSE(clock->isGameEnd || (scene->isGameEnd && scene->catchNum < scene->hiderNum));
    // This brings the total to 50.6 s, so the clock has to end within the last 1.5 s.
    Run(1.5f);
    EXPECT_TRUE(clock->isGameEnd);
    EXPECT_FALSE(scene->outcome().empty());
    EXPECT_TRUE(scene->outcome() == "win" || scene->outcome() == "lose");
    // Who wins is left open, but the result must agree with the catch count in both directions:
    // reaching the goal is a win, and falling short is a loss.
    EXPECT_EQ(scene->outcome() == "win", scene->catchNum >= scene->catchGoal);
}

TEST_F(LevelScene, TheBonusLevelHasNoAIActorsAndAShortClock) {
    Load("Level0", profile::kHider);
    EXPECT_EQ(engine.FindObjectsOfType<HiderAI>().size(), 0u);
    EXPECT_EQ(engine.FindObjectsOfType<SeekerAI>().size(), 0u);
    EXPECT_GE(Count(profile::kTagCoin), 20);
    auto* clock = engine.Find(profile::kGameCountdown)->GetComponent<GameCountdown>();
    Run(5.5f);
    // 5.5 s played and 14.5 s left make a 20 s clock that counts from the start, with no 5 s hide
    // phase held back. The tolerance of 0.1 s is six frames.
    EXPECT_NEAR(clock->countdownTime, 14.5f, 0.1f);
    Run(15.f);
    EXPECT_EQ(engine.Find(profile::kGameCanvas)->GetComponent<GameScene>()->outcome(), "reward");
}

// The seeker must be able to walk to every area point and every hider's
// spawn: a wall placed a little too close, or a coarser navigation mesh,
// can seal a passage without any other test noticing.
TEST(LevelNavigation, EveryAreaPointAndSpawnIsReachable) {
    for (const char* scene : {"Level1", "Level2", "Level3"}) {
        SCOPED_TRACE(scene);
        Engine engine;
        engine.EmplaceModule<PhysicsWorld>(engine);
        engine.EmplaceModule<NavWorld>(engine);
        Prefs::Of(engine).SetString(profile::kPlayerIdentity, profile::kSeeker);
        content::RegisterContent(engine);
        engine.LoadScene(scene);
        engine.Frame(1.f / 60.f);
        // The file is read a second time to get the authored positions directly, without searching
        // the built scene for them.
        const content::LevelData level = content::LoadLevelFile(content::LevelFilePath(scene));
        NavWorld& nav = NavWorld::Get(engine);
        // Every path starts at the seeker's spawn, so one sealed passage shows up as a missing
        // path to each point behind it.
        const Vec3 from = level.seekerSpawn.position;
        for (const Vec3& p : level.areaPoints)
            EXPECT_TRUE(nav.PathLength(from, p).has_value()) << "area point " << p.x << "," << p.z;
        for (const content::LevelPoint& h : level.hiderSpawns)
            EXPECT_TRUE(nav.PathLength(from, h.position).has_value()) << "hider spawn " << h.position.x << "," << h.position.z;
    }
}

TEST_F(LevelScene, ABrokenLevelFileIsRefusedWithItsName) {
    content::RegisterContent(engine);
    // Parsing sits inside the builder, so the error is raised by LoadScene and has to pass through
    // the engine with its type intact for the catch below to see it.
    engine.RegisterScene("Level77", [](Engine& e) {
        content::BuildLevelScene(e, content::ParseLevel("{\"name\": \"Level77\"}", "Level77.json"));
    });
    try {
        engine.LoadScene("Level77");
        // Reached only when loading succeeds, which would otherwise let the test pass without
        // checking anything.
        ADD_FAILURE();
    } catch (const content::LevelError& err) {
        EXPECT_EQ(err.file(), "Level77.json");
        EXPECT_EQ(err.field(), "theme");
    }
}

}  // namespace
}  // namespace vt
