// The level devices as built by their prefabs: doors shutting behind
// actors and carving the mesh, the timing door's start-up, the transfer
// gates' flag rules, caught actors carried by a gate, and mucus by role.

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "../../game/ai/ai_scene.h"
#include "content/content.h"
#include "content/pieces/devices.h"
#include "engine/render/render.h"
#include "game/props/Door.h"
#include "game/props/TimingDoor.h"
#include "game/props/TransferGate.h"

namespace vt {
namespace {

using aitest::AIScene;
using content::LevelDoor;
using content::LevelGatePair;
using content::LevelZone;

// A bare actor as the devices see it: a kinematic body tagged for its role,
// walking by its agent.
NavMeshAgent* Walker(AIScene& s, const std::string& name, const char* tag, const Vec3& feet, float speed = 3.5f) {
    s.engine.BeginBuild();
    GameObject* a = s.engine.CreateObject(name);
    a->SetTag(tag);
    a->transform().SetPosition(feet + Vec3(0, 0.45f, 0));
    auto* rb = a->AddComponent<Rigidbody>();
    rb->constraints = kFreezeAll;
    rb->useGravity = false;
    auto* c = a->AddComponent<CapsuleCollider>();
    c->radius = 0.3f;
    c->height = 0.9f;
    auto* nav = a->AddComponent<NavMeshAgent>();
    nav->baseOffset = 0.45f;
    nav->speed = speed;
    s.engine.EndBuild();
    return nav;
}

// A floor with a wall across z = 0 and a doorway 2 wide at x = 0; with
// detour, a second opening far to the right.
template <class DoorT>
DoorT* DoorwayScene(AIScene& s, bool timing, bool detour = false) {
    s.engine.BeginBuild();
    GameObject* f = s.engine.CreateObject("Floor");
    f->transform().SetPosition(Vec3(0, -0.5f, 0));
    f->AddComponent<BoxCollider>()->size = Vec3(24, 1, 24);
    auto wall = [&](float x0, float x1) {
        GameObject* w = s.engine.CreateObject("Wall");
        w->transform().SetPosition(Vec3((x0 + x1) * 0.5f, 1, 0));
        w->AddComponent<BoxCollider>()->size = Vec3(x1 - x0, 2, 0.4f);
    };
    wall(-12, -1);
    wall(1, detour ? 8 : 12);
    if (detour) wall(10, 12);
    LevelDoor d;
    d.center = Vec3(0);
    d.size = Vec3(2, 1.8f, 0.4f);
    if (timing) content::BuildTimingDoorPiece(s.engine, d, 0);
    else content::BuildDoorPiece(s.engine, d, 0);
    s.engine.EndBuild();
    BuildNavMesh(s.engine, "DoorTest");
    return s.engine.Find(timing ? "TimingDoor0" : "Door0")->GetComponent<DoorT>();
}

template <class DoorT>
void TwoActorsOneAfterTheOther(bool timing) {
    AIScene s(true);
    DoorT* door = DoorwayScene<DoorT>(s, timing);
    s.Run(0.1f);
    ASSERT_TRUE(door->IsOpen());
    NavMeshAgent* first = Walker(s, "First", profile::kTagHider, Vec3(0, 0, -2));
    first->SetDestination(Vec3(0, 0, 4));
    ASSERT_TRUE(s.RunUntil([&] { return !door->IsOpen(); }, 4.f)) << "the first actor shuts it behind itself";
    const float shutAt = s.now();
    EXPECT_GT(first->transform().position().z, 0.3f);
    EXPECT_EQ(door->timesShut, 1);
    auto* box = door->template GetComponent<BoxCollider>();
    EXPECT_FALSE(box->isTrigger);
    EXPECT_TRUE(door->template GetComponent<NavMeshObstacle>()->carving);
    EXPECT_EQ(door->template GetComponent<MeshRenderer>()->material()->color().a, 1.f);

    NavMeshAgent* second = Walker(s, "Second", profile::kTagSeeker, Vec3(0, 0, -2));
    second->SetDestination(Vec3(0, 0, 4));
    s.RunUntil([&] { return second->transform().position().z > 0.f; }, 6.f);
    EXPECT_GE(s.now(), shutAt + 2.95f) << "the second waits for it to open";
    EXPECT_GT(second->transform().position().z, 0.f) << "and then passes";
    EXPECT_TRUE(s.RunUntil([&] { return !door->IsOpen(); }, 2.f)) << "shutting it again behind itself";
    EXPECT_EQ(door->timesShut, 2);
}

TEST(Doors, TwoActorsThroughADoorOneAfterTheOther) {
    TwoActorsOneAfterTheOther<Door>(false);
    TwoActorsOneAfterTheOther<TimingDoor>(true);
}

TEST(Doors, APlannerGoesAroundAShutDoorAndThroughItOnceOpen) {
    AIScene s(true);
    Door* door = DoorwayScene<Door>(s, false, true);
    s.Run(0.1f);
    NavWorld& nav = NavWorld::Get(s.engine);
    const Vec3 from(0, 0, -3), to(0, 0, 3);
    const float open = nav.PathLength(from, to).value_or(-1.f);
    EXPECT_NEAR(open, 6.f, 0.5f);
    door->TriggerOff();
    s.Run(0.05f);
    const float shut = nav.PathLength(from, to).value_or(-1.f);
    EXPECT_GT(shut, 15.f) << "around by the far opening";
    NavMeshAgent* seeker = Walker(s, "Seeker", profile::kTagSeeker, from, 2.f);
    seeker->SetDestination(to);
    s.Run(1.f);
    EXPECT_GT(seeker->transform().position().x, 1.f) << "heading for the far opening";
    EXPECT_GT(seeker->remainingDistance(), 10.f);
    s.Run(2.2f);
    ASSERT_TRUE(door->IsOpen());
    EXPECT_NEAR(nav.PathLength(from, to).value_or(-1.f), open, 0.01f);
    EXPECT_LT(seeker->remainingDistance(), 10.f) << "the agent re-plans through the open door";
}

TEST(Doors, CaughtHidersAndScopesDoNotShutADoor) {
    AIScene s(true);
    Door* door = DoorwayScene<Door>(s, false);
    s.Run(0.1f);
    // A caught hider carried through, and a seeker's scope swept across it.
    NavMeshAgent* caught = Walker(s, "Caught", profile::kTagHiderBeCaught, Vec3(0, 0, -2));
    caught->SetDestination(Vec3(0, 0, 4));
    s.Run(3.f);
    EXPECT_GT(caught->transform().position().z, 1.f);
    EXPECT_TRUE(door->IsOpen());
    SeekerAI* seeker = s.Seeker(Vec3(3, 0, -3));
    seeker->scope->transform().SetLocalScale(Vec3(12, 10, 12));
    s.Run(0.2f);
    seeker->transform().SetPosition(Vec3(3, 0.45f, 3));  // scope over the door, then away
    s.Run(0.2f);
    seeker->transform().SetPosition(Vec3(9, 0.45f, 3));
    s.Run(0.2f);
    EXPECT_TRUE(door->IsOpen());
    EXPECT_EQ(door->timesShut, 0);
}

TEST(Doors, AnActorInsideWhenTheDoorShutsIsSteppedOut) {
    // A caged hider standing in the doorway (its agent off, so the mesh
    // cannot move it) when a free hider walks out and shuts the door.
    for (bool timing : {false, true}) {
        AIScene s(true);
        if (timing) DoorwayScene<TimingDoor>(s, true);
        else DoorwayScene<Door>(s, false);
        s.Run(0.1f);
        NavMeshAgent* inside = Walker(s, "Inside", profile::kTagHiderBeCaught, Vec3(0.5f, 0, 0.05f));
        inside->SetEnabled(false);
        NavMeshAgent* leaver = Walker(s, "Leaver", profile::kTagHider, Vec3(-0.5f, 0, -0.05f));
        s.Run(0.1f);
        leaver->transform().SetPosition(Vec3(-0.5f, 0.45f, -3));  // walks out: the door shuts
        s.Run(0.1f);
        GameObject* door = s.engine.Find(timing ? "TimingDoor0" : "Door0");
        ASSERT_FALSE(door->GetComponent<BoxCollider>()->isTrigger) << timing;
        const Vec3 p = inside->transform().position();
        EXPECT_GT(p.z, 0.2f + 0.3f) << "out on its nearer side, clear of the leaf";
        EXPECT_NEAR(p.x, 0.5f, 0.05f);
        // Freed: its agent comes back where it stands, on the mesh.
        inside->SetEnabled(true);
        inside->SetDestination(Vec3(0.5f, 0, 5));
        s.Run(1.f);
        EXPECT_GT(inside->transform().position().z, p.z + 1.f) << "and free to walk on";
    }
}

TEST(TimingDoors, StartUpOpensASolidDoorAndLeavesNothingPending) {
    AIScene s(true);
    TimingDoor* door = DoorwayScene<TimingDoor>(s, true);
    // Left solid by the level, on the wrong layer and look.
    auto* box = door->GetComponent<BoxCollider>();
    box->isTrigger = false;
    door->gameObject().SetLayer(profile::kLayerDefault);
    s.Run(1.f / 60.f);
    EXPECT_TRUE(door->IsOpen());
    EXPECT_EQ(door->gameObject().layer(), profile::kLayerOpenTimingDoor);
    auto* mat = door->GetComponent<MeshRenderer>()->material();
    EXPECT_EQ(mat->shader(), kShaderDiffuse);
    EXPECT_EQ(mat->color(), TimingDoor::kOpenColor);
    EXPECT_FALSE(door->GetComponent<NavMeshObstacle>()->enabled());

    // Shut 1 s in: it stays shut its full 3 s, not until the start-up's 3 s.
    s.Run(1.f);
    door->TriggerOff();
    EXPECT_EQ(door->gameObject().layer(), profile::kLayerDefault);
    EXPECT_EQ(mat->shader(), kShaderStandard);
    EXPECT_EQ(mat->color(), TimingDoor::kClosedColor);
    EXPECT_TRUE(door->GetComponent<NavMeshObstacle>()->enabled());
    s.Run(2.9f);
    EXPECT_FALSE(door->IsOpen());
    s.Run(0.2f);
    EXPECT_TRUE(door->IsOpen());
    EXPECT_EQ(door->gameObject().layer(), profile::kLayerOpenTimingDoor);

    // Left open by the level (the start-up shuts and reopens it): shut 1 s
    // in, it still stays shut its full 3 s.
    AIScene s2(true);
    TimingDoor* open = DoorwayScene<TimingDoor>(s2, true);
    s2.Run(1.f);
    ASSERT_TRUE(open->IsOpen());
    open->TriggerOff();
    s2.Run(2.9f);
    EXPECT_FALSE(open->IsOpen()) << "no start-up reopening left pending";
    s2.Run(0.2f);
    EXPECT_TRUE(open->IsOpen());
}

// Two gates 10 apart on an open floor.
struct GateScene {
    AIScene s{true};
    TransferGate* a = nullptr;
    TransferGate* b = nullptr;
    GateScene() {
        s.Floor(30.f);
        s.engine.BeginBuild();
        LevelGatePair pair;
        pair.a.position = Vec3(-5, 0, 0);
        pair.b.position = Vec3(5, 0, 0);
        content::BuildGatePairPiece(s.engine, pair, 0);
        s.engine.EndBuild();
        a = s.engine.Find("TransferGate0A")->GetComponent<TransferGate>();
        b = s.engine.Find("TransferGate0B")->GetComponent<TransferGate>();
        s.Run(0.05f);
    }
    float X(NavMeshAgent* n) const { return n->transform().position().x; }
};

TEST(TransferGates, FlagRules) {
    GateScene g;
    NavMeshAgent* h = Walker(g.s, "HiderWalker", profile::kTagHider, Vec3(-8, 0, 0));
    h->gameObject().AddComponent<HiderAI>();  // only its gate fields are used here
    h->gameObject().GetComponent<HiderAI>()->SetEnabled(false);
    HiderAI* flags = h->gameObject().GetComponent<HiderAI>();

    // Onto A: sent to B, flagged, and not sent back while it stands on B.
    h->SetDestination(Vec3(-5, 0, 0));
    ASSERT_TRUE(g.s.RunUntil([&] { return g.X(h) > 0.f; }, 3.f));
    EXPECT_NEAR(g.X(h), 5.f, 0.36f);
    EXPECT_TRUE(flags->isTransferForbid);
    EXPECT_EQ(flags->transferGate.get(), &g.a->gameObject());
    EXPECT_EQ(g.a->teleports, 1);
    h->ResetPath();
    g.s.Run(1.f);
    EXPECT_NEAR(g.X(h), 5.f, 0.36f) << "no bounce back, and the agent does not slide back either";

    // Off B: the flag clears; onto B again: sent to A.
    h->SetDestination(Vec3(8, 0, 0));
    ASSERT_TRUE(g.s.RunUntil([&] { return !flags->isTransferForbid; }, 3.f));
    EXPECT_GT(g.X(h), 5.3f);
    h->SetDestination(Vec3(5, 0, 0));
    ASSERT_TRUE(g.s.RunUntil([&] { return g.X(h) < 0.f; }, 3.f));
    EXPECT_NEAR(g.X(h), -5.f, 0.36f);
    EXPECT_EQ(flags->transferGate.get(), &g.b->gameObject());
    EXPECT_EQ(g.b->teleports, 1);

    // Still flagged (it never walked off A), so entering B is ignored.
    h->transform().SetPosition(Vec3(5, 0.45f, 2));  // stepped away without leaving a gate by walking
    g.s.Run(0.1f);
    EXPECT_TRUE(flags->isTransferForbid);
    h->SetDestination(Vec3(5, 0, 0));
    g.s.Run(1.5f);
    EXPECT_GT(g.X(h), 4.f) << "a flagged actor is not sent";
    EXPECT_EQ(g.b->teleports, 1);
}

TEST(TransferGates, EveryActorKindUsesThemAndOthersDoNot) {
    const struct {
        const char* what;
        const char* tag;
        bool sent;
    } cases[] = {
        {"AI seeker", profile::kTagSeeker, true},
        {"free AI hider", profile::kTagHider, true},
        {"caught AI hider", profile::kTagHiderBeCaught, true},
        {"a prop", profile::kTagProp, false},
    };
    for (const auto& c : cases) {
        GateScene g;
        NavMeshAgent* n = Walker(g.s, std::string("Actor") + c.what, c.tag, Vec3(-5, 0, 2));
        if (std::string(c.tag) == profile::kTagSeeker) n->gameObject().AddComponent<SeekerAI>()->SetEnabled(false);
        else if (std::string(c.tag) != profile::kTagProp) n->gameObject().AddComponent<HiderAI>()->SetEnabled(false);
        n->transform().SetPosition(Vec3(-5, 0.45f, 0));
        g.s.Run(0.1f);
        EXPECT_EQ(g.X(n) > 0.f, c.sent) << c.what;
    }
}

TEST(TransferGates, CaughtActorsAreCarriedWithTheirCage) {
    // An AI hider caught with a rescuer at its cage, and the caught player.
    GateScene g;
    HiderAI* caged = g.s.Hider(Vec3(-8, 0, 0), "Caged");
    HiderAI* rescuer = g.s.Hider(Vec3(-8, 0, 1), "Rescuer");
    g.s.Run(0.5f);
    caged->BeCaught();
    ASSERT_TRUE(caged->cage);
    RangeDetection* scope = rescuer->scope->GetComponent<RangeDetection>();
    // Its scope claims the cage and the rescuer walks up and starts the rescue.
    ASSERT_TRUE(g.s.RunUntil([&] { return rescuer->isRescuing && !rescuer->isStartRescue; }, 3.f));
    ASSERT_TRUE(caged->isBeHelping);

    caged->transform().SetPosition(Vec3(-5, 0.45f, 0));
    g.s.Run(0.1f);
    EXPECT_NEAR(caged->transform().position().x, 5.f, 0.36f) << "a caught AI hider is sent too";
    EXPECT_NEAR(caged->cage->transform().position().x, caged->transform().position().x, 1e-4f) << "its cage goes along";
    EXPECT_NEAR(caged->rescueCanvas->transform().position().x, caged->transform().position().x, 1e-4f);
    EXPECT_FALSE(rescuer->isRescuing) << "the rescue at the old place is given up";
    EXPECT_FALSE(scope->isRescuing);
    EXPECT_FALSE(caged->isBeHelping) << "the cage is free to claim again";
    g.s.Run(2.5f);
    EXPECT_TRUE(caged->isBeCaught) << "and nobody frees it from afar";

    PlayerControler* player = g.s.Player(Vec3(-8, 0, -3));
    g.s.Run(0.3f);
    player->PlayerBeCaught();
    g.s.Run(1.2f);
    ASSERT_TRUE(player->isBeCaught);
    player->transform().SetPosition(Vec3(-5, 0.45f, 0));
    g.s.Run(0.1f);
    EXPECT_NEAR(player->transform().position().x, 5.f, 0.36f) << "the player is sent even while caught";
    if (player->cage) {
        EXPECT_NEAR(player->cage->transform().position().x, player->transform().position().x, 1e-4f);
    }
}

TEST(TransferGates, ThePlayersRescueOfACarriedHiderIsGivenUp) {
    // The player walks up to a caged AI hider and starts freeing it; a gate
    // then carries the hider off.
    GateScene g;
    HiderAI* caged = g.s.Hider(Vec3(-8, 0, 0), "Caged");
    caged->SetEnabled(false);
    PlayerControler* player = g.s.Player(Vec3(-8, 0, -1.2f));
    g.s.Run(0.5f);
    caged->BeCaught();
    ASSERT_TRUE(caged->cage);
    player->transform().SetPosition(Vec3(-8, 0.45f, -0.55f));
    ASSERT_TRUE(g.s.RunUntil([&] { return player->isRescuing; }, 1.f)) << "the player's touch starts the rescue";
    ASSERT_TRUE(caged->isBeHelping);

    caged->transform().SetPosition(Vec3(-5, 0.45f, 0));
    g.s.Run(0.1f);
    ASSERT_GT(caged->transform().position().x, 4.f) << "the gate sent it";
    EXPECT_FALSE(player->isRescuing) << "the rescue at the old place is given up";
    EXPECT_FALSE(caged->isBeHelping) << "the cage is free to claim again";
    g.s.Run(2.5f);
    EXPECT_TRUE(caged->isBeCaught) << "and the player does not free it from afar";
    EXPECT_EQ(player->GetComponent<Rigidbody>()->constraints, kFreezeRotation) << "the player may move again";
}

// With the base speeds: the running speed in mucus by role, without and with
// the speed buff.
TEST(Mucus, SpeedsByRoleWithAndWithoutTheSpeedBuff) {
    enum class Who { PlayerSeeker, PlayerHider, AISeeker, AIHider };
    const struct {
        Who who;
        const char* what;
        float inMucus;
    } cases[] = {
        {Who::PlayerSeeker, "player as seeker", 2.f},
        {Who::PlayerHider, "player as hider", 3.f},
        {Who::AISeeker, "AI seeker", 1.f},
        {Who::AIHider, "AI hider", 3.f},
    };
    for (bool buff : {false, true})
        for (const auto& c : cases) {
            AIScene s(true);
            if (c.who == Who::PlayerSeeker) Prefs::Of(s.engine).SetString(profile::kPlayerIdentity, profile::kSeeker);
            s.Floor(20.f);
            s.engine.BeginBuild();
            LevelZone z;
            z.size = Vec2(3, 3);
            content::BuildMucusPiece(s.engine, z, 0);
            s.engine.EndBuild();
            std::function<float()> speed;
            std::function<void()> speedUp;
            switch (c.who) {
                case Who::PlayerSeeker:
                case Who::PlayerHider: {
                    PlayerControler* p = s.Player(Vec3(0));
                    speed = [p] { return p->speed; };
                    speedUp = [p] { p->PlayerSpeedUp(); };
                    break;
                }
                case Who::AISeeker: {
                    SeekerAI* a = s.Seeker(Vec3(0));
                    speed = [a] { return a->seekerSpeed; };
                    speedUp = [a] { a->SeekerSpeedUp(); };
                    break;
                }
                case Who::AIHider: {
                    HiderAI* a = s.Hider(Vec3(0));
                    speed = [a] { return a->hiderSpeed; };
                    speedUp = [a] { a->HiderSpeedUp(); };
                    break;
                }
            }
            s.Run(0.3f);
            if (buff) speedUp();
            s.Run(0.1f);
            EXPECT_FLOAT_EQ(speed(), c.inMucus + (buff ? 2.f : 0.f)) << c.what << (buff ? " with the buff" : "");
        }
}

// The shipped levels: between levels 1 to 3 every device kind, and each
// gate's landing point on the mesh and inside its partner's volume.
TEST(LevelDevices, ShippedLevelsHoldEveryDeviceAndGatesLandInside) {
    std::map<std::string, int> kinds;
    for (const char* level : {"Level1", "Level2", "Level3"}) {
        Engine e;
        e.EmplaceModule<PhysicsWorld>(e);
        e.EmplaceModule<NavWorld>(e);
        Prefs::Of(e).SetString(profile::kPlayerIdentity, profile::kHider);
        content::RegisterContent(e);
        e.LoadScene(level);
        kinds["door"] += static_cast<int>(e.FindObjectsOfType<Door>().size());
        kinds["timingDoor"] += static_cast<int>(e.FindObjectsOfType<TimingDoor>().size());
        kinds["gate"] += static_cast<int>(e.FindObjectsOfType<TransferGate>().size());
        kinds["mucus"] += static_cast<int>(e.FindAllWithTag(profile::kTagMucus).size());
        for (TransferGate* g : e.FindObjectsOfType<TransferGate>()) {
            ASSERT_TRUE(g->anotherGate) << level;
            EXPECT_EQ(g->anotherGate->GetComponent<TransferGate>()->anotherGate.get(), &g->gameObject()) << level;
            const Vec3 land = g->ArrivalPoint();
            const Vec3 c = g->transform().position();
            EXPECT_LT(std::max(std::abs(land.x - c.x), std::abs(land.z - c.z)), 0.4f) << level << " " << g->gameObject().name();
            auto onMesh = NavWorld::Get(e).SamplePosition(land, 0.05f);
            EXPECT_TRUE(onMesh.has_value()) << level << " " << g->gameObject().name();
        }
    }
    for (const char* k : {"door", "timingDoor", "gate", "mucus"}) EXPECT_GE(kinds[k], k == std::string("gate") ? 2 : 1) << k;
}

}  // namespace
}  // namespace vt
