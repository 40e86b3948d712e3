#include "game/match/GameScene.h"

#include <cstdio>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "game/match/GameCountdown.h"
#include "game/match/GetNumManager.h"
#include "game/match/MoneyManage.h"
#include "game/menu/AudioManage.h"
#include "game/menu/Localization.h"
#include "game/menu/TextTable.h"
#include "game/props/PoolManage.h"
#include "game/shared/profile.h"

namespace vt {

namespace {

template <class T>
T* ComponentOn(const Ref<GameObject>& o) {
    GameObject* g = o.get();
    return g ? g->GetComponent<T>() : nullptr;
}

template <class T>
Ref<T> FindOn(Engine& engine, const char* objectName) {
    GameObject* o = engine.Find(objectName);
    return o ? Ref<T>(o->GetComponent<T>()) : Ref<T>();
}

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
        audio->SetName(profile::kAudioManage);
        engine().DontDestroyOnLoad(audio);
    }
}

void GameScene::Start() {
    engine().time().SetTimeScale(1.f);

    moneyManage = FindOn<MoneyManage>(engine(), profile::kMoneyManage);
    if (MoneyManage* m = moneyManage.get()) money = m->moneySum;
    if (Text* t = moneySumText.get()) t->SetText(GetNumManager::GetNum(static_cast<float>(money)));

    if (GameObject* bg = resultBG.get()) bg->SetActive(false);

    gameCountdown = FindOn<GameCountdown>(engine(), profile::kGameCountdown);
    isPlayerSeeker = Prefs::Of(engine()).GetString(profile::kPlayerIdentity) == profile::kSeeker;

    if (GameObject* o = winContent.get()) o->transform().SetLocalPosition(Vec3(-290, 120, 0));
    if (GameObject* o = loseContent.get()) o->transform().SetLocalPosition(Vec3(-290, 120, 0));
    if (GameObject* o = rewardContent.get()) o->transform().SetLocalPosition(Vec3(-290, 60, 0));

    if (GameObject* b = getBackTipButton.get())
        DoScale(b->transform(), 1.3f, 0.5f).SetLoops(-1, LoopType::Yoyo).SetUpdate(true);
    if (GameObject* b = getBackButton.get())
        DoScale(b->transform(), 1.1f, 0.5f).SetLoops(-1, LoopType::Yoyo).SetUpdate(true);

    if (!audioManage) audioManage = FindOn<AudioManage>(engine(), profile::kAudioManage);
    if (AudioManage* a = audioManage.get()) {
        a->StopBGM();
        a->PlayRandomBGM();
    }
}

void GameScene::Update() {
    Input* input = Input::Of(engine());
    if (!input || !input->backPressed()) return;
    GameCountdown* clock = gameCountdown.get();
    if (clock && !clock->isGameEnd) PauseBtnOnclick();
}

void GameScene::ChangeCatchNum(int c) {
    catchNum += c;
    // Equality at the moment of the change: every hider caged at once.
    if (catchNum == hiderNum && !isGameEnd) {
        ShowGameResult();
        if (GameCountdown* clock = gameCountdown.get()) clock->isGameEnd = true;
        isGameEnd = true;
    }
    if (Slider* s = catchSlider.get()) s->SetValue(static_cast<float>(catchNum));
}

void GameScene::ChangeCatchGoal(int c) {
    catchGoal += c;
    if (Image* img = ComponentOn<Image>(catchBackground)) img->texture = catchBackgroundImg1;
    if (Image* img = ComponentOn<Image>(catchFill)) img->texture = catchFillImg1;
}

