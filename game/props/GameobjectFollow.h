#pragma once
// Keeps its object half a unit above a target (a label over an actor).

#include "engine/core/object.h"

namespace vt {

class GameobjectFollow : public Component {
public:
    Ref<GameObject> target;
    Vec3 targetPosition{0};        // world space
    float followSpeed = 10000000.f;  // per second; this large, it sits on the point every frame

    void Update() override;
};

}  // namespace vt
