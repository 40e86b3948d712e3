// The seeker's scope: who is caught, who counters, and how hider scopes
// claim caged hiders for a rescue.

#include <gtest/gtest.h>

#include <cmath>

#include "ai_scene.h"

namespace vt {
namespace {

using aitest::AIScene;

// Feet of a point `dist` from the origin, `deg` degrees clockwise from +Z seen from above.
Vec3 Around(float deg, float dist) {
    // The angle is worked out in double and narrowed at the end, because positions at 45 and 45.01
    // degrees differ by about 0.00035 units at distance 2. Sine goes to x and cosine to z, so 0
    // degrees is +Z and 90 is +X.
    const double r = static_cast<double>(deg) * 3.14159265358979323846 / 180.0;
    return Vec3(static_cast<float>(std::sin(r) * dist), 0.f, static_cast<float>(std::cos(r) * dist));
}

TEST(RangeDetectionCatch, CatchesWithinFortyFiveDegreesAndNoneBeyond) {
    struct Case {
        float seekerYaw, offset;
        bool caught;
    };
    // Offsets count from the seeker's facing, and the hider is placed at the sum: yaw 30 with
    // offset 45 puts it at 75 degrees, still caught. The edge belongs to the sector on both sides,
    // while a hundredth of a degree more falls outside.
    const Case cases[] = {
        {0, 0, true},      {0, 45, true},      {0, 45.01f, false}, {0, -45, true}, {0, -45.01f, false},
        {30, 45, true},    {30, 45.01f, false}, {-120, -44.99f, true}, {0, 90, false}, {0, 180, false},
    };
    for (const Case& c : cases) {
        AIScene s;
        SeekerAI* seeker = s.Seeker(Vec3(0), c.seekerYaw);
        HiderAI* hider = s.Hider(Around(c.seekerYaw + c.offset, 2.f));
        s.Run(5.5f);
        EXPECT_EQ(hider->isBeCaught, c.caught) << "yaw " << c.seekerYaw << " offset " << c.offset;
        if (c.caught) {
            EXPECT_EQ(hider->gameObject().layer(), profile::kLayerCaughtHider);
            EXPECT_EQ(hider->tag(), profile::kTagHiderBeCaught);
        }
        (void)seeker;
    }
}

TEST(RangeDetectionCatch, NothingIsCaughtBeforeTheScopeStartsCatching) {
    AIScene s;
    s.Seeker(Vec3(0));
    HiderAI* hider = s.Hider(Vec3(0, 0, 1.5f));
    // The hider stands in plain view all along, so time alone decides: not yet at 4.9 s, caught by
    // 5.2 s.
    s.Run(4.9f);
    EXPECT_FALSE(hider->isBeCaught);
    s.Run(0.3f);
    EXPECT_TRUE(hider->isBeCaught);
}

TEST(RangeDetectionCatch, WallsBlockUnlessPenetrateAndCaughtHidersDoNot) {
    struct Case {
        const char* what;
        bool wall, penetrate, caughtInFront;
        bool caught;
    };
    // The wall and the caught hider both stand on the straight line to the hider at distance 2, so
    // they test what the sight check stops at: a wall unless isPenetrate is set, but not a body on
    // the caught layer.
    const Case cases[] = {
        {"open ground", false, false, false, true},
        {"behind a wall", true, false, false, false},
        {"behind a wall, penetrate", true, true, false, true},
        {"behind a caught hider", false, false, true, true},
    };
    for (const Case& c : cases) {
        AIScene s;
        SeekerAI* seeker = s.Seeker(Vec3(0));
        if (c.wall) s.Wall(Vec3(0, 0.5f, 1.0f), Vec3(2, 1, 0.2f));
        HiderAI* front = nullptr;
        if (c.caughtInFront) {
            front = s.Hider(Vec3(0, 0, 1.0f), "HiderFront");
        }
        HiderAI* hider = s.Hider(Vec3(0, 0, 2.0f));
        if (c.penetrate) seeker->isPenetrate = true;
        if (front) {
            s.Run(0.1f);
            front->BeCaught();  // caged on layer 11 before catching starts
        }
        s.Run(5.5f);
        EXPECT_EQ(hider->isBeCaught, c.caught) << c.what;
    }
}

TEST(RangeDetectionCatch, InvincibleHiderIsNeitherCaughtNorCounters) {
    AIScene s;
    SeekerAI* seeker = s.Seeker(Vec3(0));
    HiderAI* hider = s.Hider(Vec3(0, 0, 1.5f));
    s.Run(0.1f);
    // Both flags are set to pin down which wins: were the counter looked at first, the seeker
    // would end up stunned.
    hider->isInvincible = true;
    hider->isCounter = true;
    s.Run(5.5f);
    EXPECT_FALSE(hider->isBeCaught);
    EXPECT_FALSE(seeker->isBeCounter);
}

TEST(RangeDetectionCatch, SeekerWalkingToAPropCatchesNoAIHider) {
    AIScene s;
    SeekerAI* seeker = s.Seeker(Vec3(0));
    HiderAI* hider = s.Hider(Vec3(0, 0, 1.5f));
    s.engine.BeginBuild();
    GameObject* prop = s.engine.CreateObject("Prop");
    prop->SetTag(profile::kTagProp);
    prop->transform().SetPosition(Vec3(2, 0.45f, 0));
    auto* t = prop->AddComponent<SphereCollider>();
    t->isTrigger = true;
    t->radius = 0.3f;
    s.engine.EndBuild();
    // The hider is dead ahead and would be caught at 5 s, so its escape comes from isClosingProp.
    // The prop lies 2 units to the side, and the seeker, without an agent to carry it there, is
    // still on its way after 5.5 s.
    s.Run(5.5f);
    EXPECT_TRUE(seeker->isClosingProp);
    EXPECT_EQ(seeker->prop.get(), prop);
    EXPECT_FALSE(hider->isBeCaught);
    // Someone else takes the prop: the seeker forgets it and catches again.
    prop->SetActive(false);
    s.Run(0.2f);
    EXPECT_FALSE(seeker->isClosingProp);
    EXPECT_TRUE(hider->isBeCaught);
}

TEST(RangeDetectionCounter, CounterStunsTheSeekerThreeSecondsInAPooledCage) {
    AIScene s;
    SeekerAI* seeker = s.Seeker(Vec3(0));
    HiderAI* hider = s.Hider(Vec3(0, 0, 1.5f));
    s.Run(0.1f);
    hider->isCounter = true;
    // Stops on the frame the stun begins, which gives stunAt its meaning: the later 3 s check is
    // measured from there and not from the fixed 5 s start.
    ASSERT_TRUE(s.RunUntil([&] { return seeker->isBeCounter; }, 6.f));
    const float stunAt = s.now();
    EXPECT_FALSE(hider->isBeCaught);
    ASSERT_TRUE(seeker->cage);
    GameObject* cage = seeker->cage.get();
    EXPECT_EQ(cage->name(), profile::kCagePath);
    EXPECT_EQ(cage->transform().parent(), &seeker->transform());
    EXPECT_NEAR(cage->transform().position().y, seeker->transform().position().y - 0.45f, 1e-4f);
    EXPECT_FALSE(seeker->coneOfSightPoint->activeSelf());
    EXPECT_FALSE(seeker->coneOfSight->activeSelf());

    // The hider is still in sight with its counter buff: the stun is not stacked.
    hider->isCounter = false;
    ASSERT_TRUE(s.RunUntil([&] { return !seeker->isBeCounter; }, 4.f));
    EXPECT_NEAR(s.now() - stunAt, 3.f, 0.05f);
    EXPECT_FALSE(cage->activeSelf());  // back in the pool
    EXPECT_TRUE(seeker->coneOfSightPoint->activeSelf());
    // Once free the seeker catches the hider whose buff has ended, and the
    // pool hands the seeker's cage out again for it.
    s.Run(0.2f);
    EXPECT_TRUE(hider->isBeCaught);
    EXPECT_EQ(hider->cage.get(), cage);
}

// Hider scopes meeting a caged hider.
class RescueClaim : public ::testing::Test {
protected:
    void SetUp() override {
        caged = s.Hider(Vec3(0), "HiderCaged");
        s.Run(0.1f);
        caged->BeCaught();
    }
    AIScene s;
    HiderAI* caged = nullptr;
};

TEST_F(RescueClaim, FirstClaimerOwnsTheCageUntilItIsCaught) {
    HiderAI* first = s.Hider(Vec3(1.0f, 0, 0), "HiderFirst");
    // The second hider is made after the first has had time to claim; both stand 1 unit away, so
    // order decides and not distance. The claim is kept on both sides: the caged hider holds the
    // claimer's scope object, the claimer holds the caged hider's object.
    s.Run(0.1f);
    HiderAI* second = s.Hider(Vec3(-1.0f, 0, 0), "HiderSecond");
    s.Run(0.1f);
    EXPECT_TRUE(caged->isBeHelping);
    EXPECT_EQ(caged->helpHiderScope.get(), first->scope.get());
    EXPECT_TRUE(first->isClosing);
    EXPECT_EQ(first->beHelpHider.get(), &caged->gameObject());
    EXPECT_FALSE(second->isClosing);

    // Caught on the way: the claim is released and the other hider takes it on.
    first->BeCaught();
    // Checked before another frame runs, so BeCaught itself must undo the claim on the caged
    // hider, on the rescuer and in its scope. A claim left standing on the caged hider would keep
    // the second hider from taking over.
    EXPECT_FALSE(caged->isBeHelping);
    EXPECT_FALSE(first->isClosing);
    EXPECT_FALSE(first->scope->GetComponent<RangeDetection>()->isClosing);
    s.Run(0.1f);
    EXPECT_TRUE(second->isClosing);
    EXPECT_EQ(caged->helpHiderScope.get(), second->scope.get());
}

TEST_F(RescueClaim, SeekerWithinFiveUnitsKeepsRescuersAway) {
    // At 4.5 units the seeker is within the 5 unit limit, and facing away it cannot catch the
    // rescuer and spoil the result. At 5.2 the limit no longer holds, and the rescuer, standing
    // where it was, must claim without being created anew.
    SeekerAI* seeker = s.Seeker(Vec3(0, 0, -4.5f), 180.f);  // facing away from the cage
    s.Run(0.1f);
    // The caged hider found no seeker when it started; it looks again now.
    caged->seeker = &seeker->gameObject();
    HiderAI* rescuer = s.Hider(Vec3(1.0f, 0, 0), "HiderRescuer");
    s.Run(0.2f);
    EXPECT_TRUE(caged->isSeekerNear);
    EXPECT_FALSE(rescuer->isClosing);
    EXPECT_FALSE(caged->isBeHelping);
    // The seeker walks off beyond 5 units.
    seeker->transform().SetPosition(Vec3(0, 0.45f, -5.2f));
    s.Run(0.2f);
    EXPECT_FALSE(caged->isSeekerNear);
    EXPECT_TRUE(rescuer->isClosing);
}

TEST_F(RescueClaim, RescueTakesTheStoredTimeAndFreesTheCagedHider) {
    struct Case {
        float stored;
    };
    for (Case c : {Case{2.f}, Case{1.f}}) {
        AIScene s2;
        // The time is stored before the hiders exist, so it is in place when they start; each case
        // needs its own scene for that rather than the fixture's.
        Prefs::Of(s2.engine).SetFloat(profile::kRescueTime, c.stored);
        HiderAI* m = s2.Hider(Vec3(0), "HiderCaged");
        s2.Run(0.1f);
        m->BeCaught();
        GameObject* cage = m->cage.get();
        ASSERT_NE(cage, nullptr);
        // Close enough to switch from walking to rescuing at once (no agents here).
        HiderAI* r = s2.Hider(Vec3(0.4f, 0, 0), "HiderRescuer");
        // isRescuing with isStartRescue already cleared marks the timed part of the rescue, so
        // startedAt leaves out the approach.
        ASSERT_TRUE(s2.RunUntil([&] { return r->isRescuing && !r->isStartRescue; }, 1.f));
        const float startedAt = s2.now();
        EXPECT_EQ(r->rescueTime, c.stored);
        EXPECT_EQ(r->gameObject().layer(), profile::kLayerExposedHider);
        EXPECT_EQ(r->GetComponent<Rigidbody>()->constraints, kFreezeAll);
        EXPECT_EQ(m->GetComponent<Rigidbody>()->constraints, kFreezeAll);
        auto* bar = m->GetComponent<RescueSlider>();
        EXPECT_GT(bar->rescueTime, 0.f);
        ASSERT_TRUE(s2.RunUntil([&] { return !m->isBeCaught; }, c.stored + 1.f));
        EXPECT_NEAR(s2.now() - startedAt, c.stored, 0.05f) << "stored " << c.stored;
        EXPECT_EQ(m->tag(), profile::kTagHider);
        EXPECT_EQ(m->gameObject().layer(), profile::kLayerHiddenHider);
        EXPECT_FALSE(m->isBeHelping);
        EXPECT_FALSE(cage->activeSelf());
        EXPECT_FALSE(r->isRescuing);
        EXPECT_FALSE(r->scope->GetComponent<RangeDetection>()->isRescuing);
        EXPECT_EQ(r->gameObject().layer(), profile::kLayerHiddenHider);
    }
}

TEST_F(RescueClaim, RescuerCaughtMidRescueLeavesTheHiderCaged) {
    HiderAI* r = s.Hider(Vec3(0.4f, 0, 0), "HiderRescuer");
    ASSERT_TRUE(s.RunUntil([&] { return r->isRescuing && !r->isStartRescue; }, 1.f));
    r->BeCaught();
    EXPECT_FALSE(caged->isBeHelping);
    // Longer than the 2 s that the player's rescue further down takes with no stored value, so a
    // rescue still counting down would have freed the hider by now.
    s.Run(2.5f);
    EXPECT_TRUE(caged->isBeCaught);
    EXPECT_EQ(caged->tag(), profile::kTagHiderBeCaught);
}

}  // namespace
}  // namespace vt

