#pragma once
// A page arrow beside the skin row: each press moves the row one page (the
// cards that fit the view, whole cards only) towards the arrow's side, eased,
// and stops at the row's ends. Holding it does not creep: a press is a page.

#include "engine/tween/tween.h"
#include "engine/ui/ui.h"

namespace vt {

class PageButton : public Component {
public:
    bool isLeft = false;                  // set from the arrow's side of the row on each press
    Ref<RectTransform> contentTransform;  // the skin row
    float pageSeconds = 0.35f;            // one page's glide, the tweens' default easing

    // One page towards this arrow's side; false at the row's end.
    bool Page();
    // A finger dragging the row during a glide takes it over.
    void Update() override;

private:
    void GlideTo(RectTransform& row, Vec2 target);
    Tween glide_;
    Vec2 target_{0};  // where the running glide ends: a quick second press pages on from there
    Vec2 placed_{0};  // where the glide last put the row
};

}  // namespace vt
