#pragma once
// Frame time, fixed-step time, time scale and the unscaled clock.

#include <cstdint>

namespace vt {

class Time {
public:
    // Scaled seconds of this frame (0 while timeScale is 0); inside FixedUpdate
    // and physics callbacks it is the fixed step.
    float deltaTime() const { return inFixed_ ? fixedDeltaTime : deltaTime_; }
    // Real seconds of this frame, whatever the time scale.
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    // Scaled seconds since start.
    double time() const { return time_; }
    // Real seconds since start.
    double unscaledTime() const { return unscaledTime_; }
    // Frames completed since start.
    uint64_t frameCount() const { return frameCount_; }
    // Fixed steps run since start.
    uint64_t fixedStepCount() const { return fixedSteps_; }
    // True while FixedUpdate and physics callbacks run.
    bool inFixedStep() const { return inFixed_; }

    // 1 is real time, 0 freezes scaled time; negative values read as 0.
    float timeScale() const { return timeScale_; }
    void SetTimeScale(float s) { timeScale_ = s > 0.f ? s : 0.f; }

    // Scaled seconds per fixed step.
    float fixedDeltaTime = 0.02f;
    // Frame time of headless runs, in real seconds.
    float headlessFrameTime = 1.f / 60.f;

private:
    friend class Engine;
    float deltaTime_ = 0.f;
    float unscaledDeltaTime_ = 0.f;
    double time_ = 0.0;
    double unscaledTime_ = 0.0;
    double fixedAccumulator_ = 0.0;
    uint64_t frameCount_ = 0;
    uint64_t fixedSteps_ = 0;
    float timeScale_ = 1.f;
    bool inFixed_ = false;
};

}  // namespace vt
