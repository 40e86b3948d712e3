/*
 * Places the active children of a box in a column each frame, the first at y = 0 and each next one
 * `spacing` lower. LateUpdate refreshes the cached children when the hierarchy changes, skips the
 * work while nothing that decides their places has changed, and otherwise stacks them and
 * remembers the new state.
 */
#include "content/ui/row_stack.h"

#include <algorithm>

#include "engine/ui/ui.h"

namespace vt::content {

void RowStack::LateUpdate() {
    // Rows gained, lost or moved to another parent, or components added:
    // the cached pointers are taken afresh.
    if (const uint64_t h = HierarchyVersion(); h != hierarchy_) {
        CollectRows();
        hierarchy_ = h;
        // Fresh rows hold no remembered state, so the next check must fail.
        stacked_ = false;
    }
    const RectTransform* box = GetComponent<RectTransform>();
    const uint64_t boxStamp = box ? box->layoutStamp() : 0;
    // Without a RectTransform on the box there is no stamp to compare, so the rows are stacked
    // every frame.
    if (box && Unchanged(boxStamp)) return;
    Stack();
    if (box) Remember(boxStamp);
}

void RowStack::CollectRows() {
    Transform& t = transform();
    rows_.clear();
    for (int i = 0; i < t.childCount(); ++i) {
        GameObject& row = t.GetChild(i)->gameObject();
        rows_.push_back({&row, row.GetComponent<RectTransform>()});
    }
}

bool RowStack::Unchanged(uint64_t boxStamp) const {
    if (!stacked_ || spacing != stackedSpacing_) return false;
    for (const Row& r : rows_) {
        if (r.object->activeSelf() != r.active) return false;
        if (!r.rect) continue;
        if (std::max(boxStamp, r.rect->inputsStamp()) != r.stamp) return false;
        // Catches a row moved directly, past its layout inputs.
        if (r.object->transform().localPosition() != r.local) return false;
    }
    return true;
}

void RowStack::Stack() {
    float y = 0.f;
    for (const Row& row : rows_) {
        if (!row.object->activeSelf()) continue;
        if (RectTransform* r = row.rect) {
            const Vec2 at = r->anchoredPosition();
            if (at.y != y) r->SetAnchoredPosition(Vec2(at.x, y));
        }
        // With a spacing of 96 and the second of three rows hidden, the others stand at 0 and -96.
        // An active child without a RectTransform still uses up a place.
        y -= spacing;
    }
}

// Must run after Stack(), so that the stack's own moves are not taken for changes in the next
// frame.
void RowStack::Remember(uint64_t boxStamp) {
    for (Row& r : rows_) {
        r.active = r.object->activeSelf();
        if (!r.rect) continue;
        r.stamp = std::max(boxStamp, r.rect->inputsStamp());
        r.local = r.object->transform().localPosition();
    }
    stackedSpacing_ = spacing;
    stacked_ = true;
}

}  // namespace vt::content
