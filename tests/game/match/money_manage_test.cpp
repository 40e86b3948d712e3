// The coin ledger's sums and stored balance, and the badge's short numbers.

#include <gtest/gtest.h>

#include <limits>

#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "game/match/GetNumManager.h"
#include "game/match/MoneyManage.h"
#include "game/shared/profile.h"

namespace vt {
namespace {

// Checks how a float becomes badge text, how one GetNumManager serves an engine, and how
// MoneyManage keeps coins. Match earnings go into sums on the component, while MoneyChange alters
// the balance and writes it to Prefs in the same call. A ledger reads that balance when it is
// built, so the tests store a value first and create the ledger afterwards. Both kinds of sum
// clamp at the int limits.
TEST(GetNum, ShortFormsAndTheirBounds) {
    // The bounds differ: 1000 and 1e9 still print in full, while 1e6 already takes its suffix.
    // Rounding comes after the unit is chosen, so 999999 gives 999.999 and prints "1000.00k", not
    // "1.00m". Negatives are not shortened, and -0.3 must not print as "-0".
    const struct {
        float value;
        const char* text;
    } cases[] = {{999.f, "999"},          {1000.f, "1000"},           {1001.f, "1.00k"},     {1500.f, "1.50k"},
                 {999999.f, "1000.00k"},  {1000000.f, "1.00m"},       {2345678.f, "2.35m"},  {1e9f, "1000000000"},
                 {1.5e9f, "1.50b"},       {-50.f, "-50"},             {999.6f, "1000"},      {0.f, "0"},
                 {-0.3f, "0"},            {-2500.f, "-2500"}};
    for (const auto& c : cases) EXPECT_EQ(GetNumManager::GetNum(c.value), c.text) << c.value;
}

TEST(GetNum, EachEngineKeepsItsOwnSurvivor) {
    Engine a, b;
    auto make = [](Engine& e) {
        e.BeginBuild();
        auto* g = e.CreateObject("GetNumManager")->AddComponent<GetNumManager>();
        e.EndBuild();
        return g;
    };
    GetNumManager* ga = make(a);
    GetNumManager* gb = make(b);
    EXPECT_EQ(GetNumManager::instance.Of(a), ga);
    EXPECT_EQ(GetNumManager::instance.Of(b), gb) << "b's is not refused for a's";
    GetNumManager* later = make(a);
    EXPECT_EQ(GetNumManager::instance.Of(a), ga) << "the first in an engine serves it";
    // Destroying the serving object empties the slot; the later component is not promoted into it.
    a.DestroyImmediate(&ga->gameObject());
    EXPECT_EQ(GetNumManager::instance.Of(a), nullptr);
    EXPECT_EQ(GetNumManager::instance.Of(b), gb);
    EXPECT_NE(later, nullptr);
}

class Ledger : public ::testing::Test {
protected:
    // Can be called twice in one test: both ledgers then share the engine's store but not their
    // earnings.
    MoneyManage* NewLedger() {
        engine.BeginBuild();
        auto* m = engine.CreateObject(profile::kMoneyManage)->AddComponent<MoneyManage>();
        engine.EndBuild();
        return m;
    }
    Engine engine;
};

TEST_F(Ledger, EarningsAddUpBySource) {
    MoneyManage* m = NewLedger();
    for (int i = 0; i < 3; ++i) m->PickUpMoney();
    m->CatchReward();
    EXPECT_EQ(m->getMoneySum, 80);
    EXPECT_EQ(m->pickUpRewardSum, 30);
    EXPECT_EQ(m->catchRewardSum, 50);
    m->RescueReward();
    // The argument is a count at 100 coins each, so 2 adds 200.
    m->OverfulfillReward(2);
    m->AllSafeReward();
    EXPECT_EQ(m->rescueRewardSum, 100);
    EXPECT_EQ(m->getMoneySum, 80 + 100 + 200 + 300);
    // Earnings are the match's; the stored balance is not touched by them.
    EXPECT_EQ(Prefs::Of(engine).GetInt(profile::kMoney), 0);
}

TEST_F(Ledger, MoneyChangeStoresTheBalanceAtOnce) {
    Prefs::Of(engine).SetInt(profile::kMoney, 800);
    MoneyManage* m = NewLedger();
    EXPECT_EQ(m->moneySum, 800);
    m->MoneyChange(-500);
    EXPECT_EQ(m->moneySum, 300);
    EXPECT_EQ(Prefs::Of(engine).GetInt(profile::kMoney), 300);
    m->MoneyChange(45);
    EXPECT_EQ(Prefs::Of(engine).GetInt(profile::kMoney), 345);
}

// A balance near the top of what the store holds stays at the top: no
// payout, earning or charge wraps it (the sanitizer build stops on a wrap).
TEST_F(Ledger, CoinsSaturateInsteadOfWrapping) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    const struct {
        int a, b, sum;
    } cases[] = {{kMax - 5, 80, kMax}, {kMax, 1, kMax}, {kMax, kMax, kMax}, {kMax, -500, kMax - 500},
                 {kMin + 3, -10, kMin}, {100, -40, 60}};
    for (const auto& c : cases) EXPECT_EQ(MoneyManage::AddCoins(c.a, c.b), c.sum) << c.a << " + " << c.b;

    Prefs::Of(engine).SetInt(profile::kMoney, kMax - 100);
    MoneyManage* m = NewLedger();
    // 230 is 130 more than the room left, and the excess is dropped, not remembered for the next
    // charge.
    m->MoneyChange(230);
    EXPECT_EQ(m->moneySum, kMax);
    EXPECT_EQ(Prefs::Of(engine).GetInt(profile::kMoney), kMax);
    m->MoneyChange(-1500);
    EXPECT_EQ(Prefs::Of(engine).GetInt(profile::kMoney), kMax - 1500) << "a charge from the top is exact";

    // With 20 left, the pickup's 10 still fits and the catch's 50 crosses the top; the later
    // rewards must hold it there.
    m->getMoneySum = kMax - 20;
    m->PickUpMoney();
    m->CatchReward();
    m->RescueReward();
    m->AllSafeReward();
    // Here the count times its reward would overflow before anything is added, so the product
    // needs clamping too.
    m->OverfulfillReward(kMax);
    EXPECT_EQ(m->getMoneySum, kMax);
    m->pickUpRewardSum = kMax;
    m->PickUpMoney();
    EXPECT_EQ(m->pickUpRewardSum, kMax);
}

TEST_F(Ledger, ANewLedgerStartsWithNoEarnings) {
    MoneyManage* first = NewLedger();
    first->PickUpMoney();
    // Banks the 10 coins of one pickup, the balance the second ledger then reads.
    first->MoneyChange(first->getMoneySum);
    MoneyManage* second = NewLedger();
    EXPECT_EQ(second->getMoneySum, 0);
    EXPECT_EQ(second->moneySum, 10);
}

}  // namespace
}  // namespace vt
