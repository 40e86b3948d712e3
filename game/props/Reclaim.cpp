/*
 * Sends a pooled object back through a delayed call, which looks up the pool when it fires.
 */
#include "game/props/Reclaim.h"

#include "game/props/PoolManage.h"

namespace vt {

void Reclaim::ReclaimGameobject() { Invoke(&Reclaim::PushIntoPool, reclaimWatingTime); }

void Reclaim::PushIntoPool() {
    if (PoolManage* pool = PoolManage::instance) pool->PushObj(gameObject().name(), &gameObject());
}

}  // namespace vt
