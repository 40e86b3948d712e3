#pragma once
// The actors: the AI seeker and AI hider templates ("Prefabs/Seeker",
// "Prefabs/Hider") and the player's actor that every level holds.
//
// Every actor is built the same way: the root stands at the actor's centre
// (0.45 above the floor) with a kinematic (AI) or free (player) body and a
// capsule of radius 0.3 and height 0.9; its children are the name label,
// the progress bar, the scope trigger and the footprint emitter, plus the
// seeker's cone of sight. Models are not part of the templates: each actor
// dresses itself in a skin from "Prefabs/RoleModels/..." on its first frame.

#include "engine/core/engine.h"

namespace vt::content {

// Scope sphere radius at scale 1: at the seeker's scope scale 12 it equals
// the sight range of 2.5 units.
inline constexpr float kScopeRadius = 2.5f / 12.f;
// Sight fan radius at scale 1 for the cone's (12, 12, 0) scale.
inline constexpr float kConeRadius = 2.5f / 12.f;

void RegisterActorPrefabs(Engine& engine);

// The player's actor, named "Player", at a world position.
GameObject* BuildPlayer(Engine& engine, const Vec3& position);

}  // namespace vt::content
