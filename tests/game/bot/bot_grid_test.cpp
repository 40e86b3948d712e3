// The autopilot's walkability grid: walking distances go round walls, the
// way a fleeing hider must run.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "game/bot/BotGrid.h"

namespace vt {
namespace {

// A walled arena with a wall from the west rim to x = 6, and pillars that
// leave diagonal gaps no move may cut through.
void BuildArena(Engine& e, BotGrid& grid, bool pillars) {
    e.EmplaceModule<PhysicsWorld>(e);
    auto box = [&](const Vec3& c, const Vec3& size) {
        GameObject* o = e.CreateObject("Box");
        o->transform().SetPosition(c);
        o->AddComponent<BoxCollider>()->size = size;
    };
    box(Vec3(0, -0.25f, 0), Vec3(20, 0.5f, 20));  // floor
    box(Vec3(0, 1, 10), Vec3(20, 2, 0.5f));       // rim, north and south
    box(Vec3(0, 1, -10), Vec3(20, 2, 0.5f));
    box(Vec3(10, 1, 0), Vec3(0.5f, 2, 20));       // rim, east and west
    box(Vec3(-10, 1, 0), Vec3(0.5f, 2, 20));
    box(Vec3(-2, 1, 0), Vec3(16, 2, 0.5f));       // a wall from the west rim to x = 6
    if (pillars)
        for (int k = 0; k < 6; ++k) box(Vec3(-7.f + 2.3f * k, 1, 5.f + 0.7f * (k % 3)), Vec3(0.6f + 0.2f * k, 2, 0.5f));
    grid.Build(e, 0.45f);
}

TEST(BotGrid, WalkingDistancesGoRoundWalls) {
    Engine e;
    BotGrid grid;
    BuildArena(e, grid, false);
    ASSERT_FALSE(grid.empty());

    std::vector<float> d;
    grid.DistanceField(Vec3(0, 0, -2), d);
    ASSERT_EQ(static_cast<int>(d.size()), grid.cellCount());
    auto at = [&](const Vec3& p) { return d[static_cast<size_t>(grid.CellIndex(p))]; };
    // Across open floor: about the straight line.
    EXPECT_NEAR(at(Vec3(4, 0, -6)), std::hypot(4.f, 4.f), 0.6f);
    // Behind the wall, 4 units away as the crow flies: round its east end
    // (about 13.6 units by straight legs; the grid's eight directions add a little).
    const float round = at(Vec3(0, 0, 2));
    EXPECT_GT(round, 13.f);
    EXPECT_LT(round, 16.f);
    // Blocked cells (the wall's own) are never reached.
    int blocked = 0;
    for (int i = 0; i < grid.cellCount(); ++i)
        if (!grid.Walkable(grid.CellCentre(i))) blocked += std::isinf(d[static_cast<size_t>(i)]) ? 1 : -1000;
    EXPECT_GT(blocked, 0);
}

// Every reached cell holds the least of its neighbours' distances plus the
// step (the float sum, bit for bit), by the moves the paths take: eight
// directions, no corner cut past a blocked cell. A field whose queue let a
// cell go before its shortest way in fails here, however close it came.
TEST(BotGrid, EveryDistanceIsTheLeastStepFromANeighbour) {
    Engine e;
    BotGrid grid;
    BuildArena(e, grid, true);
    ASSERT_FALSE(grid.empty());
    const int nx = grid.width(), nz = grid.depth();
    auto freeAt = [&](int x, int z) {
        return x >= 0 && z >= 0 && x < nx && z < nz && grid.Walkable(grid.CellCentre(z * nx + x));
    };
    for (const Vec3& from : {Vec3(0, 0, -2), Vec3(-8.5f, 0, 8.5f), Vec3(7, 0, 3)}) {
        std::vector<float> d;
        grid.DistanceField(from, d);
        const int start = grid.CellIndex(from);
        ASSERT_GE(start, 0);
        ASSERT_EQ(d[static_cast<size_t>(start)], 0.f);
        // The two steps, read where the start's neighbours are open floor.
        const int sx = start % nx, sz = start / nx;
        ASSERT_TRUE(freeAt(sx + 1, sz) && freeAt(sx, sz + 1) && freeAt(sx + 1, sz + 1));
        const float straight = d[static_cast<size_t>(start + 1)], diagonal = d[static_cast<size_t>(start + nx + 1)];
        EXPECT_FLOAT_EQ(straight, grid.cellSize());
        EXPECT_NEAR(diagonal, grid.cellSize() * std::sqrt(2.f), 1e-5f);
        int reached = 0;
        for (int z = 0; z < nz; ++z)
            for (int x = 0; x < nx; ++x) {
                const int i = z * nx + x;
                if (i == start) continue;
                float least = std::numeric_limits<float>::infinity();
                if (freeAt(x, z))
                    for (int dz = -1; dz <= 1; ++dz)
                        for (int dx = -1; dx <= 1; ++dx) {
                            if ((!dx && !dz) || !freeAt(x + dx, z + dz)) continue;
                            if (dx && dz && (!freeAt(x + dx, z) || !freeAt(x, z + dz))) continue;
                            const float via = d[static_cast<size_t>((z + dz) * nx + x + dx)] + ((dx && dz) ? diagonal : straight);
                            least = std::min(least, via);
                        }
                ASSERT_EQ(d[static_cast<size_t>(i)], least) << "cell " << x << ", " << z;
                reached += std::isfinite(least) ? 1 : 0;
            }
        EXPECT_GT(reached, nx * nz / 2);
    }
}

}  // namespace
}  // namespace vt
