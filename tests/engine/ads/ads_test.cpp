// The local advert network as the adapter meets it: loads that fill or fail
// on the network's own thread, a show with its reward point and close, and
// the full-screen advert drawn over everything on real time.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/ads/ads.h"
#include "engine/core/engine.h"
#include "engine/ui/ui.h"

namespace vt {
namespace {

using namespace std::chrono_literals;

// The events as they arrive, with the thread each came on.
struct Recorder {
    // Guards both vectors: the callbacks write them on another thread while the test polls.
    std::mutex lock;
    std::vector<std::string> events;
    std::vector<std::thread::id> threads;
    RewardedAdEvents Events() {
        // Each callback keeps a pointer to this recorder, so the recorder has to outlive whatever
        // may still call it. One lock covers both pushes, so `threads[i]` is the thread of
        // `events[i]`, and a reader that sees an event can count on its thread being there too.
        auto note = [this](const char* what) {
            return [this, what] {
                std::lock_guard<std::mutex> hold(lock);
                events.push_back(what);
                threads.push_back(std::this_thread::get_id());
            };
        };
        // Matched by position: a different order here would record events under the wrong names.
        return {note("loaded"), note("failed"), note("opening"), note("earned"), note("closed")};
    }
    // Returns a copy, so callers compare the list without holding the lock and blocking a
    // callback.
    std::vector<std::string> Seen() {
        std::lock_guard<std::mutex> hold(lock);
        return events;
    }
    // Waits (real time) until `n` events have arrived.
    bool WaitFor(size_t n, std::chrono::milliseconds limit = 3000ms) {
        // Passes on at least `n` events, so the tests compare the whole list afterwards to catch
        // extra or misordered ones.
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (Seen().size() >= n) return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }
};

// Short times keep the tests quick, but their order matters: closing is possible from 0.05 s and
// the reward comes at 0.15 s, which leaves a gap in which an advert can close unearned.
AdNetworkSettings Quick() {
    AdNetworkSettings s;
    s.loadSeconds = 0.02;
    s.rewardSeconds = 0.15;
    s.closableAfterSeconds = 0.05;
    return s;
}

TEST(AdNetworkLoad, FillsOrFailsOnItsOwnThreadByFillRateAndReachability) {
    const struct {
        const char* what;
        double fill;
        bool offline;
        const char* event;
    } cases[] = {
        {"always fills", 1.0, false, "loaded"},
        {"never fills", 0.0, false, "failed"},
        {"offline: unreachable", 1.0, true, "failed"},
    };
    for (const auto& c : cases) {
        Engine engine;
        AdNetworkSettings s = Quick();
        s.fillRate = c.fill;
        s.offline = c.offline;
        HeadlessAdNetwork& net = engine.EmplaceModule<HeadlessAdNetwork>(engine, s, -1.0);
        EXPECT_EQ(net.IsReachable(), !c.offline) << c.what;
        Recorder rec;
        auto ad = net.CreateRewardedAd("unit", rec.Events());
        // Taken before `Load`, so the measured time covers the whole 0.02 s load. Polling and
        // scheduling can only lengthen it, which is why the check is a lower bound of 20 ms.
        const auto t0 = std::chrono::steady_clock::now();
        ad->Load();
        EXPECT_TRUE(rec.Seen().empty()) << c.what << ": never inside the call";
        ASSERT_TRUE(rec.WaitFor(1)) << c.what;
        EXPECT_GE(std::chrono::steady_clock::now() - t0, 20ms) << c.what << ": loading takes its time";
        EXPECT_EQ(rec.Seen(), std::vector<std::string>{c.event}) << c.what;
        EXPECT_NE(rec.threads[0], std::this_thread::get_id()) << c.what;
        EXPECT_EQ(ad->IsLoaded(), std::string(c.event) == "loaded") << c.what;
        // Longer than the 20 ms load, so a second answer to the same load would have time to
        // arrive.
        std::this_thread::sleep_for(30ms);
        EXPECT_EQ(rec.Seen().size(), 1u) << c.what << ": exactly one answer per load";
    }
}

TEST(AdNetworkShow, OpensEarnsAtTheRewardPointAndClosesOnlyWhenClosable) {
    Engine engine;
    HeadlessAdNetwork& net = engine.EmplaceModule<HeadlessAdNetwork>(engine, Quick(), -1.0);
    Recorder rec;
    auto ad = net.CreateRewardedAd("unit", rec.Events());
    EXPECT_FALSE(ad->Show()) << "nothing loaded: nothing shows";
    ad->Load();
    ASSERT_TRUE(rec.WaitFor(1));
    ASSERT_TRUE(ad->Show());
    EXPECT_FALSE(ad->Show()) << "an advert shows once";
    EXPECT_TRUE(net.showing());
    // Asked straight after `Show`, well inside the 0.05 s before closing is allowed.
    EXPECT_FALSE(net.RequestClose()) << "no close before the close button is there";
    // The third event is "earned", at 0.15 s. That is past the 0.05 s closing time, so the next
    // close request must be accepted.
    ASSERT_TRUE(rec.WaitFor(3));
    EXPECT_TRUE(net.rewardReached());
    EXPECT_TRUE(net.RequestClose());
    ASSERT_TRUE(rec.WaitFor(4));
    EXPECT_EQ(rec.Seen(), (std::vector<std::string>{"loaded", "opening", "earned", "closed"}));
    for (std::thread::id t : rec.threads) EXPECT_NE(t, std::this_thread::get_id());
    EXPECT_FALSE(net.showing());
    EXPECT_EQ(net.shows(), 1);
}

TEST(AdNetworkShow, ClosedBeforeTheRewardPointEarnsNothing) {
    Engine engine;
    AdNetworkSettings s = Quick();
    // Moved far behind the viewer's exit: closable at 0.05 s, left at 0.1 s, reward not due until
    // 0.5 s.
    s.rewardSeconds = 0.5;
    HeadlessAdNetwork& net = engine.EmplaceModule<HeadlessAdNetwork>(engine, s, 0.1);  // the viewer leaves at 0.1 s
    Recorder rec;
    auto ad = net.CreateRewardedAd("unit", rec.Events());
    ad->Load();
    ASSERT_TRUE(rec.WaitFor(1));
    ASSERT_TRUE(ad->Show());
    ASSERT_TRUE(rec.WaitFor(3));
    // Waits past the 0.5 s reward point, so a reward wrongly raised after the close would show up
    // in the list.
    std::this_thread::sleep_for(550ms);
    EXPECT_EQ(rec.Seen(), (std::vector<std::string>{"loaded", "opening", "closed"}));
}

TEST(AdNetworkShow, ADroppedAdvertRaisesNothingAndTheNetworkStopsWithWorkPending) {
    // Declared outside the block so that it outlives the engine and the adverts whose callbacks
    // point to it.
    Recorder rec;
    {
        Engine engine;
        AdNetworkSettings s = Quick();
        s.loadSeconds = 0.05;
        HeadlessAdNetwork& net = engine.EmplaceModule<HeadlessAdNetwork>(engine, s, -1.0);
        auto ad = net.CreateRewardedAd("unit", rec.Events());
        ad->Load();
        ad.reset();
        // Twice the 0.05 s load time: an answer for the dropped advert would have arrived by now.
        std::this_thread::sleep_for(100ms);
        EXPECT_TRUE(rec.Seen().empty());
        auto late = net.CreateRewardedAd("unit", rec.Events());
        late->Load();  // still loading when the engine (and its network) goes
    }
    EXPECT_TRUE(rec.Seen().empty());
}

// The full-screen advert: over every canvas, its clip moving on real time,
// the countdown in the texts given, the close button from the set time on.
TEST(AdOverlay, CoversTheScreenCountsDownAndClosesFromItsButton) {
    Engine engine;
    AdNetworkSettings s = Quick();
    // Spaced for the two sleeps below: 150 ms lands between closable (0.1 s) and reward (0.3 s),
    // and a further 200 ms lands past the reward.
    s.rewardSeconds = 0.3;
    s.closableAfterSeconds = 0.1;
    LocalAdNetwork& net = engine.EmplaceModule<LocalAdNetwork>(engine, s);
    AdOverlayTexts texts;
    texts.countdown = "in {n}";
    texts.earned = "done";
    net.SetOverlayTexts(texts);
    Recorder rec;
    auto ad = net.CreateRewardedAd("unit", rec.Events());
    ad->Load();
    ASSERT_TRUE(rec.WaitFor(1));
    ASSERT_TRUE(ad->Show());
    engine.Frame(1.f / 60.f);
    GameObject* overlay = net.overlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_GT(overlay->GetComponent<Canvas>()->sortingOrder, 1000);
    Text* countdown = nullptr;
    GameObject* close = nullptr;
    GameObject* ball = nullptr;
    // A `std::function` captured by reference, so the lambda can call itself. It also visits
    // inactive children, which is how the still hidden close button is found; a name that is
    // missing leaves its pointer null for the assert below.
    std::function<void(Transform&)> walk = [&](Transform& t) {
        for (int i = 0; i < t.childCount(); ++i) {
            Transform& c = *t.GetChild(i);
            GameObject& g = c.gameObject();
            if (g.name() == "Countdown") countdown = g.GetComponent<Text>();
            if (g.name() == "CloseButton") close = &g;
            if (g.name() == "Ball") ball = &g;
            walk(c);
        }
    };
    walk(overlay->transform());
    ASSERT_TRUE(countdown && close && ball);
    // With at most 0.3 s left the countdown still reads 1, not 0.
    EXPECT_EQ(countdown->text(), "in 1");
    EXPECT_FALSE(close->activeSelf());
    const Vec3 ballAt = ball->transform().localPosition();
    engine.time().SetTimeScale(0.f);  // the game is frozen; the advert is not
    std::this_thread::sleep_for(150ms);
    engine.Frame(1.f / 60.f);
    EXPECT_TRUE(close->activeSelf());
    EXPECT_NE(ball->transform().localPosition().y, ballAt.y);
    std::this_thread::sleep_for(200ms);
    engine.Frame(1.f / 60.f);
    EXPECT_EQ(countdown->text(), "done");
    // Closes through the button itself rather than `RequestClose`, so the button's wiring is
    // tested too.
    close->GetComponent<Button>()->Click();
    // Loaded, opening, earned and closed make four. The overlay is checked only after further
    // frames have run.
    ASSERT_TRUE(rec.WaitFor(4));
    engine.Frame(1.f / 60.f);
    engine.Frame(1.f / 60.f);
    EXPECT_EQ(net.overlay(), nullptr);
    EXPECT_EQ(rec.Seen().back(), "closed");
}

}  // namespace
}  // namespace vt
