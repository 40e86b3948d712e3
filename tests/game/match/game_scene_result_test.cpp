// The end of a match: what it pays, which rows each panel shows and in
// which words, collecting once, the win streak, the bonus-level offer and
// the ways out of the result screen.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <set>
#include <string>

#include "engine/prefs/prefs.h"
#include "engine/ui/ui.h"
#include "tests/game/match/match_fixture.h"

namespace vt {
namespace {

using test::MatchFixture;

// Reads the first Text below the row, so it relies on each row having its own Text child, as the
// fixture's rows do.
std::string TextOf(const Ref<GameObject>& row) { return row->GetComponentInChildren<Text>()->text(); }
// An empty reference counts as not shown. Only the object's own active flag is read, so a row can
// be Shown while its panel is still at scale 0.
bool Shown(const Ref<GameObject>& o) { return o && o->activeSelf(); }
// The x axis stands for the whole scale, since panels and buttons grow evenly from 0 to 1.
float ScaleOf(const Ref<GameObject>& o) { return o->transform().localScale().x; }

// Earns during play as the player's actor would, then ends the match with
// `caged` hiders in cages.
void PlayAndEnd(MatchFixture& f, int caged, int pickups, int catches, int rescues) {
    // Half a second is 30 frames, well inside the hide phase, so the clock cannot end the match
    // before the calls below do.
    f.Run(0.5f);
    for (int i = 0; i < pickups; ++i) f.m.money->PickUpMoney();
    for (int i = 0; i < catches; ++i) f.m.money->CatchReward();
    for (int i = 0; i < rescues; ++i) f.m.money->RescueReward();
    for (int i = 0; i < caged; ++i) f.m.scene->ChangeCatchNum(1);
    // Caging all six hiders already ends the match inside the loop above, so the result is only
    // asked for when the match is still open. With four caged, for example, the flag is still
    // false and the call here ends it.
    if (!f.m.scene->isGameEnd) f.m.scene->ShowGameResult();
}

// The sums follow from fixed rates: 10 a pickup, 50 a catch, 100 a rescue, 100 for each hider
// caged over the goal of 4, and 300 when a hider player's match ends with nobody caged. The first
// case is 3 x 10 + 4 x 50 = 230. The last is 2 x 10 plus 200, the same extra that six caged earn
// in Level1, although the reward panel shows no row for it.
TEST(ResultPay, WhatEachEndPaysAndWhichRowsShow) {
    const struct {
        const char* scene;
        const char* role;
        int caged, pickups, catches, rescues;
        const char* outcome;
        int pay;
        std::set<std::string> rows;  // rows shown on the panel that opens
    } cases[] = {
        // The goal met exactly: no over-the-goal row.
        {"Level1", profile::kSeeker, 4, 3, 4, 0, "win", 230, {"WinGetMoney", "WinPickReward", "WinCatchReward"}},
        // All six caged at once: 200 over the goal.
        {"Level1", profile::kSeeker, 6, 0, 6, 0, "win", 500, {"WinGetMoney", "WinCatchReward", "WinOverfulfillReward"}},
        // Five catches, two rescued: three caged is a loss whatever was earned.
        {"Level1", profile::kSeeker, 3, 1, 5, 0, "lose", 260, {"LoseGetMoney", "LosePickReward", "LoseCatchReward"}},
        // Nobody caged: 300 more for the hiders.
        {"Level1", profile::kHider, 0, 2, 0, 1, "win", 420, {"WinGetMoney", "WinPickReward", "WinRescueReward", "WinAllSafeReward"}},
        {"Level1", profile::kHider, 2, 0, 0, 0, "win", 0, {"WinGetMoney"}},
        {"Level1", profile::kHider, 4, 0, 0, 2, "lose", 200, {"LoseGetMoney", "LoseRescueReward"}},
        // The bonus level pays its pickups and nothing for safety.
        {"Level0", profile::kHider, 0, 5, 0, 0, "reward", 50, {"RewardGetMoney", "RewardPickMoney"}},
        {"Level0", profile::kSeeker, 6, 2, 0, 0, "reward", 220, {"RewardGetMoney", "RewardPickMoney"}},
    };
    // Each case gets its own fixture with a store in memory, so coins and streaks from one case
    // cannot reach the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + c.role + " caged " + std::to_string(c.caged));
        MatchFixture f(c.scene, c.role);
        PlayAndEnd(f, c.caged, c.pickups, c.catches, c.rescues);
        GameScene& gs = *f.m.scene;
        EXPECT_EQ(gs.outcome(), c.outcome);
        EXPECT_EQ(gs.getMoneySum, c.pay);
        f.Run(1.9f);
        // Adding the three scales lets one check cover all the panels: if any of them had begun to
        // open at 1.9 s, the sum would rise above the limit.
        EXPECT_LT(ScaleOf(gs.winPanel) + ScaleOf(gs.losePanel) + ScaleOf(gs.rewardPanel), 0.01f) << "no panel before 2 s";
        f.Run(1.2f);
        const std::string o = c.outcome;
        // The same choice is made here for the panel and below for its row container. Any outcome
        // other than win or lose falls through to the reward panel.
        const Ref<GameObject>& panel = o == "win" ? gs.winPanel : o == "lose" ? gs.losePanel : gs.rewardPanel;
        EXPECT_GT(ScaleOf(panel), 0.9f);
        EXPECT_TRUE(Shown(gs.resultBG));
        GameObject* content = (o == "win" ? gs.winResultContent : o == "lose" ? gs.loseResultContent : gs.rewardContent).get();
        EXPECT_EQ(content->transform().localPosition(), Vec3(0));
        // Collects the names of all active rows instead of testing the expected ones, so a row
        // that should have stayed hidden fails the comparison as surely as a missing one.
        std::set<std::string> shown;
        for (int i = 0; i < content->transform().childCount(); ++i) {
            GameObject& row = content->transform().GetChild(i)->gameObject();
            if (row.activeSelf()) shown.insert(row.name());
        }
        EXPECT_EQ(shown, c.rows);
    }
}

// The last case stores a language the game does not know and expects the English texts.
TEST(ResultPay, RowTextsInEachLanguage) {
    const struct {
        const char* stored;
        const char* total;  // 80 paid
        const char* pick;   // 30 from pickups
        const char* over;   // 100 over the goal
    } cases[] = {
        {"Chinese", "+ 80 金币", "拾取 30金币", "超额抓捕 100 金币"},
        {"English", "+ 80 coins", "Pick up 30 coins", "overfulfill 100 coins"},
        {"Arabic", "عملات معدنية80+", "30 التقاط القطع النقدية", "إفراط في الملء 100 عملات معدنية"},
        {"Hindi", "+ 80 सिक्का", "पिक अप 30 सिक्का", "अतिरिक्त 100 सिक्का"},
        {"Klingon", "+ 80 coins", "Pick up 30 coins", "overfulfill 100 coins"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        MatchFixture f("Level1", profile::kSeeker, c.stored);
        f.Run(0.5f);
        f.m.scene->ChangeCatchGoal(-3);  // goal 1: two caged is one over it
        for (int i = 0; i < 3; ++i) f.m.money->PickUpMoney();
        for (int i = 0; i < 2; ++i) f.m.scene->ChangeCatchNum(1);
        // Taking 50 off the sum makes the total differ from the pickup and over-the-goal amounts
        // added together, so a total rebuilt from the rows would fail.
        f.m.money->getMoneySum -= 50;  // 30 + 100 - 50 = 80 paid
        f.m.scene->ShowGameResult();
        f.Run(2.1f);
        EXPECT_EQ(TextOf(f.m.scene->winGetMoneyUI), c.total);
        EXPECT_EQ(TextOf(f.m.scene->winPickRewardUI), c.pick);
        EXPECT_EQ(TextOf(f.m.scene->winOverfulfillRewardUI), c.over);
    }
}

TEST(ResultCollect, PaysOnceEvenPressedTwiceInOneFrameAndStoresAtOnce) {
    MatchFixture f("Level1", profile::kSeeker);
    Prefs::Of(f.engine).SetInt(profile::kMoney, 500);
    // The scene was loaded before the 500 was stored, so the ledger has to read the store again or
    // it would pay on top of its old balance.
    f.m.money->ReadMoneyData();
    // Four caged meets the goal exactly and adds nothing, and no catch is rewarded, so the pay is
    // 8 x 10 = 80.
    PlayAndEnd(f, 4, 8, 0, 0);
    GameScene& gs = *f.m.scene;
    f.Run(2.1f);
    EXPECT_LT(ScaleOf(gs.winSingleBtn), 0.01f) << "the collect button waits 2 s more";
    f.Run(3.1f);
    EXPECT_GT(ScaleOf(gs.winSingleBtn), 0.99f);
    // No frame runs between the two presses, so the guard against paying twice has to take effect
    // inside the first call. A second payment would store 660 instead of 580.
    gs.WinSingleBtnOnclick();
    gs.WinSingleBtnOnclick();
    EXPECT_EQ(Prefs::Of(f.engine).GetInt(profile::kMoney), 580) << "stored before the count ends";
    EXPECT_EQ(gs.paid(), 80);
    EXPECT_FALSE(Shown(gs.winSingleBtn));
    EXPECT_TRUE(Shown(gs.winBackBtn));
    f.Run(1.f);
    // One second into the count the text must be strictly between the old and new balance. It
    // reaches 580 within 2.1 s, while the store has held that value since the press.
    const int midway = std::stoi(gs.moneySumText->text());
    EXPECT_GT(midway, 500);
    EXPECT_LT(midway, 580);
    f.Run(1.1f);
    EXPECT_EQ(gs.moneySumText->text(), "580");
    // Checked again after the count ends, to show that finishing it does not add the pay a second
    // time.
    EXPECT_EQ(Prefs::Of(f.engine).GetInt(profile::kMoney), 580);
}

// The process dies the moment collect is pressed, long before the count-up
// ends: the coins are in the store all the same.
TEST(ResultCollect, TheCoinsAreBankedWhenThePressIsTheLastThingTheGameDoes) {
    // The process id keeps parallel runs apart. The path is worked out before the fork, so parent
    // and child use the same file.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vt_collect_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "prefs.db").string();
    {
        // The inner scope closes this store before the fork, so the child opens the file by itself
        // and inherits no open handle.
        Prefs seed(path);
        seed.SetInt(profile::kMoney, 40);
    }
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        MatchFixture f("Level1", profile::kSeeker, nullptr, path.c_str());
        PlayAndEnd(f, 4, 3, 4, 0);
        f.Run(5.2f);
        f.m.scene->WinSingleBtnOnclick();
        // SIGKILL cannot be caught and runs no destructors or exit handlers, so whatever the
        // parent finds in the file was written by the press itself and not by an orderly shutdown.
        kill(getpid(), SIGKILL);
        // Keeps the child from ever returning into the test runner. An ordinary exit would also
        // fail the parent's WIFSIGNALED check.
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child reached the press and was killed there";
    {
        Prefs after(path);
        // The child's pay is 3 x 10 + 4 x 50 = 230, on top of the 40 stored before the fork.
        EXPECT_EQ(after.GetInt(profile::kMoney), 40 + 230);
        EXPECT_EQ(after.GetInt(profile::kWinStreaks), 1);
    }
    std::filesystem::remove_all(dir);
}

// Killed at random moments around the collect press, again and again: the
// coins and the win streak they step are always both in the store or both
// not, never one without the other.
TEST(ResultCollect, KilledAroundThePressTheCoinsAndTheStreakAgree) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vt_collect_kill_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "prefs.db").string();
    { Prefs(path).SetInt(profile::kMoney, 40); }
    // The fixed seed gives the same list of delays on each run, though where a kill lands still
    // depends on how the processes are scheduled.
    std::mt19937 rng(31);
    int paidRounds = 0, unpaidRounds = 0;
    for (int round = 0; round < 48; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int money0 = 0, streak0 = 0;
        {
            // Rounds share one file and build on each other, so the starting values are read anew
            // each time, and this store is closed before the next fork.
            Prefs before(path);
            money0 = before.GetInt(profile::kMoney);
            streak0 = before.GetInt(profile::kWinStreaks);
        }
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(ready[0]);
            MatchFixture f("Level1", profile::kSeeker, nullptr, path.c_str());
            PlayAndEnd(f, 4, 3, 4, 0);
            f.Run(5.2f);
            const char c = 'p';
            // The byte tells the parent that the press comes next. The slow work of building and
            // playing the match is then over, and the short random delay falls around the press.
            if (write(ready[1], &c, 1) != 1) _exit(3);
            f.m.scene->WinSingleBtnOnclick();
            // Keeps the count-up running until the kill arrives, so the child never leaves this
            // block by itself.
            for (;;) f.Run(1.f);
        }
        // The parent must drop its own write end. Otherwise a child that died early would leave
        // the read below waiting forever, instead of returning 0 at end of file.
        close(ready[1]);
        char c = 0;
        const bool reached = read(ready[0], &c, 1) == 1;
        close(ready[0]);
        // Between 0 and 3 ms, so some kills can land before the coins are stored and others after.
        usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(0, 3000)(rng)));
        kill(pid, SIGKILL);
        // Waits until the child is really gone, so that nothing else has the file open when the
        // parent reads it.
        waitpid(pid, nullptr, 0);
        ASSERT_TRUE(reached) << "the child did not get to the press";
        Prefs after(path);
        const int money = after.GetInt(profile::kMoney), streak = after.GetInt(profile::kWinStreaks);
        if (money == money0) {
            EXPECT_EQ(streak, streak0) << "the streak stepped without its coins";
            ++unpaidRounds;
        } else {
            EXPECT_EQ(money, money0 + 230);
            // The stored streak runs 0, 1, 2 and back to 0, because the third collected win uses
            // it up. Starting from 2, a paid round must therefore leave 0, not 3.
            EXPECT_EQ(streak, streak0 > 1 ? 0 : streak0 + 1) << "coins paid without the streak they step";
            ++paidRounds;
        }
    }
    EXPECT_GT(paidRounds, 0) << "no kill came after the press";
    std::filesystem::remove_all(dir);
}

