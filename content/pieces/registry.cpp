/*
 * Keeps the single table that ties a kind's name to its data shape, its level-file list and its
 * builder, and looks entries up by name. Both functions work on the same static vector, so
 * pointers into it stay valid until the program exits.
 */
#include "content/pieces/registry.h"

#include "content/pieces/decorations.h"
#include "content/pieces/devices.h"

namespace vt::content {

const std::vector<PieceKind>& PieceKinds() {
    // Filled once, on the first call. An entry's shape has to agree with the type its builder
    // unpacks: the door builders ask std::get for a LevelDoor, which fails on a piece holding
    // another type.
    static const std::vector<PieceKind> kinds = {
        {"tree", "", PieceShape::Decoration, BuildTree},
        {"pine", "", PieceShape::Decoration, BuildPine},
        {"bush", "", PieceShape::Decoration, BuildBush},
        {"rock", "", PieceShape::Decoration, BuildRock},
        {"flower", "", PieceShape::Decoration, BuildFlower},
        {"lamp", "", PieceShape::Decoration, BuildLamp},
        {"snowman", "", PieceShape::Decoration, BuildSnowman},
        {"cactus", "", PieceShape::Decoration, BuildCactus},
        {"toy", "", PieceShape::Decoration, BuildToy},
        {"balloon", "", PieceShape::Decoration, BuildBalloon},
        {"crate", "", PieceShape::Decoration, BuildCrate},
        {"mushroom", "", PieceShape::Decoration, BuildMushroom},
        {"umbrella", "", PieceShape::Decoration, BuildUmbrella},
        {"trafficCone", "", PieceShape::Decoration, BuildTrafficCone},
        {"barrel", "", PieceShape::Decoration, BuildBarrel},
        {"books", "", PieceShape::Decoration, BuildBooks},
        {"plantPot", "", PieceShape::Decoration, BuildPlantPot},
        {"lantern", "", PieceShape::Decoration, BuildLantern},
        {"shell", "", PieceShape::Decoration, BuildShell},
        {"lifebuoy", "", PieceShape::Decoration, BuildLifebuoy},
        {"door", "doors", PieceShape::Door, BuildDoorPiece},
        {"timingDoor", "timingDoors", PieceShape::Door, BuildTimingDoorPiece},
        {"transferGate", "transferGates", PieceShape::GatePair, BuildGatePairPiece},
        {"mucus", "mucus", PieceShape::Zone, BuildMucusPiece},
    };
    return kinds;
}

const PieceKind* FindPieceKind(std::string_view kind) {
    // The match is exact and case-sensitive: "mucus" is found, "Mucus" or an empty name gives
    // null.
    for (const PieceKind& k : PieceKinds())
        if (k.kind == kind) return &k;
    return nullptr;
}

}  // namespace vt::content
