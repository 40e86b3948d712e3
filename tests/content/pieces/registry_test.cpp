// The piece registry: every kind a level file may name builds, under the
// object name the level scene and the devices look up.

#include <gtest/gtest.h>

#include "content/pieces/registry.h"
#include "engine/core/engine.h"

namespace vt::content {
namespace {

// Walks the registry table and builds each kind in a fresh engine at index 3, then looks up the
// objects by the names that index should give them. The shape picks which data type is passed to
// the builder and which names to expect.
TEST(PieceRegistry, EveryKindBuildsItsNamedObjects) {
    for (const PieceKind& kind : PieceKinds()) {
        Engine e;
        LevelPieceData data;
        std::vector<std::string> names;
        switch (kind.shape) {
            case PieceShape::Decoration: {
                LevelDecoration d;
                d.kind = std::string(kind.kind);
                data = d;
                names = {"Decoration3_" + d.kind};
                break;
            }
            case PieceShape::Door: data = LevelDoor{}; names = {kind.kind == "door" ? "Door3" : "TimingDoor3"}; break;
            case PieceShape::GatePair: {
                LevelGatePair g;
                // Moves the second gate off the first, which stays at its default position.
                g.b.position = Vec3(4, 0, 0);
                data = g;
                names = {"TransferGate3A", "TransferGate3B"};
                break;
            }
            case PieceShape::Zone: data = LevelZone{}; names = {"Mucus3"}; break;
        }
        e.BeginBuild();
        kind.build(e, data, 3);
        e.EndBuild();
        for (const std::string& name : names) EXPECT_NE(e.Find(name), nullptr) << kind.kind << ": " << name;
        // Compares addresses, so the lookup must return the table's own entry and not an equal
        // copy.
        EXPECT_EQ(FindPieceKind(kind.kind), &kind);
        // Devices are the kinds with a list key of their own; decorations must have none.
        EXPECT_EQ(kind.IsDevice(), !kind.listKey.empty()) << kind.kind;
    }
    EXPECT_EQ(FindPieceKind("volcano"), nullptr);
}

}  // namespace
}  // namespace vt::content
