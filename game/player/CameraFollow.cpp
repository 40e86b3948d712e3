/*
 * Moves the camera with the player's actor and eases its field of view. OnEnable picks the
 * starting view from the stored role, and for a seeker schedules StartCatch, which lets Update
 * widen it. When the match ends, LateUpdate stops following while Update zooms in on the spot.
 */
#include "game/player/CameraFollow.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "game/match/GameCountdown.h"
#include "game/shared/profile.h"

namespace vt {

namespace {
constexpr float kWideFov = 35.f;   // degrees, the catch-phase view
constexpr float kCloseFov = 15.f;  // degrees, the seeker's hide phase and the match end
}  // namespace

void CameraFollow::OnEnable() {
    Engine& e = engine();
    if (!playerTransform)
        if (GameObject* p = e.Find(profile::kPlayer)) playerTransform = p->ref();
    Camera* cam = GetComponent<Camera>();
    const std::string role = Prefs::Of(e).GetString(profile::kPlayerIdentity);
    if (role == profile::kSeeker) {
        if (cam) cam->fieldOfView = kCloseFov;
        // Until this fires, Update leaves the seeker's close view alone.
        Invoke(&CameraFollow::StartCatch, 5.f);
    } else if (role == profile::kHider) {
        if (cam) cam->fieldOfView = kWideFov;
        isCatchStart = true;
    }
}

void CameraFollow::Start() {
    if (!gameCountdown)
        if (GameObject* o = engine().Find(profile::kGameCountdown))
            if (auto* c = o->GetComponent<GameCountdown>()) gameCountdown = c->ref<GameCountdown>();
}

void CameraFollow::Update() {
    Camera* cam = GetComponent<Camera>();
    if (!cam) return;
    const Time& time = engine().time();
    const bool ended = gameCountdown && gameCountdown->isGameEnd;
    // A share of the remaining gap, so the zoom slows as it nears its end: at 60 frames a second
    // the step is 0.033, and 15 degrees first grows by about 0.67. The cap stops a frame longer
    // than half a second from overshooting.
    const float step = std::min(1.f, time.deltaTime() * zoomSpeed);
    if (!ended && isCatchStart && cam->fieldOfView < kWideFov) {
        cam->fieldOfView += (kWideFov - cam->fieldOfView) * step;
    } else if (ended && time.timeScale() != 0.f) {
        cam->fieldOfView += (kCloseFov - cam->fieldOfView) * step;
    }
}

void CameraFollow::LateUpdate() {
    if (gameCountdown && gameCountdown->isGameEnd) return;
    // The actor may be named "Player" only once its own set-up has run.
    if (!playerTransform)
        if (GameObject* p = engine().Find(profile::kPlayer)) playerTransform = p->ref();
    GameObject* player = playerTransform.get();
    if (!player) return;
    targetPosition = player->transform().position() + Vec3(0, yOffset, zOffset);
    const Vec3 here = transform().position();
    // At 60 frames a second 100 / 60 is clamped to 1 and the camera lands on its target; above 100
    // frames a second it trails slightly.
    const float t = std::clamp(engine().time().deltaTime() * followSpeed, 0.f, 1.f);
    transform().SetPosition(here + (targetPosition - here) * t);
}

void CameraFollow::StartCatch() { isCatchStart = true; }

}  // namespace vt
