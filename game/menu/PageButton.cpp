#include "game/menu/PageButton.h"

namespace vt {

void PageButton::Update() {
    RectTransform* row = contentTransform.get();
    if (!isStay || !row) return;
    // Through the row's scroll view when it has one, which keeps it in bounds.
    const float step = isLeft ? speed : -speed;
    Transform* view = row->transform().parent();
    ScrollRect* scroll = nullptr;
    for (Transform* t = view; t && !scroll; t = t->parent()) scroll = t->gameObject().GetComponent<ScrollRect>();
    if (scroll) {
        const Vec3 s = row->transform().lossyScale();
        scroll->ScrollBy(Vec2(step * s.x, 0));
    } else {
        const Vec2 p = row->anchoredPosition();
        row->SetAnchoredPosition(Vec2(p.x + step, p.y));
    }
}

}  // namespace vt
