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

TEST(StartTip, ChosenByLevelRoleAndLanguage) {
    const struct {
        bool bonus, seeker;
        int lang;
        const char* tip;
    } cases[] = {{false, true, 0, "开始抓捕 "},       {false, true, 1, "Start catch "},
                 {false, true, 2, "Start catch "},    {false, true, 3, "पकड़ना शुरू करें "},
                 {false, false, 0, "躲藏 "},           {false, false, 1, "Time to hide "},
                 {false, false, 2, "Time to hide "},  {false, false, 3, "छिपाने का समय "},
                 {true, true, 1, "Start pick "},      {true, false, 0, "开始拾取 "},
                 {true, false, 3, "चुनना शुरू करो "}, {true, true, 2, "Start pick "}};
    for (const auto& c : cases) EXPECT_EQ(GameCountdown::TipFor(c.bonus, c.seeker, c.lang), c.tip);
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
    MatchFixture f("Level1", profile::kHider);
    f.Run(1.f / 60.f);
    EXPECT_EQ(f.m.startText->text(), "Time to hide 6");
    f.Run(0.2f);
    EXPECT_EQ(f.m.startText->text(), "Time to hide 5");
    f.Run(4.f);
    EXPECT_EQ(f.m.startText->text(), "Time to hide 1");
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