TEST(ResultCollect, ALossPaysNothingAndItsButtonsLeadBack) {
    for (const char* role : {profile::kSeeker, profile::kHider}) {
        SCOPED_TRACE(role);
        MatchFixture f("Level1", role);
        Prefs::Of(f.engine).SetInt(profile::kWinStreaks, 2);
        Prefs::Of(f.engine).SetInt(profile::kMoney, 100);
        f.m.money->ReadMoneyData();
        const bool seeker = std::string(role) == profile::kSeeker;
        // Each role loses in its own way: the seeker by caging nobody, the hider by all six being
        // caged. The four pickups put 40 in the match sum, which must not reach the stored 100.
        PlayAndEnd(f, seeker ? 0 : 6, 4, 0, 0);
        GameScene& gs = *f.m.scene;
        ASSERT_EQ(gs.outcome(), "lose");
        EXPECT_EQ(Prefs::Of(f.engine).GetInt(profile::kWinStreaks), 0) << "before the panel opens";
        f.Run(2.1f);
        // A seeker first has to turn down extra time before the back button appears, while a hider
        // gets the back button straight away.
        EXPECT_EQ(Shown(gs.loseNoExtraTimeBtn), seeker);
        EXPECT_EQ(Shown(gs.loseBackBtn), !seeker);
        if (seeker) {
            f.Run(3.1f);
            EXPECT_GT(ScaleOf(gs.loseNoExtraTimeBtn), 0.99f);
            gs.NoExtraBtnOnclick();
            EXPECT_FALSE(Shown(gs.loseNoExtraTimeBtn));
            EXPECT_TRUE(Shown(gs.loseBackBtn));
        }
        // This reference empties when its object is destroyed, which is how the test sees that the
        // scene was left. After the press gs is no longer valid, so the last check goes through
        // the engine.
        const Ref<GameScene> old = gs.ref<GameScene>();
        gs.BackBtnOnclick();
        EXPECT_FALSE(old) << "left for the menu (a playing level stands in for it)";
        EXPECT_EQ(Prefs::Of(f.engine).GetInt(profile::kMoney), 100);
    }
}

