#pragma once
// The level scenes: one per file in content/levels, built from its data.
//
// What a level scene holds, and how it is wired (fields are set here, at
// build time, before anything wakes up):
//   "Localization", "GetNumManager"  survivors; a later copy removes itself
//   "Directional Light", the floor, walls, obstacles and decorations
//   decorations and devices, each made by its kind's builder in the piece
//            registry (content/pieces/registry.h): doors, timing doors,
//            transfer-gate pairs (linked to each other), mucus zones
//   "SeekerPosition", "HiderPosition0".."5", "AreaPoint<i>" (tag AreaPoint),
//   "PropPoint<i>", the coins (tag Coin)
//   "Player"        the player's actor with PlayerControler (content/prefabs/actors.h)
//   "Main Camera"   Camera + CameraFollow, following the player
//   "GameCanvas"    GameScene and the HUD; "GameCountdown" with the clock
//   "MoneyManage", "PoolManage", "EscapePointManage"
//   "IdentityManage" (playing levels only) with the spawn points and the
//                   player; it creates the AI actors when the scene wakes.
// The navigation mesh is built from the solid boxes at the end.

#include <string>

#include "content/level_data.h"
#include "engine/core/engine.h"

namespace vt::content {

// Registers a scene for every content/levels/Level*.json. A file that fails
// to load is refused when its scene is built (LevelError), not here, so one
// broken level does not take the others down.
void RegisterLevelScenes(Engine& engine);

// Builds a level's objects into the scene being loaded.
void BuildLevelScene(Engine& engine, const LevelData& level);

}  // namespace vt::content
