// Capsule against box in closed form: it must agree with the convex solver
// it replaced for upright actors, and take the shortest way out when the
// capsule's axis runs through the box. The overlap test triggers use must
// say exactly what the contact's sign says.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "engine/physics/internal/shapes.h"

namespace vt::phys {
namespace {

WShape Box(const Vec3& c, const Vec3& half, float yawDeg) {
    WShape s;
    s.type = WShape::Box;
    s.c = c;
    s.he = half;
    s.q = glm::angleAxis(glm::radians(yawDeg), Vec3(0, 1, 0));
    s.Finish();
    return s;
}

WShape Capsule(const Vec3& c, float r, float halfSegment) {
    WShape s;
    s.type = WShape::Swept;
    s.c = c;
    s.a = c - Vec3(0, halfSegment, 0);
    s.b = c + Vec3(0, halfSegment, 0);
    s.r = r;
    s.Finish();
    return s;
}

TEST(CapsuleBoxContact, AgreesWithTheConvexSolverOnUprightPairs) {
    ConvexSolver solver;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-2.5f, 2.5f), half(0.2f, 1.5f), yaw(-180.f, 180.f);
    int compared = 0;
    for (int n = 0; n < 400; ++n) {
        // One draw per statement, so every compiler tries the same pairs.
        const float hx = half(rng), hy = half(rng), hz = half(rng), turn = yaw(rng);
        const float cx = pos(rng), cy = pos(rng), cz = pos(rng);
        const WShape box = Box(Vec3(0), Vec3(hx, hy, hz), turn);
        const WShape cap = Capsule(Vec3(cx, cy, cz), 0.3f, 0.15f);
        const auto boxShape = ConvexSolver::MakeShape(box);
        const auto capShape = ConvexSolver::MakeShape(cap);
        Contact exact, reference;
        if (!PairContact(cap, capShape.get(), box, boxShape.get(), 10.f, solver, exact)) continue;
        if (!solver.Solve(cap, capShape.get(), box, boxShape.get(), reference)) continue;
        ++compared;
        SCOPED_TRACE(testing::Message() << "case " << n);
        // Bullet rounds box corners by its 1 cm margin.
        EXPECT_NEAR(exact.distance, reference.distance, 1e-2f);
        if (exact.distance > 0.f) {
            // Apart: the distance is the nearest of the axis's points to the box, less the radius.
            float nearest = 1e9f;
            for (int k = 0; k <= 400; ++k) {
                const Vec3 p = cap.a + (cap.b - cap.a) * (static_cast<float>(k) / 400.f);
                nearest = std::min(nearest, glm::length(p - ClosestPoint(box, p)));
            }
            EXPECT_NEAR(exact.distance, nearest - cap.r, 1e-4f);
        }
        // The normal is only defined up to ties (an edge or a corner nearest).
        if (reference.distance > 1e-2f) {
            EXPECT_GT(glm::dot(exact.normal, reference.normal), 0.99f);
        }
        // Swapping the sides turns the normal around and keeps the distance.
        Contact swapped;
        ASSERT_TRUE(PairContact(box, boxShape.get(), cap, capShape.get(), 10.f, solver, swapped));
        EXPECT_FLOAT_EQ(swapped.distance, exact.distance);
        EXPECT_NEAR(glm::dot(swapped.normal, exact.normal), -1.f, 1e-5f);
    }
    EXPECT_GT(compared, 300);
}

TEST(CapsuleBoxContact, CommonPlacementsHaveExactAnswers) {
    ConvexSolver solver;
    const WShape floor = Box(Vec3(0, -0.5f, 0), Vec3(10, 0.5f, 10), 0.f);
    const WShape wall = Box(Vec3(0, 1, 0), Vec3(0.25f, 1, 2), 30.f);
    struct Case {
        const char* what;
        WShape box, cap;
        float distance;
        Vec3 normal;  // from the box toward the capsule
    };
    const Vec3 wallSide = glm::angleAxis(glm::radians(30.f), Vec3(0, 1, 0)) * Vec3(1, 0, 0);
    const Case cases[] = {
        {"standing on the floor", floor, Capsule(Vec3(0, 0.45f, 0), 0.3f, 0.15f), 0.f, Vec3(0, 1, 0)},
        {"sunk 2 cm into the floor", floor, Capsule(Vec3(3, 0.43f, -2), 0.3f, 0.15f), -0.02f, Vec3(0, 1, 0)},
        {"pressed 5 cm into a turned wall", wall, Capsule(Vec3(0, 1, 0) + wallSide * 0.5f, 0.3f, 0.15f), -0.05f,
         wallSide},
        {"axis through the wall, nearer its side", wall, Capsule(Vec3(0, 1, 0) + wallSide * 0.2f, 0.3f, 0.15f),
         -0.35f, wallSide},
        {"axis through a flat slab, out the top", Box(Vec3(0), Vec3(2, 0.2f, 2), 0.f),
         Capsule(Vec3(0.5f, 0.1f, 0), 0.3f, 0.15f), -0.55f, Vec3(0, 1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Contact out;
        ASSERT_TRUE(PairContact(c.cap, nullptr, c.box, nullptr, 1.f, solver, out));
        EXPECT_NEAR(out.distance, c.distance, 1e-5f);
        EXPECT_NEAR(glm::dot(out.normal, c.normal), 1.f, 1e-5f);
    }
}

WShape Ball(const Vec3& c, float r) {
    WShape s = Capsule(c, r, 0.f);
    s.a = s.b = c;
    s.Finish();
    return s;
}

TEST(PairOverlap, SaysWhatTheContactsSignSays) {
    ConvexSolver solver;
    std::mt19937 rng(11);
    // Quarter units put many shapes exactly face to face, edge to edge or
    // corner to corner: the touching cases, where rounding could disagree.
    std::uniform_int_distribution<int> quarter(-8, 8), size(1, 6), kind(0, 2), turn(0, 3);
    int overlaps = 0, touching = 0;
    for (int n = 0; n < 3000; ++n) {
        auto make = [&]() -> WShape {
            const Vec3 c(quarter(rng) * 0.25f, quarter(rng) * 0.25f, quarter(rng) * 0.25f);
            switch (kind(rng)) {
                case 0: return Box(c, Vec3(size(rng), size(rng), size(rng)) * 0.25f, turn(rng) * 30.f);
                case 1: return Ball(c, size(rng) * 0.25f);
                default: return Capsule(c, size(rng) * 0.125f, size(rng) * 0.125f);
            }
        };
        const WShape a = make(), b = make();
        const auto sa = ConvexSolver::MakeShape(a), sb = ConvexSolver::MakeShape(b);
        Contact ct;
        const bool expect = PairContact(a, sa.get(), b, sb.get(), 0.f, solver, ct) && ct.distance < 0.f;
        SCOPED_TRACE(testing::Message() << "case " << n);
        ASSERT_EQ(PairOverlaps(a, sa.get(), b, sb.get(), solver), expect);
        overlaps += expect;
        touching += !expect && PairContact(a, sa.get(), b, sb.get(), 0.f, solver, ct) && ct.distance == 0.f;
    }
    EXPECT_GT(overlaps, 300);
    EXPECT_GT(touching, 10);
}

}  // namespace
}  // namespace vt::phys