namespace vt {
namespace {

TEST(RangeDetectionPlayer, AISeekerCatchesThePlayerEvenOnItsWayToAProp) {
    for (bool toProp : {false, true}) {
        AIScene s;
        GameScene* match = s.MatchController();
        SeekerAI* seeker = s.Seeker(Vec3(0));
        PlayerControler* player = s.Player(Vec3(0, 0, 1.5f));
        s.Run(0.1f);
        ASSERT_EQ(player->name(), profile::kPlayer);
        ASSERT_EQ(player->tag(), profile::kTagHider);
        if (toProp) {
            // Set by hand with a marker about 28 units off, so the seeker is still bound for the
            // prop when catching starts. AI hiders are spared in this state, as tested above; the
            // player is not.
            seeker->isClosingProp = true;
            seeker->prop = s.Marker(Vec3(20, 0.45f, 20), profile::kTagProp, "PropFar");
        }
        s.Run(5.3f);
        EXPECT_TRUE(player->isBeCaught) << "to prop " << toProp;
        EXPECT_EQ(player->tag(), profile::kTagHiderBeCaught);
        EXPECT_EQ(match->catchNum, 1);
    }
}

TEST(RangeDetectionPlayer, CounteringPlayerStunsTheAISeeker) {
    AIScene s;
    SeekerAI* seeker = s.Seeker(Vec3(0));
    PlayerControler* player = s.Player(Vec3(0, 0, 1.5f));
    s.Run(0.1f);
    player->isCounter = true;
    // 5.4 s in all: the stun begins at about 5 s and lasts 3 s, so the checks look at the seeker
    // while it still runs.
    s.Run(5.3f);
    EXPECT_TRUE(seeker->isBeCounter);
    EXPECT_FALSE(player->isBeCaught);
}

TEST(RangeDetectionPlayer, AIHiderRescuesTheCagedPlayerAfterTheStoredTime) {
    AIScene s;
    GameScene* match = s.MatchController();
    PlayerControler* player = s.Player(Vec3(0));
    s.Run(0.1f);
    player->PlayerBeCaught();
    EXPECT_EQ(match->catchNum, 1);
    GameObject* cage = player->cage.get();
    ASSERT_NE(cage, nullptr);
    HiderAI* r = s.Hider(Vec3(0.4f, 0, 0), "HiderRescuer");
    ASSERT_TRUE(s.RunUntil([&] { return r->isRescuing && !r->isStartRescue; }, 1.f));
    EXPECT_TRUE(player->isBeHelping);
    EXPECT_EQ(player->helpHiderScope.get(), r->scope.get());
    const float startedAt = s.now();
    ASSERT_TRUE(s.RunUntil([&] { return !player->isBeCaught; }, 3.f));
    EXPECT_NEAR(s.now() - startedAt, 2.f, 0.05f);
    EXPECT_EQ(player->tag(), profile::kTagHider);
    EXPECT_EQ(player->gameObject().layer(), profile::kLayerHiddenHider);
    // With rotation alone frozen the freed player can move again; a full freeze left over would
    // hold it in place although its tag and layer say it is free.
    EXPECT_EQ(player->GetComponent<Rigidbody>()->constraints, kFreezeRotation);
    EXPECT_FALSE(player->isBeHelping);
    EXPECT_FALSE(cage->activeSelf());
    EXPECT_EQ(match->catchNum, 0);
}

TEST(RangeDetectionCount, CatchAndRescueMoveTheMatchCount) {
    AIScene s;
    GameScene* match = s.MatchController();
    HiderAI* m = s.Hider(Vec3(0), "HiderCaged");
    s.Run(0.1f);
    m->BeCaught();
    EXPECT_EQ(match->catchNum, 1);
    HiderAI* r = s.Hider(Vec3(0.4f, 0, 0), "HiderRescuer");
    // The rescuer starts within reach, so 3 s covers the 2 s rescue with room to spare; the count
    // must then come back to 0 and not just stop growing.
    ASSERT_TRUE(s.RunUntil([&] { return !m->isBeCaught; }, 3.f));
    EXPECT_EQ(match->catchNum, 0);
    (void)r;
}

}  // namespace
}  // namespace vt

