#pragma once
// Every kind of piece a level file may place, each with its builder. The
// loader refuses a kind that is not listed here and the level builder makes
// each piece through its entry, so the two cannot drift apart.
//
// Decorations sit in the file's "decorations" list and name their kind;
// each device kind has its own list in the file ("doors", "transferGates"...).

#include <string_view>
#include <vector>

#include "content/level_data.h"
#include "engine/core/engine.h"

namespace vt::content {

// How the loader reads one entry of the piece.
enum class PieceShape {
    Decoration,  // LevelDecoration
    Door,        // LevelDoor
    GatePair,    // LevelGatePair
    Zone,        // LevelZone
};

// Builds the index-th piece of its kind (the index names the objects).
using PieceBuilder = void (*)(Engine&, const LevelPieceData&, int index);

struct PieceKind {
    std::string_view kind;     // what LevelDecoration::kind / LevelDevice::kind holds
    std::string_view listKey;  // devices: the level file's list; decorations: empty
    PieceShape shape;
    PieceBuilder build;

    bool IsDevice() const { return shape != PieceShape::Decoration; }
};

// All kinds: decorations first, then devices in the order they are built.
const std::vector<PieceKind>& PieceKinds();
// The entry of a kind, or null.
const PieceKind* FindPieceKind(std::string_view kind);

}  // namespace vt::content
