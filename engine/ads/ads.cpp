/*
 * Plays the part of an advert network with one worker thread and a queue of timed jobs. Load() and
 * Show() only change state and queue jobs; the worker runs these when due and raises the advert's
 * events from there. One mutex guards the queue, the advert on screen and the phase of every
 * advert, and it is released before a handler is called. The shared state is owned jointly by the
 * network and its adverts, so an advert may outlive the network, though its queued jobs then no
 * longer run.
 */
#include "engine/ads/ads.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <utility>
#include <vector>

namespace vt {

namespace {
using Clock = std::chrono::steady_clock;

// Negative times count as zero, so such a job is due at once.
Clock::duration Seconds(double s) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::max(0.0, s)));
}
}  // namespace

// One advert's state, shared by its object and the jobs that raise its
// events (which may outlive the object: they then raise nothing).
struct AdState {
    // Idle goes to Loading, then to Loaded or Failed. Failed may load again; Loaded goes on to
    // Showing and Closed, and Closed is final.
    enum class Phase { Idle, Loading, Loaded, Failed, Showing, Closed };
    RewardedAdEvents events;  // fixed at creation
    std::string unitId;
    Phase phase = Phase::Idle;  // under the network's lock
    bool dropped = false;       // the object is gone: raise nothing more
};

struct AdNetwork::Impl {
    std::mutex lock;
    std::condition_variable wake;
    // Jobs by due time, then by order of scheduling (the multimap keeps
    // equal keys in insertion order), run on the worker without the lock.
    std::multimap<Clock::time_point, std::function<void()>> jobs;
    bool stopping = false;
    std::thread worker;

    // Settings the jobs read, under the lock.
    double fillRate = 1.0;
    bool offline = false;
    double autoCloseSeconds = -1.0;
    std::mt19937_64 draws;

    // The advert on screen.
    std::shared_ptr<AdState> shown;
    Clock::time_point shownAt{};
    // Stays set after the advert closes, until the next Show() clears it; read it together with
    // `shown`.
    bool rewardReached = false;
    bool closing = false;
    int shows = 0;
    int loads = 0;

    // Looks at the front of the queue again after every wait, because a job added meanwhile may be
    // due sooner.
    void Run() {
        std::unique_lock<std::mutex> hold(lock);
        while (!stopping) {
            if (jobs.empty()) {
                wake.wait(hold);
                continue;
            }
            // A copy, since the wait gives up the lock and the destructor may clear the queue
            // during it.
            const auto due = jobs.begin()->first;
            if (Clock::now() < due) {
                wake.wait_until(hold, due);
                continue;
            }
            // Taken out of the queue before unlocking, because a running job may lock again and
            // add jobs.
            std::function<void()> job = std::move(jobs.begin()->second);
            jobs.erase(jobs.begin());
            hold.unlock();
            job();
            hold.lock();
        }
    }

    // Caller holds the lock.
    void At(Clock::time_point when, std::function<void()> job) {
        jobs.emplace(when, std::move(job));
        wake.notify_one();
    }

    // Raises one event of an advert from the worker, unless its object is gone.
    void Raise(const std::shared_ptr<AdState>& ad, std::function<void()> RewardedAdEvents::*which) {
        std::function<void()> handler;
        {
            std::lock_guard<std::mutex> hold(lock);
            if (ad->dropped) return;
            handler = ad->events.*which;
        }
        // Called without the lock: the mutex is not recursive, so a handler asking IsReachable()
        // would otherwise deadlock.
        if (handler) handler();
    }

    // Caller holds the lock: ends the show on the worker's next turn.
    void ScheduleClose(const std::shared_ptr<AdState>& ad) {
        // Ignores a second close, and an auto-close timer left over from an advert that has
        // already gone.
        if (closing || shown != ad) return;
        closing = true;
        // Runs even if the advert's object was destroyed: the screen is freed either way, and only
        // the event is dropped. The state is updated first, so showing() is already false when
        // onClosed is raised.
        At(Clock::now(), [this, ad] {
            {
                std::lock_guard<std::mutex> hold(lock);
                if (shown == ad) shown.reset();
                closing = false;
                ad->phase = AdState::Phase::Closed;
            }
            Raise(ad, &RewardedAdEvents::onClosed);
        });
    }
};

