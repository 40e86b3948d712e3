#pragma once
// Delayed calls keyed by method, and routines on C++20 coroutines.
//
//   Routine Blink() {
//       for (;;) { Show(); co_await WaitForSeconds{0.3f}; Hide(); co_await NextFrame{}; }
//   }
//   StartCoroutine(Blink());
//
// Routines belong to the component that started them: they die with it and
// stop when its object is deactivated. Delayed calls die with it too.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/object.h"

namespace vt {

class Engine;

// Resume at the next frame, after Update and the due delayed calls.
struct NextFrame {};
// Resume at the end of this frame, after rendering.
struct EndOfFrame {};
// Resume after this many seconds of scaled time.
struct WaitForSeconds { float seconds; };
// Resume after this many real seconds, whatever the time scale.
struct WaitForSecondsRealtime { float seconds; };
// Resume at the first frame at which the condition holds.
struct WaitUntil { std::function<bool()> condition; };

class Routine {
public:
    enum class Wait { None, Frame, EndOfFrame, Scaled, Realtime, Until };

    struct promise_type {
        Wait wait = Wait::None;
        double until = 0.0;  // scaled or real time to resume at
        // Frame in which it last suspended: a routine never resumes twice in
        // one frame's routine phase (a wait begun in Update ends next frame).
        int64_t suspendedFrame = -1;
        std::function<bool()> condition;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        std::suspend_always await_transform(NextFrame) { wait = Wait::Frame; return {}; }
        std::suspend_always await_transform(EndOfFrame) { wait = Wait::EndOfFrame; return {}; }
        std::suspend_always await_transform(WaitForSeconds w);
        std::suspend_always await_transform(WaitForSecondsRealtime w);
        std::suspend_always await_transform(WaitUntil w) {
            wait = Wait::Until;
            condition = std::move(w.condition);
            return {};
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) { reset(); h_ = o.h_; o.h_ = {}; }
        return *this;
    }
    ~Routine() { reset(); }
    Handle release() { Handle h = h_; h_ = {}; return h; }

private:
    void reset() { if (h_) h_.destroy(); h_ = {}; }
    Handle h_{};
};

// Runs the delayed calls and routines of one engine.
class Scheduler {
public:
    explicit Scheduler(Engine& engine) : engine_(engine) {}
    ~Scheduler();

    // Schedules fn on behalf of owner after delay scaled seconds; repeats
    // every interval seconds when interval > 0.
    void Schedule(Component* owner, const MethodKey& key, std::function<void()> fn, float delay, float interval);
    // Removes owner's pending calls of key (every call when key is null).
    void Cancel(const Component* owner, const MethodKey* key);
    bool Has(const Component* owner, const MethodKey& key) const;

    // Starts a routine: it runs at once up to its first wait.
    void Start(Component* owner, Routine&& r);
    // Stops every routine of owner.
    void StopAll(const Component* owner);
    int pendingCalls() const { return static_cast<int>(calls_.size()); }
    int runningRoutines() const;

    // Frame phases, called by the engine.
    void RunDueCalls();
    void RunFrameRoutines();
    void RunEndOfFrameRoutines();
    // Drops everything owned by this component (it is going away).
    void Forget(const Component* owner);

private:
    struct Call {
        std::weak_ptr<Component> owner;
        const Component* raw;
        MethodKey key;
        std::shared_ptr<const std::function<void()>> fn;  // shared by the repeats of one call
        double due;
        float interval;
        uint64_t seq;
    };
    struct Running {
        std::weak_ptr<Component> owner;
        const Component* raw;
        Routine::Handle h;
    };
    void Insert(Call c);
    void Resume(Running& r);
    void RunRoutines(bool endOfFrame);
    static bool OwnerGone(const std::weak_ptr<Component>& w);

    Engine& engine_;
    std::vector<Call> calls_;     // a min-heap on (due, seq)
    std::vector<Call> deferred_;  // made during this frame's call phase
    std::vector<Running> routines_;
    uint64_t seq_ = 0;
    Routine::Handle resuming_{};
    bool killResuming_ = false;
};

}  // namespace vt
