#pragma once
// The boot screen's first-run work: the music and cue clips and the models'
// shared parts are made on a worker thread while the title and the bar
// show, so that the first level neither waits for them nor stalls a frame
// of its switch. (The clips' samples are made by the app's sound warm-up,
// and only when there is a speaker.) On the main thread, after the first
// frames, it draws one of the shop's skin pictures a frame, so the menu
// finds them ready.

#include <thread>

#include "engine/core/object.h"

namespace vt::content {

class BootWarmUp : public Component {
public:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    std::thread worker_;
    int frames_ = 0;
    int nextPortrait_ = 0;
};

}  // namespace vt::content
