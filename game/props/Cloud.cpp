/*
 * Slides a cloud right by a fixed share of the screen width per frame, then restarts it with a new
 * pace and height.
 */
#include "game/props/Cloud.h"

#include "engine/random/random.h"
#include "engine/ui/ui.h"

namespace vt {

void Cloud::Update() {
    UiModule& ui = UiModule::Of(engine());
    const float sw = static_cast<float>(ui.screenWidth());
    transform().Translate(Vec3(sw / moveInterval, 0, 0));
    // With a width of 200 on a 1000 wide screen, the restart waits until x passes 1200.
    if (transform().position().x > RectOf(gameObject()).size().x + sw) MoveUpdate();
}

void Cloud::MoveUpdate() {
    UiModule& ui = UiModule::Of(engine());
    const float sh = static_cast<float>(ui.screenHeight());
    Random& rnd = engine().random();
    moveInterval = rnd.Range(600.f, 1600.f);
    const float w = RectOf(gameObject()).size().x;
    const Vec3 p = transform().position();
    transform().SetPosition(Vec3(-w * 0.5f, rnd.Range(sh * 0.2f, sh * 0.9f), p.z));
}

}  // namespace vt
