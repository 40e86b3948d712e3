#include "game/ads/AdMobManager.h"

#include <algorithm>

#include "engine/ads/ads.h"
#include "engine/core/engine.h"
#include "game/ads/AdsManager.h"
#include "game/shared/profile.h"

namespace vt {

namespace {

// An event handler for the network's thread: it only appends the work to the
// broker's queue, so the events reach the game in the order the network
// raised them (one thread per event would let "closed" overtake "opened").
std::function<void()> HandOver(const std::shared_ptr<AdsMainThreadQueue>& queue, Engine* engine,
                               void (*work)(Engine&)) {
    std::weak_ptr<AdsMainThreadQueue> weak = queue;
    return [weak, engine, work] {
        if (auto q = weak.lock()) q->Push([engine, work](std::any) { work(*engine); }, {});
    };
}

AdsManager* Broker(Engine& e) { return AdsManager::Instance.Of(e); }
AdMobManager* Adapter(Engine& e) {
    AdsManager* b = Broker(e);
    return b ? b->adMob.get() : nullptr;
}

}  // namespace

AdMobManager::AdMobManager() : releaseUnitId(profile::kRewardedReleaseUnitId), testUnitId(profile::kRewardedTestUnitId) {}

AdMobManager::~AdMobManager() = default;

void AdMobManager::Start() {
    AdsManager* broker = Broker(engine());
    // Beside a second broker that removes itself, this adapter goes too.
    if (!broker || &broker->gameObject() != &gameObject()) return;
    broker->adMob = ref<AdMobManager>();
    if (!broker->isDisableAds) RequestAndLoadRewardedAd();
}

void AdMobManager::Update() {
    if (!retrying_) return;
    // Game time: the wait stands still while an advert (or a pause) freezes the game.
    retryTimer_ += engine().time().deltaTime();
    if (retryTimer_ < retryDelay()) return;
    retrying_ = false;
    AdNetwork* net = AdNetwork::Of(engine());
    if (net && net->IsReachable()) {
        RequestAndLoadRewardedAd();
    } else {
        // Still offline: no request goes out, but look again later rather
        // than leave the offers dead until the next advert closes.
        RewardIsLoad();
    }
}

void AdMobManager::RequestAndLoadRewardedAd() {
    AdNetwork* net = AdNetwork::Of(engine());
    AdsManager* broker = Broker(engine());
    if (!net || !broker || broker->isDisableAds) return;
    const std::string& unit = broker->adIsRelease ? releaseUnitId : testUnitId;
    const std::shared_ptr<AdsMainThreadQueue> queue = broker->queue();
    Engine* e = &engine();
    RewardedAdEvents events;
    events.onLoaded = HandOver(queue, e, [](Engine& en) {
        if (AdMobManager* a = Adapter(en)) a->OnLoaded();
        if (AdsManager* b = Broker(en)) b->HandleLoaded();
    });
    events.onFailedToLoad = HandOver(queue, e, [](Engine& en) {
        if (AdMobManager* a = Adapter(en)) a->OnFailedToLoad();
    });
    events.onOpening = HandOver(queue, e, [](Engine& en) {
        if (AdsManager* b = Broker(en)) b->HandleOpen();
    });
    // The earned point only sets the flag, on the network's thread; the
    // broker reads it when the closed event reaches the main thread.
    std::weak_ptr<AdsMainThreadQueue> weak = queue;
    events.onUserEarnedReward = [weak] {
        if (auto q = weak.lock()) q->isFinish.store(true);
    };
    events.onClosed = HandOver(queue, e, [](Engine& en) {
        if (AdsManager* b = Broker(en)) b->HandleRewardedAdClosed();
        // A new advert at once, earned or not.
        if (AdMobManager* a = Adapter(en)) a->RequestAndLoadRewardedAd();
    });
    rewardedAd = net->CreateRewardedAd(unit, std::move(events));
    ++requests_;
    rewardedAd->Load();
}

bool AdMobManager::ShowRewardedAd() { return rewardedAd && rewardedAd->IsLoaded() && rewardedAd->Show(); }

void AdMobManager::OnLoaded() {
    // On the main thread (not the network's): nothing else touches the count.
    requestCount = 0;
    retrying_ = false;
}

void AdMobManager::OnFailedToLoad() {
    RewardIsLoad();
    if (AdsManager* b = Broker(engine())) b->HandleFailedToLoad();
}

void AdMobManager::RewardIsLoad() {
    // One wait at a time: failures while one runs do not stack up tries.
    if (retrying_) return;
    retrying_ = true;
    retryTimer_ = 0.f;
    requestCount = std::min(requestCount + 1, kMaxRequestCount);
}

}  // namespace vt
