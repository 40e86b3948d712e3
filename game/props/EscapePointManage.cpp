/*
 * Gathers the tagged area points once in Awake, replacing any list already held.
 */
#include "game/props/EscapePointManage.h"

#include "engine/core/engine.h"
#include "game/shared/profile.h"

namespace vt {

void EscapePointManage::Awake() {
    areaPoints.clear();
    for (GameObject* p : engine().FindAllWithTag(profile::kTagAreaPoint)) areaPoints.push_back(p->ref());
}

}  // namespace vt
