#pragma once
// Tweens: values that move toward a target over time with an easing curve.
//
//   DoScale(panel->transform(), 1.f, 0.4f).SetEase(Ease::OutBack).SetUpdate(true);
//   DoFade(*backdrop, 0.5f, 0.3f);
//   DoValue(engine, 0.f, coins, 2.f, [text](float v) { text->SetText(...); }).SetLink(gameObject());
//
// Tweens advance in the tween module's LateUpdate (after every component's
// LateUpdate), on scaled time unless SetUpdate(true) puts them on unscaled
// time, so a paused game (time scale 0) still animates its pause panel. The
// start value is taken when the tween starts (after its delay). A tween dies
// with its target (the object of a transform, the graphic, the linked
// object): it stops quietly, with no completion callback.
//
// A Tween is a handle: copy it freely, keep it to Kill() later; an empty or
// finished one ignores every call.

#include <functional>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace vt {

class RectTransform;
class Graphic;
class CanvasGroup;

enum class Ease {
    OutQuad,   // the default: fast start, gentle stop
    Linear,
    InQuad,
    InOutQuad,
    OutCubic,
    InOutSine,
    OutBack,   // overshoots the target, then settles (overshoot 1.70158)
    InBack,    // pulls back first, then goes
};

// The eased fraction for t in 0..1 (t is clamped); back eases leave 0..1.
float Evaluate(Ease ease, float t, float overshoot = 1.70158f);

enum class LoopType {
    Restart,   // each cycle runs start -> end
    Yoyo,      // cycles alternate start -> end, end -> start
};

struct TweenState;

class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<TweenState> s) : s_(std::move(s)) {}

    Tween& SetEase(Ease ease, float overshoot = 1.70158f);
    // loops cycles in all (-1: endless); Yoyo goes back and forth.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // true: advance on unscaled (real) time.
    Tween& SetUpdate(bool unscaled);
    // Seconds before it starts (on the tween's own clock).
    Tween& SetDelay(float seconds);
    // Dies with this object as well as with its target.
    Tween& SetLink(GameObject& obj);
    // Called once after the last cycle (never for endless loops or kills).
    Tween& OnComplete(std::function<void()> fn);
    // Called after every step that changed the value.
    Tween& OnUpdate(std::function<void()> fn);

    // Stops now; with complete, jumps to the end and runs OnComplete first.
    void Kill(bool complete = false);
    // Jumps to the end (of all cycles) and completes; endless: ends a cycle at the target.
    void Complete();
    void Pause();
    void Play();

    // Running (possibly waiting for its delay or paused).
    bool IsActive() const;
    bool IsPlaying() const;
    bool IsComplete() const;
    // Seconds into the current cycle (after the delay).
    float Elapsed() const;
    float duration() const;
    int completedLoops() const;
    explicit operator bool() const { return IsActive(); }

private:
    std::shared_ptr<TweenState> s_;
};

// Drives every tween of an engine. Created on demand by TweenModule::Of.
class TweenModule : public EngineModule {
public:
    explicit TweenModule(Engine& engine);
    ~TweenModule() override;

    static TweenModule& Of(Engine& engine);

    // Adds a tween that applies `apply(easedFraction)` over duration seconds.
    // `begin` is called when the tween starts, to take start values; `alive`
    // says whether its target still exists. Low-level: prefer the Do* helpers.
    Tween Add(float duration, std::function<void()> begin, std::function<void(float)> apply,
              std::function<bool()> alive);

    // Stops every tween without completing it (values stay where they are);
    // with complete, each jumps to its end and completes. Returns how many.
    int KillAll(bool complete = false);
    // Stops every tween whose target or link is this object.
    int Kill(const GameObject& target, bool complete = false);
    // Tweens alive now.
    int activeCount() const;

    void LateUpdate(float dt, float unscaledDt) override;

private:
    Engine& engine_;
    std::vector<std::shared_ptr<TweenState>> tweens_;
    std::vector<std::shared_ptr<TweenState>> added_;
    bool updating_ = false;
};

// ---- the tweens ----
// Position in world space (a UI object: screen pixels).
Tween DoMove(Transform& t, const Vec3& worldTarget, float duration);
// Local position.
Tween DoLocalMove(Transform& t, const Vec3& localTarget, float duration);
// Single axes of the local position.
Tween DoLocalMoveX(Transform& t, float x, float duration);
Tween DoLocalMoveY(Transform& t, float y, float duration);
// A UI object's anchored position.
Tween DoAnchorPos(RectTransform& r, const Vec2& target, float duration);
// A UI object's pivot to a screen point (pixels, bottom-left origin).
Tween DoScreenMove(RectTransform& r, const Vec2& screenTarget, float duration);
// World rotation to Euler angles (degrees), the shortest way round.
Tween DoRotate(Transform& t, const Vec3& eulerTarget, float duration);
// Local rotation to Euler angles (degrees), the shortest way round.
Tween DoLocalRotate(Transform& t, const Vec3& eulerTarget, float duration);
// Local scale.
Tween DoScale(Transform& t, const Vec3& target, float duration);
Tween DoScale(Transform& t, float uniformTarget, float duration);
// Alpha of an image or a text (colour kept).
Tween DoFade(Graphic& g, float alphaTarget, float duration);
// Alpha of a canvas group.
Tween DoFade(CanvasGroup& g, float alphaTarget, float duration);
// Colour of an image or a text.
Tween DoColor(Graphic& g, const Color& target, float duration);
// A number from `from` to `to`, handed to setter every step. Link it to the
// object whose state the setter touches (SetLink) so it dies with it.
Tween DoValue(Engine& engine, float from, float to, float duration, std::function<void(float)> setter);
// The same, reading the start from getter when the tween starts.
Tween DoValue(Engine& engine, std::function<float()> getter, float to, float duration,
              std::function<void(float)> setter);

}  // namespace vt
