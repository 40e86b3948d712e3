#pragma once
// Rewarded adverts: the surface of an advertising SDK, and our own local
// advert network behind it.
//
// Contract, as a real SDK gives it:
//   - CreateRewardedAd makes one advert object for a unit id; Load() starts
//     loading it. Exactly one of onLoaded / onFailedToLoad follows, about
//     loadSeconds later.
//   - Show() on a loaded advert opens it full screen: onOpening, then
//     onUserEarnedReward once it has been watched rewardSeconds, then
//     onClosed when it leaves the screen (the viewer's close, at any time
//     from closableAfterSeconds on). Show() on an advert that is not loaded
//     does nothing and returns false; an advert shows once.
//   - Every event is raised on the network's own thread, never inside a call
//     from the game and never on the main thread, in the order above. The
//     handlers must only hand their work over (a queue); they must not touch
//     the game.
//   - Destroying an advert object drops its events still to come.
//   - IsReachable() is the device's network reachability.
//
// Main thread only, except for the handlers: CreateRewardedAd, Load,
// IsLoaded, Show, RequestClose and the module hooks.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/engine.h"

namespace vt {

// The five events of one advert; any may be empty.
struct RewardedAdEvents {
    std::function<void()> onLoaded;
    std::function<void()> onFailedToLoad;
    std::function<void()> onOpening;
    std::function<void()> onUserEarnedReward;
    std::function<void()> onClosed;
};

// One rewarded advert, replaced by a new object for every load.
class RewardedAd {
public:
    virtual ~RewardedAd() = default;
    // Starts loading; a second call while loading or loaded does nothing.
    virtual void Load() = 0;
    // True between onLoaded and Show().
    virtual bool IsLoaded() const = 0;
    // Opens the advert when loaded; false (and nothing happens) otherwise.
    virtual bool Show() = 0;
};

// Texts the advert's frame shows, in the player's language (the network
// knows no language of its own). {n} in countdown is the whole seconds left.
struct AdOverlayTexts {
    std::string title = "Advertisement";
    std::string countdown = "Reward in {n} s";
    std::string earned = "Reward earned";
    int language = 1;  // font choice in the game's numbering (0 zh, 1 en, 2 ar, 3 hi)
};

// How the local network behaves; all times in real seconds.
struct AdNetworkSettings {
    double loadSeconds = 1.0;           // from Load() to loaded / failed
    double fillRate = 1.0;              // share of loads that find an advert, 0..1
    bool offline = false;               // unreachable: every load fails
    double rewardSeconds = 5.0;         // watched this long: the reward is earned
    double closableAfterSeconds = 1.0;  // the close button appears this long after opening
    uint64_t seed = 1;                  // for the fill-rate draws
};

// The advert network: an engine module; the real one and the headless twin.
class AdNetwork : public EngineModule {
public:
    AdNetwork(Engine& engine, AdNetworkSettings settings);
    ~AdNetwork() override;  // stops and joins the network's thread

    // The engine's advert network, or nullptr (no adverts in this run).
    static AdNetwork* Of(Engine& engine) { return engine.GetModule<AdNetwork>(); }

    std::unique_ptr<RewardedAd> CreateRewardedAd(const std::string& unitId, RewardedAdEvents events);
    bool IsReachable() const;

    // Changes the behaviour for loads and shows started from now on.
    void SetOffline(bool offline);
    void SetFillRate(double rate);
    const AdNetworkSettings& settings() const { return settings_; }
    void SetOverlayTexts(AdOverlayTexts texts);

    // ---- the advert on screen ----
    // True from Show() to the closed event being raised.
    bool showing() const;
    // Real seconds since the advert on screen opened (0 when none).
    double shownSeconds() const;
    // True once the advert on screen has reached its reward point.
    bool rewardReached() const;
    // The viewer's close: honoured from closableAfterSeconds on; true when
    // the advert will close.
    bool RequestClose();
    // Adverts opened and loads started since start (tests and reports).
    int shows() const;
    int loads() const;

    void Update(float dt, float unscaledDt) override;

protected:
    // Closes every shown advert by itself this long after it opened
    // (negative: never). Set before the first show.
    void SetAutoClose(double seconds);
    // The frame of the advert on screen, drawn by the real network; the
    // twin draws nothing. Main thread, from Update().
    virtual void OverlayUpdate(bool showing) {}
    const AdOverlayTexts& overlayTexts() const { return texts_; }
    Engine& engine_;

private:
    struct Impl;
    friend class LocalRewardedAd;
    std::shared_ptr<Impl> impl_;
    AdNetworkSettings settings_;
    AdOverlayTexts texts_;
};

// The local network with its full-screen advert: a clip the network draws
// itself over everything, a countdown to the reward and a close button.
class LocalAdNetwork : public AdNetwork {
public:
    LocalAdNetwork(Engine& engine, AdNetworkSettings settings);
    ~LocalAdNetwork() override;

    // The overlay's root object while an advert is on screen, else nullptr.
    GameObject* overlay() const;

protected:
    void OverlayUpdate(bool showing) override;

private:
    struct Overlay;
    std::unique_ptr<Overlay> overlay_;
};

// The twin for headless runs: nothing drawn; a viewer who closes the advert
// on their own after watchSeconds of real time (negative: only
// RequestClose() closes it, as tests drive it).
class HeadlessAdNetwork : public AdNetwork {
public:
    HeadlessAdNetwork(Engine& engine, AdNetworkSettings settings, double watchSeconds);
};

}  // namespace vt
