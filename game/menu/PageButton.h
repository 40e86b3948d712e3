#pragma once
// A page arrow beside the skin row: while held, the row slides 10 canvas
// units a frame (towards its start for the left arrow), kept within the
// row's ends so holding an arrow cannot scroll the skins out of sight.

#include "engine/ui/ui.h"

namespace vt {

class PageButton : public PointerHandler {
public:
    bool isLeft = false;
    Ref<RectTransform> contentTransform;  // the skin row
    bool isStay = false;                  // held down
    float speed = 10.f;                   // canvas units per frame

    void Update() override;
    void OnPointerDown(const PointerEvent&) override { isStay = true; }
    void OnPointerUp(const PointerEvent&) override { isStay = false; }
    void OnDisable() override { isStay = false; }
};

}  // namespace vt
