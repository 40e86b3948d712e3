#pragma once
// The level's area points, the destinations AI hiders roam and flee to.

#include <vector>

#include "engine/core/object.h"

namespace vt {

class EscapePointManage : public Component {
public:
    std::vector<Ref<GameObject>> areaPoints;  // every object tagged "AreaPoint"

    void Awake() override;
};

}  // namespace vt