TEST(WinStreak, ThirdCollectedWinInARowOffersTheBonusLevel) {
    MatchFixture f("Level1", profile::kHider);
    // Win, win, loss, then three wins: the offer comes with the last one.
    const struct {
        bool win;
        int stored;
        bool offer;
    } matches[] = {{true, 1, false}, {true, 2, false}, {false, 0, false},
                   {true, 1, false}, {true, 2, false}, {true, 0, true}};
    for (size_t i = 0; i < std::size(matches); ++i) {
        SCOPED_TRACE("match " + std::to_string(i + 1));
        if (i > 0) f.engine.LoadScene("Level1");
        PlayAndEnd(f, matches[i].win ? 0 : 6, 0, 0, 0);
        GameScene& gs = *f.m.scene;
        f.Run(5.2f);
        // Only a collected win steps the streak. A loss needs no press, since it is set to 0 when
        // the result comes.
        if (matches[i].win) gs.WinSingleBtnOnclick();
        EXPECT_EQ(Prefs::Of(f.engine).GetInt(profile::kWinStreaks), matches[i].stored);
        // The offer appears about one second after the collect: not yet at 0.9 s, there at 1.1 s.
        f.Run(0.9f);
        EXPECT_FALSE(gs.bonusOffered());
        f.Run(0.2f);
        EXPECT_EQ(gs.bonusOffered(), matches[i].offer);
        EXPECT_EQ(Shown(gs.CoinWormHoleButton), matches[i].offer);
        EXPECT_EQ(Shown(gs.getBackBG), matches[i].offer);
    }
    GameScene& gs = *f.m.scene;
    f.Run(1.1f);
    EXPECT_GT(ScaleOf(gs.CoinWormHoleButton), 0.99f);
    EXPECT_GT(ScaleOf(gs.CoinWormHole), 0.99f);
    EXPECT_NEAR(gs.getBackBG->GetComponent<Image>()->color.a, 0.5f, 0.02f);
    // Loads the bonus level at once and refills f.m, so gs refers to the old scene from here on.
    gs.CoinWormHoleButtonOnclick();
    EXPECT_EQ(f.engine.activeSceneName(), profile::kSceneBonusLevel);

    // The bonus level's collect pays and leaves the streak as it is.
    Prefs::Of(f.engine).SetInt(profile::kWinStreaks, 1);
    PlayAndEnd(f, 0, 3, 0, 0);
    ASSERT_EQ(f.m.scene->outcome(), "reward");
    f.Run(5.2f);
    // The earlier wins have already paid coins, so the check below compares the difference: 3
    // pickups x 10 = 30.
    const int before = Prefs::Of(f.engine).GetInt(profile::kMoney);
    f.m.scene->RewardSingleBtnOnclick();
    EXPECT_EQ(Prefs::Of(f.engine).GetInt(profile::kMoney), before + 30);
    // The streak was set to 1 before this match so that both a step to 2 and a reset to 0 would
    // show.
    EXPECT_EQ(Prefs::Of(f.engine).GetInt(profile::kWinStreaks), 1);
    EXPECT_TRUE(Shown(f.m.scene->rewardBackBtn));
    f.Run(1.2f);
    EXPECT_FALSE(f.m.scene->bonusOffered());
}

