// The AI hider: its show cycle, roaming away from the seeker's nearest area
// point, movement gates, speeds, and what being caught does.

#include <gtest/gtest.h>

#include <vector>

#include "ai_scene.h"
#include "engine/animation/animation.h"

namespace vt {
namespace {

using aitest::AIScene;

// Steps 40 simulated seconds frame by frame and records each stretch of frames spent on the
// exposed layer as a span, then checks the spans' lengths and spacing. Three seeds vary the random
// delays, so the bounds must hold for more than one sequence.
TEST(HiderAIShow, HiddenOnNineShownOnTenForPointThreeEveryFourToSixSeconds) {
    for (uint64_t seed : {1u, 2u, 3u}) {
        AIScene s(false, seed);
        HiderAI* h = s.Hider(Vec3(0));
        struct Span {
            float from, to;
        };
        std::vector<Span> shown;
        bool wasShown = false;
        for (int f = 0; f < 40 * 60; ++f) {
            s.engine.Frame(1.f / 60.f);
            const int layer = h->gameObject().layer();
            EXPECT_TRUE(layer == profile::kLayerHiddenHider || layer == profile::kLayerExposedHider);
            // The name label is a separate object, so it has to change layer in the same frame as
            // the body.
            EXPECT_EQ(h->hiderName->layer(), layer);
            const bool isShown = layer == profile::kLayerExposedHider;
            // A span opens with both ends equal and the next line stretches it on each shown
            // frame. Its length therefore runs from the first to the last shown frame, which is
            // why the 0.3 s check allows about two frames (0.04 s).
            if (isShown && !wasShown) shown.push_back({s.now(), s.now()});
            if (isShown) shown.back().to = s.now();
            wasShown = isShown;
        }
        // Even the slowest cycle gives five shows: 11, 17, 23, 29 and 35 s all fall within the 40
        // s run.
        ASSERT_GE(shown.size(), 5u) << "seed " << seed;
        // Catching starts 5 s in; the first show follows 4 to 6 s later.
        EXPECT_GE(shown[0].from, 9.f - 0.05f);
        EXPECT_LE(shown[0].from, 11.f + 0.05f);
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_NEAR(shown[i].to - shown[i].from, 0.3f, 0.04f) << "show " << i;
            if (i == 0) continue;
            // Gaps run from start to start, so the 0.3 s show counts towards the 4 to 6 s.
            const float gap = shown[i].from - shown[i - 1].from;
            EXPECT_GE(gap, 4.f - 0.05f) << "show " << i;
            EXPECT_LE(gap, 6.f + 0.05f) << "show " << i;
        }
    }
}

// The catch at 5.5 s comes before the first show is due, and the run goes on to 20.5 s, well past
// it. A show or hide still pending would overwrite the caught layer.
TEST(HiderAIShow, ACaughtHiderNeitherShowsNorHides) {
    AIScene s;
    HiderAI* h = s.Hider(Vec3(0));
    s.Run(5.5f);
    h->BeCaught();
    s.Run(15.f);
    EXPECT_EQ(h->gameObject().layer(), profile::kLayerCaughtHider);
}

class HiderAIRoam : public ::testing::Test {
protected:
    HiderAIRoam() : s(true) {
        s.Floor(40.f);
        // The tests name these corners by index, and ties go to the earlier one, so the order
        // matters: 0 is (-10, -10), 1 is (10, -10), 2 is (-10, 10) and 3 is (10, 10).
        points = {s.AreaPoint(Vec3(-10, 0, -10)), s.AreaPoint(Vec3(10, 0, -10)), s.AreaPoint(Vec3(-10, 0, 10)),
                  s.AreaPoint(Vec3(10, 0, 10))};
        s.EscapePoints();
    }
    AIScene s;
    std::vector<GameObject*> points;
};

TEST_F(HiderAIRoam, NearestPointToTheSeekerIsAvoidedEarliestOnTies) {
    SeekerAI* seeker = s.Seeker(Vec3(-10, 0, 0));  // as near to points 0 and 2
    HiderAI* h = s.Hider(Vec3(0));
    s.Run(0.05f);
    // Despite its name, ChooseFarthest returns the area point nearest the seeker, the one
    // RandomTarget must leave out. Points 0 and 2 are both 10 units away here.
    EXPECT_EQ(h->ChooseFarthest(), points[0]);
    for (int i = 0; i < 200; ++i) EXPECT_NE(h->RandomTarget(), points[0]);
    // No frame runs after this move, so the choice must come from the seeker's current position,
    // not a stored one.
    seeker->transform().SetPosition(Vec3(9, 0.45f, 9));
    EXPECT_EQ(h->ChooseFarthest(), points[3]);
}

TEST_F(HiderAIRoam, MovesOnlyFromPointTwoSecondsAndRetargetsEveryTwoSecondsOfRoaming) {
    // A motionless marker 1 unit from point 0 keeps that point the avoided one for the whole run.
    s.Marker(Vec3(-10, 0.45f, -9), profile::kTagSeeker, "SeekerStill");
    HiderAI* h = s.Hider(Vec3(0));
    const Vec3 start = h->transform().position();
    s.Run(0.15f);
    EXPECT_FALSE(h->isHideStart);
    EXPECT_EQ(h->transform().position(), start);
    EXPECT_FALSE(h->hiderNav->enabled());
    s.Run(0.1f);
    EXPECT_TRUE(h->isHideStart);
    EXPECT_TRUE(h->hiderNav->enabled());
    // Re-targets land away from the seeker's corner (each within 4 units of a point).
    int retargets = 0;
    Ref<GameObject> last = h->target;
    std::optional<Vec3> lastDest = h->hiderNav->destination();
    for (int f = 0; f < 20 * 60; ++f) {
        s.engine.Frame(1.f / 60.f);
        const auto dest = h->hiderNav->destination();
        // Picks are counted by a changed destination, not a changed target, because the same point
        // can be picked twice running with a different spot near it. At one per 2 s, 20 s gives
        // about 10.
        if (dest && (!lastDest || *dest != *lastDest)) {
            ++retargets;
            ASSERT_TRUE(h->target);
            EXPECT_NE(h->target.get(), points[0]);
        }
        lastDest = dest;
    }
    // One pick per 2 s of roaming while the seeker's nearest point stays the same.
    EXPECT_GE(retargets, 9);
    EXPECT_LE(retargets, 11);
    EXPECT_GT(Distance(h->transform().position(), start), 1.f);
}

TEST_F(HiderAIRoam, StopsAtTheMatchEndAndRunsAgainInExtraTime) {
    s.engine.BeginBuild();
    auto* clock = s.engine.CreateObject(profile::kGameCountdown)->AddComponent<GameCountdown>();
    clock->SetEnabled(false);  // driven by hand here
    s.engine.EndBuild();
    HiderAI* h = s.Hider(Vec3(0));
    s.Run(1.f);
    clock->isGameEnd = true;
    s.Run(0.1f);
    EXPECT_TRUE(h->isGameEnd);
    EXPECT_FALSE(h->hiderNav->enabled());
    const Vec3 stopped = h->transform().position();
    s.Run(1.f);
    EXPECT_EQ(h->transform().position(), stopped);  // over means over, until...
    clock->isGameEnd = false;  // ...extra time for the player: the match goes on
    s.Run(3.f);
    EXPECT_FALSE(h->isGameEnd);
    EXPECT_TRUE(h->hiderNav->enabled());
    EXPECT_NE(h->transform().position(), stopped);
}

// A lone point is also the seeker's nearest, so avoiding it would leave nothing to choose; the
// hider must take it anyway. With no points, the expected target is null.
TEST(HiderAIRoamFew, FewerThanTwoAreaPointsNeitherHangsNorRoamsNowhere) {
    for (int count : {0, 1}) {
        AIScene s(true);
        s.Floor(20.f);
        GameObject* only = count ? s.AreaPoint(Vec3(5, 0, 5)) : nullptr;
        s.EscapePoints();
        s.Seeker(Vec3(-5, 0, -5));
        HiderAI* h = s.Hider(Vec3(0));
        s.Run(3.f);
        EXPECT_EQ(h->target.get(), only) << count << " points";
    }
}

// The effects add up: base 4, mucus -1, speed buff +2. That gives 3 in mucus, 5 with both, 6 with
// the buff alone and 4 once it runs out.
TEST(HiderAISpeed, SpeedBuffAndMucusCombineAndMucusIsIgnoredWhileCaught) {
    AIScene s(true);
    s.Floor(20.f);
    HiderAI* h = s.Hider(Vec3(0));
    s.engine.BeginBuild();
    GameObject* mucus = s.engine.CreateObject("Mucus");
    mucus->SetTag(profile::kTagMucus);
    mucus->transform().SetPosition(Vec3(0, 0.1f, 0));
    auto* zone = mucus->AddComponent<BoxCollider>();
    zone->isTrigger = true;
    zone->size = Vec3(2, 0.2f, 2);
    s.engine.EndBuild();
    // The hider starts at the zone's centre and barely moves in 0.3 s, so it is still inside the
    // zone, which reaches 1 unit each way.
    s.Run(0.3f);
    EXPECT_TRUE(h->isInMucus);
    EXPECT_FLOAT_EQ(h->hiderSpeed, 3.f);
    h->HiderSpeedUp();
    EXPECT_FLOAT_EQ(h->hiderNav->speed, 5.f);
    h->HiderInvincible();  // refused: one buff at a time
    EXPECT_FALSE(h->isInvincible);
    mucus->SetActive(false);  // leaving the zone
    s.Run(0.1f);
    EXPECT_FALSE(h->isInMucus);
    EXPECT_FLOAT_EQ(h->hiderNav->speed, 6.f);
    s.Run(5.f);
    EXPECT_FALSE(h->isSpeedUp);
    EXPECT_FLOAT_EQ(h->hiderNav->speed, 4.f);
    EXPECT_FALSE(h->isBuffExist);

    h->BeCaught();
    mucus->SetActive(true);
    s.Run(0.2f);
    EXPECT_FALSE(h->isInMucus);
    EXPECT_FLOAT_EQ(h->hiderNav->speed, 0.f);
}

TEST(HiderAICaught, CaughtHiderIsCagedStillAndCountedOnce) {
    AIScene s(true);
    s.Floor(20.f);
    HiderAI* h = s.Hider(Vec3(0));
    s.Run(0.5f);
    h->BeCaught();
    // No frame runs between the catch and these checks, so BeCaught itself must attach the cage
    // and stop the agent.
    GameObject* cage = h->cage.get();
    ASSERT_NE(cage, nullptr);
    EXPECT_EQ(cage->transform().parent(), &h->transform());
    EXPECT_NEAR(cage->transform().position().y, h->transform().position().y - 0.45f, 1e-4f);
    EXPECT_FALSE(h->hiderNav->enabled());
    h->BeCaught();  // a second catch changes nothing
    EXPECT_EQ(h->cage.get(), cage);
    EXPECT_EQ(s.pool->pooldic[profile::kCagePath].size(), 0u);
}

}  // namespace
}  // namespace vt
