/*
 * Animates values over time: the Do helpers package "read the start value" and "write an eased
 * value" as closures, and the module steps the resulting tweens once per LateUpdate. A step runs
 * down the delay, captures the start value once, advances the cycle time, eases the fraction and
 * hands it to the apply closure. Handles, the module's lists and running callbacks share one state
 * object per tween, so stopping a tween only sets flags on it. The lists are pruned after a pass,
 * not during it. Completion takes one path whether time ran out or the caller asked for it.
 */
#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/portable_math.h"
#include "engine/ui/ui.h"

namespace vt {

// t is clamped but the result is not: the back eases leave 0..1 on purpose. With s = 1.70158,
// OutBack at t = 0.5 has u = -0.5 and gives 0.25 * 0.35079 + 1, about 1.088, and InBack gives
// about -0.088. Whatever consumes the result must therefore extrapolate. Each curve still gives 0
// at t = 0 and 1 at t = 1, up to rounding. s matters to the back eases alone.
float Evaluate(Ease ease, float t, float s) {
    t = std::clamp(t, 0.f, 1.f);
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2.f - t);
        // Both halves meet at 0.5: the first tends to 2 * 0.25 = 0.5, the second gives -1 + 3 *
        // 0.5 = 0.5.
        case Ease::InOutQuad: return t < 0.5f ? 2.f * t * t : -1.f + (4.f - 2.f * t) * t;
        case Ease::OutCubic: { const float u = t - 1.f; return u * u * u + 1.f; }
        case Ease::InOutSine: return 0.5f * (1.f - Cos(t * 3.14159265358979f));
        case Ease::OutBack: { const float u = t - 1.f; return u * u * ((s + 1.f) * u + s) + 1.f; }
        case Ease::InBack: return t * t * ((s + 1.f) * t - s);
    }
    return t;
}

// Everything one tween needs between steps. It moves from waiting (delayLeft) to started, and ends
// as killed or complete; no code here clears those two flags, so an ended tween is not restarted.
struct TweenState {
    float duration = 0.f;
    float delayLeft = 0.f;
    Ease ease = Ease::OutQuad;
    float overshoot = 1.70158f;
    int loops = 1;                  // -1 endless
    LoopType loopType = LoopType::Restart;
    bool unscaled = false;
    std::function<void()> begin;
    std::function<void(float)> apply;
    std::function<bool()> alive;
    std::vector<std::weak_ptr<GameObject>> links;
    std::function<void()> onComplete, onUpdate;

    // Wraps at the end of a cycle, so it is not the total running time; completedLoops carries the
    // rest.
    float time = 0.f;               // seconds into the current cycle
    int completedLoops = 0;
    bool started = false, killed = false, complete = false, paused = false;

