#pragma once
// The pooled things: the cage, the four particle effects, the prop, and
// the coin a level scatters; and the buff bar that shows what a prop gave.

#include "engine/core/engine.h"
#include "game/menu/Localization.h"

namespace vt {
class Buff;
}

namespace vt::content {

// "Prefabs/cage", the four "Prefabs/Effect/..." and "Prefabs/Prop/Prop".
void RegisterPropPrefabs(Engine& engine);

// The buff bar on the match canvas (below the catch bar): a round icon
// that drains as a timer, the buff's name and the seconds left; hidden
// until a buff starts. Returns its behaviour.
Buff* BuildBuffBar(Engine& engine, GameObject* canvasRoot, LanguageType language);

// A coin pickup (tag "Coin", a trigger) at a floor point.
GameObject* BuildCoin(Engine& engine, const Vec3& floorPoint);

}  // namespace vt::content
