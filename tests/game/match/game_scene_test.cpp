// The match controller: the catch count against the number of hiders, the
// lowered goal and its tip, pausing and continuing with the time scale, the
// back key, and the in-match coin counter.

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "tests/game/match/match_fixture.h"

namespace vt {
namespace {

using test::MatchFixture;

// The goal starts at 4, as lowering it by one gives 3 in the CatchGoal test, and the fixture's
// catch bar goes up to 6. Five catches therefore meet the goal without ending anything, and the
// sixth stops the controller and the clock together, long before time runs out.
TEST(CatchCount, TheSixthSimultaneousCatchEndsTheMatchAndNotBefore) {
    MatchFixture f;
    f.Run(6.f);
    GameScene& gs = *f.m.scene;
    // Five up, one down and one up leave 5. A controller that added up catches and ignored rescues
    // would already read 6 and end the match here.
    for (int i = 0; i < 5; ++i) gs.ChangeCatchNum(1);
    gs.ChangeCatchNum(-1);  // a rescue brings the count back down
    gs.ChangeCatchNum(1);
    EXPECT_EQ(gs.catchNum, 5);
    EXPECT_FALSE(gs.isGameEnd);
    EXPECT_FALSE(f.m.clock->isGameEnd);
    EXPECT_FLOAT_EQ(f.m.catchBar->value(), 5.f);
    f.Run(1.f);
    EXPECT_TRUE(gs.outcome().empty()) << "meeting the goal alone does not end the match";

    gs.ChangeCatchNum(1);
    EXPECT_TRUE(gs.isGameEnd);
    EXPECT_TRUE(f.m.clock->isGameEnd);
    EXPECT_EQ(gs.outcome(), "win");
    EXPECT_FLOAT_EQ(f.m.catchBar->value(), 6.f);
    // Six caught is two over the goal of 4, at 100 coins for each extra hider.
    EXPECT_EQ(gs.overfulfillRewardSum, 200);
}

// The same full count that wins for a seeker loses here, because the outcome is read from the side
// of the stored role.
TEST(CatchCount, AllCaughtIsALossForAHiderPlayer) {
    MatchFixture f("Level1", profile::kHider);
    f.Run(6.f);
    for (int i = 0; i < 6; ++i) f.m.scene->ChangeCatchNum(1);
    EXPECT_EQ(f.m.scene->outcome(), "lose");
}

// With the goal at 4, a seeker wins with exactly 4 caged and loses with 3, and a hider player gets
// the opposite result. Level0 gives "reward" for both roles, whether the count is 0 or above the
// goal, so the scene name is decided before the goal.
TEST(CatchCount, OutcomeAtTheClockFollowsTheGoal) {
    const struct {
        const char* scene;
        const char* role;
        int caged;
        const char* outcome;
    } cases[] = {{"Level1", profile::kSeeker, 4, "win"},  {"Level1", profile::kSeeker, 3, "lose"},
                 {"Level1", profile::kHider, 4, "lose"},  {"Level1", profile::kHider, 0, "win"},
                 {"Level0", profile::kSeeker, 0, "reward"}, {"Level0", profile::kHider, 5, "reward"}};
    for (const auto& c : cases) {
        MatchFixture f(c.scene, c.role);
        f.Run(1.f);
        // No case cages six, since that would end the match at once and the clock would decide
        // nothing.
        for (int i = 0; i < c.caged; ++i) f.m.scene->ChangeCatchNum(1);
        // With the first second this makes 56 s, past the 51 s at which the Pause tests find the
        // match over.
        f.Run(55.f);
        EXPECT_EQ(f.m.scene->outcome(), c.outcome) << c.scene << " " << c.role << " " << c.caged;
        f.Run(2.1f);
        // The std::string wrapper makes == compare the text. Two const char pointers would compare
        // addresses.
        const Ref<GameObject>& panel = std::string(c.outcome) == "win"    ? f.m.scene->winPanel
                                       : std::string(c.outcome) == "lose" ? f.m.scene->losePanel
                                                                          : f.m.scene->rewardPanel;
        // The fixture builds the three panels at scale 0, so a scale above one half shows that
        // this panel was opened. The 2.1 s before it leave time for that.
        EXPECT_GT(panel->transform().localScale().x, 0.5f) << c.scene << " " << c.role << " " << c.caged;
    }
}

TEST(CatchGoal, LoweringSwapsTheBarPicturesAndTheTipShowsForOneSecond) {
    const struct {
        const char* stored;
        LanguageType shown;
    } cases[] = {{"Chinese", LanguageType::Chinese},
                 {"English", LanguageType::English},
                 {"Arabic", LanguageType::Arabic},
                 {"Hindi", LanguageType::Hindi}};
    for (const auto& c : cases) {
        MatchFixture f("Level1", profile::kSeeker, c.stored);
        f.Run(6.f);
        GameScene& gs = *f.m.scene;
        gs.ChangeCatchGoal(-1);
        gs.ShowCatchGoalTip();
        EXPECT_EQ(gs.catchGoal, 3);
        // The replacement textures are separate objects of the same size, so this checks which
        // picture is set and not what it looks like.
        EXPECT_EQ(f.m.catchBack->texture, gs.catchBackgroundImg1);
        EXPECT_EQ(f.m.catchFill->texture, gs.catchFillImg1);
        GameObject* tip = gs.catchGoalTip.get();
        ASSERT_TRUE(tip->activeSelf());
        EXPECT_EQ(tip->GetComponentInChildren<Text>()->text(), TextTable::Of(f.engine).Get(TextId::CatchGoalTip, c.shown))
            << c.stored;
        // The tip must still show after 54 frames and be gone after 66, which brackets the one
        // second from both sides.
        f.Run(0.9f);
        EXPECT_TRUE(tip->activeSelf());
        f.Run(0.2f);
        EXPECT_FALSE(tip->activeSelf());

        // With the goal at 3, three caged hiders win at the clock.
        for (int i = 0; i < 3; ++i) gs.ChangeCatchNum(1);
        // This passes 52 s in total. Three caged would lose against the starting goal of 4, so a
        // win proves that the lowered goal is the one used at the end.
        f.Run(45.f);
        EXPECT_EQ(gs.outcome(), "win");
    }
}

// The stored language may be a full name or a short code such as "zh" or "ar". A value that
// matches no language falls back to English.
TEST(RescueTimeTip, ShowsInTheLanguageForOneSecond) {
    const struct {
        const char* stored;
        LanguageType shown;
    } cases[] = {{"zh", LanguageType::Chinese}, {"English", LanguageType::English}, {"ar", LanguageType::Arabic},
                 {"Hindi", LanguageType::Hindi}, {"Klingon", LanguageType::English}};
    for (const auto& c : cases) {
        MatchFixture f("Level1", profile::kHider, c.stored);
        f.Run(0.1f);
        f.m.scene->ShowRescueTimeTip();
        GameObject* tip = f.m.scene->rescueTimeTip.get();
        EXPECT_EQ(tip->GetComponentInChildren<Text>()->text(), TextTable::Of(f.engine).Get(TextId::RescueTimeTip, c.shown))
            << c.stored;
        f.Run(1.1f);
        EXPECT_FALSE(tip->activeSelf());
    }
}

// isPause and the time scale change together on pausing but apart on continuing: isPause drops at
// once, while time stays at 0 until the fade has finished. Code that needs to know whether the
// match is moving must therefore look at the time scale.
TEST(Pause, StopsTimeShowsThePanelAndContinueRestoresTimeOnlyAfterItsFade) {
    MatchFixture f;
    f.Run(6.f);
    GameScene& gs = *f.m.scene;
    gs.PauseBtnOnclick();
    EXPECT_TRUE(gs.isPause);
    EXPECT_EQ(f.engine.time().timeScale(), 0.f);
    EXPECT_TRUE(gs.resultBG->activeSelf());
    f.Run(0.6f);  // the panel's tweens run on real time
    EXPECT_NEAR(gs.pausePanel->transform().localScale().x, 1.f, 1e-4f);
    EXPECT_NEAR(gs.resultBG->GetComponent<Image>()->color.a, 0.5f, 1e-4f);
    EXPECT_NEAR(gs.moneySumText->color.a, 1.f, 1e-4f);

    gs.ContinutBtnOnclick();
    EXPECT_FALSE(gs.isPause);
    f.Run(0.4f);
    EXPECT_EQ(f.engine.time().timeScale(), 0.f) << "time comes back when the fade is done";
    f.Run(0.2f);
    EXPECT_EQ(f.engine.time().timeScale(), 1.f);
    EXPECT_FALSE(gs.resultBG->activeSelf());
    EXPECT_NEAR(gs.pausePanel->transform().localScale().x, 0.f, 1e-4f);
}

// The first continue would set the time scale back to 1 at the end of its fade. The second pause
// comes 0.2 s into that fade and has to cancel this, or the match would run on behind an open
// pause panel. The full second afterwards outlasts the fade, so a leftover callback would show.
TEST(Pause, PausingAgainDuringTheContinueFadeStaysPaused) {
    MatchFixture f;
    f.Run(6.f);
    GameScene& gs = *f.m.scene;
    gs.PauseBtnOnclick();
    f.Run(0.6f);
    gs.ContinutBtnOnclick();
    f.Run(0.2f);
    gs.PauseBtnOnclick();
    f.Run(1.f);
    EXPECT_TRUE(gs.isPause);
    EXPECT_EQ(f.engine.time().timeScale(), 0.f);
    EXPECT_TRUE(gs.resultBG->activeSelf());
}

TEST(Pause, TheBackKeyPausesWhileTheClockRunsAndNotAfterTheEnd) {
    MatchFixture f;
    Input& input = f.engine.EmplaceModule<Input>(f.engine);
    f.Run(6.f);
    input.InjectKey(KeyCode::Escape, true);
    f.Run(1.f / 60.f);
    input.InjectKey(KeyCode::Escape, false);
    EXPECT_TRUE(f.m.scene->isPause);
    EXPECT_EQ(f.engine.time().timeScale(), 0.f);

    // A second match with its own engine, because the first one is now paused and its clock would
    // not reach the end.
    MatchFixture g;
    Input& input2 = g.engine.EmplaceModule<Input>(g.engine);
    g.Run(51.f);
    ASSERT_TRUE(g.m.clock->isGameEnd);
    input2.InjectKey(KeyCode::Escape, true);
    g.Run(2.f / 60.f);
    EXPECT_FALSE(g.m.scene->isPause);
    EXPECT_EQ(g.engine.time().timeScale(), 1.f);
}

TEST(Pause, APadsStartPausesAndGoesOnButNotAfterTheEnd) {
    MatchFixture f;
    Input& input = f.engine.EmplaceModule<Input>(f.engine);
    input.InjectGamepadAdded(3);
    // Presses always go into f's input; the argument only selects whose frames run. The second
    // match below therefore injects through input2. The release gets a frame of its own, so the
    // next press starts from a button that is up.
    auto press = [&](MatchFixture& m) {
        input.InjectGamepadButton(3, GamepadButton::Start, true);
        m.Run(1.f / 60.f);
        input.InjectGamepadButton(3, GamepadButton::Start, false);
        m.Run(1.f / 60.f);
    };
    f.Run(6.f);
    press(f);
    EXPECT_TRUE(f.m.scene->isPause);
    EXPECT_EQ(f.engine.time().timeScale(), 0.f);
    // The same button continues a paused match, and isPause is already false while time is still
    // stopped.
    press(f);
    EXPECT_FALSE(f.m.scene->isPause);
    f.Run(1.f);  // the dimmer's fade, in unscaled time
    EXPECT_EQ(f.engine.time().timeScale(), 1.f);

    // The panels take key focus only while paused or over.
    auto* canvas = f.m.scene->GetComponent<Canvas>();
    EXPECT_FALSE(canvas->navigable);
    press(f);
    EXPECT_TRUE(canvas->navigable);
    press(f);
    f.Run(1.f);
    EXPECT_FALSE(canvas->navigable);

    MatchFixture g;
    Input& input2 = g.engine.EmplaceModule<Input>(g.engine);
    input2.InjectGamepadAdded(3);
    g.Run(51.f);
    ASSERT_TRUE(g.m.clock->isGameEnd);
    input2.InjectGamepadButton(3, GamepadButton::Start, true);
    g.Run(2.f / 60.f);
    EXPECT_FALSE(g.m.scene->isPause);
    // Focus follows the open panel and not the pause flag: after the end the canvas is navigable
    // although isPause is false.
    EXPECT_TRUE(g.m.scene->GetComponent<Canvas>()->navigable);
}

TEST(CoinCounter, PopsAndShowsTheMatchTotal) {
    MatchFixture f;
    f.Run(1.f);
    f.m.money->PickUpMoney();
    f.m.money->CatchReward();
    GameObject* counter = f.m.scene->getMoney.get();
    // Both earnings fall between two frames, and the scale is 1.4 right away without a frame. The
    // second pop starts over and does not multiply the first. The text is the running total, 10
    // for the pickup plus 50 for the catch.
    EXPECT_NEAR(counter->transform().localScale().x, 1.4f, 1e-5f);
    EXPECT_EQ(counter->GetComponentInChildren<Text>()->text(), "60");
    f.Run(0.3f);
    EXPECT_NEAR(counter->transform().localScale().x, 1.f, 1e-4f);
}

}  // namespace
}  // namespace vt
