#include "game/ads/AdsManager.h"

#include <chrono>
#include <cstdio>
#include <exception>

#include "engine/ads/ads.h"
#include "engine/core/engine.h"
#include "game/ads/AdMobManager.h"
#include "game/match/GameScene.h"
#include "game/match/GameUIState.h"
#include "game/menu/AudioManage.h"
#include "game/menu/MainMenu.h"
#include "game/menu/Localization.h"
#include "game/menu/MainUIState.h"
#include "game/menu/TextTable.h"
#include "game/menu/Shop.h"
#include "game/shared/profile.h"

namespace vt {

PerEngine<AdsManager> AdsManager::Instance;

namespace {

template <class T>
T* Receiver(Engine& engine, const char* objectName) {
    GameObject* o = engine.Find(objectName);
    return o ? o->GetComponent<T>() : nullptr;
}

// Pays a reward to its receiver; false when the receiver is gone (the
// player left the screen that asked).
bool PayTo(Engine& engine, RewardADType type) {
    switch (type) {
        case RewardADType::addMoney:
            if (Shop* s = Receiver<Shop>(engine, profile::kShopContent)) return s->AddMoney(), true;
            return false;
        case RewardADType::buy:
            if (Shop* s = Receiver<Shop>(engine, profile::kShopContent)) return s->ADBuy(), true;
            return false;
        case RewardADType::winBonus:
            if (GameScene* g = Receiver<GameScene>(engine, profile::kGameCanvas)) return g->WinBonus(), true;
            return false;
        case RewardADType::rewardBonus:
            if (GameScene* g = Receiver<GameScene>(engine, profile::kGameCanvas)) return g->RewardBonus(), true;
            return false;
        case RewardADType::moneyBack:
            if (GameScene* g = Receiver<GameScene>(engine, profile::kGameCanvas)) return g->GetBack(), true;
            return false;
        case RewardADType::randomBuffStart:
            if (MainMenu* m = Receiver<MainMenu>(engine, profile::kMainCanvas)) return m->RandomBuff(), true;
            return false;
        case RewardADType::extraTime:
            if (GameScene* g = Receiver<GameScene>(engine, profile::kGameCanvas)) return g->ExtraTime(), true;
            return false;
    }
    return false;  // a value outside the seven kinds pays nothing
}

// The advert's frame speaks the player's language.
AdOverlayTexts OverlayTexts(Engine& engine) {
    const TextTable& t = TextTable::Of(engine);
    const LanguageType lang = Localization::Current();
    AdOverlayTexts texts;
    texts.title = std::string(t.Get(TextId::AdvertTitle, lang));
    texts.countdown = std::string(t.Get(TextId::AdvertRewardIn, lang));
    texts.earned = std::string(t.Get(TextId::AdvertRewardEarned, lang));
    texts.language = static_cast<int>(lang);
    return texts;
}

}  // namespace

void AdsMainThreadQueue::Push(std::function<void(std::any)> action, std::any param) {
    std::lock_guard<std::mutex> hold(noDelayLock);
    listNoDelayActions.push_back({std::move(action), std::move(param)});
}

// ------------------------------------------------------------ lifecycle

void AdsManager::Awake() {
    if (AdsManager* first = Instance.Of(engine()); first && first != this) {
        // The first broker stays; a second one made by a later load goes.
        engine().Destroy(&gameObject());
        return;
    }
    Instance.Set(engine(), this);
    engine().DontDestroyOnLoad(&gameObject());
    if (isDisableAds || isNotAd) rewardIsLoaded_ = true;
}

void AdsManager::OnDestroy() {
    Instance.Clear(engine(), this);
    // Destroyed with the advert up (the run ends): give the game back.
    if (frozen_) {
        engine().time().SetTimeScale(1.f);
        AudioManage::ContinueAudio();
    }
}

void AdsManager::Update() {
    DrainQueue();
    // Wall time: the network opens on real time, whatever the engine's clock does.
    if (isRewardADShowing && !opened_ &&
        std::chrono::duration<double>(std::chrono::steady_clock::now() - askedAt_).count() >= watchdogSeconds)
        GiveUpShowing();
    const double now = engine().time().unscaledTime();
    if (resumeAt_ >= 0 && now >= resumeAt_) {
        resumeAt_ = -1;
        if (frozen_) {
            frozen_ = false;
            engine().time().SetTimeScale(1.f);
            AudioManage::ContinueAudio();
        }
    }
}

void AdsManager::DrainQueue() {
    auto runAll = [](auto& items) {
        for (auto& item : items) {
            // One action that throws must not take the others with it (a
            // lost load would leave the offers dead for the run).
            try {
                if (item.action) item.action(item.param);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "vantoro: an advert event failed: %s\n", e.what());
            }
        }
        items.clear();
    };
    {
        std::lock_guard<std::mutex> hold(queue_->noDelayLock);
        currentActions.clear();
        currentActions.swap(queue_->listNoDelayActions);
    }
    runAll(currentActions);

    const double now = engine().time().time();
    {
        std::lock_guard<std::mutex> hold(queue_->delayedLock);
        currentDelayed.clear();
        auto& list = queue_->listDelayedActions;
        for (size_t i = 0; i < list.size();) {
            if (list[i].time <= now) {
                currentDelayed.push_back(std::move(list[i]));
                list.erase(list.begin() + static_cast<long>(i));
            } else {
                ++i;
            }
        }
    }
    runAll(currentDelayed);
}

