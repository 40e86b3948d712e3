/*
 * Defines the per-engine slot through which shared code reaches the pool.
 */
#include "game/shared/ActorParts.h"

namespace vt::parts {

PerEngine<ObjectPool> ObjectPool::current;

}  // namespace vt::parts
