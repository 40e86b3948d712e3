#pragma once
// The pooled things: the cage, the four particle effects, the prop, and
// the coin a level scatters.

#include "engine/core/engine.h"

namespace vt::content {

// "Prefabs/cage", the four "Prefabs/Effect/..." and "Prefabs/Prop/Prop".
void RegisterPropPrefabs(Engine& engine);

// A coin pickup (tag "Coin", a trigger) at a floor point.
GameObject* BuildCoin(Engine& engine, const Vec3& floorPoint);

}  // namespace vt::content
