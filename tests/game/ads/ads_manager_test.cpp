// The advert broker and its adapter over the local network's headless twin:
// what each combination of flags does with a request, each reward paid once
// whatever order the network's events come in, the game frozen only while
// an advert is on screen, and failed loads retried on game time.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "content/texts/text_table.h"
#include "engine/ads/ads.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "game/ads/AdMobManager.h"
#include "game/ads/AdsManager.h"
#include "game/match/GameUIState.h"
#include "game/menu/MainUIState.h"
#include "game/menu/Shop.h"
#include "game/shared/profile.h"

namespace vt {
namespace {

using namespace std::chrono_literals;

AdNetworkSettings Quick() {
    AdNetworkSettings s;
    s.loadSeconds = 0.02;
    s.rewardSeconds = 0.1;
    s.closableAfterSeconds = 0.0;
    return s;
}

// A broker with its adapter, the shop as the receiver of its coins offer
// (each payout is 500 coins in the store), and, unless told otherwise, the
// headless network whose viewer closes only when the test says.
struct AdsRig {
    void Make(bool disable, bool notAd, bool network = true, AdNetworkSettings s = Quick()) {
        engine.EmplaceModule<HeadlessAudio>(engine);
        content::InstallTexts(engine);
        if (network) net = &engine.EmplaceModule<HeadlessAdNetwork>(engine, s, -1.0);
        engine.BeginBuild();
        engine.CreateObject(profile::kShopContent)->AddComponent<Shop>();
        GameObject* o = engine.CreateObject(profile::kAdsManager);
        ads = o->AddComponent<AdsManager>();
        ads->isDisableAds = disable;
        ads->isNotAd = notAd;
        adapter = o->AddComponent<AdMobManager>();
        engine.EndBuild();
        Frame();
    }
    void Frame() { engine.Frame(1.f / 60.f); }
    // Frames (with a little real time between) until pred holds; false after 3 s.
    bool Until(const std::function<bool()>& pred) {
        const auto end = std::chrono::steady_clock::now() + 3s;
        while (std::chrono::steady_clock::now() < end) {
            Frame();
            if (pred()) return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }
    void FramesFor(std::chrono::milliseconds real) {
        const auto end = std::chrono::steady_clock::now() + real;
        while (std::chrono::steady_clock::now() < end) {
            Frame();
            std::this_thread::sleep_for(1ms);
        }
    }
    int Payouts() { return Prefs::Of(engine).GetInt(profile::kMoney, 0) / 500; }
    bool Frozen() { return engine.time().timeScale() == 0.f; }
    bool AudioPaused() { return Audio::Of(engine)->paused(); }
    void Ask() { ads->ShowRewardedAd(RewardADType::addMoney); }
    // Asks and waits for the advert to be on screen.
    void AskAndOpen() {
        Ask();
        ASSERT_TRUE(Until([&] { return ads->advertOnScreen(); }));
    }
    // Appends an action to the broker's queue from a thread of its own, as
    // a network's late or stray event would.
    void FromAnotherThread(std::function<void(AdsManager&)> act) {
        std::shared_ptr<AdsMainThreadQueue> q = ads->queue();
        Engine* e = &engine;
        std::thread([q, e, act] {
            q->Push([e, act](std::any) { act(*AdsManager::Instance.Of(*e)); }, {});
        }).join();
    }

    Engine engine;
    HeadlessAdNetwork* net = nullptr;
    AdsManager* ads = nullptr;
    AdMobManager* adapter = nullptr;
};

class Broker : public ::testing::Test, public AdsRig {};

TEST_F(Broker, EachFlagCombinationAsksPaysOrWaits) {
    const struct {
        const char* what;
        bool disable, notAd, loaded;
        bool readyAtStart;  // offers show ready before anything loaded
        bool paysAtOnce;    // the request pays in the same frame
        bool shows;         // an advert goes on screen
    } cases[] = {
        {"no adverts at all", true, false, false, true, true, false},
        {"no adverts, with pay-when-not-ready", true, true, false, true, true, false},
        {"pay-when-not-ready, the first load not in yet", false, true, false, true, true, false},
        {"pay-when-not-ready, an advert loaded", false, true, true, true, false, true},
        {"adverts only, nothing loaded", false, false, false, false, false, false},
        {"adverts only, an advert loaded", false, false, true, false, false, true},
    };
    for (const auto& c : cases) {
        AdsRig t;
        AdNetworkSettings s = Quick();
        if (!c.loaded) s.loadSeconds = 60;  // never in during the test
        t.Make(c.disable, c.notAd, true, s);
        SCOPED_TRACE(c.what);
        EXPECT_EQ(t.ads->RewardIsLoaded(), c.readyAtStart);
        if (c.loaded) {
            ASSERT_TRUE(t.Until([&] { return t.adapter->rewardedAd && t.adapter->rewardedAd->IsLoaded(); }));
        }
        t.Frame();
        t.Ask();
        EXPECT_EQ(t.Payouts(), c.paysAtOnce ? 1 : 0);
        EXPECT_EQ(t.ads->isRewardADShowing, c.shows) << "never left showing when nothing opened";
        EXPECT_EQ(t.net->loads(), c.disable ? 0 : 1) << "no adverts: none requested";
        if (c.shows) {
            ASSERT_TRUE(t.Until([&] { return t.net->rewardReached(); }));
            EXPECT_EQ(t.Payouts(), 0) << "paid on close, not before";
            t.net->RequestClose();
            ASSERT_TRUE(t.Until([&] { return !t.ads->isRewardADShowing; }));
            EXPECT_EQ(t.Payouts(), 1);
            EXPECT_TRUE(t.Until([&] { return t.net->loads() == 2; })) << "the next advert is asked for at once";
        }
    }
}

TEST_F(Broker, TheGameStandsStillWhileAnAdvertIsOnScreenAndComesBackAfterItsClose) {
    Make(false, true);
    ASSERT_TRUE(Until([&] { return adapter->rewardedAd->IsLoaded(); }));
    Frame();
    AskAndOpen();
    EXPECT_TRUE(Frozen());
    EXPECT_TRUE(AudioPaused());
    ASSERT_TRUE(Until([&] { return net->rewardReached(); }));
    EXPECT_TRUE(AudioPaused()) << "the earned point does not lift the pause from the network's thread";
    net->RequestClose();
    ASSERT_TRUE(Until([&] { return !ads->isRewardADShowing; }));
    EXPECT_EQ(Payouts(), 1);
    EXPECT_TRUE(Frozen()) << "paid at once, the game resumes a moment later";
    for (int i = 0; i < 7; ++i) Frame();  // 0.1 s of the (fixed) real clock
    EXPECT_FALSE(Frozen());
    EXPECT_FALSE(AudioPaused());
}

TEST_F(Broker, EveryRewardIsPaidOnceWhateverTheOrderOfEvents) {
    const struct {
        const char* what;
        std::function<void(AdsRig&)> play;
        int paid;
    } cases[] = {
        {"two taps in one frame", [](AdsRig& t) {
             t.Ask();
             t.Ask();
             t.Until([&] { return t.net->rewardReached(); });
             t.net->RequestClose();
         }, 1},
        {"a tap while the advert shows", [](AdsRig& t) {
             t.AskAndOpen();
             t.Ask();
             t.Until([&] { return t.net->rewardReached(); });
             t.Ask();
             t.net->RequestClose();
         }, 1},
        {"closed before the reward point", [](AdsRig& t) {
             t.AskAndOpen();
             t.net->RequestClose();
         }, 0},
        {"earned, closed, and closed again", [](AdsRig& t) {
             t.AskAndOpen();
             t.Until([&] { return t.net->rewardReached(); });
             t.net->RequestClose();
             t.Until([&] { return !t.ads->isRewardADShowing; });
             t.FromAnotherThread([](AdsManager& b) { b.HandleRewardedAdClosed(); });
             t.ads->queue()->isFinish = true;
             t.FromAnotherThread([](AdsManager& b) { b.HandleRewardedAdClosed(); });
         }, 1},
        {"closed, then a late earned event, then the next advert closed early", [](AdsRig& t) {
             t.AskAndOpen();
             t.net->RequestClose();
             t.Until([&] { return !t.ads->isRewardADShowing; });
             std::thread([q = t.ads->queue()] { q->isFinish = true; }).join();
             t.Until([&] { return t.ads->RewardIsLoaded(); });
             t.AskAndOpen();
             t.net->RequestClose();
         }, 0},
        {"opened after its close", [](AdsRig& t) {
             t.AskAndOpen();
             t.Until([&] { return t.net->rewardReached(); });
             t.net->RequestClose();
             t.Until([&] { return !t.ads->isRewardADShowing; });
             t.FromAnotherThread([](AdsManager& b) { b.HandleOpen(); });
         }, 1},
    };
    for (const auto& c : cases) {
        AdsRig t;
        t.Make(false, false);
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(t.Until([&] { return t.ads->RewardIsLoaded(); }));
        c.play(t);
        t.FramesFor(150ms);
        EXPECT_EQ(t.Payouts(), c.paid);
        EXPECT_FALSE(t.ads->isRewardADShowing);
        EXPECT_FALSE(t.Frozen()) << "never left frozen";
        EXPECT_FALSE(t.AudioPaused());
        EXPECT_TRUE(t.Until([&] { return t.ads->RewardIsLoaded(); })) << "the offers come back";
    }
}

// The advert's opening never reaches the game (the network lost it): the
// watchdog leaves the showing state on real time, pays as the flags say,
// and the close that follows changes nothing.
TEST_F(Broker, AShowingStateThatNeverOpenedIsGivenUpOnRealTime) {
    Make(false, true);
    ads->watchdogSeconds = 0.2f;
    ASSERT_TRUE(Until([&] { return adapter->rewardedAd->IsLoaded(); }));
    Frame();
    Ask();
    // Swallow the opening before the broker's next frame sees it.
    std::this_thread::sleep_for(20ms);
    {
        std::lock_guard<std::mutex> hold(ads->queue()->noDelayLock);
        ads->queue()->listNoDelayActions.clear();
    }
    EXPECT_TRUE(ads->isRewardADShowing);
    ASSERT_TRUE(Until([&] { return !ads->isRewardADShowing; }));
    EXPECT_EQ(Payouts(), 1) << "offers were promised ready: paid without the advert";
    ASSERT_TRUE(Until([&] { return net->rewardReached(); }));
    net->RequestClose();
    FramesFor(100ms);
    EXPECT_EQ(Payouts(), 1);
    EXPECT_FALSE(Frozen());
}

TEST_F(Broker, AQueuedActionThatThrowsOrFindsNoReceiverSpoilsNoOther) {
    Make(false, true, false);
    int ran = 0;
    ads->queue()->Push([](std::any) { throw std::runtime_error("stale panel"); }, {});
    ads->queue()->Push([&](std::any p) { ran += std::any_cast<int>(p); }, 2);
    Frame();
    EXPECT_EQ(ran, 2);
    // The receiver gone (the player left the shop): nothing paid, nothing thrown.
    engine.Destroy(engine.Find(profile::kShopContent));
    Frame();
    ads->rewardAdType = RewardADType::addMoney;
    EXPECT_FALSE(ads->GetReward());
    ads->rewardAdType = static_cast<RewardADType>(9);
    EXPECT_FALSE(ads->GetReward());
    // Delayed items run on the first frame whose game time reaches them.
    ads->QueueOnMainThread([&](std::any) { ran += 10; }, {}, 0.05f);
    Frame();
    Frame();
    EXPECT_EQ(ran, 2);
    Frame();
    EXPECT_EQ(ran, 12);
}

// Failed loads wait 5, 10, 15 s of game time; a load that succeeds starts
// the series again; a failure while a wait runs starts no second one; while
// offline the wait comes round again without a request.
TEST_F(Broker, FailedLoadsAreRetriedOnAGrowingScheduleThatResetsOnSuccess) {
    AdNetworkSettings s = Quick();
    s.fillRate = 0.0;
    Make(false, true, true, s);
    std::vector<double> waits;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(Until([&] { return adapter->retryPending(); }));
        const double from = engine.time().time();
        const int before = adapter->requests();
        ASSERT_TRUE(Until([&] { return adapter->requests() > before; }));
        waits.push_back(engine.time().time() - from);
    }
    ASSERT_EQ(waits.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(waits[static_cast<size_t>(i)], 5.0 * (i + 1), 0.05) << i;

    ASSERT_TRUE(Until([&] { return adapter->retryPending(); }));  // the third try failed too
    net->SetFillRate(1.0);
    ASSERT_TRUE(Until([&] { return ads->RewardIsLoaded(); }));
    EXPECT_EQ(adapter->requestCount, 0);
    adapter->OnFailedToLoad();
    adapter->OnFailedToLoad();
    EXPECT_EQ(adapter->requestCount, 1) << "one wait, not two";
    EXPECT_FLOAT_EQ(adapter->retryDelay(), 5.f);

    net->SetOffline(true);
    const int before = adapter->requests();
    for (int i = 0; i < 60 * 5 + 2; ++i) Frame();
    EXPECT_EQ(adapter->requests(), before) << "no request while offline";
    EXPECT_TRUE(adapter->retryPending()) << "but it looks again later";
    EXPECT_EQ(adapter->requestCount, 2);
    net->SetOffline(false);
    net->SetFillRate(1.0);
    for (int i = 0; i < 60 * 10 + 2; ++i) Frame();
    EXPECT_EQ(adapter->requests(), before + 1);
    EXPECT_TRUE(Until([&] { return ads->RewardIsLoaded() && adapter->requestCount == 0; }));
}

TEST_F(Broker, TheWaitStandsStillWhileTheGameIsFrozen) {
    AdNetworkSettings s = Quick();
    s.fillRate = 0.0;
    Make(false, true, true, s);
    ASSERT_TRUE(Until([&] { return adapter->retryPending(); }));
    engine.time().SetTimeScale(0.f);
    const int before = adapter->requests();
    for (int i = 0; i < 60 * 6; ++i) Frame();
    EXPECT_EQ(adapter->requests(), before);
    engine.time().SetTimeScale(1.f);
    for (int i = 0; i < 60 * 5 + 2; ++i) Frame();
    EXPECT_EQ(adapter->requests(), before + 1);
}

TEST_F(Broker, NoAdvertsAtAllNeverAsksTheNetwork) {
    Make(true, true);
    for (int i = 0; i < 3; ++i) Ask(), Frame();
    FramesFor(60ms);
    EXPECT_EQ(net->loads(), 0);
    EXPECT_EQ(Payouts(), 3);
    EXPECT_EQ(ads->paidCount(RewardADType::addMoney), 3);
}

TEST_F(Broker, ASecondBrokerRemovesItselfAndTheFirstStays) {
    Make(false, true, false);
    // As a later load of a scene with a broker in it would make one.
    engine.BeginBuild();
    GameObject* again = engine.CreateObject(profile::kAdsManager);
    again->AddComponent<AdsManager>();
    again->AddComponent<AdMobManager>();
    engine.EndBuild();
    Frame();
    Frame();
    EXPECT_EQ(AdsManager::Instance.Of(engine), ads);
    EXPECT_EQ(ads->adMob.get(), adapter);
}

// A screen that goes after its successor registered keeps the successor's
// registration: the broker's calls reach the live screen, never a gone one.
TEST(OfferScreens, ScreensClearTheSharedInstanceOnlyWhenItIsStillThem) {
    Engine engine;
    GameObject* a = engine.CreateObject("A");
    GameUIState* first = a->AddComponent<GameUIState>();
    MainUIState* firstMenu = a->AddComponent<MainUIState>();
    GameObject* b = engine.CreateObject("B");
    GameUIState* second = b->AddComponent<GameUIState>();
    MainUIState* secondMenu = b->AddComponent<MainUIState>();
    ASSERT_EQ(GameUIState::instance, second);
    (void)first;
    (void)firstMenu;
    engine.Destroy(a);
    EXPECT_EQ(GameUIState::instance, second);
    EXPECT_EQ(MainUIState::instance, secondMenu);
    engine.Destroy(b);
    EXPECT_EQ(GameUIState::instance, nullptr);
    EXPECT_EQ(MainUIState::instance, nullptr);
}

}  // namespace
}  // namespace vt