class LocalRewardedAd : public RewardedAd {
public:
    LocalRewardedAd(std::shared_ptr<AdNetwork::Impl> net, const AdNetworkSettings& settings, std::string unitId,
                    RewardedAdEvents events)
        : net_(std::move(net)), settings_(settings), ad_(std::make_shared<AdState>()) {
        ad_->events = std::move(events);
        ad_->unitId = std::move(unitId);
    }
    ~LocalRewardedAd() override {
        std::lock_guard<std::mutex> hold(net_->lock);
        ad_->dropped = true;
    }

    void Load() override {
        auto& n = *net_;
        std::lock_guard<std::mutex> hold(n.lock);
        if (ad_->phase != AdState::Phase::Idle && ad_->phase != AdState::Phase::Failed) return;
        ad_->phase = AdState::Phase::Loading;
        ++n.loads;
        std::shared_ptr<AdState> ad = ad_;
        // A plain pointer, because a shared one inside a job would make the state own itself while
        // the job waits. The network joins the worker before giving up its share.
        AdNetwork::Impl* np = net_.get();
        // Offline and fill rate are read when this job runs, so a change during loading still
        // counts. The draw lies in [0, 1): a rate of 1 fills every draw, 0 none. Offline loads and
        // empty unit ids use up no draw.
        n.At(Clock::now() + Seconds(settings_.loadSeconds), [np, ad] {
            bool filled;
            {
                std::lock_guard<std::mutex> hold(np->lock);
                // An unknown unit serves nothing, as a real network answers.
                filled = !np->offline && !ad->unitId.empty() &&
                         std::uniform_real_distribution<double>(0.0, 1.0)(np->draws) < np->fillRate;
                ad->phase = filled ? AdState::Phase::Loaded : AdState::Phase::Failed;
            }
            np->Raise(ad, filled ? &RewardedAdEvents::onLoaded : &RewardedAdEvents::onFailedToLoad);
        });
    }

    bool IsLoaded() const override {
        std::lock_guard<std::mutex> hold(net_->lock);
        return ad_->phase == AdState::Phase::Loaded;
    }

    bool Show() override {
        auto& n = *net_;
        std::lock_guard<std::mutex> hold(n.lock);
        // One advert on screen at a time, each shown once.
        if (ad_->phase != AdState::Phase::Loaded || n.shown) return false;
        ad_->phase = AdState::Phase::Showing;
        n.shown = ad_;
        n.shownAt = Clock::now();
        n.rewardReached = false;
        n.closing = false;
        ++n.shows;
        std::shared_ptr<AdState> ad = ad_;
        AdNetwork::Impl* np = net_.get();
        // All timers count from the same shownAt, and jobs due at the same moment run in the order
        // queued. With the reward and the auto-close both at 5 seconds, the reward comes first;
        // with the auto-close at 3, the reward job finds the advert gone and raises nothing.
        n.At(n.shownAt, [np, ad] { np->Raise(ad, &RewardedAdEvents::onOpening); });
        n.At(n.shownAt + Seconds(settings_.rewardSeconds), [np, ad] {
            {
                std::lock_guard<std::mutex> hold(np->lock);
                if (np->shown != ad || np->closing) return;  // closed before the reward point
                np->rewardReached = true;
            }
            np->Raise(ad, &RewardedAdEvents::onUserEarnedReward);
        });
        // Tested before Seconds(), which would turn "never" into "at once".
        if (n.autoCloseSeconds >= 0) {
            n.At(n.shownAt + Seconds(n.autoCloseSeconds), [np, ad] {
                std::lock_guard<std::mutex> hold(np->lock);
                np->ScheduleClose(ad);
            });
        }
        return true;
    }

private:
    std::shared_ptr<AdNetwork::Impl> net_;
    AdNetworkSettings settings_;
    std::shared_ptr<AdState> ad_;
};

