#pragma once
// The F3 overlay of a window: frames per second and the frame's
// milliseconds in a corner, over every scene.

#include <chrono>

#include "engine/core/object.h"

namespace vt {
class Engine;
class Text;
}  // namespace vt

namespace vt::app {

class FrameOverlay {
public:
    explicit FrameOverlay(Engine& engine) : engine_(engine) {}
    // Shows it, or hides it when shown.
    void Toggle();
    bool shown() const { return shown_; }
    // Counts a drawn frame whose work took workMs of real time (the frame
    // cap's wait not included). The text changes twice a second: frames per
    // second of real time and the mean work per frame over that half second,
    // so it stays readable and its own drawing costs nothing most frames.
    void AddFrame(double workMs);

private:
    void Build();
    Engine& engine_;
    Ref<GameObject> root_;
    Ref<Text> text_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point since_;
    double sumMs_ = 0.0;  // work of the frames counted since since_
    int count_ = 0;
};

}  // namespace vt::app