TEST(WinStreak, DecliningTheOfferGoesBackAndTheCountStartsAgain) {
    MatchFixture f("Level1", profile::kSeeker);
    // Two wins are stored in advance, so the single win collected below counts as the third and
    // brings the offer.
    Prefs::Of(f.engine).SetInt(profile::kWinStreaks, 2);
    PlayAndEnd(f, 4, 0, 0, 0);
    f.Run(5.2f);
    f.m.scene->WinSingleBtnOnclick();
    f.Run(2.2f);
    ASSERT_TRUE(f.m.scene->bonusOffered());
    EXPECT_EQ(Prefs::Of(f.engine).GetInt(profile::kBonusLevelOffer), 1) << "kept until answered";
    // Declining goes where the back button goes, and the offer is answered.
    f.engine.RegisterScene(profile::kSceneMain, [](Engine&) {});
    // Main is registered only just before this press. Without it, going back would open a playing
    // level and the scene name check would fail.
    f.m.scene->CoinWormHoleDeclineOnclick();
    EXPECT_EQ(f.engine.activeSceneName(), profile::kSceneMain);
    EXPECT_EQ(Prefs::Of(f.engine).GetInt(profile::kWinStreaks), 0);
    EXPECT_EQ(Prefs::Of(f.engine).GetInt(profile::kBonusLevelOffer), 0);
}

}  // namespace
}  // namespace vt
