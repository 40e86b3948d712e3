#pragma once
// Spins its object about the world axes.

#include "engine/core/object.h"

namespace vt {

class RotateSelf : public Component {
public:
    Vec3 dir{0, 1, 0};  // Euler axes of the spin
    float multi = 0.f;  // degrees per second along dir

    void Update() override;
};

}  // namespace vt
