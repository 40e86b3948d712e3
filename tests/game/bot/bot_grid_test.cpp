// The autopilot's walkability grid: walking distances go round walls, the
// way a fleeing hider must run.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "game/bot/BotGrid.h"

namespace vt {
namespace {

TEST(BotGrid, WalkingDistancesGoRoundWalls) {
    Engine e;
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
    BotGrid grid;
    grid.Build(e, 0.45f);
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

}  // namespace
}  // namespace vt
