/*
 * Moves a bubble a little each frame and sends it back below the screen once it has left, with
 * Update testing the position after every step.
 */
#include "game/props/Bubble.h"

#include "engine/random/random.h"
#include "engine/ui/ui.h"

namespace vt {

// The sideways pace is redrawn every half second, so the drift varies within one rise.
void Bubble::Start() { InvokeRepeating(&Bubble::MoveUpdateX, 0.5f, 0.5f); }

void Bubble::Update() {
    UiModule& ui = UiModule::Of(engine());
    const float sw = static_cast<float>(ui.screenWidth());
    const float sh = static_cast<float>(ui.screenHeight());
    // A fixed step per frame, as the menu's decoration always moved.
    transform().Translate(Vec3(sw / moveIntervalX * static_cast<float>(moveDirectionX), sh / moveIntervalY, 0));
    const Vec2 size = RectOf(gameObject()).size();
    const Vec3 p = transform().position();
    if (p.y > size.y + sh) MoveUpdateY();
    // Reads the position again because the line above may just have restarted the bubble; the old
    // value could flip its direction twice.
    if (transform().position().x > size.x + sw) MoveUpdateY();
}

void Bubble::MoveUpdateY() {
    UiModule& ui = UiModule::Of(engine());
    const float sw = static_cast<float>(ui.screenWidth());
    Random& rnd = engine().random();
    moveDirectionX = -moveDirectionX;
    moveIntervalY = rnd.Range(400.f, 900.f);
    const Vec2 size = RectOf(gameObject()).size();
    const Vec3 p = transform().position();
    transform().SetPosition(Vec3(rnd.Range(-200.f, 200.f) + sw * 0.5f, -size.y, p.z));
}

void Bubble::MoveUpdateX() { moveIntervalX = engine().random().Range(800.f, 1600.f); }

}  // namespace vt
