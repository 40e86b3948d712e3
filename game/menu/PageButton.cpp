#include "game/menu/PageButton.h"

#include <algorithm>
#include <cmath>

namespace vt {

namespace {

// Screen pixels from one card to the next; the row's width when it has one card.
float CardSpacing(const RectTransform& row) {
    const Transform& t = row.transform();
    if (t.childCount() < 2) return row.screenRect().width;
    auto x = [&](int i) {
        auto* r = t.GetChild(i)->gameObject().GetComponent<RectTransform>();
        return r ? r->screenRect().center().x : 0.f;
    };
    return std::abs(x(1) - x(0));
}

}  // namespace

bool PageButton::Page() {
    RectTransform* row = contentTransform.get();
    RectTransform* view = row ? row->parentRect() : nullptr;
    auto* self = GetComponent<RectTransform>();
    if (!row || !view) return false;
    const UiRect vr = view->screenRect();
    // The arrow's own side: mirrored layouts put each arrow on the other side.
    if (self) isLeft = self->screenRect().center().x < vr.center().x;
    // Page on from the end of a glide still running, so pages stay whole.
    const Vec2 from = glide_.IsActive() ? target_ : row->anchoredPosition();
    glide_.Kill();
    const Vec2 now = row->anchoredPosition();
    row->SetAnchoredPosition(from);
    const UiRect cr = row->screenRect();
    row->SetAnchoredPosition(now);
    const float cell = std::max(1.f, CardSpacing(*row));
    const float page = std::max(cell, std::floor(vr.width / cell) * cell);
    // Screen pixels the row may still move each way before an end shows.
    const float most = std::max(0.f, vr.x - cr.x), least = std::min(0.f, vr.xMax() - cr.xMax());
    const float step = std::clamp(isLeft ? page : -page, least, most);
    if (std::abs(step) < 0.5f) {
        if (from != now) GlideTo(*row, from);
        return false;
    }
    const Transform* parent = row->transform().parent();
    const float scale = parent ? parent->lossyScale().x : 1.f;
    GlideTo(*row, from + Vec2(scale != 0.f ? step / scale : 0.f, 0.f));
    return true;
}

void PageButton::GlideTo(RectTransform& row, Vec2 target) {
    target_ = target;
    placed_ = row.anchoredPosition();
    const float startX = placed_.x;
    glide_ = DoValue(engine(), startX, target.x, pageSeconds,
                     [w = contentTransform, self = ref<PageButton>()](float x) {
                         RectTransform* r = w.get();
                         PageButton* b = self.get();
                         if (!r || !b) return;
                         b->placed_ = Vec2(x, r->anchoredPosition().y);
                         r->SetAnchoredPosition(b->placed_);
                     })
                 .SetLink(row.gameObject());
}

void PageButton::Update() {
    const RectTransform* row = contentTransform.get();
    if (!row || !glide_.IsActive()) return;
    const Vec2 at = row->anchoredPosition();
    if (std::abs(at.x - placed_.x) > 0.5f) glide_.Kill();
}

}  // namespace vt
