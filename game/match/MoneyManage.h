#pragma once
// The coin ledger of a scene: mirrors the stored balance ("money"), changes
// it, and in a level counts what the current match has earned and from
// which source. Created anew with every scene, so each match starts at zero.

#include "engine/core/object.h"

namespace vt {

class GameScene;

class MoneyManage : public Component {
public:
    int moneySum = 0;            // the balance, read from "money" when created
    int getMoneySum = 0;         // coins this match pays so far
    int pickUpReward = 10;       // per coin picked up
    int pickUpRewardSum = 0;
    int catchReward = 50;        // per catch by the player
    int rescueReward = 100;      // per rescue by the player
    int catchRewardSum = 0;
    int rescueRewardSum = 0;
    int overFulfillReward = 100; // per catch beyond the goal at the end
    int allSafeReward = 300;     // a hider's win with nobody caged

    void Awake() override;

    // Reloads the balance from the store.
    void ReadMoneyData();
    // In-match earnings; each refreshes the match's coin counter.
    void PickUpMoney();
    void CatchReward();
    void RescueReward();
    // End-of-match additions (no counter refresh).
    void OverfulfillReward(int i);
    void AllSafeReward();
    // Adds i (may be negative) to the balance and stores it at once.
    void MoneyChange(int i);

    // a + b held to the range an int (and so the store) can hold: a balance
    // near the top stays at the top instead of wrapping negative.
    static int AddCoins(int a, int b);

private:
    void RefreshCounter();
    Ref<GameScene> gameScene_;  // looked up on "GameCanvas" once, when first needed
};

}  // namespace vt
