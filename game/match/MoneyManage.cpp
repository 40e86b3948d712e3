/*
 * Keeps the match earnings apart from the balance: rewards add to getMoneySum in memory only, and
 * nothing here moves them into moneySum. Only MoneyChange alters the balance and writes it to the
 * store.
 */
#include "game/match/MoneyManage.h"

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

void MoneyManage::PickUpMoney() {
    pickUpRewardSum += pickUpReward;
    getMoneySum += pickUpReward;
    RefreshCounter();
}

void MoneyManage::CatchReward() {
    catchRewardSum += catchReward;
    getMoneySum += catchReward;
    RefreshCounter();
}

void MoneyManage::RescueReward() {
    rescueRewardSum += rescueReward;
    getMoneySum += rescueReward;
    RefreshCounter();
}

// Two catches beyond the goal add 2 * 100 = 200 coins.
void MoneyManage::OverfulfillReward(int i) { getMoneySum += i * overFulfillReward; }

void MoneyManage::AllSafeReward() { getMoneySum += allSafeReward; }

void MoneyManage::MoneyChange(int i) {
    // Adds to the copy held in memory, so a balance stored from elsewhere must be reloaded with
    // ReadMoneyData first or it is overwritten.
    moneySum += i;
    Prefs::Of(engine()).SetInt(profile::kMoney, moneySum);
}

void MoneyManage::RefreshCounter() {
    if (!gameScene_) {
        if (GameObject* canvas = engine().Find(profile::kGameCanvas)) gameScene_ = Ref<GameScene>(canvas->GetComponent<GameScene>());
    }
    // The menu keeps a ledger too and has no match counter to refresh.
    if (GameScene* scene = gameScene_.get()) scene->UpdateGetMoneyUI();
}

}  // namespace vt