namespace vt {
namespace {

// The player as seeker: a wall hides an AI hider unless the penetrate buff
// runs, and a countering hider cages the player for 3 s instead.
TEST(RangeDetectionPlayerSeeker, WallsBlockUnlessPenetrateAndACounterStunsThePlayer) {
    struct Case {
        const char* what;
        bool wall, penetrate, counter;
        bool caught, stunned;
    };
    const Case cases[] = {
        {"open ground", false, false, false, true, false},
        {"behind a wall", true, false, false, false, false},
        {"behind a wall, penetrate", true, true, false, true, false},
        {"countering hider", false, false, true, false, true},
    };
    for (const Case& c : cases) {
        AIScene s;
        // The identity is stored before the player is created because it decides the role; the tag
        // check below confirms it took, as a hider would make the cases meaningless.
        Prefs::Of(s.engine).SetString(profile::kPlayerIdentity, profile::kSeeker);
        PlayerControler* player = s.Player(Vec3(0));
        if (c.wall) s.Wall(Vec3(0, 0.5f, 1.0f), Vec3(2, 1, 0.2f));
        HiderAI* hider = s.Hider(Vec3(0, 0, 2.0f));
        s.Run(0.1f);
        ASSERT_EQ(player->tag(), profile::kTagSeeker) << c.what;
        hider->isCounter = c.counter;
        s.Run(4.8f);
        // Called at 4.9 s, just ahead of the 5 s start, so the buff is running when catching
        // begins.
        if (c.penetrate) player->PlayerPenetrate();
        // The result is ignored since behind a plain wall neither event comes and the full second
        // passes. Otherwise it stops on the event, so the stun can be timed from the lines below.
        s.RunUntil([&] { return hider->isBeCaught || player->isBeCounter; }, 1.f);  // catching starts at 5 s
        EXPECT_EQ(hider->isBeCaught, c.caught) << c.what;
        EXPECT_EQ(player->isBeCounter, c.stunned) << c.what;
        if (c.stunned) {
            ASSERT_TRUE(player->cage) << c.what;
            EXPECT_EQ(player->cage->name(), profile::kCagePath);
            // Ends the counter so that on release the player is not stunned afresh by the hider
            // still in view.
            hider->isCounter = false;
            const float at = s.now();
            ASSERT_TRUE(s.RunUntil([&] { return !player->isBeCounter; }, 4.f));
            EXPECT_NEAR(s.now() - at, 3.f, 0.1f);
        }
    }
}

}  // namespace
}  // namespace vt
