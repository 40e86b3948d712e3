#pragma once
// The match controller on "GameCanvas": counts caged hiders against the
// catch goal, ends the match when every hider is caged at once, shows the
// catch bar, the in-match coin counter and the two tips, pauses and
// continues the match, and leaves it. Every actor and prop reaches it here.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace vt {

class Texture;
class Slider;
class Text;
class GameCountdown;
class AudioManage;
class MoneyManage;

class GameScene : public Component {
public:
    bool isPlayerSeeker = false;           // stored role is "Seeker"
    Ref<GameObject> getMoney;              // in-match coin counter (has a Text)
    bool isPause = false;
    Ref<GameObject> pauseButton;
    std::vector<std::shared_ptr<Texture>> pauseIcon;  // not used by code
    int hiderNum = 6;                      // hiders in the match; this many caged at once ends it
    int catchGoal = 4;                     // catches the seeker needs for a win
    int catchNum = 0;                      // hiders caught and not rescued
    bool isComPleteCatchGoal = false;      // at the end: catchNum >= catchGoal
    Ref<Slider> catchSlider;               // the catch bar, value = catchNum
    Ref<GameObject> catchBackground;       // has an Image
    Ref<GameObject> catchFill;             // has an Image
    std::shared_ptr<Texture> catchBackgroundImg1;  // shown once the goal is lowered
    std::shared_ptr<Texture> catchFillImg1;
    // "catchNum / catchGoal" in digits, just past the goal mark inside the
    // bar (the mark sits at catchGoal / hiderNum of the bar's width): a box
    // on the bar with the Text in its children.
    Ref<GameObject> catchNumbers;
    Ref<GameObject> CoinWormHoleButton;
    Ref<GameObject> CoinWormHole;
    int getMoneySum = 0;
    int pickUpRewardSum = 0;
    int catchRewardSum = 0;
    int rescueRewardSum = 0;
    int overfulfillRewardSum = 0;
    int allSafeRewardSum = 0;
    Ref<GameObject> winPanel;
    Ref<GameObject> winGetMoneyUI;
    Ref<GameObject> winBonusMoneyUI;
    Ref<GameObject> winPickRewardUI;
    Ref<GameObject> winCatchRewardUI;
    Ref<GameObject> winRescueRewardUI;
    Ref<GameObject> winOverfulfillRewardUI;
    Ref<GameObject> winAllSafeRewardUI;
    Ref<GameObject> losePanel;
    Ref<GameObject> loseGetMoneyUI;
    Ref<GameObject> losePickRewardUI;
    Ref<GameObject> loseCatchRewardUI;
    Ref<GameObject> loseRescueRewardUI;
    Ref<GameObject> rewardPanel;
    Ref<GameObject> getBackBG;
    Ref<GameObject> getBackPanel;
    Ref<GameObject> rewardGetMoneyUI;
    Ref<GameObject> rewardBonusMoneyUI;
    Ref<GameObject> rewardPickMoneyUI;
    Ref<GameObject> winContent;
    Ref<GameObject> loseContent;
    Ref<GameObject> rewardContent;
    bool isGameEnd = false;                // this controller's own match-over flag
    Ref<GameObject> resultBG;              // dimming backdrop (has an Image)
    Ref<GameObject> getBackTipButton;
    Ref<GameObject> getBackButton;
    Ref<GameObject> moneySum;              // balance badge (has an Image)
    int money = 0;                         // balance when the level started
    Ref<Text> moneySumText;
    Ref<GameObject> rescueTimeTip;         // has a Text
    Ref<GameObject> catchGoalTip;          // has a Text
    Ref<GameCountdown> gameCountdown;
    Ref<AudioManage> audioManage;
    Ref<MoneyManage> moneyManage;
    bool isExtraUsed = false;
    Ref<GameObject> pausePanel;
    Ref<GameObject> winBonusBtn, winSingleBtn, winBackBtn;
    Ref<GameObject> loseExtraTimeBtn, loseNoExtraTimeBtn, loseBackBtn;
    Ref<GameObject> rewardBonusBtn, rewardSingleBtn, rewardBackBtn;
    Ref<GameObject> winResultContent, loseResultContent, rewardResultContent;
    Ref<GameObject> getBackCloseBtn;       // the get-back panel's refuse button

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // +1 when a hider is caught, -1 when one is rescued.
    void ChangeCatchNum(int c);
    // -1 when the seeker takes the goal-down prop.
    void ChangeCatchGoal(int c);
    void ShowCatchGoalTip();
    void ShowRescueTimeTip();
    // Pops the in-match coin counter and shows the ledger's match total.
    void UpdateGetMoneyUI();