    bool active() const { return !killed && !complete; }
    // One expired link is enough to end the tween, even when the alive test still passes. With
    // neither a test nor links the tween counts as alive.
    bool targetsAlive() const {
        if (alive && !alive()) return false;
        for (auto& l : links)
            if (l.expired()) return false;
        return true;
    }
    // Eased fraction at `u` of the cycle numbered `cycle` (0-based).
    float Fraction(float u, int cycle) const {
        // Odd Yoyo cycles mirror the time before easing, so the way back retraces the same curve.
        // With InQuad, u = 0.25 in cycle 1 becomes 0.75 and yields 0.5625.
        if (loopType == LoopType::Yoyo && (cycle % 2) == 1) u = 1.f - u;
        return Evaluate(ease, u, overshoot);
    }
    // Where the tween comes to rest. An even number of Yoyo cycles ends back at the start (2
    // loops: there and back, fraction 0); an odd number, or any Restart count, ends at fraction 1.
    float FinalFraction() const {
        if (loopType == LoopType::Yoyo && loops > 0 && loops % 2 == 0) return Evaluate(ease, 0.f, overshoot);
        return Evaluate(ease, 1.f, overshoot);
    }
    // Runs begin at the first real step instead of at creation, so a delayed tween starts from
    // wherever its target is by then. The flag is set first, so a nested call cannot capture the
    // start value twice.
    void Start() {
        if (started) return;
        started = true;
        if (begin) begin();
    }
    // Jumps to the resting value, ignoring any remaining delay or pause. Start comes before apply
    // because apply reads the start value that begin stores. If the target is gone, the tween is
    // killed and no callback runs.
    void Finish(bool runCallbacks) {
        if (!targetsAlive()) { killed = true; return; }
        Start();
        // begin is a callback too and may have ended this tween.
        if (!active()) return;
        apply(FinalFraction());
        if (runCallbacks && onUpdate) onUpdate();
        const bool endless = loops < 0;
        // Set before onComplete runs, so a Kill or Complete from inside that callback finds an
        // inactive tween and does nothing. An endless tween is marked complete as well, but
        // without calling onComplete.
        complete = true;
        if (runCallbacks && !endless && onComplete && !killed) {
            auto fn = onComplete;  // the callback may drop the last handle
            fn();
        }
    }
    // Advances by dt seconds.
    void Step(float dt) {
        if (!active()) return;
        // Tested before the pause, so a paused tween whose target is gone is still dropped.
        if (!targetsAlive()) { killed = true; return; }
        if (paused) return;
        if (delayLeft > 0.f) {
            delayLeft -= dt;
            if (delayLeft > 0.f) return;
            // Time left over after the delay goes into the first cycle, which keeps timing
            // independent of frame length. With 0.10 s left and dt = 0.25, delayLeft becomes -0.15
            // and the tween advances 0.15 s.
            dt = -delayLeft;
            delayLeft = 0.f;
        }
        Start();
        if (!active()) return;
        // Must precede the loop below: with a zero duration, an endless tween would never leave
        // it.
        if (duration <= 0.f) { Finish(true); return; }
        time += dt;
        // One long frame may span several cycles. With duration 1, loops 3 and time 2.5, two
        // passes leave completedLoops = 2 and time = 0.5, so half of the third cycle is applied.
        // With loops 2 the second pass finishes the tween instead.
        while (time >= duration) {
            if (loops >= 0 && completedLoops + 1 >= std::max(1, loops)) {
                completedLoops = std::max(1, loops);
                Finish(true);
                return;
            }
            ++completedLoops;
            time -= duration;
        }
        apply(Fraction(time / duration, completedLoops));
        // apply may have killed the tween; onUpdate is then skipped.
        if (onUpdate && active()) onUpdate();
    }
};

// -------------------------------------------------------------------- Tween

Tween& Tween::SetEase(Ease ease, float overshoot) {
    if (s_) { s_->ease = ease; s_->overshoot = overshoot; }
    return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
    // Any negative count means endless and is stored as -1; 0 is raised to 1.
    if (s_) { s_->loops = loops < 0 ? -1 : std::max(1, loops); s_->loopType = type; }
    return *this;
}
Tween& Tween::SetUpdate(bool unscaled) {
    if (s_) s_->unscaled = unscaled;
    return *this;
}
Tween& Tween::SetDelay(float seconds) {
    // Ignored once the tween has started, since the delay belongs before the start value is
    // captured.
    if (s_ && !s_->started) s_->delayLeft = std::max(0.f, seconds);
    return *this;
}
Tween& Tween::SetLink(GameObject& obj) {
    // Links add up: each call adds another object that must stay alive and by which
    // TweenModule::Kill can find the tween.
    if (s_) s_->links.push_back(obj.weak_from_this());
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
    if (s_) s_->onComplete = std::move(fn);
    return *this;
}
Tween& Tween::OnUpdate(std::function<void()> fn) {
    if (s_) s_->onUpdate = std::move(fn);
    return *this;
}
// With complete set, the target jumps to its end value and the callbacks run; otherwise it stays
// where the last step left it and onComplete is not called.
void Tween::Kill(bool complete) {
    if (!s_ || !s_->active()) return;
    if (complete)
        s_->Finish(true);
    else
        s_->killed = true;
}
void Tween::Complete() {
    if (s_ && s_->active()) s_->Finish(true);
}
void Tween::Pause() { if (s_) s_->paused = true; }
void Tween::Play() { if (s_) s_->paused = false; }
bool Tween::IsActive() const { return s_ && s_->active(); }
// A tween still waiting out its delay is active but not playing.
bool Tween::IsPlaying() const { return IsActive() && !s_->paused && s_->delayLeft <= 0.f; }
bool Tween::IsComplete() const { return s_ && s_->complete; }
float Tween::Elapsed() const { return s_ ? s_->time : 0.f; }
float Tween::duration() const { return s_ ? s_->duration : 0.f; }
int Tween::completedLoops() const { return s_ ? s_->completedLoops : 0; }

