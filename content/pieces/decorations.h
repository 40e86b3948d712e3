#pragma once
// Scenery with no rules, one builder per decoration kind. Each makes a root
// "Decoration<index>_<kind>" placed, turned and scaled as the level says,
// with a trunk-sized collider where actors should walk around it.

#include "content/level_data.h"
#include "engine/core/engine.h"

namespace vt::content {

void BuildTree(Engine& e, const LevelPieceData& piece, int index);
void BuildPine(Engine& e, const LevelPieceData& piece, int index);
void BuildBush(Engine& e, const LevelPieceData& piece, int index);
void BuildRock(Engine& e, const LevelPieceData& piece, int index);
void BuildFlower(Engine& e, const LevelPieceData& piece, int index);
void BuildLamp(Engine& e, const LevelPieceData& piece, int index);
void BuildSnowman(Engine& e, const LevelPieceData& piece, int index);
void BuildCactus(Engine& e, const LevelPieceData& piece, int index);
void BuildToy(Engine& e, const LevelPieceData& piece, int index);
void BuildBalloon(Engine& e, const LevelPieceData& piece, int index);
void BuildCrate(Engine& e, const LevelPieceData& piece, int index);
void BuildMushroom(Engine& e, const LevelPieceData& piece, int index);
void BuildUmbrella(Engine& e, const LevelPieceData& piece, int index);
void BuildTrafficCone(Engine& e, const LevelPieceData& piece, int index);
void BuildBarrel(Engine& e, const LevelPieceData& piece, int index);
void BuildBooks(Engine& e, const LevelPieceData& piece, int index);
void BuildPlantPot(Engine& e, const LevelPieceData& piece, int index);
void BuildLantern(Engine& e, const LevelPieceData& piece, int index);
void BuildShell(Engine& e, const LevelPieceData& piece, int index);
void BuildLifebuoy(Engine& e, const LevelPieceData& piece, int index);

}  // namespace vt::content
