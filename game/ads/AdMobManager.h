#pragma once
// The advert adapter: the only component that talks to the advert network.
// It keeps one rewarded advert loaded, shows it when the broker asks, and
// hands the network's events (raised on the network's threads) to the
// broker's main-thread queue. A failed load is retried after 5, 10, 15 ...
// seconds of game time (300 s at most), the series starting again after a
// load that succeeds; while the device is offline no request goes out, but
// the adapter looks again on the same schedule.

#include <memory>
#include <string>

#include "engine/core/object.h"

namespace vt {

class RewardedAd;

class AdMobManager : public Component {
public:
    static constexpr int kMaxRequestCount = 60;
    static constexpr float kRetryStep = 5.f;  // game seconds per failed load in the series

    std::unique_ptr<RewardedAd> rewardedAd;   // the advert loading, ready or shown
    int requestCount = 0;                     // retry waits since the last load that succeeded
    std::string releaseUnitId;                // the unit ids, as configured (profile.h)
    std::string testUnitId;

    AdMobManager();
    ~AdMobManager() override;

    void Start() override;
    void Update() override;

    // Creates a fresh advert for the unit id the broker's flag picks and loads it.
    void RequestAndLoadRewardedAd();
    // Shows the loaded advert; false when there was none to show (nothing
    // will open or close then).
    bool ShowRewardedAd();

    // The retry wait under way: whether there is one, and its game seconds so far.
    bool retryPending() const { return retrying_; }
    float retryTimer() const { return retryTimer_; }
    // Game seconds the pending retry waits in all.
    float retryDelay() const { return static_cast<float>(requestCount) * kRetryStep; }
    // Loads asked of the network since start.
    int requests() const { return requests_; }

    // The network's events, run on the main thread from the broker's queue.
    void OnLoaded();
    void OnFailedToLoad();

private:
    // Starts the wait before the next try, unless one is already under way.
    void RewardIsLoad();

    bool retrying_ = false;
    float retryTimer_ = 0.f;
    int requests_ = 0;
};

}  // namespace vt
