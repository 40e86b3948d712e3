#include "engine/schedule/schedule.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/engine.h"

namespace vt {

namespace {
// The engine whose scheduler is resuming a routine right now: waits read its
// clock, not whichever engine happens to be current.
thread_local Engine* g_resumingEngine = nullptr;

Engine& ClockOwner() { return g_resumingEngine ? *g_resumingEngine : *Engine::Current(); }

// The frame a suspension belongs to. Between frames (scene builders, tests
// setting up) it counts as the frame before the next one.
int64_t SuspendFrame(Engine& e) {
    const int64_t f = static_cast<int64_t>(e.time().frameCount());
    return e.inFrame() ? f : f - 1;
}
}  // namespace

std::suspend_always Routine::promise_type::await_transform(WaitForSeconds w) {
    wait = Wait::Scaled;
    until = ClockOwner().time().time() + std::max(0.f, w.seconds);
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitForSecondsRealtime w) {
    wait = Wait::Realtime;
    until = ClockOwner().time().unscaledTime() + std::max(0.f, w.seconds);
    return {};
}

void Routine::promise_type::unhandled_exception() { std::terminate(); }

Scheduler::~Scheduler() {
    for (auto& r : routines_)
        if (r.h) r.h.destroy();
}

bool Scheduler::OwnerGone(const std::weak_ptr<Component>& w) {
    auto c = w.lock();
    return !c || c->destroyed_;
}

namespace {
// Heap order: the earliest (due, seq) on top.
struct Later {
    template <class C>
    bool operator()(const C& a, const C& b) const {
        return a.due != b.due ? a.due > b.due : a.seq > b.seq;
    }
};
}  // namespace

void Scheduler::Insert(Call c) {
    calls_.push_back(std::move(c));
    std::push_heap(calls_.begin(), calls_.end(), Later{});
}

void Scheduler::Schedule(Component* owner, const MethodKey& key, std::function<void()> fn, float delay,
                         float interval) {
    if (!owner || owner->destroyed_ || !fn) return;
    if (!std::isfinite(delay)) return;  // a call that can never come due
    if (!std::isfinite(interval)) interval = -1.f;
    Insert(Call{owner->weak_from_this(), owner, key, std::make_shared<const std::function<void()>>(std::move(fn)),
                engine_.time().time() + std::max(0.f, delay), interval, seq_++});
}

void Scheduler::Cancel(const Component* owner, const MethodKey* key) {
    const auto end = std::remove_if(calls_.begin(), calls_.end(),
                                    [&](const Call& c) { return c.raw == owner && (!key || c.key == *key); });
    if (end == calls_.end()) return;
    calls_.erase(end, calls_.end());
    std::make_heap(calls_.begin(), calls_.end(), Later{});
}

bool Scheduler::Has(const Component* owner, const MethodKey& key) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const Call& c) { return c.raw == owner && c.key == key; });
}

void Scheduler::RunDueCalls() {
    const double now = engine_.time().time() + 1e-9;
    // Calls scheduled while this phase runs wait for the next frame, so a
    // method that re-invokes itself with no delay cannot spin forever.
    const uint64_t limit = seq_;
    deferred_.clear();
    while (!calls_.empty() && calls_.front().due <= now) {
        std::pop_heap(calls_.begin(), calls_.end(), Later{});
        Call c = std::move(calls_.back());
        calls_.pop_back();
        if (c.seq >= limit) {
            deferred_.push_back(std::move(c));
            continue;
        }
        if (OwnerGone(c.owner)) continue;
        // Re-armed before the call, so cancelling from inside it stops the repeats.
        if (c.interval > 0.f) Insert(Call{c.owner, c.raw, c.key, c.fn, c.due + c.interval, c.interval, seq_++});
        const auto fn = c.fn;
        (*fn)();
    }
    for (auto& c : deferred_) Insert(std::move(c));
    deferred_.clear();
}

void Scheduler::Start(Component* owner, Routine&& r) {
    Routine::Handle h = r.release();
    if (!h) return;
    routines_.push_back(Running{owner->weak_from_this(), owner, h});
    Resume(routines_.back());
}

void Scheduler::Resume(Running& r) {
    // Copy what we need: the vector may grow while the routine runs.
    Routine::Handle h = r.h;
    const size_t index = static_cast<size_t>(&r - routines_.data());
    h.promise().wait = Routine::Wait::None;
    // A routine may start another one, which resumes inside this call.
    const Routine::Handle outer = resuming_;
    const bool outerKill = killResuming_;
    resuming_ = h;
    killResuming_ = false;
    Engine* outerEngine = g_resumingEngine;
    g_resumingEngine = &engine_;
    h.resume();
    g_resumingEngine = outerEngine;
    const bool kill = killResuming_;
    resuming_ = outer;
    killResuming_ = outerKill;
    if (!h.done()) h.promise().suspendedFrame = SuspendFrame(engine_);
    if (h.done() || kill) {
        h.destroy();
        if (index < routines_.size() && routines_[index].h == h) routines_[index].h = {};
    }
}

void Scheduler::StopAll(const Component* owner) {
    for (auto& r : routines_) {
        if (r.raw != owner || !r.h) continue;
        if (r.h == resuming_) {
            killResuming_ = true;  // a routine that stops itself ends when it next suspends
            r.h = {};
            continue;
        }
        r.h.destroy();
        r.h = {};
    }
}

void Scheduler::Forget(const Component* owner) {
    Cancel(owner, nullptr);
    StopAll(owner);
}

int Scheduler::runningRoutines() const {
    return static_cast<int>(std::count_if(routines_.begin(), routines_.end(), [](const Running& r) { return r.h; }));
}

void Scheduler::RunRoutines(bool endOfFrame) {
    const size_t n = routines_.size();
    const double now = engine_.time().time() + 1e-9;
    const double real = engine_.time().unscaledTime() + 1e-9;
    const int64_t frame = static_cast<int64_t>(engine_.time().frameCount());
    for (size_t i = 0; i < n; ++i) {
        Routine::Handle h = routines_[i].h;
        if (!h) continue;
        if (OwnerGone(routines_[i].owner)) {
            h.destroy();
            routines_[i].h = {};
            continue;
        }
        auto& p = h.promise();
        bool ready = false;
        if (endOfFrame) {
            ready = p.wait == Routine::Wait::EndOfFrame;
        } else if (p.suspendedFrame >= frame) {
            ready = false;  // suspended during this frame: next frame at the earliest
        } else {
            switch (p.wait) {
                case Routine::Wait::None:
                case Routine::Wait::Frame: ready = true; break;
                case Routine::Wait::Scaled: ready = now >= p.until; break;
                case Routine::Wait::Realtime: ready = real >= p.until; break;
                case Routine::Wait::Until: ready = p.condition && p.condition(); break;
                case Routine::Wait::EndOfFrame: ready = false; break;
            }
        }
        if (ready) Resume(routines_[i]);
    }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const Running& r) { return !r.h; }),
                    routines_.end());
}

void Scheduler::RunFrameRoutines() { RunRoutines(false); }
void Scheduler::RunEndOfFrameRoutines() { RunRoutines(true); }

}  // namespace vt
