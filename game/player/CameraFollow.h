#pragma once
// The level camera's follower: keeps a fixed offset above and behind the
// player's actor and zooms the field of view in and out with the match.
// The camera's rotation comes from the scene and is never changed here.

#include "engine/core/object.h"

namespace vt {

class GameCountdown;

class CameraFollow : public Component {
public:
    Ref<GameObject> playerTransform;  // the followed actor ("Player" when unset)
    Vec3 targetPosition{0};  // world space, where the camera wants to be
    float yOffset = 7.5f;    // units above the actor
    float zOffset = -3.5f;   // units behind the actor (world z)
    float followSpeed = 100.f;  // per second; at ordinary frame rates the camera sits on its target
    bool isCatchStart = false;
    float zoomSpeed = 2.f;   // per second, fraction of the remaining fov change
    Ref<GameCountdown> gameCountdown;

    void OnEnable() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;

    void StartCatch();
};

}  // namespace vt
