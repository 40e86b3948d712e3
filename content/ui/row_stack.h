#pragma once
// Stacks a box's shown children top to bottom, so that rows hidden for a
// result leave no gaps between the ones shown.

#include "engine/core/object.h"

namespace vt::content {

class RowStack : public Component {
public:
    float spacing = 96.f;  // canvas units from one row's centre to the next

    void LateUpdate() override;
};

}  // namespace vt::content
