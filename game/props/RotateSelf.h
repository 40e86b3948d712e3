#pragma once
// Spins its object about the world axes.

#include "engine/core/object.h"

namespace vt {

class RotateSelf : public Component {
public:
    Vec3 dir{0, 1, 0};  // Euler axes of the spin
    float multi = 0.f;  // degrees per second along dir

    void Update() override;

private:
    // The last step's turn: frames of one length turn by the same amount,
    // and a level has a dozen spinners.
    Vec3 lastEuler_{0};
    Quat lastTurn_{1, 0, 0, 0};
};

}  // namespace vt