    // Buttons.
    void PauseBtnOnclick();
    void ContinutBtnOnclick();
    void BackBtnOnclick();

    // Every scene change from the level (back to "Main", on to the next
    // level or the bonus level) goes through here: the scene loader covers
    // it, and drops it while another switch runs.
    void LoadScene(const std::string& sceneName);
    // True once the match has ended, by the clock or by a full cage count.
    bool matchOver() const;

    // The end of the match: decides the outcome from the catch count
    // against the goal and shows it.
    void ShowGameResult();
    // "win", "lose" or "reward" once the match has ended, else empty.
    const std::string& outcome() const { return outcome_; }
    // Coins the result screen has paid into the balance so far.
    int paid() const { return paid_; }
    // True once the bonus-level offer has been shown.
    bool bonusOffered() const { return bonusOffered_; }

    // Result panels, each run 2 s after the end.
    void SeekerWin();
    void HiderWin();
    void SeekerLose();
    void HiderLose();
    void RewardWin();
    // Their buttons, scaled in 2 s after the panel.
    void ShowWinSingleBtn();
    void ShowNoExtraBtn();
    void ShowRewardSingleBtn();
    // The bonus-level offer, 1 s after the third collected win in a row.
    void ShowCoinWormHole();

    // Result buttons.
    void WinSingleBtnOnclick();
    void RewardSingleBtnOnclick();
    void NoExtraBtnOnclick();
    void CoinWormHoleButtonOnclick();
    // Declines the bonus-level offer: it is gone, and the way leads back.
    void CoinWormHoleDeclineOnclick();

    // The result offers: each asks the advert broker for an advert of its
    // kind, then refreshes the offer buttons.
    void WinBonusBtnOnclick();
    void RewardBonusBtnOnclick();
    void ExtraTimeBtnOnClick();
    void GetBackButtonOnclick();
    // The get-back panel, opened from either lose panel and closed again.
    void GetBackTipButtonOnclick();
    void GetBackCloseBtnOnclick();
    // Payouts, called by the broker once the advert was watched.
    void WinBonus();
    void RewardBonus();
    void ExtraTime();
    void GetBack();
    // Delayed by GetBackTipButtonOnclick.
    void HideResultBG();

    // What leaving the result screen now (back key, window close) pays:
    // whatever collect would still pay on a win or reward panel that has not
    // paid. Called by the way out before the scene goes.
    void PayOnLeave();
    // Result offers paid in this match (the report's "offers").
    int offersPaid() const { return offersPaid_; }

    // Counts the balance badge up from c to c + m over 2 s and stores the
    // new balance at once.
    void MoneyAni(int c, int m);
    // Puts the result contents back at their origin.
    void ResultContentPosReset();
    // A random playing level through the scene loader.
    void EnterRandomLevel();

    // Delayed.
    void HideRescueTimeTip();
    void HideCatchGoalTip();

private:
    void CalculateGetMoney();
    // Row texts of the win and lose panels in the current language.
    void SetWinTexts();
    void SetLoseTexts();
    void OpenPanel(const Ref<GameObject>& panel, bool overshoot);
    // The win panel with the rows each role can earn shown by their sums.
    void OpenWinPanel(bool catchRow, bool overfulfillRow, bool rescueRow, bool allSafeRow);
    // The lose panel's rows and buttons (the extra-time offer or the way back), then the panel.
    void ShowLoseRows(bool catchRow, bool rescueRow, bool offerExtraTime);
    void ShowBalanceBadge();
    // The catch bar's "2 / 4", beside the goal mark.
    void ShowCatchNumbers();
    // Pays m once per match; false when the match has paid already.
    bool Pay(int m);
    // Brings what this panel has paid up to total (a collect before a
    // double bonus leaves only the missing half to pay).
    void PayUpTo(int total);
    // The win-streak step of a collected win, once per match.
    void CountWinStreak();
    // The bonus row and the doubled total on a win or reward panel.
    void ShowDoubledRows(const Ref<GameObject>& totalRow, const Ref<GameObject>& bonusRow);
    void RefreshOffers();

    std::string outcome_;
    int paid_ = 0;
    bool collected_ = false;
    bool bonusOffered_ = false;
    int panelPaid_ = 0;          // coins this match's panel has paid (collect and bonus)
    bool bonusPaid_ = false;     // the double bonus has paid
    bool streakCounted_ = false;
    bool moneyBackPaid_ = false;
    int offersPaid_ = 0;
    bool leaving_ = false;       // the scene is going: pay without animations
};

}  // namespace vt
