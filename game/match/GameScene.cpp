/*
 * Runs the playing scene around the actors: the catch bar, the pause and result panels, the payout
 * of the match's coins and the way to the next scene. ChangeCatchNum keeps the count, and
 * ShowGameResult freezes the rewards and the outcome, then opens a panel 2 s later. Collecting, an
 * advert bonus and leaving all pay a win or a reward through PayUpTo and MoneyAni, which write the
 * balance. The flags collected_, panelPaid_ and streakCounted_ keep those routes from paying or
 * counting twice, so they must be checked and set before coins move.
 */
#include "game/match/GameScene.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "engine/render/render.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "game/ads/AdsManager.h"
#include "game/loading/SceneLoader.h"
#include "game/match/GameUIState.h"
#include "game/match/GameCountdown.h"
#include "game/match/GetNumManager.h"
#include "game/match/MoneyManage.h"
#include "game/menu/AudioManage.h"
#include "game/menu/Localization.h"
#include "game/menu/TextTable.h"
#include "game/player/PlayerControler.h"
#include "game/player/RescueSlider.h"
#include "game/props/PoolManage.h"
#include "game/shared/RefSteps.h"
#include "game/shared/profile.h"

namespace vt {

namespace {

// An object missing from the scene gives an empty Ref, which is why the callers test get() before
// each use.
template <class T>
Ref<T> FindOn(Engine& engine, const char* objectName) {
    GameObject* o = engine.Find(objectName);
    return o ? Ref<T>(o->GetComponent<T>()) : Ref<T>();
}

// The text may sit on the object or on a child of it. A missing object or one without a Text is
// skipped, so a scene can leave a row out.
void SetTextOf(const Ref<GameObject>& o, const std::string& s) {
    if (GameObject* g = o.get()) {
        if (Text* t = g->GetComponentInChildren<Text>()) t->SetText(s);
    }
}

}  // namespace

void GameScene::Awake() {
    // The first level played without the menu before it brings the audio
    // object along; it then lives for the rest of the run.
    if (!engine().Find(profile::kAudioManage) && engine().HasPrefab(profile::kAudioManagePath)) {
        GameObject* audio = engine().Instantiate(profile::kAudioManagePath);
        // The check above looks the object up by this name, so the next level's Awake must find it
        // under the same name or it would make a second one.
        audio->SetName(profile::kAudioManage);
        engine().DontDestroyOnLoad(audio);
    }
}

void GameScene::Start() {
    // The scene before may have been left from the pause panel, where the scale is 0 and
    // BackBtnOnclick does not put it back.
    engine().time().SetTimeScale(1.f);

    // The balance comes from the ledger when there is one. Otherwise money keeps its present
    // value, which MoneyAni's callers also fall back on.
    moneyManage = FindOn<MoneyManage>(engine(), profile::kMoneyManage);
    if (MoneyManage* m = moneyManage.get()) money = m->moneySum;
    if (Text* t = moneySumText.get()) t->SetText(GetNumManager::GetNum(static_cast<float>(money)));

    if (GameObject* bg = resultBG.get()) bg->SetActive(false);

    ShowCatchNumbers();

    gameCountdown = FindOn<GameCountdown>(engine(), profile::kGameCountdown);
    // Any stored role but the seeker's, an empty one included, plays as hider.
    isPlayerSeeker = Prefs::Of(engine()).GetString(profile::kPlayerIdentity) == profile::kSeeker;

    if (GameObject* o = winContent.get()) o->transform().SetLocalPosition(Vec3(-290, 120, 0));
    if (GameObject* o = loseContent.get()) o->transform().SetLocalPosition(Vec3(-290, 120, 0));
    if (GameObject* o = rewardContent.get()) o->transform().SetLocalPosition(Vec3(-290, 60, 0));

    // Both buttons pulse without end (-1 loops), half a second up and half a second back. They run
    // on unscaled time, so a scale of 0 does not stop them.
    if (GameObject* b = getBackTipButton.get())
        DoScale(b->transform(), 1.3f, 0.5f).SetLoops(-1, LoopType::Yoyo).SetUpdate(true);
    if (GameObject* b = getBackButton.get())
        DoScale(b->transform(), 1.1f, 0.5f).SetLoops(-1, LoopType::Yoyo).SetUpdate(true);

    // Awake has already run, so the audio object it may have made can be found here.
    if (!audioManage) audioManage = FindOn<AudioManage>(engine(), profile::kAudioManage);
    if (AudioManage* a = audioManage.get()) {
        // The audio object outlives scenes, so a track of the scene before may still be playing.
        a->StopBGM();
        a->PlayRandomBGM();
    }
}

// The order of the checks is their priority: a running switch comes first, then an advert, then
// the pad's Start, then the back key. The canvas is updated ahead of those returns, so its
// navigable flag stays right while a switch or an advert holds the keys.
void GameScene::Update() {
    Input* input = Input::Of(engine());
    if (!input) return;
    // Read once, so the canvas and the keys act on the same answer within a frame.
    const bool over = matchOver();
    // Keys and pads work the pause and result panels, never the HUD of a
    // running match: the same keys steer the actor then.
    if (auto* canvas = GetComponent<Canvas>()) canvas->navigable = isPause || over;
    if (SceneLoader::IsSwitching()) return;
    // The advert over the screen owns the keys until it closes.
    if (AdsManager::Busy(engine())) return;
    // A pad's Start works as on any console: pause, and press again to go on.
    if (input->GetGamepadButtonDown(GamepadButton::Start)) {
        // Start has no part in a finished match; the back key is the one that leaves it.
        if (over) return;
        if (isPause) ContinutBtnOnclick();
        else PauseBtnOnclick();
        // Ends the frame's handling here, so one press cannot be taken as Start and as back.
        return;
    }
    if (!input->backPressed()) return;
    // The back key pauses a running match and leaves a finished one.
    if (over) BackBtnOnclick();
    else PauseBtnOnclick();
}

// Adds c to the caged count, and a negative c lowers it. The count changes first because
// ShowGameResult judges the match by it. The isGameEnd test lets one end through, so later changes
// move the bar without opening a second result.
void GameScene::ChangeCatchNum(int c) {
    catchNum += c;
    // Equality at the moment of the change: every hider caged at once.
    if (catchNum == hiderNum && !isGameEnd) {
        ShowGameResult();
        // The clock's flag is the one the actors poll, so it has to be set as well when the match
        // ends by a full catch and not by time.
        if (GameCountdown* clock = gameCountdown.get()) clock->isGameEnd = true;
        isGameEnd = true;
    }
    if (Slider* s = catchSlider.get()) s->SetValue(static_cast<float>(catchNum));
    ShowCatchNumbers();
}

// Moves the goal and gives the bar its other look. Nothing is decided here: ShowGameResult
// compares the count with whatever the goal is when the match ends.
void GameScene::ChangeCatchGoal(int c) {
    catchGoal += c;
    if (Image* img = ComponentOn<Image>(catchBackground)) img->texture = catchBackgroundImg1;
    if (Image* img = ComponentOn<Image>(catchFill)) img->texture = catchFillImg1;
    ShowCatchNumbers();
}

void GameScene::ShowCatchNumbers() {
    GameObject* box = catchNumbers.get();
    if (!box) return;
    // The count is shown as 0 at the least, though catchNum itself is left as it is.
    SetTextOf(catchNumbers, std::to_string(std::max(catchNum, 0)) + " / " + std::to_string(catchGoal));
    // Follows the goal mark along the bar.
    if (auto* r = box->GetComponent<RectTransform>(); r && hiderNum > 0) {
        // The goal's share of all hiders: 5 of 8 puts the box at 0.625 of the bar's width. The
        // casts matter, as whole-number division would give 0 for every goal below hiderNum. A
        // goal above hiderNum stays at the right end.
        const float at = std::clamp(static_cast<float>(catchGoal) / static_cast<float>(hiderNum), 0.f, 1.f);
        // Both anchors get the same point, so the box moves along the bar but keeps its size,
        // pivot and offset.
        r->Set(Vec2(at, 0.5f), Vec2(at, 0.5f), r->pivot, r->sizeDelta, r->anchoredPosition());
    }
}

void GameScene::ShowCatchGoalTip() {
    if (GameObject* tip = catchGoalTip.get()) {
        tip->SetActive(true);
        // Written at each showing, so it follows the language in use at that moment.
        SetTextOf(catchGoalTip, std::string(TextTable::Of(engine()).Get(TextId::CatchGoalTip, Localization::Current())));
    }
    Invoke(&GameScene::HideCatchGoalTip, 1.f);
}

void GameScene::ShowRescueTimeTip() {
    if (GameObject* tip = rescueTimeTip.get()) {
        tip->SetActive(true);
        SetTextOf(rescueTimeTip, std::string(TextTable::Of(engine()).Get(TextId::RescueTimeTip, Localization::Current())));
    }
    Invoke(&GameScene::HideRescueTimeTip, 1.f);
}

void GameScene::HideRescueTimeTip() {
    if (GameObject* tip = rescueTimeTip.get()) tip->SetActive(false);
}

void GameScene::HideCatchGoalTip() {
    if (GameObject* tip = catchGoalTip.get()) tip->SetActive(false);
}

// The counter jumps to 1.4 times its size and shrinks back in 0.2 s. Setting the scale first gives
// every pickup a full pop, even if the last one had not settled. Without a ledger it shows 0.
void GameScene::UpdateGetMoneyUI() {
    GameObject* counter = getMoney.get();
    if (!counter) return;
    counter->transform().SetLocalScale(Vec3(1.4f));
    DoScale(counter->transform(), 1.f, 0.2f);
    const int sum = moneyManage ? moneyManage->getMoneySum : 0;
    SetTextOf(getMoney, std::to_string(sum));
}

void GameScene::PauseBtnOnclick() {
    // Once the match is over there is nothing to pause (and pausing would
    // freeze the result).
    if (matchOver()) return;
    isPause = true;
    if (AudioManage* a = audioManage.get()) a->PlayClickAudio();
    // From here on only tweens on unscaled time move, which is why each one below calls
    // SetUpdate(true). Without it the pause panel would stay at its old scale.
    engine().time().SetTimeScale(0.f);
    if (GameObject* bg = resultBG.get()) {
        bg->SetActive(true);
        if (Image* img = bg->GetComponent<Image>()) DoFade(*img, 0.5f, 0.5f).SetUpdate(true);
    }
    if (Image* badge = ComponentOn<Image>(moneySum)) DoFade(*badge, 1.f, 0.5f).SetUpdate(true);
    if (Text* t = moneySumText.get()) DoFade(*t, 1.f, 0.5f).SetUpdate(true);
    if (GameObject* panel = pausePanel.get()) DoScale(panel->transform(), 1.f, 0.5f).SetUpdate(true);
}

// Closes the pause panel in half a second. The match stays frozen until the backdrop has faded
// out, so the actors do not move behind a closing panel.
void GameScene::ContinutBtnOnclick() {
    isPause = false;
    if (AudioManage* a = audioManage.get()) a->PlayClickAudio();
    if (Image* badge = ComponentOn<Image>(moneySum)) DoFade(*badge, 0.f, 0.5f).SetUpdate(true);
    if (Text* t = moneySumText.get()) DoFade(*t, 0.f, 0.5f).SetUpdate(true);
    if (GameObject* panel = pausePanel.get()) DoScale(panel->transform(), 0.f, 0.5f).SetUpdate(true);
    Image* img = ComponentOn<Image>(resultBG);
    // With no backdrop there is no fade to wait for, so the match goes on at once.
    if (!img) {
        engine().time().SetTimeScale(1.f);
        return;
    }
    // The callback holds a Ref and looks the object up again, as it may be gone by the time the
    // fade ends.
    Ref<GameObject> bg = resultBG;
    DoFade(*img, 0.f, 0.5f).SetUpdate(true).OnComplete([this, bg] {
        // Paused again during the fade: the new pause owns the time scale.
        if (isPause) return;
        if (GameObject* o = bg.get()) o->SetActive(false);
        engine().time().SetTimeScale(1.f);
    });
}

// Serves the pause panel, the finished match and the declined bonus level. A press during a switch
// stops before any payment. In a match still running outcome_ is empty, so PayOnLeave pays
// nothing.
void GameScene::BackBtnOnclick() {
    if (AudioManage* a = audioManage.get()) a->PlayClickAudio();
    if (SceneLoader::IsSwitching()) return;
    // Leaving a shown result before its collect still pays what collect would.
    PayOnLeave();
    LoadScene(profile::kSceneMain);
    if (PoolManage* pool = PoolManage::instance) pool->Clear();
}

// The scene changes made here go through this method, so the covered switch and the bare one are
// chosen in one place.
void GameScene::LoadScene(const std::string& sceneName) {
    if (SceneLoader* loader = SceneLoader::Of(engine())) {
        loader->LoadScene(sceneName);
        return;
    }
    // A build without the loader's template switches at once.
    engine().LoadScene(SceneLoader::ResolveScene(engine(), sceneName));
}

// Two flags mark the end, and either may be set while the other is not. After extra time isGameEnd
// stays true until the lose panel has closed, which keeps the pause off until then.
bool GameScene::matchOver() const {
    const GameCountdown* clock = gameCountdown.get();
    return isGameEnd || (clock && clock->isGameEnd);
}

// Ends the match. The sums and outcome_ are fixed here, 2 s before a panel opens, so the panel
// shows the match as it ended. Leaving within those 2 s already pays a win, because PayOnLeave
// looks at outcome_ and not at the panel.
void GameScene::ShowGameResult() {
    // The Invoke calls below run on the scene's clock and would never come due at scale 0.
    engine().time().SetTimeScale(1.f);
    isGameEnd = true;
    // Meeting the goal exactly is enough: 5 caged with a goal of 5 completes it, 4 does not.
    isComPleteCatchGoal = catchNum >= catchGoal;
    CalculateGetMoney();
    SetActiveOf(winBonusMoneyUI, false);
    if (AudioManage* a = audioManage.get()) a->DoVibration();

    const bool bonus = engine().activeSceneName() == profile::kSceneBonusLevel;
    // The bonus level pays whatever the role or the count. Elsewhere the goal is the seeker's, so
    // the same flag reads the other way round for a hider: goal met means "win" for the seeker and
    // "lose" for the hider.
    if (bonus) outcome_ = "reward";
    else if (isPlayerSeeker) outcome_ = isComPleteCatchGoal ? "win" : "lose";
    else outcome_ = isComPleteCatchGoal ? "lose" : "win";

    if (outcome_ != "lose") {
        if (AudioManage* a = audioManage.get()) a->PlayWinAudio();
        if (GameObject* p = engine().Find(profile::kPlayer)) {
            if (auto* pc = p->GetComponent<PlayerControler>()) pc->WinAni();
            if (auto* bar = p->GetComponent<RescueSlider>()) bar->RescueStop();
        }
        if (bonus) Invoke(&GameScene::RewardWin, 2.f);
        else if (isPlayerSeeker) Invoke(&GameScene::SeekerWin, 2.f);
        else Invoke(&GameScene::HiderWin, 2.f);
        return;
    }

    // Only wins in a row count. The reset stands even if extra time turns this loss into a win,
    // which then counts as the first.
    Prefs::Of(engine()).SetInt(profile::kWinStreaks, 0);
    if (AudioManage* a = audioManage.get()) {
        // Paused and not stopped, because ExtraTime continues the music if the match goes on.
        a->PauseBGM();
        a->PlayLoseAudio();
    }
    // Uses the seeker's wording. HiderLose writes the pickup row again with its own before the
    // panel opens.
    SetLoseTexts();
    // A tween that moves nothing (the button has that scale) times the panel
    // on unscaled time.
    const bool seeker = isPlayerSeeker;
    if (GameObject* b = pauseButton.get()) {
        DoScale(b->transform(), Vec3(1), 2.f)
            .SetUpdate(true)
            .SetLink(gameObject())
            .OnComplete([this, seeker] { seeker ? SeekerLose() : HiderLose(); });
    } else {
        // No button to time it by: the same 2 s on the scene's clock.
        Invoke(seeker ? &GameScene::SeekerLose : &GameScene::HiderLose, 2.f);
    }
}

// Copies the ledger's sums into this scene for the panels and the payout. The overfulfil or
// all-safe reward goes to the ledger first, so that getMoneySum is read after it. The values are
// assigned and not added, so a second end after extra time replaces those of the first.
void GameScene::CalculateGetMoney() {
    MoneyManage* m = moneyManage.get();
    if (!m) return;
    if (isPlayerSeeker) {
        if (catchNum > catchGoal) m->OverfulfillReward(catchNum - catchGoal);
        getMoneySum = m->getMoneySum;
        pickUpRewardSum = m->pickUpRewardSum;
        catchRewardSum = m->catchRewardSum;
        // With a goal of 4 and a reward of 10 each, 6 caged give 20. Exactly 4 give 0 and 3 give
        // -10; SeekerWin shows the row only above 0.
        overfulfillRewardSum = m->overFulfillReward * (catchNum - catchGoal);
    } else {
        if (catchNum == 0 && engine().activeSceneName() != profile::kSceneBonusLevel) m->AllSafeReward();
        getMoneySum = m->getMoneySum;
        pickUpRewardSum = m->pickUpRewardSum;
        rescueRewardSum = m->rescueRewardSum;
        // Paid only when no hider is caged at the end; one that was caged and freed again does not
        // spoil it.
        allSafeRewardSum = catchNum == 0 ? m->allSafeReward : 0;
    }
}

// Fills every row, also those that do not fit the role. OpenWinPanel then decides which of them
// show.
void GameScene::SetWinTexts() {
    const TextTable& texts = TextTable::Of(engine());
    const LanguageType lang = Localization::Current();
    SetTextOf(winGetMoneyUI, texts.Format(TextId::ResultTotal, lang, getMoneySum));
    SetTextOf(winPickRewardUI, texts.Format(TextId::ResultPickUpWin, lang, pickUpRewardSum));
    SetTextOf(winCatchRewardUI, texts.Format(TextId::ResultCatch, lang, catchRewardSum));
    SetTextOf(winOverfulfillRewardUI, texts.Format(TextId::ResultOverfulfill, lang, overfulfillRewardSum));
    SetTextOf(winRescueRewardUI, texts.Format(TextId::ResultRescueWin, lang, rescueRewardSum));
    SetTextOf(winAllSafeRewardUI, texts.Format(TextId::ResultAllSafe, lang, allSafeRewardSum));
}

void GameScene::SetLoseTexts() {
    const TextTable& texts = TextTable::Of(engine());
    const LanguageType lang = Localization::Current();
    SetTextOf(losePickRewardUI, texts.Format(TextId::ResultPickUpSeekerLose, lang, pickUpRewardSum));
    SetTextOf(loseCatchRewardUI, texts.Format(TextId::ResultCatch, lang, catchRewardSum));
}

void GameScene::ShowBalanceBadge() {
    if (Image* badge = ComponentOn<Image>(moneySum)) DoFade(*badge, 1.f, 1.f).SetUpdate(true).SetLink(gameObject());
    if (Text* t = moneySumText.get()) DoFade(*t, 1.f, 1.f).SetUpdate(true).SetLink(gameObject());
}

// Dims the scene and grows the panel over one second of unscaled time. The backdrop must be active
// before its fade. With overshoot the panel swells a little past its full size before it settles.
void GameScene::OpenPanel(const Ref<GameObject>& panel, bool overshoot) {
    if (GameObject* bg = resultBG.get()) {
        bg->SetActive(true);
        if (Image* img = bg->GetComponent<Image>()) DoFade(*img, 0.5f, 1.f).SetUpdate(true).SetLink(gameObject());
    }
    if (GameObject* p = panel.get()) {
        Tween t = DoScale(p->transform(), 1.f, 1.f).SetUpdate(true).SetLink(gameObject());
        if (overshoot) t.SetEase(Ease::OutBack);
    }
}

void GameScene::SeekerWin() {
    // The rescue and all-safe rows belong to a hider, so they stay hidden whatever their sums.
    OpenWinPanel(catchRewardSum > 0, overfulfillRewardSum > 0, false, false);
}

void GameScene::HiderWin() {
    OpenWinPanel(false, false, rescueRewardSum > 0, allSafeRewardSum > 0);
}

// Opens the win panel with the rows the role asks for. The pickup row is common to both roles and
// shows only when something was picked up. The bonus row stays hidden until WinBonus fills it.
void GameScene::OpenWinPanel(bool catchRow, bool overfulfillRow, bool rescueRow, bool allSafeRow) {
    ResultContentPosReset();
    ShowBalanceBadge();
    SetActiveOf(winBonusMoneyUI, false);
    SetWinTexts();
    SetActiveOf(winGetMoneyUI, true);
    SetActiveOf(winPickRewardUI, pickUpRewardSum > 0);
    SetActiveOf(winCatchRewardUI, catchRow);
    SetActiveOf(winOverfulfillRewardUI, overfulfillRow);
    SetActiveOf(winRescueRewardUI, rescueRow);
    SetActiveOf(winAllSafeRewardUI, allSafeRow);
    OpenPanel(winPanel, true);
    // The panel needs 1 s to grow, so the plain collect button starts to appear about 1 s after
    // the panel has its full size.
    Invoke(&GameScene::ShowWinSingleBtn, 2.f);
}

void GameScene::SeekerLose() {
    ResultContentPosReset();
    ShowBalanceBadge();
    // Extra time is offered once a match: after ExtraTime has set isExtraUsed, a second loss shows
    // the back button instead.
    ShowLoseRows(catchRewardSum > 0, false, !isExtraUsed);
}

void GameScene::HiderLose() {
    ResultContentPosReset();
    const TextTable& texts = TextTable::Of(engine());
    const LanguageType lang = Localization::Current();
    SetTextOf(loseGetMoneyUI, std::string(texts.Get(TextId::ResultLoseAll, lang)));
    SetTextOf(losePickRewardUI, texts.Format(TextId::ResultPickUp, lang, pickUpRewardSum));
    SetTextOf(loseRescueRewardUI, texts.Format(TextId::ResultRescueLose, lang, rescueRewardSum));
    ShowBalanceBadge();
    ShowLoseRows(false, rescueRewardSum > 0, false);
}

// The two extra-time buttons and the back button exclude each other, so the panel has either the
// offer or the way out. NoExtraBtnOnclick later swaps the first for the second.
void GameScene::ShowLoseRows(bool catchRow, bool rescueRow, bool offerExtraTime) {
    SetActiveOf(loseGetMoneyUI, true);
    SetActiveOf(losePickRewardUI, pickUpRewardSum > 0);
    SetActiveOf(loseCatchRewardUI, catchRow);
    SetActiveOf(loseRescueRewardUI, rescueRow);
    OpenPanel(losePanel, true);
    SetActiveOf(loseExtraTimeBtn, offerExtraTime);
    SetActiveOf(loseNoExtraTimeBtn, offerExtraTime);
    SetActiveOf(loseBackBtn, !offerExtraTime);
    Invoke(&GameScene::ShowNoExtraBtn, 2.f);
}

// The bonus level's panel has no rows for catching or rescuing. Its bonus row stays hidden until
// RewardBonus shows it.
void GameScene::RewardWin() {
    ResultContentPosReset();
    ShowBalanceBadge();
    SetActiveOf(rewardBonusMoneyUI, false);
    const TextTable& texts = TextTable::Of(engine());
    const LanguageType lang = Localization::Current();
    SetTextOf(rewardGetMoneyUI, texts.Format(TextId::ResultTotal, lang, pickUpRewardSum));
    SetTextOf(rewardPickMoneyUI, texts.Format(TextId::ResultPickUp, lang, pickUpRewardSum));
    OpenPanel(rewardPanel, false);
    Invoke(&GameScene::ShowRewardSingleBtn, 2.f);
}

void GameScene::ShowWinSingleBtn() {
    if (GameObject* b = winSingleBtn.get()) DoScale(b->transform(), 1.f, 1.f).SetUpdate(true).SetLink(gameObject());
}

void GameScene::ShowNoExtraBtn() {
    if (GameObject* b = loseNoExtraTimeBtn.get())
        DoScale(b->transform(), 1.f, 1.f).SetUpdate(true).SetLink(gameObject());
}

void GameScene::ShowRewardSingleBtn() {
    if (GameObject* b = rewardSingleBtn.get())
        DoScale(b->transform(), 1.f, 1.f).SetUpdate(true).SetLink(gameObject());
}

// Returns false when the panel was already collected, by a press or by an advert bonus, so the
// caller can leave its buttons alone.
bool GameScene::Pay(int m) {
    // Two presses can land in one frame before the button hides.
    if (collected_) return false;
    collected_ = true;
    PayUpTo(m);
    return true;
}

// Brings what this panel has paid up to total and pays only the difference. Collecting 120 and
// then earning the bonus calls it with 120 and 240, so each call pays 120. When the bonus comes
// first it pays 240 at once. A total already reached pays nothing.
void GameScene::PayUpTo(int total) {
    const int missing = total - panelPaid_;
    if (missing <= 0) return;
    // Recorded before the coins move, so a further call for the same total finds nothing missing.
    panelPaid_ = total;
    // One transaction: the balance and the streak (or the bonus-level offer)
    // never land apart.
    Prefs::Of(engine()).Batch([&] { MoneyAni(moneyManage ? moneyManage->moneySum : money, missing); });
}

// Every third win in a row earns the bonus level. The stored count goes 0, 1, 2, and a win that
// finds 2 sets it back to 0 and stores the offer. Collecting and the advert bonus may both come
// here, but one match counts once.
void GameScene::CountWinStreak() {
    if (streakCounted_) return;
    streakCounted_ = true;
    Prefs& prefs = Prefs::Of(engine());
    const int s = prefs.GetInt(profile::kWinStreaks, 0);
    prefs.Batch([&] {
        if (s <= 1) {
            // A corrupt negative count starts again from the first win.
            prefs.SetInt(profile::kWinStreaks, std::max(s, 0) + 1);
        } else {
            prefs.SetInt(profile::kWinStreaks, 0);
            // Kept until taken or declined: leaving before it shows loses nothing.
            prefs.SetInt(profile::kBonusLevelOffer, 1);
        }
    });
    // Tests the stored offer and not this win's result, so an offer left open by an earlier match
    // shows again after any win.
    if (!leaving_ && prefs.GetInt(profile::kBonusLevelOffer, 0) == 1) Invoke(&GameScene::ShowCoinWormHole, 1.f);
}

// The coins and the streak go into one batch, so neither is stored without the other. The collect
// and bonus buttons then give way to the back button.
void GameScene::WinSingleBtnOnclick() {
    if (AudioManage* a = audioManage.get()) a->PlayClickAudio();
    if (collected_) return;
    Prefs::Of(engine()).Batch([&] {
        Pay(getMoneySum);
        CountWinStreak();
    });
    SetActiveOf(winBonusBtn, false);
    SetActiveOf(winSingleBtn, false);
    SetActiveOf(winBackBtn, true);
    ResultContentPosReset();
}

// Same as the win panel's collect, without the streak: the bonus level does not count as a win in
// a row.
void GameScene::RewardSingleBtnOnclick() {
    if (AudioManage* a = audioManage.get()) a->PlayClickAudio();
    if (!Pay(getMoneySum)) return;
    SetActiveOf(rewardBonusBtn, false);
    SetActiveOf(rewardSingleBtn, false);
    SetActiveOf(rewardBackBtn, true);
    ResultContentPosReset();
}

// BackBtnOnclick calls this, and OnDestroy calls it again when the scene goes. Setting collected_
// at the first call makes the second do nothing. A lost match pays nothing here.
void GameScene::PayOnLeave() {
    // The panel's collect, as if pressed: a win or reward shown and not yet
    // collected pays its coins (and a win counts in the streak).
    if (collected_ || (outcome_ != "win" && outcome_ != "reward")) return;
    collected_ = true;
    Prefs::Of(engine()).Batch([&] {
        PayUpTo(getMoneySum);
        if (outcome_ == "win") CountWinStreak();
    });
}

void GameScene::OnDestroy() {
    // The window closed (or the scene went some other way) on a result not
    // collected: the coins are the player's all the same.
    leaving_ = true;
    // leaving_ has to be true by now: MoneyAni then stores the coins without a sound or a
    // count-up, and CountWinStreak schedules nothing on a scene that is going away.
    PayOnLeave();
}

// ------------------------------------------------------------ result offers

void GameScene::RefreshOffers() {
    if (GameUIState* ui = GameUIState::instance) ui->UpdateADUI();
}

// The press only asks for the advert. The coins are paid in WinBonus, which does its own checks,
// so pressing more than once does not pay more.
void GameScene::WinBonusBtnOnclick() {
    if (AudioManage* a = audioManage.get()) a->PlayClickAudio();
    AdsManager::Request(engine(), RewardADType::winBonus);
    RefreshOffers();
}

void GameScene::RewardBonusBtnOnclick() {
    if (AudioManage* a = audioManage.get()) a->PlayClickAudio();
    AdsManager::Request(engine(), RewardADType::rewardBonus);
    RefreshOffers();
}

void GameScene::ExtraTimeBtnOnClick() {
    if (AudioManage* a = audioManage.get()) a->PlayClickAudio();
    AdsManager::Request(engine(), RewardADType::extraTime);
    RefreshOffers();
}

void GameScene::GetBackButtonOnclick() {
    if (AudioManage* a = audioManage.get()) a->PlayClickAudio();
    AdsManager::Request(engine(), RewardADType::moneyBack);
    RefreshOffers();
}

// The total row shows twice the match's sum and the bonus row the part added: 150 earned reads 300
// and 150.
void GameScene::ShowDoubledRows(const Ref<GameObject>& totalRow, const Ref<GameObject>& bonusRow) {
    const TextTable& texts = TextTable::Of(engine());
    const LanguageType lang = Localization::Current();
    SetTextOf(totalRow, texts.Format(TextId::ResultTotal, lang, 2LL * getMoneySum));
    SetTextOf(bonusRow, texts.Format(TextId::ResultBonus, lang, getMoneySum));
    SetActiveOf(bonusRow, true);
}

// Doubles the win. It does not test collected_, since the player may have collected while the
// advert ran; PayUpTo then adds just the second half. Setting collected_ stops a later collect
// from paying again.
void GameScene::WinBonus() {
    // Once per panel, whatever the order of collect and the advert.
    if (bonusPaid_ || outcome_ != "win") return;
    bonusPaid_ = true;
    collected_ = true;
    ++offersPaid_;
    ShowDoubledRows(winGetMoneyUI, winBonusMoneyUI);
    Prefs::Of(engine()).Batch([&] {
        PayUpTo(2 * getMoneySum);
        CountWinStreak();
    });
    SetActiveOf(winBonusBtn, false);
    SetActiveOf(winSingleBtn, false);
    SetActiveOf(winBackBtn, true);
    ResultContentPosReset();
}

void GameScene::RewardBonus() {
    if (bonusPaid_ || outcome_ != "reward") return;
    bonusPaid_ = true;
    collected_ = true;
    ++offersPaid_;
    ShowDoubledRows(rewardGetMoneyUI, rewardBonusMoneyUI);
    PayUpTo(2 * getMoneySum);
    SetActiveOf(rewardBonusBtn, false);
    SetActiveOf(rewardSingleBtn, false);
    SetActiveOf(rewardBackBtn, true);
    ResultContentPosReset();
}

// Puts a lost match back into play, for a seeker and once only. The clock gets its time at once,
// but isGameEnd is cleared after the panel has shrunk for a second, so pausing stays blocked
// meanwhile. Without a panel the match goes on at once.
void GameScene::ExtraTime() {
    if (isExtraUsed || outcome_ != "lose" || !isPlayerSeeker) return;
    isExtraUsed = true;
    ++offersPaid_;
    if (GameCountdown* clock = gameCountdown.get()) clock->ExtraTime();
    // The match runs again: the next end is decided afresh.
    outcome_.clear();
    if (GameObject* p = losePanel.get()) {
        DoScale(p->transform(), 0.f, 1.f).SetUpdate(true).SetLink(gameObject()).OnComplete([this] {
            isGameEnd = false;
            if (AudioManage* a = audioManage.get()) a->ContinueBGM();
            SetActiveOf(resultBG, false);
            engine().time().SetTimeScale(1.f);
            ResultContentPosReset();
        });
    } else {
        isGameEnd = false;
        engine().time().SetTimeScale(1.f);
    }
    if (Image* badge = ComponentOn<Image>(moneySum)) DoFade(*badge, 0.f, 1.f).SetUpdate(true).SetLink(gameObject());
    if (Text* t = moneySumText.get()) DoFade(*t, 0.f, 1.f).SetUpdate(true).SetLink(gameObject());
    SetActiveOf(loseExtraTimeBtn, false);
    SetActiveOf(loseNoExtraTimeBtn, false);
    SetActiveOf(loseBackBtn, true);
}

// Swaps the lose panel for the one that offers the lost coins back; both tweens and both fades
// take the same second.
void GameScene::GetBackTipButtonOnclick() {
    if (AudioManage* a = audioManage.get()) a->PlayClickAudio();
    // Due when the backdrop's fade below has run its second. GetBackCloseBtnOnclick and GetBack
    // cancel it when they need the backdrop again.
    Invoke(&GameScene::HideResultBG, 1.f);
    if (Image* img = ComponentOn<Image>(resultBG)) DoFade(*img, 0.f, 1.f).SetUpdate(true).SetLink(gameObject());
    if (GameObject* bg = getBackBG.get()) {
        bg->SetActive(true);
        if (Image* img = bg->GetComponent<Image>()) {
            // Turns the image black but keeps its present alpha, so the fade starts from what is
            // on screen.
            img->color = Color(0, 0, 0, img->color.a);
            DoFade(*img, 0.5f, 1.f).SetUpdate(true).SetLink(gameObject());
        }
    }
    if (GameObject* p = losePanel.get())
        DoScale(p->transform(), 0.f, 1.f).SetEase(Ease::InBack).SetUpdate(true).SetLink(gameObject());
    if (GameObject* p = getBackPanel.get())
        DoScale(p->transform(), 1.f, 1.f).SetEase(Ease::OutBack).SetUpdate(true).SetLink(gameObject());
}

// Undoes GetBackTipButtonOnclick and brings the lose panel back.
void GameScene::GetBackCloseBtnOnclick() {
    if (AudioManage* a = audioManage.get()) a->PlayClickAudio();
    // If the panel is closed within a second of opening, the pending call would switch off the
    // backdrop shown again here.
    CancelInvoke(&GameScene::HideResultBG);
    if (GameObject* bg = resultBG.get()) {
        bg->SetActive(true);
        if (Image* img = bg->GetComponent<Image>()) DoFade(*img, 0.5f, 1.f).SetUpdate(true).SetLink(gameObject());
    }
    if (Image* img = ComponentOn<Image>(getBackBG)) {
        Ref<GameObject> bg = getBackBG;
        DoFade(*img, 0.f, 1.f).SetUpdate(true).SetLink(gameObject()).OnComplete([bg] {
            if (GameObject* o = bg.get()) o->SetActive(false);
        });
    }
    if (GameObject* p = losePanel.get())
        DoScale(p->transform(), 1.f, 1.f).SetEase(Ease::OutBack).SetUpdate(true).SetLink(gameObject());
    if (GameObject* p = getBackPanel.get())
        DoScale(p->transform(), 0.f, 1.f).SetEase(Ease::InBack).SetUpdate(true).SetLink(gameObject());
}

void GameScene::HideResultBG() { SetActiveOf(resultBG, false); }

// Pays a lost match's coins after all, once per scene. It sets scales and alphas directly, so the
// lose panel stands ready at once. PayUpTo is not involved: a loss pays nothing by collecting or
// leaving, so the full sum is still due and moneyBackPaid_ alone guards it.
void GameScene::GetBack() {
    if (moneyBackPaid_ || outcome_ != "lose") return;
    moneyBackPaid_ = true;
    ++offersPaid_;
    CancelInvoke(&GameScene::HideResultBG);
    if (GameObject* bg = resultBG.get()) {
        bg->SetActive(true);
        if (Image* img = bg->GetComponent<Image>()) img->SetAlpha(0.5f);
    }
    if (GameObject* bg = getBackBG.get()) {
        if (Image* img = bg->GetComponent<Image>()) img->SetAlpha(0.f);
        bg->SetActive(false);
    }
    if (GameObject* p = losePanel.get()) p->transform().SetLocalScale(Vec3(1));
    if (GameObject* p = getBackPanel.get()) p->transform().SetLocalScale(Vec3(0));
    SetActiveOf(getBackTipButton, false);
    SetTextOf(loseGetMoneyUI, TextTable::Of(engine()).Format(TextId::ResultTotal, Localization::Current(), getMoneySum));
    Prefs::Of(engine()).Batch([&] { MoneyAni(moneyManage ? moneyManage->moneySum : money, getMoneySum); });
    SetActiveOf(loseExtraTimeBtn, false);
    SetActiveOf(loseNoExtraTimeBtn, false);
    SetActiveOf(loseBackBtn, true);
}

// Turns the extra time down: the panel stays open and only its buttons change.
void GameScene::NoExtraBtnOnclick() {
    if (AudioManage* a = audioManage.get()) a->PlayClickAudio();
    SetActiveOf(loseExtraTimeBtn, false);
    SetActiveOf(loseNoExtraTimeBtn, false);
    SetActiveOf(loseBackBtn, true);
}

// Offers the bonus level over the win panel and borrows getBackBG as its backdrop. The stored
// offer is left as it is; only taking or declining it clears it.
void GameScene::ShowCoinWormHole() {
    bonusOffered_ = true;
    if (AudioManage* a = audioManage.get()) a->DoVibration();
    if (GameObject* bg = getBackBG.get()) {
        bg->SetActive(true);
        if (Image* img = bg->GetComponent<Image>()) {
            img->color = Color(0, 0, 0, 1);
            DoFade(*img, 0.5f, 1.f).SetLink(gameObject());
        }
    }
    if (GameObject* b = CoinWormHoleButton.get()) {
        b->SetActive(true);
        DoScale(b->transform(), 1.f, 1.f).SetLink(gameObject());
    }
    if (GameObject* h = CoinWormHole.get()) {
        h->SetActive(true);
        DoScale(h->transform(), 1.f, 1.f).SetLink(gameObject());
    }
}

// The switch test comes before the offer is cleared, so a press that cannot lead anywhere does not
// use the offer up.
void GameScene::CoinWormHoleButtonOnclick() {
    if (SceneLoader::IsSwitching()) return;
    Prefs::Of(engine()).SetInt(profile::kBonusLevelOffer, 0);  // taken
    LoadScene(profile::kSceneBonusLevel);
    if (PoolManage* pool = PoolManage::instance) pool->Clear();
}

// Clears the offer and leaves as the back button does. The same test comes first, as
// BackBtnOnclick would ignore the press during a switch and the offer would be lost.
void GameScene::CoinWormHoleDeclineOnclick() {
    if (SceneLoader::IsSwitching()) return;
    Prefs::Of(engine()).SetInt(profile::kBonusLevelOffer, 0);  // declined
    BackBtnOnclick();
}

// Adds m coins to the stored balance. c is the balance before them and serves only as the start of
// the count-up, so callers must read it before this call.
void GameScene::MoneyAni(int c, int m) {
    if (leaving_) {
        // On the way out: no count-up, only the balance.
        if (MoneyManage* ledger = moneyManage.get()) ledger->MoneyChange(m);
        else Prefs::Of(engine()).SetInt(profile::kMoney, Prefs::Of(engine()).GetInt(profile::kMoney, 0) + m);
        paid_ += m;
        return;
    }
    if (m > 0)
        if (AudioManage* a = audioManage.get()) a->PlayEarnMoneyAudio();
    if (Text* t = moneySumText.get()) {
        // The count-up runs for 2 s, and the text may be gone before it ends; the Ref lets each
        // step check.
        Ref<Text> target(t);
        // The end value comes from AddCoins, the ledger's own sum, and not from a plain c + m.
        DoValue(engine(), static_cast<float>(c), static_cast<float>(MoneyManage::AddCoins(c, m)), 2.f,
                [target](float v) {
                    if (Text* text = target.get()) text->SetText(GetNumManager::GetNum(v));
                })
            .SetEase(Ease::Linear)
            .SetUpdate(true)
            .SetLink(t->gameObject());
    }
    // Stored before the count ends: a player who leaves at once keeps it.
    if (MoneyManage* ledger = moneyManage.get()) ledger->MoneyChange(m);
    paid_ += m;
}

void GameScene::ResultContentPosReset() {
    for (const Ref<GameObject>* r : {&winResultContent, &loseResultContent, &rewardContent})
        if (GameObject* o = r->get()) o->transform().SetLocalPosition(Vec3(0));
}

void GameScene::EnterRandomLevel() {
    // The bound passed is one past the last level: with 10 playing levels the call is Range(1,
    // 11).
    const int k = engine().random().Range(1, profile::kPlayingLevelCount + 1);
    LoadScene(profile::LevelSceneName(k));
}

}  // namespace vt
