#pragma once
// Returns its pooled object to the pool a fixed time after it was handed out.

#include "engine/core/object.h"
#include "game/shared/ActorParts.h"

namespace vt {

class Reclaim : public Component, public parts::TimedReturn {
public:
    float reclaimWatingTime = 1.f;  // seconds from hand-out to return, scaled time

    // Schedules the return; callers place and start the effect first.
    void ReclaimGameobject() override;
    // Returns the object under its own name.
    void PushIntoPool();
};

}  // namespace vt