void GameScene::ShowCatchGoalTip() {
    if (GameObject* tip = catchGoalTip.get()) {
        tip->SetActive(true);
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

void GameScene::UpdateGetMoneyUI() {
    GameObject* counter = getMoney.get();
    if (!counter) return;
    counter->transform().SetLocalScale(Vec3(1.4f));
    DoScale(counter->transform(), 1.f, 0.2f);
    const int sum = moneyManage ? moneyManage->getMoneySum : 0;
    SetTextOf(getMoney, std::to_string(sum));
}

void GameScene::PauseBtnOnclick() {
    isPause = true;
    if (AudioManage* a = audioManage.get()) a->PlayClickAudio();
    engine().time().SetTimeScale(0.f);
    if (GameObject* bg = resultBG.get()) {
        bg->SetActive(true);
        if (Image* img = bg->GetComponent<Image>()) DoFade(*img, 0.5f, 0.5f).SetUpdate(true);
    }
    if (Image* badge = ComponentOn<Image>(moneySum)) DoFade(*badge, 1.f, 0.5f).SetUpdate(true);
    if (Text* t = moneySumText.get()) DoFade(*t, 1.f, 0.5f).SetUpdate(true);
    if (GameObject* panel = pausePanel.get()) DoScale(panel->transform(), 1.f, 0.5f).SetUpdate(true);
}

void GameScene::ContinutBtnOnclick() {
    isPause = false;
    if (AudioManage* a = audioManage.get()) a->PlayClickAudio();
    if (Image* badge = ComponentOn<Image>(moneySum)) DoFade(*badge, 0.f, 0.5f).SetUpdate(true);
    if (Text* t = moneySumText.get()) DoFade(*t, 0.f, 0.5f).SetUpdate(true);
    if (GameObject* panel = pausePanel.get()) DoScale(panel->transform(), 0.f, 0.5f).SetUpdate(true);
    Image* img = ComponentOn<Image>(resultBG);
    if (!img) {
        engine().time().SetTimeScale(1.f);
        return;
    }
    Ref<GameObject> bg = resultBG;
    DoFade(*img, 0.f, 0.5f).SetUpdate(true).OnComplete([this, bg] {
        // Paused again during the fade: the new pause owns the time scale.
        if (isPause) return;
        if (GameObject* o = bg.get()) o->SetActive(false);
        engine().time().SetTimeScale(1.f);
    });
}

void GameScene::BackBtnOnclick() {
    if (AudioManage* a = audioManage.get()) a->PlayClickAudio();
    // Without the menu scene (a level started on its own) the way back is
    // the level itself, started afresh.
    const std::string target =
        engine().HasScene(profile::kSceneMain) ? std::string(profile::kSceneMain) : engine().activeSceneName();
    engine().LoadScene(target);
    if (PoolManage* pool = PoolManage::instance) pool->Clear();
}

void GameScene::ShowGameResult() {
    engine().time().SetTimeScale(1.f);
    isGameEnd = true;
    isComPleteCatchGoal = catchNum >= catchGoal;

    const bool bonus = engine().activeSceneName() == profile::kSceneBonusLevel;
    if (MoneyManage* m = moneyManage.get()) {
        if (isPlayerSeeker) {
            if (catchNum > catchGoal) m->OverfulfillReward(catchNum - catchGoal);
            overfulfillRewardSum = m->overFulfillReward * (catchNum - catchGoal);
        } else {
            if (catchNum == 0 && !bonus) m->AllSafeReward();
            allSafeRewardSum = catchNum == 0 ? m->allSafeReward : 0;
        }
        getMoneySum = m->getMoneySum;
        pickUpRewardSum = m->pickUpRewardSum;
        catchRewardSum = m->catchRewardSum;
        rescueRewardSum = m->rescueRewardSum;
    }

    if (bonus) outcome_ = "reward";
    else if (isPlayerSeeker) outcome_ = isComPleteCatchGoal ? "win" : "lose";
    else outcome_ = isComPleteCatchGoal ? "lose" : "win";

    if (AudioManage* a = audioManage.get()) {
        a->DoVibration();
        if (outcome_ == "lose") {
            a->PauseBGM();
            a->PlayLoseAudio();
        } else {
            a->PlayWinAudio();
        }
    }

    // The result panels come later; until then one line tells the outcome,
    // with the total row's wording for what the match pays.
    const TextTable& texts = TextTable::Of(engine());
    const LanguageType lang = Localization::Current();
    const int paid = outcome_ == "lose" ? 0 : getMoneySum;
    std::string line = texts.Format(TextId::ResultTotal, lang, paid);
    if (outcome_ == "lose") line = texts.Get(TextId::LoseTitle, lang);
    if (outcome_ == "win") line = std::string(texts.Get(TextId::WinTitle, lang)) + "  " + line;
    if (Text* t = resultLine.get()) {
        t->SetText(line);
        // The line and the box it sits in, up to this canvas.
        for (Transform* p = &t->transform(); p && &p->gameObject() != &gameObject(); p = p->parent())
            p->gameObject().SetActive(true);
    }
}

}  // namespace vt
