/*
 * Leaves a running and a finished match through the scene loader. Each test registers the boot
 * scene first, because the loader's template comes with it, then asks to leave and steps frames
 * until the switch is over. A Ref to the old GameScene shows when that level is really gone, since
 * f.m points at the new match by then.
 */
#include <gtest/gtest.h>

#include "content/scenes/boot_scene.h"
#include "engine/input/input.h"
#include "game/loading/SceneLoader.h"
#include "tests/game/match/match_fixture.h"

namespace vt {
namespace {

using test::MatchFixture;

// Frames until the loader has finished a switch it is running.
void FinishSwitch(MatchFixture& f) {
    // Gives up after 10 s of frames, so a stuck switch fails the checks instead of hanging.
    for (int i = 0; i < 600 && SceneLoader::IsSwitching(); ++i) f.engine.Frame(1.f / 60);
}

TEST(LeavingTheLevel, PauseThenBackSwitchesThroughTheLoaderToTheStandInForMain) {
    MatchFixture f;
    content::RegisterBootScene(f.engine);
    f.Run(6.f);
    GameScene* before = f.m.scene;
    const Ref<GameScene> old = before->ref<GameScene>();
    before->PauseBtnOnclick();
    ASSERT_EQ(f.engine.time().timeScale(), 0.f);
    before->BackBtnOnclick();
    ASSERT_TRUE(SceneLoader::IsSwitching()) << "the loader covers the way back";
    before->BackBtnOnclick();  // a second press changes nothing
    f.engine.Frame(1.f / 60);
    EXPECT_TRUE(old) << "the old level stays until covered";
    FinishSwitch(f);
    EXPECT_FALSE(SceneLoader::IsSwitching());
    EXPECT_FALSE(old) << "a fresh level: \"Main\" stands for a random one";
    EXPECT_EQ(f.engine.activeSceneName(), "Level1");
    // Pausing had set the scale to 0; leaving must undo it.
    EXPECT_EQ(f.engine.time().timeScale(), 1.f);
}

TEST(LeavingTheLevel, AfterTheEndEscapeLeavesAndThePauseButtonDoesNothing) {
    MatchFixture f;
    content::RegisterBootScene(f.engine);
    Input& input = f.engine.EmplaceModule<Input>(f.engine);
    // 5 s of hiding and 45 s of catching, plus 1 s to be past the end.
    f.Run(51.f);
    ASSERT_TRUE(f.m.clock->isGameEnd);
    GameScene* ended = f.m.scene;
    const Ref<GameScene> old = ended->ref<GameScene>();
    ended->PauseBtnOnclick();
    EXPECT_FALSE(ended->isPause);
    EXPECT_EQ(f.engine.time().timeScale(), 1.f);
    EXPECT_FALSE(ended->resultBG->activeSelf());

    input.InjectKey(KeyCode::Escape, true);
    f.Run(1.f / 60.f);
    input.InjectKey(KeyCode::Escape, false);
    EXPECT_TRUE(SceneLoader::IsSwitching());
    FinishSwitch(f);
    EXPECT_FALSE(old);
    EXPECT_FALSE(f.m.clock->isGameEnd) << "a new match";
}

}  // namespace
}  // namespace vt
