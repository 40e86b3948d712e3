/*
 * Keeps two separate sums: the balance, which is stored, and the match's earnings, which live only
 * in memory. Rewards add to the earnings alone; coins reach the store only through MoneyChange.
 * Every addition goes through AddCoins, so no sum can wrap.
 */
#include "game/match/MoneyManage.h"

#include <limits>

#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "game/match/GameScene.h"
#include "game/shared/profile.h"

namespace vt {

void MoneyManage::Awake() {
    ReadMoneyData();
    getMoneySum = 0;
}

void MoneyManage::ReadMoneyData() { moneySum = Prefs::Of(engine()).GetInt(profile::kMoney); }

// A sum overflows only when both numbers share a sign, so b alone tells which end was passed:
// 2147483600 + 100 gives 2147483647.
int MoneyManage::AddCoins(int a, int b) {
    int sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

void MoneyManage::PickUpMoney() {
    pickUpRewardSum = AddCoins(pickUpRewardSum, pickUpReward);
    getMoneySum = AddCoins(getMoneySum, pickUpReward);
    RefreshCounter();
}

void MoneyManage::CatchReward() {
    catchRewardSum = AddCoins(catchRewardSum, catchReward);
    getMoneySum = AddCoins(getMoneySum, catchReward);
    RefreshCounter();
}

void MoneyManage::RescueReward() {
    rescueRewardSum = AddCoins(rescueRewardSum, rescueReward);
    getMoneySum = AddCoins(getMoneySum, rescueReward);
    RefreshCounter();
}

void MoneyManage::OverfulfillReward(int i) {
    int extra = 0;
    // An overflowing product has no zero factor, so equal signs mean it ran off the top.
    if (__builtin_mul_overflow(i, overFulfillReward, &extra))
        extra = (i > 0) == (overFulfillReward > 0) ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    getMoneySum = AddCoins(getMoneySum, extra);
}

void MoneyManage::AllSafeReward() { getMoneySum = AddCoins(getMoneySum, allSafeReward); }

// Builds on the balance in memory, not a fresh read of the store.
void MoneyManage::MoneyChange(int i) {
    moneySum = AddCoins(moneySum, i);
    Prefs::Of(engine()).SetInt(profile::kMoney, moneySum);
}

void MoneyManage::RefreshCounter() {
    // Until a GameScene is found, each call searches again.
    if (!gameScene_) {
        if (GameObject* canvas = engine().Find(profile::kGameCanvas)) gameScene_ = Ref<GameScene>(canvas->GetComponent<GameScene>());
    }
    // The menu keeps a ledger too and has no match counter to refresh.
    if (GameScene* scene = gameScene_.get()) scene->UpdateGetMoneyUI();
}

}  // namespace vt