// -------------------------------------------------------------- TweenModule

TweenModule::TweenModule(Engine& engine) : engine_(engine) {}
TweenModule::~TweenModule() = default;

// Creates the module on first use, so callers need no setup before their first tween.
TweenModule& TweenModule::Of(Engine& engine) {
    if (auto* m = engine.GetModule<TweenModule>()) return *m;
    return engine.EmplaceModule<TweenModule>(engine);
}

Tween TweenModule::Add(float duration, std::function<void()> begin, std::function<void(float)> apply,
                       std::function<bool()> alive) {
    auto s = std::make_shared<TweenState>();
    // Negative, infinite and NaN durations become 0, which makes the tween finish on its first
    // step after any delay.
    s->duration = std::isfinite(duration) ? std::max(0.f, duration) : 0.f;
    s->begin = std::move(begin);
    s->apply = std::move(apply);
    s->alive = std::move(alive);
    // Tweens made while tweens run start with the next update, so the
    // order of one update never depends on what its callbacks create.
    added_.push_back(s);
    return Tween(s);
}

int TweenModule::KillAll(bool complete) {
    int n = 0;
    // Copy: completion callbacks may start new tweens.
    auto all = tweens_;
    // Tweens still waiting in added_ count too, so one made a moment ago can be killed before its
    // first step.
    all.insert(all.end(), added_.begin(), added_.end());
    for (auto& s : all) {
        // Checked at its turn, because the completion callback of an earlier tween may have ended
        // this one; it is then not counted.
        if (!s->active()) continue;
        ++n;
        if (complete)
            s->Finish(true);
        else
            s->killed = true;
    }
    return n;
}

// Matches by link only. A tween made with DoValue is not found here unless the caller gave it a
// link with SetLink.
int TweenModule::Kill(const GameObject& target, bool complete) {
    int n = 0;
    auto all = tweens_;
    all.insert(all.end(), added_.begin(), added_.end());
    for (auto& s : all) {
        if (!s->active()) continue;
        bool match = false;
        for (auto& l : s->links)
            if (auto o = l.lock(); o && o.get() == &target) match = true;
        if (!match) continue;
        ++n;
        if (complete)
            s->Finish(true);
        else
            s->killed = true;
    }
    return n;
}

// Paused and delayed tweens count as active.
int TweenModule::activeCount() const {
    int n = 0;
    for (auto& s : tweens_) n += s->active() ? 1 : 0;
    for (auto& s : added_) n += s->active() ? 1 : 0;
    return n;
}

// Takes in the waiting tweens first, so one created earlier in the frame gets its first step now,
// while one created by a callback during the pass waits for the next call.
void TweenModule::LateUpdate(float dt, float unscaledDt) {
    if (!added_.empty()) {
        tweens_.insert(tweens_.end(), added_.begin(), added_.end());
        added_.clear();
    }
    updating_ = true;
    const size_t n = tweens_.size();
    for (size_t i = 0; i < n; ++i) {
        // Callbacks only mark tweens killed and add to added_, so the list
        // itself stays put during the pass.
        TweenState* s = tweens_[i].get();
        s->Step(s->unscaled ? unscaledDt : dt);
    }
    updating_ = false;
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [](auto& s) { return !s->active(); }),
                  tweens_.end());
}

// --------------------------------------------------------------- the tweens

namespace {

// Unclamped so that back eases can overshoot: from 10 to 20 at t = 1.088 gives 20.88.
Vec3 LerpU(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }
Vec2 LerpU(const Vec2& a, const Vec2& b, float t) { return a + (b - a) * t; }
float LerpU(float a, float b, float t) { return a + (b - a) * t; }

// Alive while the object exists (a destroyed object's tweens stop quietly).
std::function<bool()> AliveWhile(GameObject& o) {
    std::weak_ptr<GameObject> w = o.weak_from_this();
    return [w] { return !w.expired(); };
}

template <class T>
std::function<bool()> AliveWhile(const Ref<T>& r) {
    return [r] { return static_cast<bool>(r); };
}

Tween Make(GameObject& target, float duration, std::function<void()> begin, std::function<void(float)> apply,
           std::function<bool()> alive) {
    return TweenModule::Of(target.engine()).Add(duration, std::move(begin), std::move(apply), std::move(alive));
}

}  // namespace

