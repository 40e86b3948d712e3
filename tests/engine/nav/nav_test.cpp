// Navigation: mesh building, agents walking, obstacles carving.

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/engine.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"

namespace vt {
namespace {

// A 20 × 20 floor (top at y 0) in an engine with physics and navigation.
class NavFixture : public ::testing::Test {
protected:
    NavFixture() {
        engine.EmplaceModule<PhysicsWorld>(engine);
        nav = &engine.EmplaceModule<NavWorld>(engine);
        Box("Floor", Vec3(0, -0.1f, 0), Vec3(20, 0.2f, 20));
    }

    GameObject* Box(const std::string& name, Vec3 c, Vec3 size, float yaw = 0.f) {
        GameObject* o = engine.CreateObject(name);
        o->transform().SetPosition(c);
        o->transform().SetEulerAngles(Vec3(0, yaw, 0));
        o->AddComponent<BoxCollider>()->size = size;
        return o;
    }

    // A wall along z at x = 0, from z = -10 to zTo (a gap beyond it).
    void WallWithGapAbove(float zTo) {
        const float len = zTo + 10.f;
        Box("Wall", Vec3(0, 1.5f, -10.f + len * 0.5f), Vec3(0.4f, 3, len));
    }

    // A door across a doorway in a wall that splits the floor in two: the
    // only way from one half to the other.
    GameObject* WallWithDoor() {
        Box("WallA", Vec3(0, 1.5f, -5.75f), Vec3(0.4f, 3, 8.5f));
        Box("WallB", Vec3(0, 1.5f, 5.75f), Vec3(0.4f, 3, 8.5f));
        GameObject* door = engine.CreateObject("Door");
        door->transform().SetPosition(Vec3(0, 1, 0));
        auto* col = door->AddComponent<BoxCollider>();
        col->size = Vec3(0.2f, 2, 3);
        col->isTrigger = true;  // open
        door->AddComponent<NavMeshObstacle>()->size = Vec3(0.2f, 2, 3);
        door->GetComponent<NavMeshObstacle>()->carving = false;
        return door;
    }

    NavMeshAgent* Agent(const std::string& name, Vec3 floorPos) {
        GameObject* o = engine.CreateObject(name);
        o->transform().SetPosition(floorPos + Vec3(0, 0.45f, 0));
        o->AddComponent<Rigidbody>()->isKinematic = true;
        auto* cap = o->AddComponent<CapsuleCollider>();
        cap->radius = 0.3f;
        cap->height = 0.9f;
        auto* a = o->AddComponent<NavMeshAgent>();
        a->baseOffset = 0.45f;
        a->speed = 3.f;
        return a;
    }

    void Build() { BuildNavMesh(engine, "TestLevel"); }

    // Runs frames until pred holds or the time is up; returns the seconds used.
    template <class F>
    float RunUntil(F&& pred, float maxSeconds) {
        float t = 0;
        while (t < maxSeconds && !pred()) {
            engine.Frame(1.f / 60.f);
            t += 1.f / 60.f;
        }
        return t;
    }

    static Vec3 Flat(Vec3 v) { return Vec3(v.x, 0, v.z); }
    // Sends a to x = 5 and b to x = -5 and checks they get there without touching.
    void PassEachOther(NavMeshAgent* a, NavMeshAgent* b);