void AdsManager::QueueOnMainThread(std::function<void(std::any)> action, std::any param, float time) {
    // The lists are always the live broker's, whichever broker is asked.
    AdsManager* live = Instance.Of(engine());
    AdsMainThreadQueue& q = *(live ? live : this)->queue_;
    if (time == 0.f) {
        q.Push(std::move(action), std::move(param));
        return;
    }
    std::lock_guard<std::mutex> hold(q.delayedLock);
    q.listDelayedActions.push_back({std::move(action), std::move(param), engine().time().time() + time});
}

// ------------------------------------------------------------ requests

void AdsManager::ShowRewardedAd(RewardADType type) {
    // Two taps in one frame land before any button hides: one payout.
    if (paidFrame_ == engine().time().frameCount() && paidType_ == type) return;
    if (isDisableAds) {
        rewardAdType = type;
        Pay(type);
        return;
    }
    if (isRewardADShowing) return;  // one advert at a time
    if (rewardIsLoaded_) {
        rewardAdType = type;
        isRewardADShowing = true;
        opened_ = false;
        askedAt_ = std::chrono::steady_clock::now();
        // A late earned flag of an earlier advert must not pay this one.
        queue_->isFinish.store(false);
        TellScreensWait();
        rewardIsLoaded_ = false;  // the shown advert is used up
        if (AdNetwork* net = AdNetwork::Of(engine())) net->SetOverlayTexts(OverlayTexts(engine()));
        AdMobManager* adapter = adMob.get();
        if (!adapter || !adapter->ShowRewardedAd()) {
            // Nothing opened (no network, or the first load not in yet): no
            // closed event will come, so leave the showing state now.
            GiveUpShowing();
        }
        return;
    }
    if (isNotAd) {
        rewardAdType = type;
        Pay(type);
    }
    // Otherwise nothing: the caller's UpdateADUI shows the offers as waiting.
}

void AdsManager::GiveUpShowing() {
    isRewardADShowing = false;
    opened_ = false;
    if (isNotAd) {
        // Offers were promised as ready: keep the promise without an advert.
        rewardIsLoaded_ = true;
        Pay(rewardAdType);
    }
    TellScreensUpdate();
}

bool AdsManager::GetReward() { return PayTo(engine(), rewardAdType); }

void AdsManager::Pay(RewardADType type) {
    rewardAdType = type;
    paidFrame_ = engine().time().frameCount();
    paidType_ = type;
    if (GetReward()) ++paid_[static_cast<int>(type)];
}

int AdsManager::paidTotal() const {
    int n = 0;
    for (int p : paid_) n += p;
    return n;
}

// ------------------------------------------------------------ the adapter's events

void AdsManager::HandleLoaded() {
    rewardIsLoaded_ = true;
    // An advert loading while another shows stays in reserve: the buttons
    // of the frozen screen come back when it closes.
    if (!isRewardADShowing) TellScreensLoaded();
}

void AdsManager::HandleFailedToLoad() { rewardIsLoaded_ = isDisableAds; }

void AdsManager::HandleOpen() {
    // An opening with nothing asked for (it arrived after its closed
    // event, or after the watchdog gave up) must not freeze the game.
    if (!isRewardADShowing || opened_) return;
    opened_ = true;
    rewardIsLoaded_ = false;
    Freeze();
}

void AdsManager::Freeze() {
    frozen_ = true;
    resumeAt_ = -1;
    engine().time().SetTimeScale(0.f);
    AudioManage::PauseAudio();
}

void AdsManager::HandleRewardedAdClosed() {
    if (!isRewardADShowing) return;  // a second closed, or one for an advert given up
    isRewardADShowing = false;
    opened_ = false;
    // The game comes back 0.1 s of real time later; the reward is paid now.
    if (frozen_) resumeAt_ = engine().time().unscaledTime() + resumeDelay;
    if (queue_->isFinish.exchange(false)) {
        OnRewardAdFinish.Invoke(rewardAdType);
        Pay(rewardAdType);
    }
    TellScreensUpdate();
}

// ------------------------------------------------------------ screens

void AdsManager::TellScreensLoaded() {
    if (MainUIState* m = MainUIState::instance) m->ADLoaded();
    if (GameUIState* g = GameUIState::instance) g->ADLoaded();
}

void AdsManager::TellScreensWait() {
    if (MainUIState* m = MainUIState::instance) m->ADWait();
    if (GameUIState* g = GameUIState::instance) g->ADWait();
}

void AdsManager::TellScreensUpdate() {
    if (MainUIState* m = MainUIState::instance) m->UpdateADUI();
    if (GameUIState* g = GameUIState::instance) g->UpdateADUI();
}

// ------------------------------------------------------------ the game's door

AdsManager& AdsManager::Install(Engine& engine, AdsMode mode) {
    AdsManager* broker = Instance.Of(engine);
    if (!broker) {
        GameObject* o = engine.CreateObject(profile::kAdsManager);
        broker = o->AddComponent<AdsManager>();
        broker->isDisableAds = mode == AdsMode::off;
        o->AddComponent<AdMobManager>();
    }
    broker->isDisableAds = mode == AdsMode::off;
    if (broker->isDisableAds || broker->isNotAd) broker->rewardIsLoaded_ = true;
    return *broker;
}

void AdsManager::Request(Engine& engine, RewardADType type) {
    if (AdsManager* broker = Instance.Of(engine)) {
        broker->ShowRewardedAd(type);
        return;
    }
    PayTo(engine, type);
}

bool AdsManager::IsLoaded(Engine& engine) {
    AdsManager* broker = Instance.Of(engine);
    return !broker || broker->RewardIsLoaded();
}

bool AdsManager::Busy(Engine& engine) {
    AdsManager* broker = Instance.Of(engine);
    return broker && (broker->isRewardADShowing || broker->frozen_);
}

}  // namespace vt
