#pragma once
// The boot screen's first-run work: the music and cues are synthesized and
// the models' shared parts made on a worker thread while the title and the
// bar show, so that the first level neither waits for them nor stalls a
// frame of its switch.

#include <thread>

#include "engine/core/object.h"

namespace vt::content {

class BootWarmUp : public Component {
public:
    void Awake() override;
    void OnDestroy() override;

private:
    std::thread worker_;
};

}  // namespace vt::content
