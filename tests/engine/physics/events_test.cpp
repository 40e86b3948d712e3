// Trigger and contact events: the sequences a game relies on.

#include <gtest/gtest.h>

#include <functional>

#include "tests/engine/physics/physics_fixture.h"

namespace vt::test {
namespace {

using Log = std::vector<std::string>;

// A kinematic sphere walked into a trigger zone, left there, then taken
// out in one of several ways. The zone must see Enter, Stay on every step
// and exactly one Exit.
struct LeaveCase {
    const char* name;
    std::function<void(PhysicsFixture&, GameObject* mover, GameObject* zone)> leave;
    bool moverHearsExit;  // the mover's own components still get the Exit
};

class TriggerLeave : public ::testing::TestWithParam<LeaveCase> {};

TEST_P(TriggerLeave, EnterStayEveryStepThenOneExit) {
    PhysicsFixture f;
    GameObject* zone = f.Box("Zone", Vec3(0, 0.5f, 0), Vec3(2, 1, 2), true);
    GameObject* mover = f.engine.CreateObject("Mover");
    mover->transform().SetPosition(Vec3(-3, 0.5f, 0));
    mover->AddComponent<Rigidbody>()->isKinematic = true;
    mover->AddComponent<SphereCollider>()->radius = 0.25f;
    f.Listen(zone);
    f.Listen(mover);

    f.Step();
    EXPECT_TRUE(f.log.empty());
    mover->transform().SetPosition(Vec3(0, 0.5f, 0));
    f.Step();
    EXPECT_EQ(f.log, (Log{"Zone:Enter:Mover", "Mover:Enter:Zone", "Zone:Stay:Mover", "Mover:Stay:Zone"}));
    f.log.clear();
    f.Step(3);
    EXPECT_EQ(f.log.size(), 6u);
    for (auto& l : f.log) EXPECT_NE(l.find(":Stay:"), std::string::npos) << l;
    f.log.clear();

    GetParam().leave(f, mover, zone);
    f.Step(2);
    Log expected{"Zone:Exit:Mover"};
    if (GetParam().moverHearsExit) expected.push_back("Mover:Exit:Zone");
    EXPECT_EQ(f.log, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, TriggerLeave,
    ::testing::Values(
        LeaveCase{"walkOut", [](PhysicsFixture&, GameObject* m, GameObject*) { m->transform().SetPosition(Vec3(3, 0.5f, 0)); }, true},
        LeaveCase{"deactivate", [](PhysicsFixture&, GameObject* m, GameObject*) { m->SetActive(false); }, false},
        LeaveCase{"destroy", [](PhysicsFixture& f, GameObject* m, GameObject*) { f.engine.Destroy(m); }, false},
        LeaveCase{"disableCollider",
                  [](PhysicsFixture&, GameObject* m, GameObject*) { m->GetComponent<Collider>()->SetEnabled(false); },
                  true},
        LeaveCase{"destroyCollider",
                  [](PhysicsFixture& f, GameObject* m, GameObject*) { f.engine.Destroy(m->GetComponent<Collider>()); },
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TriggerEvents, ZoneSwitchedOffTellsTheActorItLeft) {
    PhysicsFixture f;
    GameObject* zone = f.Box("Mucus", Vec3(0, 0.5f, 0), Vec3(2, 1, 2), true);
    GameObject* actor = f.Actor("Actor", Vec3(0, 0.45f, 0), true);
    f.Listen(actor);
    f.Step();
    f.log.clear();
    zone->SetActive(false);
    EXPECT_EQ(f.log, (Log{"Actor:Exit:Mucus"}));  // at once, not a step later
    f.log.clear();
    f.Step(2);
    EXPECT_TRUE(f.log.empty());
    zone->SetActive(true);
    f.Step();
    EXPECT_EQ(f.log, (Log{"Actor:Enter:Mucus", "Actor:Stay:Mucus"}));
}

TEST(TriggerEvents, ScopeOnAChildReportsToTheActorToo) {
    PhysicsFixture f;
    GameObject* actor = f.Actor("Seeker", Vec3(0, 0.45f, 0), true);
    GameObject* scope = f.engine.CreateObject("Scope");
    scope->transform().SetParent(&actor->transform(), false);
    auto* ball = scope->AddComponent<SphereCollider>();
    ball->isTrigger = true;
    ball->radius = 2.5f / 12.f;
    scope->transform().SetLocalScale(Vec3(12, 10, 12));
    GameObject* hider = f.Actor("Hider", Vec3(2.0f, 0.45f, 0), true);
    f.Listen(actor);
    f.Listen(scope);
    f.Listen(hider);

    f.Step();
    // The scope never pairs with its own actor's capsule; it sees the hider
    // 2 units away because its radius grew with the scale to 2.5.
    EXPECT_EQ(f.log, (Log{"Scope:Enter:Hider", "Seeker:Enter:Hider", "Hider:Enter:Scope", "Scope:Stay:Hider",
                          "Seeker:Stay:Hider", "Hider:Stay:Scope"}));
    EXPECT_EQ(ball->attachedRigidbody(), actor->GetComponent<Rigidbody>());

    // Shrinking the scope at run time ends the overlap.
    f.log.clear();
    scope->transform().SetLocalScale(Vec3(6, 6, 6));
    f.Step();
    EXPECT_EQ(f.log, (Log{"Scope:Exit:Hider", "Seeker:Exit:Hider", "Hider:Exit:Scope"}));
}

// The player's capsule and its scope both reach a coin in the same step;
// the first Enter takes (destroys) it, and the second must not take it again.
TEST(TriggerEvents, ACoinTakenInAStepIsNotReportedAgain) {
    struct Taker : Component {
        int taken = 0;
        void OnTriggerEnter(Collider& c) override {
            if (c.gameObject().name() != "Coin") return;
            ++taken;
            engine().Destroy(&c.gameObject());
        }
    };
    PhysicsFixture f;
    GameObject* player = f.Actor("Player", Vec3(0, 0.45f, 0), true);
    auto* taker = player->AddComponent<Taker>();
    GameObject* scope = f.engine.CreateObject("Scope");
    scope->transform().SetParent(&player->transform(), false);
    auto* ball = scope->AddComponent<SphereCollider>();
    ball->isTrigger = true;
    ball->radius = 2.f;
    GameObject* coin = f.engine.CreateObject("Coin");
    coin->transform().SetPosition(Vec3(0.3f, 0.5f, 0));
    auto* cc = coin->AddComponent<SphereCollider>();
    cc->isTrigger = true;
    cc->radius = 0.3f;
    f.Listen(player);
    f.Step();
    EXPECT_EQ(taker->taken, 1);
    EXPECT_EQ(f.engine.Find("Coin"), nullptr);
    // Both pairs end with the coin: the actor hears an Exit for each of its colliders.
    EXPECT_EQ(f.log, (Log{"Player:Enter:Coin", "Player:Exit:Coin", "Player:Exit:Coin"}));
}

// A handler may switch off or destroy a collider that still has events
// waiting in the same step: a switched-off one gets only its exits, a
// destroyed one gets nothing, and nothing reads freed memory.
TEST(TriggerEvents, ALaterEventOfTheStepSeesWhatAHandlerDid) {
    struct Remover : Component {
        GameObject* victim = nullptr;
        bool destroy = false;
        void OnTriggerEnter(Collider& c) override {
            if (c.gameObject().name() != "ZoneA" || !victim) return;
            if (destroy)
                engine().DestroyImmediate(victim);
            else
                victim->GetComponent<BoxCollider>()->SetEnabled(false);
            victim = nullptr;
        }
    };
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "switched off");
        PhysicsFixture f;
        GameObject* actor = f.Actor("Actor", Vec3(0, 0.45f, 0));
        f.Box("ZoneA", Vec3(0, 0.5f, 0), Vec3(2), true);
        GameObject* zoneB = f.Box("ZoneB", Vec3(0.5f, 0.5f, 0), Vec3(2), true);
        auto* remover = actor->AddComponent<Remover>();
        remover->victim = zoneB;
        remover->destroy = destroy;
        f.Listen(actor);
        f.Step(2);
        // Zone B's enter and stay were queued behind zone A's enter; only the
        // exit its switch-off sends at once (from inside the remover, before
        // the log hears zone A) reaches the actor.
        EXPECT_EQ(f.log, (Log{"Actor:Exit:ZoneB", "Actor:Enter:ZoneA", "Actor:Stay:ZoneA", "Actor:Stay:ZoneA"}));
    }
}

TEST(TriggerEvents, StaticZonesDoNotSeeWalls) {
    PhysicsFixture f;
    f.Floor();
    f.Box("Wall", Vec3(0, 1, 0), Vec3(1, 2, 1));
    GameObject* zone = f.Box("Zone", Vec3(0, 1, 0), Vec3(3, 3, 3), true);
    f.Listen(zone);
    f.Step(3);
    EXPECT_TRUE(f.log.empty());
}

TEST(TriggerEvents, OrderIsTheSameOnEveryRun) {
    auto run = [] {
        PhysicsFixture f;
        // Created in a scrambled order; events follow the colliders' ids.
        for (int i : {3, 0, 4, 1, 2}) {
            GameObject* z = f.Box("Z" + std::to_string(i), Vec3(0.2f * static_cast<float>(i), 0.5f, 0), Vec3(2, 1, 2), true);
            f.Listen(z);
        }
        for (int i : {1, 0}) f.Listen(f.Actor("A" + std::to_string(i), Vec3(0.5f * static_cast<float>(i), 0.45f, 0), true));
        f.Step(2);
        return f.log;
    };
    const Log first = run();
    ASSERT_EQ(first.size(), 2u * 2u * (10u + 10u) - 2u * 10u);  // enters once, stays twice, both sides
    EXPECT_EQ(first.front(), "Z3:Enter:A1");
    EXPECT_EQ(run(), first);
}

// A dynamic body pressed against a kinematic one keeps one contact.
TEST(CollisionEvents, BeginOnceWhilePressingEndOnLeaving) {
    PhysicsFixture f;
    f.Floor();
    GameObject* player = f.Actor("Player", Vec3(-1, 0.45f, 0));
    GameObject* caged = f.Actor("Caged", Vec3(0, 0.45f, 0), true, kFreezeAll);
    f.Listen(player);
    f.Listen(caged);
    f.Step(3);
    EXPECT_EQ(f.log, (Log{"Player:CollisionEnter:Floor"}));
    f.log.clear();
    for (int i = 0; i < 20; ++i) {
        player->transform().Translate(Vec3(0.08f, 0, 0));
        f.Step();
    }
    EXPECT_EQ(f.log, (Log{"Player:CollisionEnter:Caged", "Caged:CollisionEnter:Player"}));
    EXPECT_LE(player->transform().position().x, -0.6f + 1e-3f);  // pushed out, not through
    f.log.clear();
    player->transform().Translate(Vec3(-1, 0, 0));
    f.Step();
    EXPECT_EQ(f.log, (Log{"Player:CollisionExit:Caged", "Caged:CollisionExit:Player"}));
}

TEST(CollisionEvents, KinematicAgainstStaticIsSilent) {
    PhysicsFixture f;
    f.Floor();
    GameObject* ai = f.Actor("AI", Vec3(0, 0.45f, 0), true);
    f.Listen(ai);
    f.Step(3);
    EXPECT_TRUE(f.log.empty());
}

// The door of the level devices: open it is a trigger the actor walks
// through (and leaves), closed it is solid and stops the actor.
TEST(DoorCollider, TriggerLetsThroughSolidBlocks) {
    PhysicsFixture f;
    f.Floor();
    GameObject* door = f.Box("Door", Vec3(0, 1, 0), Vec3(0.2f, 2, 2), true);
    GameObject* player = f.Actor("Player", Vec3(-1.5f, 0.45f, 0));
    f.Listen(door);
    f.Step();
    f.log.clear();
    for (int i = 0; i < 40; ++i) {
        player->transform().Translate(Vec3(0.08f, 0, 0));
        f.Step();
    }
    EXPECT_GT(player->transform().position().x, 1.5f);
    ASSERT_GE(f.log.size(), 3u);
    EXPECT_EQ(f.log.front(), "Door:Enter:Player");
    EXPECT_EQ(f.log.back(), "Door:Exit:Player");

    // Close it and walk back: blocked on the far side.
    door->GetComponent<BoxCollider>()->isTrigger = false;
    f.log.clear();
    for (int i = 0; i < 40; ++i) {
        player->transform().Translate(Vec3(-0.08f, 0, 0));
        f.Step();
    }
    EXPECT_NEAR(player->transform().position().x, 0.1f + 0.3f, 0.02f);
    EXPECT_EQ(f.log, (Log{"Door:CollisionEnter:Player"}));
}

TEST(DoorCollider, ClosingOnAnActorInsideEndsTheTriggerPair) {
    PhysicsFixture f;
    f.Floor();
    GameObject* door = f.Box("Door", Vec3(0, 1, 0), Vec3(0.2f, 2, 2), true);
    GameObject* player = f.Actor("Player", Vec3(0.05f, 0.45f, 0));
    f.Listen(door);
    f.Step();
    f.log.clear();
    door->GetComponent<BoxCollider>()->isTrigger = false;
    f.Step();
    EXPECT_EQ(f.log, (Log{"Door:Exit:Player", "Door:CollisionEnter:Player"}));
    // Pushed out to the nearer side.
    EXPECT_NEAR(player->transform().position().x, 0.4f, 0.02f);
}

}  // namespace
}  // namespace vt::test