AdNetwork::AdNetwork(Engine& engine, AdNetworkSettings settings)
    : engine_(engine), impl_(std::make_shared<Impl>()), settings_(settings) {
    impl_->fillRate = settings.fillRate;
    impl_->offline = settings.offline;
    impl_->draws.seed(settings.seed);
    // Started last, so the settings above can be written without the lock.
    impl_->worker = std::thread([impl = impl_.get()] { impl->Run(); });
}

// Drops the waiting jobs and waits for the one in hand. It must not run inside a handler, as the
// worker cannot join itself.
AdNetwork::~AdNetwork() {
    {
        std::lock_guard<std::mutex> hold(impl_->lock);
        impl_->stopping = true;
        impl_->jobs.clear();
    }
    impl_->wake.notify_all();
    impl_->worker.join();
}

std::unique_ptr<RewardedAd> AdNetwork::CreateRewardedAd(const std::string& unitId, RewardedAdEvents events) {
    return std::make_unique<LocalRewardedAd>(impl_, settings_, unitId, std::move(events));
}

bool AdNetwork::IsReachable() const {
    std::lock_guard<std::mutex> hold(impl_->lock);
    return !impl_->offline;
}

// Keeps two copies in step: the worker reads the one in Impl, while settings() and newly created
// adverts use settings_.
void AdNetwork::SetOffline(bool offline) {
    std::lock_guard<std::mutex> hold(impl_->lock);
    impl_->offline = offline;
    settings_.offline = offline;
}

void AdNetwork::SetFillRate(double rate) {
    std::lock_guard<std::mutex> hold(impl_->lock);
    impl_->fillRate = rate;
    settings_.fillRate = rate;
}

// Read by Show(), so an advert already on screen keeps the timer it opened with.
void AdNetwork::SetAutoClose(double seconds) {
    std::lock_guard<std::mutex> hold(impl_->lock);
    impl_->autoCloseSeconds = seconds;
}

void AdNetwork::SetOverlayTexts(AdOverlayTexts texts) { texts_ = std::move(texts); }

bool AdNetwork::showing() const {
    std::lock_guard<std::mutex> hold(impl_->lock);
    return impl_->shown != nullptr;
}

double AdNetwork::shownSeconds() const {
    std::lock_guard<std::mutex> hold(impl_->lock);
    if (!impl_->shown) return 0.0;
    return std::chrono::duration<double>(Clock::now() - impl_->shownAt).count();
}

bool AdNetwork::rewardReached() const {
    std::lock_guard<std::mutex> hold(impl_->lock);
    return impl_->shown && impl_->rewardReached;
}

bool AdNetwork::RequestClose() {
    std::lock_guard<std::mutex> hold(impl_->lock);
    if (!impl_->shown || impl_->closing) return false;
    // With closableAfterSeconds at 1, a request after 0.4 seconds is refused and one after 1.2 is
    // accepted. The advert still counts as showing until the worker has run the close job.
    if (Clock::now() - impl_->shownAt < Seconds(settings_.closableAfterSeconds)) return false;
    impl_->ScheduleClose(impl_->shown);
    return true;
}

int AdNetwork::shows() const {
    std::lock_guard<std::mutex> hold(impl_->lock);
    return impl_->shows;
}

int AdNetwork::loads() const {
    std::lock_guard<std::mutex> hold(impl_->lock);
    return impl_->loads;
}

// Ignores both frame times: adverts run on the steady clock, so pausing or slowing the game does
// not delay them.
void AdNetwork::Update(float, float) { OverlayUpdate(showing()); }

HeadlessAdNetwork::HeadlessAdNetwork(Engine& engine, AdNetworkSettings settings, double watchSeconds)
    : AdNetwork(engine, settings) {
    // Set during construction, before any advert can be shown.
    SetAutoClose(watchSeconds);
}

}  // namespace vt
