/*
 * Times the props of one spawn point and places them. Update counts only after StartCatch has run,
 * while the point is free and the match is on. Taking a prop clears isExistProp from outside,
 * which lets the count resume.
 */
#include "game/props/CreateProps.h"

#include "engine/core/engine.h"
#include "engine/random/random.h"
#include "game/match/GameCountdown.h"
#include "game/props/PoolManage.h"

namespace vt {

namespace {
constexpr float kCatchDelay = 5.f;      // seconds: the hide phase
constexpr float kPropHeight = 0.8f;     // units above the spawn point
constexpr float kIntervalMin = 4.f;     // seconds
constexpr float kIntervalMax = 7.f;     // seconds
}  // namespace

void CreateProps::Start() {
    isExistProp = false;
    createInterval = engine().random().Range(kIntervalMin, kIntervalMax);
    Invoke(&CreateProps::StartCatch, kCatchDelay);
    if (!gameCountdown)
        if (GameObject* o = engine().Find(profile::kGameCountdown)) gameCountdown = o->GetComponent<GameCountdown>();
}

void CreateProps::Update() {
    if (!isCatchStart || isExistProp) return;
    if (GameCountdown* clock = gameCountdown.get(); clock && clock->isGameEnd) return;
    createTime += engine().time().deltaTime();
    if (createTime < createInterval) return;
    isExistProp = true;
    // Counting restarts from zero, so after the first prop a full 4 to 7 seconds pass with the
    // point free.
    createTime = 0.f;
    createInterval = engine().random().Range(kIntervalMin, kIntervalMax);
    CreateProp();
}

void CreateProps::StartCatch() { isCatchStart = true; }

void CreateProps::CreateProp() {
    PoolManage* pool = PoolManage::instance;
    GameObject* prop = pool ? pool->GetObj(propPath) : nullptr;
    if (!prop) return;
    // The prop finds this component through its parent when taken, so without the parenting the
    // point would never be freed.
    prop->transform().SetParent(&transform(), false);
    prop->transform().SetPosition(transform().position() + Vec3(0, kPropHeight, 0));
    isExistProp = true;
}

}  // namespace vt
