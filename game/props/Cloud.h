#pragma once
// A screen-space cloud that drifts right and re-enters from the left edge at
// a random height once it has left the screen. Steps are per frame.

#include "engine/core/object.h"

namespace vt {

class Cloud : public Component {
public:
    float moveInterval = 1000.f;  // frames to cross the screen's width

    void Update() override;
    void MoveUpdate();
};

}  // namespace vt