    Engine engine;
    NavWorld* nav = nullptr;
};

TEST_F(NavFixture, BuildsFromStaticSolidBoxesOnly) {
    Build();
    EXPECT_TRUE(nav->hasMesh());
    EXPECT_EQ(nav->levelName(), "TestLevel");
    EXPECT_GT(nav->polygonCount(), 0);
    // The walls of the floor are kept an agent radius away.
    auto p = nav->SamplePosition(Vec3(9.95f, 0, 0), 1.f);
    ASSERT_TRUE(p);
    EXPECT_LE(p->x, 10.f - 0.3f + 0.11f);
    EXPECT_NEAR(p->y, 0.f, 0.1f);
}

TEST(NavBuild, GeometryWithoutAWalkableSurfaceNamesTheLevel) {
    struct Case {
        const char* what;
        std::function<void(Engine&)> make;
    };
    const Case cases[] = {
        {"empty", [](Engine&) {}},
        {"trigger floor",
         [](Engine& e) {
             auto* b = e.CreateObject("Zone")->AddComponent<BoxCollider>();
             b->size = Vec3(20, 0.2f, 20);
             b->isTrigger = true;
         }},
        {"floor on a body",
         [](Engine& e) {
             GameObject* o = e.CreateObject("Raft");
             o->AddComponent<Rigidbody>()->isKinematic = true;
             o->AddComponent<BoxCollider>()->size = Vec3(20, 0.2f, 20);
         }},
        {"posts thinner than an agent",
         [](Engine& e) {
             for (int i = 0; i < 4; ++i) {
                 GameObject* o = e.CreateObject("Post");
                 o->transform().SetPosition(Vec3(static_cast<float>(i), 1, 0));
                 o->AddComponent<BoxCollider>()->size = Vec3(0.2f, 2, 0.2f);
             }
         }},
    };
    for (const Case& c : cases) {
        Engine e;
        c.make(e);
        try {
            BuildNavMesh(e, "Level7");
            ADD_FAILURE() << c.what << ": no error";
        } catch (const std::runtime_error& err) {
            EXPECT_NE(std::string(err.what()).find("\"Level7\""), std::string::npos) << c.what << ": " << err.what();
        }
        EXPECT_FALSE(NavWorld::Get(e).hasMesh()) << c.what;
    }
}

// One stray box far from the floor must not size the mesh to reach it:
// the build refuses before it allocates (or overflows int) for the span.
TEST(NavBuild, GeometrySpanningTooFarIsRefusedBeforeItIsSized) {
    for (float far : {10000.f, 30000.f, 1e6f, 1e30f}) {
        Engine e;
        e.CreateObject("Floor")->AddComponent<BoxCollider>()->size = Vec3(20, 0.2f, 20);
        GameObject* stray = e.CreateObject("Stray");
        stray->transform().SetPosition(Vec3(far, 0, far));
        stray->AddComponent<BoxCollider>();
        try {
            BuildNavMesh(e, "Level7");
            ADD_FAILURE() << far << ": no error";
        } catch (const std::runtime_error& err) {
            EXPECT_NE(std::string(err.what()).find("\"Level7\""), std::string::npos) << err.what();
            EXPECT_NE(std::string(err.what()).find("spans"), std::string::npos) << err.what();
        }
        EXPECT_FALSE(NavWorld::Get(e).hasMesh());
    }
}

TEST_F(NavFixture, AgentWalksAroundAWallToItsDestination) {
    WallWithGapAbove(6.f);
    NavMeshAgent* a = Agent("Seeker", Vec3(-5, 0, 0));
    Build();
    ASSERT_TRUE(a->SetDestination(Vec3(5, 0, 0)));
    float maxZ = -100;
    RunUntil([&] {
        maxZ = std::max(maxZ, a->transform().position().z);
        return Distance(Flat(a->transform().position()), Vec3(5, 0, 0)) < 0.1f;
    }, 20.f);
    EXPECT_LT(Distance(Flat(a->transform().position()), Vec3(5, 0, 0)), 0.1f);
    EXPECT_GT(maxZ, 6.f);  // went round the end of the wall
    EXPECT_NEAR(a->transform().position().y, 0.45f, 0.1f);  // the transform rides baseOffset above the mesh
    // It faces where it was going: last leg runs toward -z and +x.
    EXPECT_LT(a->transform().forward().z, 0.f);
}

TEST_F(NavFixture, StoppingDistanceSpeedZeroAndDisabling) {
    NavMeshAgent* a = Agent("Hider", Vec3(-5, 0, 0));
    a->stoppingDistance = 1.f;
    Build();
    ASSERT_TRUE(a->SetDestination(Vec3(5, 0, 0)));
    RunUntil([&] { return a->velocity() == Vec3(0) && a->transform().position().x > 0; }, 10.f);
    const float stopAt = a->transform().position().x;
    EXPECT_NEAR(stopAt, 4.f, 0.2f);
    EXPECT_TRUE(a->destination().has_value());

    // Speed 0: stands, keeps its destination, goes once the speed returns.
    a->stoppingDistance = 0.f;
    a->speed = 0.f;
    ASSERT_TRUE(a->SetDestination(Vec3(-5, 0, 0)));
    RunUntil([] { return false; }, 1.f);
    EXPECT_NEAR(a->transform().position().x, stopAt, 0.05f);
    EXPECT_NEAR(a->destination()->x, -5.f, 0.05f);
    a->speed = 3.f;
    RunUntil([&] { return a->transform().position().x < -4.9f; }, 6.f);
    EXPECT_LT(a->transform().position().x, -4.9f);

    // Disabled: keeps its place and ignores destinations.
    a->SetEnabled(false);
    const Vec3 here = a->transform().position();
    EXPECT_FALSE(a->SetDestination(Vec3(5, 0, 5)));
    RunUntil([] { return false; }, 1.f);
    EXPECT_EQ(a->transform().position(), here);
    // Enabled again: where it stands, no destination.
    a->SetEnabled(true);
    EXPECT_FALSE(a->destination().has_value());
    RunUntil([] { return false; }, 0.5f);
    EXPECT_LT(Distance(a->transform().position(), here), 0.05f);
    EXPECT_TRUE(a->SetDestination(Vec3(-5, 0, 3)));
    RunUntil([&] { return a->transform().position().z > 2.9f; }, 4.f);
    EXPECT_GT(a->transform().position().z, 2.9f);
}

TEST_F(NavFixture, SettingThePositionWarpsTheAgent) {
    NavMeshAgent* a = Agent("Hider", Vec3(-5, 0, -5));
    Build();
    ASSERT_TRUE(a->SetDestination(Vec3(-5, 0, 5)));
    RunUntil([] { return false; }, 0.5f);
    // A transfer gate sets the actor's position.
    a->transform().SetPosition(Vec3(6, 0.45f, 6));
    engine.Frame(1.f / 60.f);
    EXPECT_LT(Distance(Flat(a->transform().position()), Vec3(6, 0, 6)), 0.1f);
    EXPECT_LT(Distance(a->nextPosition(), Vec3(6, 0, 6)), 0.2f);
    // ... and walks on to the same destination from there.
    RunUntil([&] { return Distance(Flat(a->transform().position()), Vec3(-5, 0, 5)) < 0.1f; }, 10.f);
    EXPECT_LT(Distance(Flat(a->transform().position()), Vec3(-5, 0, 5)), 0.1f);
    // Warp itself snaps to the mesh.
    EXPECT_TRUE(a->Warp(Vec3(0, 3, 0)));
    EXPECT_NEAR(a->transform().position().y, 0.45f, 0.1f);
    // Turning the actor by hand is not a teleport.
    const Vec3 before = a->nextPosition();
    a->transform().SetEulerAngles(Vec3(0, 90, 0));
    engine.Frame(1.f / 60.f);
    EXPECT_LT(Distance(a->nextPosition(), before), 0.1f);
}

TEST_F(NavFixture, OffMeshAndUnreachableDestinationsGoToTheNearestReachablePoint) {
    // A closed box room in one corner: unreachable inside.
    Box("RoomN", Vec3(6, 1.5f, 4), Vec3(4, 3, 0.4f));
    Box("RoomS", Vec3(6, 1.5f, 8), Vec3(4, 3, 0.4f));
    Box("RoomW", Vec3(4, 1.5f, 6), Vec3(0.4f, 3, 4));
    Box("RoomE", Vec3(8, 1.5f, 6), Vec3(0.4f, 3, 4));
    NavMeshAgent* a = Agent("Hider", Vec3(-5, 0, 0));
    Build();
    EXPECT_FALSE(nav->PathLength(Vec3(-5, 0, 0), Vec3(6, 0, 6)).has_value());

    // Off the floor altogether.
    ASSERT_TRUE(a->SetDestination(Vec3(-30, 0, 0)));

    RunUntil([] { return false; }, 6.f);
    const auto edge = nav->SamplePosition(Vec3(-30, 0, 0), 25.f);
    ASSERT_TRUE(edge);
    EXPECT_GT(edge->x, -10.f);
    EXPECT_NEAR(a->transform().position().x, edge->x, 0.1f);  // the mesh's edge

    // Inside the closed room: stops outside it, next to it.
    ASSERT_TRUE(a->SetDestination(Vec3(6, 0, 6)));
    RunUntil([] { return false; }, 12.f);
    const Vec3 p = a->transform().position();
    EXPECT_FALSE(p.x > 4 && p.x < 8 && p.z > 4 && p.z < 8);
    EXPECT_LT(Distance(Flat(p), Vec3(6, 0, 6)), 3.f);
}

// They start out of each other's reach, so each walks alone first (when the
// crowd keeps no walls for it) and meets the other with the walls gathered
// afresh: on open floor, and in a passage between two walls.
TEST_F(NavFixture, AgentsAvoidEachOther) {
    NavMeshAgent* a = Agent("A", Vec3(-5, 0, 0));
    NavMeshAgent* b = Agent("B", Vec3(5, 0, 0.05f));
    Build();
    PassEachOther(a, b);
}

TEST_F(NavFixture, AgentsAvoidEachOtherBetweenWalls) {
    Box("North", Vec3(0, 1.5f, 1.6f), Vec3(6, 3, 0.4f));
    Box("South", Vec3(0, 1.5f, -1.6f), Vec3(6, 3, 0.4f));
    NavMeshAgent* a = Agent("A", Vec3(-5, 0, 0));
    NavMeshAgent* b = Agent("B", Vec3(5, 0, 0.05f));
    Build();
    PassEachOther(a, b);
}

void NavFixture::PassEachOther(NavMeshAgent* a, NavMeshAgent* b) {
    ASSERT_TRUE(a->SetDestination(Vec3(5, 0, 0)));
    ASSERT_TRUE(b->SetDestination(Vec3(-5, 0, 0)));
    float closest = 100;
    RunUntil([&] {
        closest = std::min(closest, Distance(a->nextPosition(), b->nextPosition()));
        return a->transform().position().x > 4.8f && b->transform().position().x < -4.8f;
    }, 15.f);
    EXPECT_GT(a->transform().position().x, 4.8f);
    EXPECT_LT(b->transform().position().x, -4.8f);
    EXPECT_GT(closest, 0.45f);
}

// A door that closes carves the doorway: agents plan around it (here: stop
// at it, it is the only way) within a frame, and go through once it opens.
TEST_F(NavFixture, CarvingDoorBlocksAndReleasesAgents) {
    GameObject* door = WallWithDoor();
    NavMeshAgent* a = Agent("Seeker", Vec3(-6, 0, 0));
    Build();
    const auto open = nav->PathLength(Vec3(-6, 0, 0), Vec3(6, 0, 0));
    ASSERT_TRUE(open);
    EXPECT_NEAR(*open, 12.f, 0.5f);  // the baked mesh runs through the open door

    // Close it: solid collider, carving on.
    door->GetComponent<BoxCollider>()->isTrigger = false;
    door->GetComponent<NavMeshObstacle>()->carving = true;
    engine.Frame(1.f / 60.f);
    EXPECT_FALSE(nav->PathLength(Vec3(-6, 0, 0), Vec3(6, 0, 0)));
    ASSERT_TRUE(a->SetDestination(Vec3(6, 0, 0)));
    RunUntil([] { return false; }, 4.f);
    EXPECT_LT(a->transform().position().x, -0.3f);  // waits on its side, clear of the door
    EXPECT_GT(a->transform().position().x, -1.2f);
    EXPECT_LT(a->remainingDistance(), 0.5f);

    // Open it: through within a couple of frames of planning.
    door->GetComponent<BoxCollider>()->isTrigger = true;
    door->GetComponent<NavMeshObstacle>()->carving = false;
    engine.Frame(1.f / 60.f);
    engine.Frame(1.f / 60.f);
    EXPECT_TRUE(a->hasPath());
    EXPECT_FALSE(a->pathPending());
    // The way through the door, already planned (while shut, the path ended
    // where the agent stood).
    EXPECT_GT(a->remainingDistance(), 6.f);
    EXPECT_LT(a->remainingDistance(), 8.f);
    EXPECT_GT(Length(a->velocity()), 0.05f);
    RunUntil([&] { return a->transform().position().x > 5.9f; }, 6.f);
    EXPECT_GT(a->transform().position().x, 5.9f);

    // A door disabled as a whole component also stops carving.
    door->GetComponent<NavMeshObstacle>()->carving = true;
    engine.Frame(1.f / 60.f);
    EXPECT_FALSE(nav->PathLength(Vec3(-6, 0, 0), Vec3(6, 0, 0)));
    door->GetComponent<NavMeshObstacle>()->SetEnabled(false);
    EXPECT_TRUE(nav->PathLength(Vec3(-6, 0, 0), Vec3(6, 0, 0)));
}

// An obstacle dropped on the short route mid-walk: the agent takes the
// long way without touching it.
TEST_F(NavFixture, ReplansAroundANewObstacle) {
    WallWithGapAbove(6.f);
    // Second gap: a hole in the wall near the start.
    engine.Find("Wall")->SetActive(false);
    Box("WallLow", Vec3(0, 1.5f, -6.5f), Vec3(0.4f, 3, 7));
    Box("WallHigh", Vec3(0, 1.5f, 2.5f), Vec3(0.4f, 3, 7));  // gap z in (-3, -1), gap above z 6
    NavMeshAgent* a = Agent("Hider", Vec3(-5, 0, -2));
    Build();
    ASSERT_TRUE(a->SetDestination(Vec3(5, 0, -2)));
    RunUntil([&] { return a->transform().position().x > -3.f; }, 3.f);

    GameObject* block = engine.CreateObject("Block");
    block->transform().SetPosition(Vec3(0, 1, -2));
    block->AddComponent<NavMeshObstacle>()->size = Vec3(1, 2, 2.5f);
    bool touched = false;
    float maxZ = -100;
    RunUntil([&] {
        const Vec3 p = a->transform().position();
        touched |= std::abs(p.x) < 0.5f && p.z > -3.25f && p.z < -0.75f;
        maxZ = std::max(maxZ, p.z);
        return Distance(Flat(p), Vec3(5, 0, -2)) < 0.1f;
    }, 25.f);
    EXPECT_FALSE(touched);
    EXPECT_GT(maxZ, 6.f);
    EXPECT_LT(Distance(Flat(a->transform().position()), Vec3(5, 0, -2)), 0.1f);
}

TEST_F(NavFixture, TurnedObstaclesCarveTheirOwnFootprint) {
    Build();
    GameObject* bar = engine.CreateObject("Bar");
    bar->transform().SetPosition(Vec3(0, 1, 0));
    auto* ob = bar->AddComponent<NavMeshObstacle>();
    ob->size = Vec3(0.4f, 2, 8);  // long along its own z
    for (float yaw : {0.f, 90.f, 30.f, 135.f, -60.f}) {
        bar->transform().SetEulerAngles(Vec3(0, yaw, 0));
        engine.Frame(1.f / 60.f);
        const Vec3 along = bar->transform().forward(), side = bar->transform().right();
        for (float t : {-3.5f, -2.f, 0.f, 1.f, 3.5f})
            EXPECT_FALSE(nav->SamplePosition(along * t, 0.15f)) << "yaw " << yaw << " along " << t;
        EXPECT_TRUE(nav->SamplePosition(along * 2.f + side * 1.f, 0.15f)) << "yaw " << yaw;
        EXPECT_TRUE(nav->SamplePosition(along * -2.f - side * 1.f, 0.15f)) << "yaw " << yaw;
        EXPECT_TRUE(nav->SamplePosition(along * 5.f, 0.15f)) << "yaw " << yaw;
    }
    ob->carving = false;
    engine.Frame(1.f / 60.f);
    EXPECT_TRUE(nav->SamplePosition(Vec3(0), 0.15f));
}

TEST_F(NavFixture, AgentsCreatedBeforeTheMeshJoinItAndSceneUnloadDropsIt) {
    NavMeshAgent* a = Agent("Early", Vec3(2, 0, 2));
    EXPECT_FALSE(a->isOnNavMesh());
    EXPECT_FALSE(a->SetDestination(Vec3(0, 0, 0)));
    Build();
    EXPECT_TRUE(a->isOnNavMesh());

    engine.RegisterScene("Next", [](Engine&) {});
    engine.LoadScene("Next");
    EXPECT_FALSE(nav->hasMesh());
}

}  // namespace
}  // namespace vt