// Each helper links its tween to the target's object, so the tween dies with
// it and TweenModule::Kill(target) finds it.

Tween DoMove(Transform& t, const Vec3& to, float duration) {
    // begin writes the start value and apply reads it later. They are separate closures, so they
    // share it through this pointer. The raw Transform pointer is used only after the alive test
    // on its object has passed.
    auto from = std::make_shared<Vec3>();
    Transform* tp = &t;
    Tween tw = Make(t.gameObject(), duration, [tp, from] { *from = tp->position(); },
                    [tp, from, to](float e) { tp->SetPosition(LerpU(*from, to, e)); }, AliveWhile(t.gameObject()));
    tw.SetLink(t.gameObject());
    return tw;
}

Tween DoLocalMove(Transform& t, const Vec3& to, float duration) {
    auto from = std::make_shared<Vec3>();
    Transform* tp = &t;
    Tween tw = Make(t.gameObject(), duration, [tp, from] { *from = tp->localPosition(); },
                    [tp, from, to](float e) { tp->SetLocalPosition(LerpU(*from, to, e)); },
                    AliveWhile(t.gameObject()));
    tw.SetLink(t.gameObject());
    return tw;
}

Tween DoLocalMoveX(Transform& t, float x, float duration) {
    auto from = std::make_shared<float>();
    Transform* tp = &t;
    Tween tw = Make(t.gameObject(), duration, [tp, from] { *from = tp->localPosition().x; },
                    [tp, from, x](float e) {
                        // Reads the position afresh on each step and replaces x alone, so a
                        // DoLocalMoveY or other code can drive the remaining axes at the same
                        // time.
                        Vec3 p = tp->localPosition();
                        p.x = LerpU(*from, x, e);
                        tp->SetLocalPosition(p);
                    },
                    AliveWhile(t.gameObject()));
    tw.SetLink(t.gameObject());
    return tw;
}

Tween DoLocalMoveY(Transform& t, float y, float duration) {
    auto from = std::make_shared<float>();
    Transform* tp = &t;
    Tween tw = Make(t.gameObject(), duration, [tp, from] { *from = tp->localPosition().y; },
                    [tp, from, y](float e) {
                        Vec3 p = tp->localPosition();
                        p.y = LerpU(*from, y, e);
                        tp->SetLocalPosition(p);
                    },
                    AliveWhile(t.gameObject()));
    tw.SetLink(t.gameObject());
    return tw;
}

Tween DoAnchorPos(RectTransform& r, const Vec2& to, float duration) {
    auto from = std::make_shared<Vec2>();
    // Holds the component through a Ref instead of a raw pointer, and the alive test checks that
    // same Ref, so the tween also stops when the Ref no longer holds.
    Ref<RectTransform> ref(&r);
    Tween tw = Make(r.gameObject(), duration, [ref, from] { *from = ref->anchoredPosition(); },
                    [ref, from, to](float e) { ref->SetAnchoredPosition(LerpU(*from, to, e)); }, AliveWhile(ref));
    tw.SetLink(r.gameObject());
    return tw;
}

Tween DoScreenMove(RectTransform& r, const Vec2& screen, float duration) {
    auto from = std::make_shared<Vec3>();
    Ref<RectTransform> ref(&r);
    Tween tw = Make(r.gameObject(), duration, [ref, from] { *from = ref->transform().position(); },
                    [ref, from, screen](float e) {
                        // The target has no depth of its own, so z stays at the value captured at
                        // the start.
                        const Vec3 to(screen.x, screen.y, from->z);
                        ref->transform().SetPosition(LerpU(*from, to, e));
                    },
                    AliveWhile(ref));
    tw.SetLink(r.gameObject());
    return tw;
}

