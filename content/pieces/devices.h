#pragma once
// The level devices, one builder per kind: doors ("Door<i>"), timing doors
// ("TimingDoor<i>"), transfer-gate pairs ("TransferGate<i>A" and "...B")
// and mucus zones ("Mucus<i>", tag "Mucus").

#include "content/level_data.h"
#include "engine/core/engine.h"

namespace vt::content {

void BuildDoorPiece(Engine& e, const LevelPieceData& piece, int index);
void BuildTimingDoorPiece(Engine& e, const LevelPieceData& piece, int index);
void BuildGatePairPiece(Engine& e, const LevelPieceData& piece, int index);
void BuildMucusPiece(Engine& e, const LevelPieceData& piece, int index);

}  // namespace vt::content
