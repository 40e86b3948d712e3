#pragma once
// A prop spawn point. From the start of the catch phase it counts toward
// its next prop while none stands here, takes one from the pool when the
// count is reached, and holds it as a child 0.8 above the point until
// someone takes it. It stops creating once the match is over.

#include <string>

#include "engine/core/object.h"
#include "game/shared/profile.h"

namespace vt {

class GameCountdown;

class CreateProps : public Component {
public:
    float createTime = 3.f;      // seconds counted toward the next prop; the first comes 1-4 s into catching
    float createInterval = 7.f;  // seconds between props, redrawn from 4-7 on the first frame and per prop
    bool isCatchStart = false;
    bool isExistProp = false;    // a prop stands here (cleared by the prop when taken)
    std::string propPath = profile::kPropPath;  // resource path, also the pool key
    Ref<GameCountdown> gameCountdown;

    void Start() override;
    void Update() override;

    // Delayed: the catch phase begins 5 s after the first frame.
    void StartCatch();

private:
    void CreateProp();
};

}  // namespace vt