Tween DoRotate(Transform& t, const Vec3& euler, float duration) {
    auto from = std::make_shared<Quat>();
    const Quat to = Euler(euler);
    Transform* tp = &t;
    // The short way round, extrapolating for back eases.
    Tween tw = Make(t.gameObject(), duration, [tp, from] { *from = tp->rotation(); },
                    [tp, from, to](float e) { tp->SetRotation(SlerpUnclamped(*from, to, e)); },
                    AliveWhile(t.gameObject()));
    tw.SetLink(t.gameObject());
    return tw;
}

Tween DoLocalRotate(Transform& t, const Vec3& euler, float duration) {
    auto from = std::make_shared<Quat>();
    const Quat to = Euler(euler);
    Transform* tp = &t;
    Tween tw = Make(t.gameObject(), duration, [tp, from] { *from = tp->localRotation(); },
                    [tp, from, to](float e) { tp->SetLocalRotation(SlerpUnclamped(*from, to, e)); },
                    AliveWhile(t.gameObject()));
    tw.SetLink(t.gameObject());
    return tw;
}

Tween DoScale(Transform& t, const Vec3& to, float duration) {
    auto from = std::make_shared<Vec3>();
    Transform* tp = &t;
    Tween tw = Make(t.gameObject(), duration, [tp, from] { *from = tp->localScale(); },
                    [tp, from, to](float e) { tp->SetLocalScale(LerpU(*from, to, e)); }, AliveWhile(t.gameObject()));
    tw.SetLink(t.gameObject());
    return tw;
}

Tween DoScale(Transform& t, float to, float duration) { return DoScale(t, Vec3(to), duration); }

// Changes only alpha, leaving the colour channels to others.
Tween DoFade(Graphic& g, float to, float duration) {
    auto from = std::make_shared<float>();
    Ref<Graphic> ref(&g);
    Tween tw = Make(g.gameObject(), duration, [ref, from] { *from = ref->color.a; },
                    [ref, from, to](float e) { ref->color.a = LerpU(*from, to, e); }, AliveWhile(ref));
    tw.SetLink(g.gameObject());
    return tw;
}

Tween DoFade(CanvasGroup& g, float to, float duration) {
    auto from = std::make_shared<float>();
    Ref<CanvasGroup> ref(&g);
    Tween tw = Make(g.gameObject(), duration, [ref, from] { *from = ref->alpha; },
                    [ref, from, to](float e) { ref->alpha = LerpU(*from, to, e); }, AliveWhile(ref));
    tw.SetLink(g.gameObject());
    return tw;
}

// Writes alpha as well as the colour channels. Run beside a DoFade on the same Graphic, both set
// color.a and the one later in the module's list wins each frame.
Tween DoColor(Graphic& g, const Color& to, float duration) {
    auto from = std::make_shared<Color>();
    Ref<Graphic> ref(&g);
    Tween tw = Make(g.gameObject(), duration, [ref, from] { *from = ref->color; },
                    [ref, from, to](float e) {
                        const Color& a = *from;
                        ref->color = Color(LerpU(a.r, to.r, e), LerpU(a.g, to.g, e), LerpU(a.b, to.b, e),
                                           LerpU(a.a, to.a, e));
                    },
                    AliveWhile(ref));
    tw.SetLink(g.gameObject());
    return tw;
}

// The start value is given, so there is nothing to capture at the start. No object is tied to the
// tween either: what the setter refers to must outlive it, or the caller must add a link or kill
// it in time.
Tween DoValue(Engine& engine, float from, float to, float duration, std::function<void(float)> setter) {
    return TweenModule::Of(engine).Add(
        duration, nullptr, [from, to, setter = std::move(setter)](float e) { setter(LerpU(from, to, e)); }, nullptr);
}

// The getter is called once, when the tween starts after any delay, not when it is created. The
// lifetime rule of the overload above holds for both getter and setter.
Tween DoValue(Engine& engine, std::function<float()> getter, float to, float duration,
              std::function<void(float)> setter) {
    auto from = std::make_shared<float>();
    return TweenModule::Of(engine).Add(
        duration, [getter = std::move(getter), from] { *from = getter(); },
        [from, to, setter = std::move(setter)](float e) { setter(LerpU(*from, to, e)); }, nullptr);
}

}  // namespace vt
