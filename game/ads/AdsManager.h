#pragma once
// The advert broker: the one door the game goes through for rewarded
// adverts. A screen that offers something for watching a video calls
// ShowRewardedAd with the kind of reward; the broker shows an advert through
// the adapter (AdMobManager), freezes the game while it is on screen, and
// pays the reward by calling the receiving screen once an advert closes
// after its reward point. It keeps the menu's and the result screens' offer
// buttons in step with whether an advert is ready, and owns the queue by
// which the advert network's threads reach the main thread.
//
// Each reward is paid at most once per request: a request while one is
// showing is ignored, a second request of the same kind in the frame that
// paid one is dropped, an advert's events that arrive twice or out of order
// (opened after closed, earned after closed) change nothing, and a showing
// state that never opened is cleared by a real-time watchdog.

#include <any>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/per_engine.h"
#include "engine/ui/ui.h"

namespace vt {

class AdMobManager;

// What a rewarded advert pays for, and who pays it (the component on the
// named scene object).
enum class RewardADType {
    addMoney = 0,         // Shop.AddMoney ("ShopContent")
    buy = 1,              // Shop.ADBuy ("ShopContent")
    winBonus = 2,         // GameScene.WinBonus ("GameCanvas")
    rewardBonus = 3,      // GameScene.RewardBonus ("GameCanvas")
    moneyBack = 4,        // GameScene.GetBack ("GameCanvas")
    randomBuffStart = 5,  // MainMenu.RandomBuff ("MainCanvas")
    extraTime = 6,        // GameScene.ExtraTime ("GameCanvas")
};

// How a run treats adverts (the command line's --ads).
enum class AdsMode {
    off,      // no adverts: every offer pays at once, none is requested
    instant,  // no network: offers show ready and pay at once, as if watched
    local,    // the local advert network
};

struct NoDelayedQueueItem {
    std::function<void(std::any)> action;
    std::any param;
};
struct DelayedQueueItem {
    std::function<void(std::any)> action;
    std::any param;
    double time = 0;  // game seconds since start from which it is due
};

// The part of the broker that other threads may reach: the queue's two
// lists, each with its own lock, and the earned flag. Shared, so a thread
// that still holds it when the broker goes appends to nothing harmful.
struct AdsMainThreadQueue {
    std::mutex noDelayLock;
    std::vector<NoDelayedQueueItem> listNoDelayActions;
    std::mutex delayedLock;
    std::vector<DelayedQueueItem> listDelayedActions;
    std::atomic<bool> isFinish{false};  // the advert on screen has earned its reward
    // Appends under the list's lock; callable from any thread.
    void Push(std::function<void(std::any)> action, std::any param);
};

class AdsManager : public Component {
public:
    static PerEngine<AdsManager> Instance;

    Ref<AdMobManager> adMob;                  // the adapter stores itself here when it starts
    RewardADType rewardAdType = RewardADType::addMoney;
    bool adIsRelease = true;                  // release unit id, else the test one
    bool isDisableAds = false;                // no adverts at all: every request pays at once
    bool isNotAd = true;                      // offers ready from the start; no advert ready pays at once
    UiEvent<RewardADType> OnRewardAdFinish;   // a completed advert closed, before the payout
    bool isRewardADShowing = false;           // asked to show and not closed yet
    float watchdogSeconds = 3.f;              // wall seconds an asked-for advert has to open
    float resumeDelay = 0.1f;                 // real seconds from the close to the game's resume

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // Asks for a rewarded advert paying `type` (see the class comment).
    void ShowRewardedAd(RewardADType type);
    // Pays the reward of rewardAdType to its receiver, when the receiver is
    // still there; false when nobody was paid.
    bool GetReward();
    // The adapter's events, on the main thread.
    void HandleLoaded();
    void HandleOpen();
    void HandleRewardedAdClosed();
    // The adapter's load failed: nothing is ready any more.
    void HandleFailedToLoad();

    // Queues an action for the main thread; callable from any thread with
    // time 0, main thread only with a delay (game seconds).
    void QueueOnMainThread(std::function<void(std::any)> action, std::any param, float time = 0.f);
    // The queue, for the adapter's handlers on other threads.
    std::shared_ptr<AdsMainThreadQueue> queue() const { return queue_; }

    bool RewardIsLoaded() const { return rewardIsLoaded_; }
    bool isFinish() const { return queue_->isFinish.load(); }
    // True while an advert is on screen (opened and not closed): the game is frozen.
    bool advertOnScreen() const { return opened_; }
    // Rewards paid since start, by kind (tests and reports).
    int paidCount(RewardADType type) const { return paid_[static_cast<int>(type)]; }
    int paidTotal() const;

    // The live broker of an engine, creating it (with its adapter, on an
    // object that survives scene loads) in the given mode. A broker already
    // there keeps its own object and takes the mode's flags.
    static AdsManager& Install(Engine& engine, AdsMode mode);
    // What every offer button calls: through the engine's broker, or, in a
    // run without one, paying at once as the broker would without an advert.
    static void Request(Engine& engine, RewardADType type);
    // Whether offers show as ready: the broker's RewardIsLoaded, or true
    // without a broker.
    static bool IsLoaded(Engine& engine);
    // True while an advert is asked for or on screen (keys must not act on
    // the screens under it).
    static bool Busy(Engine& engine);

private:
    // Tells both offer screens (those that are live) how the buttons look.
    void TellScreensLoaded();
    void TellScreensWait();
    void TellScreensUpdate();
    // Leaves the showing state of an advert that never opened.
    void GiveUpShowing();
    void Pay(RewardADType type);
    void Freeze();
    void DrainQueue();

    std::shared_ptr<AdsMainThreadQueue> queue_ = std::make_shared<AdsMainThreadQueue>();
    std::vector<NoDelayedQueueItem> currentActions;
    std::vector<DelayedQueueItem> currentDelayed;
    bool rewardIsLoaded_ = false;
    bool opened_ = false;          // the shown advert has opened
    bool frozen_ = false;          // the time scale and audio are ours to give back
    std::chrono::steady_clock::time_point askedAt_{};  // wall time of the show request
    double resumeAt_ = -1;         // unscaled time of the pending resume, or -1
    uint64_t paidFrame_ = ~0ull;   // frame of the last payout and its kind
    RewardADType paidType_ = RewardADType::addMoney;
    int paid_[7] = {};
};

}  // namespace vt
