// The result offers through the advert broker (paying at once, as in a run
// with --ads instant): the double bonus, extra time and coins back each pay
// once whatever else is pressed, extra time really plays on, and leaving a
// result before its collect loses nothing, nor does the bonus-level offer.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/prefs/prefs.h"
#include "engine/ui/ui.h"
#include "game/ads/AdsManager.h"
#include "tests/game/match/match_fixture.h"

namespace vt {
namespace {

using test::MatchFixture;

// Drives whole matches to their result panels, presses the offers in different orders, and
// compares the stored balance with what the match earned. EndAndShow brings a fixture to a shown
// result; the tests then call the scene's button handlers, or its payout methods directly to stand
// for an advert that finishes late. Money is read from Prefs, so it shows what was really stored,
// and the scene's own counters are checked beside it. The leaving tests go out by the back handler
// or by destroying the fixture.
std::string TextOf(const Ref<GameObject>& row) { return row->GetComponentInChildren<Text>()->text(); }
// A null reference counts as hidden. Only the object's own flag is read, so a hidden parent does
// not matter here.
bool Shown(const Ref<GameObject>& o) { return o && o->activeSelf(); }
int Money(MatchFixture& f) { return Prefs::Of(f.engine).GetInt(profile::kMoney, 0); }

// Ends a match with `caged` hiders in cages after 8 pickups (80 coins) and
// `catches` catch rewards, and waits for its panel and buttons.
void EndAndShow(MatchFixture& f, int caged, int catches) {
    f.Run(0.5f);
    for (int i = 0; i < 8; ++i) f.m.money->PickUpMoney();
    for (int i = 0; i < catches; ++i) f.m.money->CatchReward();
    for (int i = 0; i < caged; ++i) f.m.scene->ChangeCatchNum(1);
    // Caging hiders can itself end the match; asking for the result again would then end it twice.
    if (!f.m.scene->isGameEnd) f.m.scene->ShowGameResult();
    f.Run(5.2f);
}

TEST(ResultOffers, EachPanelPaysItsDoubleOnceWhateverIsPressedAndInWhatOrder) {
    const struct {
        const char* what;
        const char* scene;
        int caged;
        // Takes the scene as an argument because the table is built before any fixture exists.
        std::function<void(GameScene&)> press;
        int pay;           // in units of what the match pays
        int streak;        // stored afterwards (from 0)
    } cases[] = {
        {"double bonus", "Level1", 4, [](GameScene& g) { g.WinBonusBtnOnclick(); }, 2, 1},
        {"two taps in one frame", "Level1", 4, [](GameScene& g) { g.WinBonusBtnOnclick(); g.WinBonusBtnOnclick(); }, 2, 1},
        {"collect while the advert was pending, then its payout", "Level1", 4,
         [](GameScene& g) { g.WinSingleBtnOnclick(); g.WinBonus(); }, 2, 1},
        {"the payout, then a late collect", "Level1", 4, [](GameScene& g) { g.WinBonus(); g.WinSingleBtnOnclick(); }, 2, 1},
        {"collect alone", "Level1", 4, [](GameScene& g) { g.WinSingleBtnOnclick(); g.WinSingleBtnOnclick(); }, 1, 1},
        {"the bonus level's double", "Level0", 0, [](GameScene& g) { g.RewardBonusBtnOnclick(); g.RewardBonus(); }, 2, 0},
        {"the bonus level's collect, then its double", "Level0", 0,
         [](GameScene& g) { g.RewardSingleBtnOnclick(); g.RewardBonus(); }, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new fixture for each case starts the balance and the streak at 0, so the stored money
        // can be compared directly with a multiple of n.
        MatchFixture f(c.scene, profile::kSeeker);
        AdsManager::Install(f.engine, AdsMode::instant);
        EndAndShow(f, c.caged, 4);
        GameScene& g = *f.m.scene;
        // Read before the press, as the unit for the checks below: with n = 300, a double must
        // store 600 and a plain collect 300, whichever call came first.
        const int n = g.getMoneySum;
        ASSERT_GT(n, 0);
        c.press(g);
        f.Run(0.1f);
        EXPECT_EQ(Money(f), c.pay * n);
        // The scene's own tally has to agree with the store, or a later payout would be worked out
        // from a wrong amount.
        EXPECT_EQ(g.paid(), c.pay * n);
        EXPECT_EQ(Prefs::Of(f.engine).GetInt(profile::kWinStreaks), c.streak) << "counted once";
        const bool bonus = c.pay == 2;
        const Ref<GameObject>& total = g.outcome() == "win" ? g.winGetMoneyUI : g.rewardGetMoneyUI;
        const Ref<GameObject>& bonusRow = g.outcome() == "win" ? g.winBonusMoneyUI : g.rewardBonusMoneyUI;
        if (bonus) {
            // The total row includes the bonus: for n = 300 it reads "+ 600 coins" above "Bonus
            // 300 coins".
            EXPECT_EQ(TextOf(total), "+ " + std::to_string(2 * n) + " coins");
            EXPECT_EQ(TextOf(bonusRow), "Bonus " + std::to_string(n) + " coins");
        }
        EXPECT_EQ(Shown(bonusRow), bonus);
        // Gone after a plain collect as well, so the double cannot be started once the result is
        // settled.
        EXPECT_FALSE(Shown(g.outcome() == "win" ? g.winBonusBtn : g.rewardBonusBtn));
        EXPECT_TRUE(Shown(g.outcome() == "win" ? g.winBackBtn : g.rewardBackBtn));
        // Counts payouts, not presses: two taps still give 1.
        EXPECT_EQ(g.offersPaid(), bonus ? 1 : 0);
    }
}

TEST(ResultOffers, CoinsBackPaysWhatTheLostMatchShowedOnceFromEitherLosePanel) {
    for (const char* role : {profile::kSeeker, profile::kHider}) {
        SCOPED_TRACE(role);
        MatchFixture f("Level1", role);
        AdsManager::Install(f.engine, AdsMode::instant);
        const bool seeker = std::string(role) == profile::kSeeker;
        // Two caged hiders are too few for the seeker to win, and six caged lose it for a hider.
        // Only the seeker gets catch rewards.
        EndAndShow(f, seeker ? 2 : 6, seeker ? 2 : 0);
        GameScene& g = *f.m.scene;
        ASSERT_EQ(g.outcome(), "lose");
        EXPECT_EQ(Money(f), 0) << "a loss pays nothing by itself";
        EXPECT_TRUE(Shown(g.getBackTipButton));
        g.GetBackTipButtonOnclick();
        f.Run(1.1f);
        EXPECT_GT(g.getBackPanel->transform().localScale().x, 0.99f);
        // Two presses and one direct payout ask for the same coins three times; only the first may
        // pay.
        g.GetBackButtonOnclick();
        g.GetBackButtonOnclick();
        g.GetBack();
        f.Run(0.1f);
        EXPECT_EQ(Money(f), g.getMoneySum);
        // The line above compares two live values, which could grow together, so the amounts are
        // fixed here: 8 pickups of 10 plus 2 catches of 50 make 180, and the hider has the 80
        // alone.
        EXPECT_EQ(g.getMoneySum, seeker ? 180 : 80);
        EXPECT_FALSE(Shown(g.getBackTipButton)) << "not to be taken twice";
        EXPECT_LT(g.getBackPanel->transform().localScale().x, 0.01f);
        EXPECT_EQ(TextOf(g.loseGetMoneyUI), "+ " + std::to_string(g.getMoneySum) + " coins");
        EXPECT_TRUE(Shown(g.loseBackBtn));
        EXPECT_EQ(g.offersPaid(), 1);
    }
}

TEST(ResultOffers, RefusingCoinsBackBringsTheLosePanelBackAndPaysNothing) {
    MatchFixture f("Level1", profile::kSeeker);
    AdsManager::Install(f.engine, AdsMode::instant);
    EndAndShow(f, 2, 2);
    GameScene& g = *f.m.scene;
    g.GetBackTipButtonOnclick();
    f.Run(1.1f);
    g.GetBackCloseBtnOnclick();
    f.Run(1.1f);
    // Panels open and close by scale, so near 1 means open and near 0 closed; the dimmers are
    // switched by their active flag.
    EXPECT_GT(g.losePanel->transform().localScale().x, 0.99f);
    EXPECT_LT(g.getBackPanel->transform().localScale().x, 0.01f);
    EXPECT_FALSE(Shown(g.getBackBG));
    EXPECT_TRUE(Shown(g.resultBG));
    EXPECT_EQ(Money(f), 0);
    // Refusing does not use the offer up; it can still be taken.
    EXPECT_TRUE(Shown(g.getBackTipButton));
}

// Extra time: the clock restarts at 15 s and the match is on again; its
// second end shows the lose panel again, without the offer this time.
TEST(ResultOffers, ExtraTimePlaysOnAndASecondTimeOutShowsTheResultAgain) {
    MatchFixture f("Level1", profile::kSeeker);
    AdsManager::Install(f.engine, AdsMode::instant);
    f.Run(6.f);  // into the catch phase
    // Leaves one second on the clock, so the next 1.1 s run it out with only two caught, which is
    // a loss.
    f.m.clock->countdownTime = 1.f;
    f.m.scene->ChangeCatchNum(2);
    f.Run(1.1f);
    GameScene& g = *f.m.scene;
    ASSERT_EQ(g.outcome(), "lose");
    f.Run(4.5f);
    ASSERT_TRUE(Shown(g.loseExtraTimeBtn));
    g.ExtraTimeBtnOnClick();
    g.ExtraTimeBtnOnClick();
    EXPECT_EQ(g.offersPaid(), 1);
    EXPECT_TRUE(g.isExtraUsed);
    EXPECT_FALSE(f.m.clock->isGameEnd);
    // Checked before another frame runs: the payout itself resets the clock and clears the
    // outcome.
    EXPECT_FLOAT_EQ(f.m.clock->countdownTime, 15.f);
    EXPECT_TRUE(g.outcome().empty());
    EXPECT_FALSE(Shown(g.loseExtraTimeBtn));
    f.Run(1.1f);
    EXPECT_FALSE(g.matchOver()) << "the match runs again";
    EXPECT_FALSE(Shown(g.resultBG));
    EXPECT_FLOAT_EQ(f.engine.time().timeScale(), 1.f);
    EXPECT_LT(g.losePanel->transform().localScale().x, 0.01f);
    // 15 s less the 1.1 s just run leaves about 13.9 s, which proves the clock is counting again
    // and not merely reset.
    EXPECT_LT(f.m.clock->countdownTime, 14.f);

    // Longer than the 13.9 s left, so the extended match times out by itself.
    f.Run(14.5f);
    EXPECT_EQ(g.outcome(), "lose") << "the extended match ends afresh";
    f.Run(4.5f);
    EXPECT_GT(g.losePanel->transform().localScale().x, 0.99f);
    EXPECT_FALSE(Shown(g.loseExtraTimeBtn)) << "once per match";
    EXPECT_TRUE(Shown(g.loseBackBtn));
    EXPECT_TRUE(Shown(g.getBackTipButton)) << "coins back is still there";
    // A direct payout after the offer is spent must not restart the finished match.
    g.ExtraTime();
    EXPECT_TRUE(g.matchOver());
    EXPECT_EQ(g.offersPaid(), 1);
}

TEST(ResultOffers, TheOffersOfOtherPanelsPayNothing) {
    MatchFixture f("Level1", profile::kSeeker);
    AdsManager::Install(f.engine, AdsMode::instant);
    EndAndShow(f, 4, 4);
    GameScene& g = *f.m.scene;
    ASSERT_EQ(g.outcome(), "win");
    // Coins back and extra time belong to the lose panel and the last call to the bonus level's;
    // on an uncollected win none may touch the balance.
    g.GetBack();
    g.ExtraTime();
    g.RewardBonus();
    EXPECT_EQ(Money(f), 0);
    EXPECT_EQ(g.offersPaid(), 0);
    EXPECT_FALSE(g.isExtraUsed);
}

// Leaving a shown result before its collect (the back key, the window's
// close) pays what collect would; the bonus-level offer earned by that
// collect waits in the store for the next result.
TEST(ResultLeave, TheBackKeyBeforeCollectPaysWhatCollectWouldAndKeepsTheOffer) {
    MatchFixture f("Level1", profile::kSeeker);
    // An empty scene under the menu's name gives the back button somewhere to go without loading
    // the real menu.
    f.engine.RegisterScene(profile::kSceneMain, [](Engine&) {});
    // This win makes the streak three, which earns the offer and sets the streak back to 0.
    Prefs::Of(f.engine).SetInt(profile::kWinStreaks, 2);
    EndAndShow(f, 4, 4);
    const int n = f.m.scene->getMoneySum;
    f.m.scene->BackBtnOnclick();
    // Already paid before any frame runs, so the payment does not depend on the scene change
    // finishing.
    EXPECT_EQ(Money(f), n);
    EXPECT_EQ(Prefs::Of(f.engine).GetInt(profile::kWinStreaks), 0);
    EXPECT_EQ(Prefs::Of(f.engine).GetInt(profile::kBonusLevelOffer), 1) << "the third win's offer is kept";
    f.Run(0.5f);
    EXPECT_EQ(f.engine.activeSceneName(), profile::kSceneMain);
    // Tearing the scene down is another way out of a result, and it must not pay a second time.
    EXPECT_EQ(Money(f), n) << "paid once";
}

TEST(ResultLeave, TheWindowClosedBeforeCollectStillPaysAndTheOfferSurvivesARestart) {
    const std::string dir = ::testing::TempDir() + "/result_leave_store";
    // Clears what an earlier run left, since an old balance would break the comparison with n.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string store = dir + "/prefs.sqlite3";
    int n = 0;
    {
        // The store is a file here because it must outlive this fixture and be opened again by the
        // next.
        MatchFixture f("Level1", profile::kSeeker, nullptr, store.c_str());
        Prefs::Of(f.engine).SetInt(profile::kWinStreaks, 2);
        EndAndShow(f, 4, 4);
        n = f.m.scene->getMoneySum;
    }  // the engine goes as it does when the window closes
    {
        MatchFixture f("Level1", profile::kSeeker, nullptr, store.c_str());
        EXPECT_EQ(Money(f), n);
        EXPECT_EQ(Prefs::Of(f.engine).GetInt(profile::kBonusLevelOffer), 1);
        // The next collected result shows the offer, whatever the streak.
        EndAndShow(f, 4, 4);
        f.m.scene->WinSingleBtnOnclick();
        f.Run(2.2f);
        EXPECT_TRUE(f.m.scene->bonusOffered());
        // The streak was reset to 0, so this win makes it 1, far from three: the offer shown comes
        // from the stored flag.
        EXPECT_EQ(Prefs::Of(f.engine).GetInt(profile::kWinStreaks), 1);
        f.m.scene->CoinWormHoleButtonOnclick();
        EXPECT_EQ(Prefs::Of(f.engine).GetInt(profile::kBonusLevelOffer), 0) << "taken";
    }
    // Runs after the second fixture's scope has closed, when its store is no longer open.
    std::filesystem::remove_all(dir);
}

TEST(ResultLeave, ALossOrACollectedWinPaysNothingMoreOnTheWayOut) {
    for (int caged : {2, 4}) {
        MatchFixture f("Level1", profile::kSeeker);
        f.engine.RegisterScene(profile::kSceneMain, [](Engine&) {});
        EndAndShow(f, caged, 4);
        if (caged == 4) f.m.scene->WinSingleBtnOnclick();
        // Taken after the collect, so it is 0 for the loss and the full pay for the win; leaving
        // must change neither.
        const int before = Money(f);
        f.m.scene->BackBtnOnclick();
        f.Run(0.5f);
        EXPECT_EQ(Money(f), before) << caged;
    }
}

}  // namespace
}  // namespace vt
