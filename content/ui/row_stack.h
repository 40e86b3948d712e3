#pragma once
// Stacks a box's shown children top to bottom, so that rows hidden for a
// result leave no gaps between the ones shown.

#include <cstdint>
#include <vector>

#include "engine/core/object.h"

namespace vt {
class RectTransform;
}

namespace vt::content {

class RowStack : public Component {
public:
    float spacing = 96.f;  // canvas units from one row's centre to the next

    void LateUpdate() override;

private:
    // What a row's place was made of when the stack last set it; while none
    // of it changes the rows already stand where they belong (the result
    // panels wait hidden through a whole match).
    struct Row {
        GameObject* object = nullptr;
        RectTransform* rect = nullptr;
        bool active = false;
        uint64_t stamp = 0;
        Vec3 local{0};
    };
    void CollectRows();
    bool Unchanged(uint64_t boxStamp) const;
    void Stack();
    void Remember(uint64_t boxStamp);

    std::vector<Row> rows_;
    uint64_t hierarchy_ = 0;  // the HierarchyVersion() rows_ was taken at
    float stackedSpacing_ = 0.f;
    bool stacked_ = false;
};

}  // namespace vt::content
