// The match clock: the hide phase, the catch phase's clock text and
// warning colour in both kinds of level, the single result call, extra
// time, and the start countdown.

#include <gtest/gtest.h>

#include "tests/game/match/match_fixture.h"

namespace vt {
namespace {

using test::MatchFixture;

TEST(ClockText, MinutesAndSecondsAreWholeAndTwoDigits) {
    const struct {
        float seconds;
        const char* text;
    } cases[] = {{45.f, "00:45"}, {44.9f, "00:44"}, {9.5f, "00:09"}, {0.f, "00:00"},
                 {0.99f, "00:00"}, {60.f, "01:00"}, {75.5f, "01:15"}, {15.f, "00:15"}};
    for (const auto& c : cases) EXPECT_EQ(GameCountdown::ClockText(c.seconds), c.text) << c.seconds;
}

TEST(StartTip, ChosenByLevelAndRole) {
    const struct {
        bool bonus, seeker;
        TextId tip;
    } cases[] = {{false, true, TextId::StartCatchTip},
                 {false, false, TextId::StartHideTip},
                 {true, true, TextId::StartPickTip},
                 {true, false, TextId::StartPickTip}};
    for (const auto& c : cases) EXPECT_EQ(GameCountdown::TipFor(c.bonus, c.seeker), c.tip) << c.bonus << c.seeker;
}

// Both kinds of level: the length of the catch phase and where the red
// warning begins.
struct SceneKind {
    const char* scene;
    float length;   // seconds of catch phase
    float warning;  // red below this many seconds
};

class ClockByScene : public ::testing::TestWithParam<SceneKind> {};

TEST_P(ClockByScene, RunsItsLengthWarnsInTimeAndEndsOnce) {
    const SceneKind k = GetParam();
    MatchFixture f(k.scene);
    f.Run(0.1f);
    EXPECT_FALSE(f.m.clockText->gameObject().activeSelf()) << "the clock hides during the hide phase";
    EXPECT_FALSE(f.m.clock->isCatchStart);
    f.Run(5.f);
    ASSERT_TRUE(f.m.clock->isCatchStart);
    EXPECT_TRUE(f.m.clockText->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(f.m.timeBar->maxValue(), k.length);

    // Just above the warning: still the scene's colours.
    f.Run(k.length - k.warning - 0.3f);
    EXPECT_NE(f.m.timeFill->color, Color::Red());
    EXPECT_NE(f.m.clockText->color, Color::Red());
    f.Run(0.5f);
    EXPECT_EQ(f.m.timeFill->color, Color::Red());
    EXPECT_EQ(f.m.clockText->color, Color::Red());

    // Not over a moment before the end, over a moment after; the result
    // comes once.
    f.Run(k.warning - 0.5f);
    EXPECT_FALSE(f.m.clock->isGameEnd);
    EXPECT_TRUE(f.m.scene->outcome().empty());
    f.Run(0.5f);
    EXPECT_TRUE(f.m.clock->isGameEnd);
    EXPECT_EQ(f.m.clockText->text(), "00:00");
    const std::string outcome = f.m.scene->outcome();
    EXPECT_FALSE(outcome.empty());
    f.Run(2.f);
    EXPECT_TRUE(f.m.clock->isGameEnd);
}

INSTANTIATE_TEST_SUITE_P(BothKinds, ClockByScene,
                         ::testing::Values(SceneKind{"Level1", 45.f, 10.f}, SceneKind{"Level0", 15.f, 5.f}),
                         [](const auto& info) { return std::string(info.param.scene); });

TEST(Clock, StartCountdownShowsTheTipAndSixToOneThenHides) {
    MatchFixture f("Level1", profile::kHider, "Hindi");
    const std::string tip(TextTable::Of(f.engine).Get(TextId::StartHideTip, LanguageType::Hindi));
    f.Run(1.f / 60.f);
    EXPECT_EQ(f.m.startText->text(), tip + "6");
    f.Run(0.2f);
    EXPECT_EQ(f.m.startText->text(), tip + "5");
    f.Run(4.f);
    EXPECT_EQ(f.m.startText->text(), tip + "1");
    EXPECT_TRUE(f.m.startText->gameObject().activeSelf());
    f.Run(1.f);
    EXPECT_FALSE(f.m.startText->gameObject().activeSelf());
}

TEST(Clock, StandsStillWhilePausedAndFreezesWhenTheMatchControllerEndsIt) {
    MatchFixture f;
    f.Run(7.f);
    const float left = f.m.clock->countdownTime;
    f.m.scene->PauseBtnOnclick();
    f.Run(3.f);
    EXPECT_FLOAT_EQ(f.m.clock->countdownTime, left);

    f.m.scene->ContinutBtnOnclick();
    f.Run(1.f);
    EXPECT_LT(f.m.clock->countdownTime, left);

    // Every hider caged at once: the clock stops where it is and never
    // calls the result again.
    for (int i = 0; i < 6; ++i) f.m.scene->ChangeCatchNum(1);
    ASSERT_EQ(f.m.scene->outcome(), "win");
    const float frozen = f.m.clock->countdownTime;
    f.Run(45.f);
    EXPECT_FLOAT_EQ(f.m.clock->countdownTime, frozen);
    EXPECT_EQ(f.m.scene->outcome(), "win");
}

TEST(Clock, ExtraTimeRestartsFifteenSecondsInBlackOnWhiteAndEndsAgain) {
    MatchFixture f;
    f.Run(51.f);
    ASSERT_TRUE(f.m.clock->isGameEnd);
    f.m.clock->ExtraTime();
    EXPECT_EQ(f.m.timeFill->color, Color::White());
    EXPECT_EQ(f.m.clockText->color, Color::Black());
    f.Run(1.f / 60.f);
    EXPECT_EQ(f.m.clockText->text(), "00:14");
    EXPECT_FALSE(f.m.clock->isGameEnd);
    f.Run(15.2f);
    EXPECT_TRUE(f.m.clock->isGameEnd);
    EXPECT_EQ(f.m.clockText->text(), "00:00");
}

}  // namespace
}  // namespace vt
