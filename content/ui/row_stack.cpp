/*
 * Puts the first active child at y = 0 and each later one a spacing lower (0, -96, -192), keeping
 * its x and writing only positions that changed.
 */
#include "content/ui/row_stack.h"

#include "engine/ui/ui.h"

namespace vt::content {

void RowStack::LateUpdate() {
    Transform& t = transform();
    float y = 0.f;
    for (int i = 0; i < t.childCount(); ++i) {
        GameObject& row = t.GetChild(i)->gameObject();
        if (!row.activeSelf()) continue;
        if (auto* r = row.GetComponent<RectTransform>()) {
            const Vec2 at = r->anchoredPosition();
            if (at.y != y) r->SetAnchoredPosition(Vec2(at.x, y));
        }
        y -= spacing;
    }
}

}  // namespace vt::content
