#pragma once
// A screen-space bubble that rises from below the screen, drifting sideways
// (alternately right and left on successive rises), and starts again when it
// leaves through the top or the right edge. Steps are per frame.

#include "engine/core/object.h"

namespace vt {

class Bubble : public Component {
public:
    float moveIntervalY = 600.f;   // frames to cross the screen's height
    float moveIntervalX = 1200.f;  // frames to cross the screen's width
    int moveDirectionX = 1;

    void Start() override;
    void Update() override;

    void MoveUpdateY();
    void MoveUpdateX();
};

}  // namespace vt
