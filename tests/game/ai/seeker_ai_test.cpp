// The AI seeker: waiting out the hide phase, alternating between hiders and
// area points, buffs, the match end, coins.

#include <gtest/gtest.h>

#include <vector>

#include "ai_scene.h"

namespace vt {
namespace {

using aitest::AIScene;

// Each test starts from a floor and three area points, 12 to 14 units from the origin, where the
// seeker is spawned. The fixture adds no hider itself: a test that wants a chase places hider
// markers before it spawns the seeker, so that they exist by the time it picks its first target.
class SeekerAITest : public ::testing::Test {
protected:
    SeekerAITest() : s(true) {
        s.Floor(40.f);
        for (Vec3 p : {Vec3(-10, 0, -10), Vec3(10, 0, -10), Vec3(0, 0, 12)}) s.AreaPoint(p);
    }
    AIScene s;
};

TEST_F(SeekerAITest, WaitsFiveSecondsThenChasesWithItsConeShown) {
    // Stand-in hiders that the seeker can chase but never catch (far away).
    s.Marker(Vec3(15, 0.45f, 15), profile::kTagHider, "HiderFar");
    // The marker is about 21 units away. At 2 units per second that is over ten seconds of
    // walking, far more than the 6.1 s this test runs.
    SeekerAI* seeker = s.Seeker(Vec3(0));
    const Vec3 start = seeker->transform().position();
    s.Run(0.1f);
    EXPECT_FALSE(seeker->coneOfSightPoint->activeSelf());
    EXPECT_FALSE(seeker->coneOfSight->activeSelf());
    // A target is picked during the hide phase already; only the chase and the cone wait.
    ASSERT_TRUE(seeker->target);
    // Brings the total to 4.9 s, just short of the five-second wait; the 0.2 s further down
    // crosses it at 5.1 s.
    s.Run(4.8f);
    EXPECT_FALSE(seeker->isCatchStart);
    EXPECT_EQ(seeker->transform().position(), start);
    s.Run(0.2f);
    EXPECT_TRUE(seeker->isCatchStart);
    EXPECT_TRUE(seeker->seekerNav->enabled());
    EXPECT_FLOAT_EQ(seeker->seekerNav->speed, 2.f);
    EXPECT_TRUE(seeker->coneOfSightPoint->activeSelf());
    EXPECT_TRUE(seeker->coneOfSight->activeSelf());
    s.Run(1.f);
    // At most 1.2 s at 2 units per second since catching began.
    const float walked = Distance(seeker->transform().position(), start);
    EXPECT_GT(walked, 1.f);
    EXPECT_LE(walked, 2.4f + 0.05f);
    // The label floats above the seeker without being its child.
    EXPECT_EQ(seeker->SeekerName->transform().parent(), nullptr);
    EXPECT_NEAR(seeker->SeekerName->transform().position().y, seeker->transform().position().y + 0.9f, 1e-4f);
}

TEST_F(SeekerAITest, AlternatesBetweenHidersAndAreaPoints) {
    s.Marker(Vec3(15, 0.45f, 15), profile::kTagHider, "HiderA");
    s.Marker(Vec3(-15, 0.45f, 15), profile::kTagHider, "HiderB");
    SeekerAI* seeker = s.Seeker(Vec3(0));
    s.Run(5.1f);
    seeker->UpdateHiders();  // the first call starts the cycle
    struct Change {
        float at;
        bool hider;
    };
    std::vector<Change> changes{{s.now(), true}};
    ASSERT_TRUE(seeker->target->CompareTag(profile::kTagHider));
    GameObject* last = seeker->target.get();
    // One minute of frames. A hider phase and an area-point phase last at most 6 + 8 = 14 s
    // together, so four full cycles fit, eight changes, and the minimum of six entries does not
    // depend on the random lengths.
    for (int f = 0; f < 60 * 60; ++f) {
        s.engine.Frame(1.f / 60.f);
        GameObject* t = seeker->target.get();
        const bool isHider = t->CompareTag(profile::kTagHider);
        // A re-pick may land on the same hider: count a change of kind only.
        if (t != last && isHider != changes.back().hider) changes.push_back({s.now(), isHider});
        last = t;
    }
    ASSERT_GE(changes.size(), 6u);
    for (size_t i = 1; i < changes.size(); ++i) {
        EXPECT_NE(changes[i].hider, changes[i - 1].hider);
        const float gap = changes[i].at - changes[i - 1].at;
        // The entry names the phase that begins, so the gap measures the one before it: an
        // area-point entry closes a hider phase. The 0.05 s of slack covers three frames.
        if (!changes[i].hider) {  // hider -> area point after 2 to 6 s
            EXPECT_GE(gap, 2.f - 0.05f) << i;
            EXPECT_LE(gap, 6.f + 0.05f) << i;
        } else {                  // area point -> hider after 5 to 8 s
            EXPECT_GE(gap, 5.f - 0.05f) << i;
            EXPECT_LE(gap, 8.f + 0.05f) << i;
        }
    }
}

TEST_F(SeekerAITest, NoHiderAtStartFallsBackToAnAreaPoint) {
    SeekerAI* seeker = s.Seeker(Vec3(0));
    s.Run(5.2f);
    ASSERT_TRUE(seeker->target);
    EXPECT_TRUE(seeker->target->CompareTag(profile::kTagAreaPoint));
    EXPECT_TRUE(seeker->seekerNav->destination().has_value());
}

TEST_F(SeekerAITest, BuffsOneAtATimeWithSpeedAndVisionValues) {
    SeekerAI* seeker = s.Seeker(Vec3(0));
    auto* cone = seeker->coneOfSightPoint->GetComponent<ConeOfSight>();
    s.Run(5.1f);
    seeker->SeekerVisionUp();
    EXPECT_EQ(seeker->coneOfSight->transform().localScale(), Vec3(16, 16, 0));
    EXPECT_EQ(seeker->scope->transform().localScale(), Vec3(16, 10, 16));
    // The fan widens from 12 to 16, so the range becomes 2.5 * 16 / 12, about 3.33; were it left
    // at 2.5, the seeker would see less far than the fan shows.
    EXPECT_FLOAT_EQ(cone->MaxDistance, 2.5f * 16.f / 12.f);  // the range grows with the drawn fan
    s.Run(2.f);
    seeker->SeekerSpeedUp();  // refused while the vision buff lasts
    EXPECT_FALSE(seeker->isSpeedUp);
    s.Run(3.1f);
    EXPECT_EQ(seeker->coneOfSight->transform().localScale(), Vec3(12, 12, 0));
    EXPECT_EQ(seeker->scope->transform().localScale(), Vec3(12, 10, 12));
    EXPECT_FLOAT_EQ(cone->MaxDistance, 2.5f);
    seeker->SeekerSpeedUp();
    EXPECT_FLOAT_EQ(seeker->seekerNav->speed, 4.f);
    s.Run(5.1f);
    EXPECT_FLOAT_EQ(seeker->seekerNav->speed, 2.f);
    seeker->SeekerPenetrate();
    EXPECT_TRUE(seeker->isPenetrate);
    s.Run(5.1f);
    EXPECT_FALSE(seeker->isPenetrate);
}

TEST_F(SeekerAITest, StunnedSeekerIgnoresMucusAndRestoresItsSpeed) {
    SeekerAI* seeker = s.Seeker(Vec3(0));
    s.Run(5.1f);
    seeker->SeekerSpeedUp();
    // The stun comes while the speed buff is running, so the speed must drop to 0 now and later
    // return to a sped-up value, not to the plain 2.
    seeker->SeekerBeCounter();
    EXPECT_FLOAT_EQ(seeker->seekerNav->speed, 0.f);
    s.engine.BeginBuild();
    GameObject* mucus = s.engine.CreateObject("Mucus");
    mucus->SetTag(profile::kTagMucus);
    mucus->transform().SetPosition(seeker->transform().position());
    auto* zone = mucus->AddComponent<BoxCollider>();
    zone->isTrigger = true;
    // Three units wide and centred on the seeker, which cannot move: it is inside the zone from
    // the start and stays there until the stun ends.
    zone->size = Vec3(3, 1, 3);
    s.engine.EndBuild();
    s.Run(1.f);
    EXPECT_FALSE(seeker->isInMucus);
    EXPECT_FLOAT_EQ(seeker->seekerNav->speed, 0.f);
    s.Run(2.1f);
    EXPECT_FALSE(seeker->isBeCounter);
    // Free again inside the mucus: the stay event slows the sped-up seeker to 3.
    s.Run(0.1f);
    EXPECT_TRUE(seeker->isInMucus);
    // 3.2 s after the speed-up the buff still runs, so mucus gives 3 here in place of 4.
    EXPECT_FLOAT_EQ(seeker->seekerNav->speed, 3.f);
}

TEST_F(SeekerAITest, MatchEndStopsTheAgentOnlyOnceTimeRunsAndExtraTimeResumes) {
    s.DressActors();
    s.engine.BeginBuild();
    auto* clock = s.engine.CreateObject(profile::kGameCountdown)->AddComponent<GameCountdown>();
    clock->SetEnabled(false);  // driven by hand here
    s.engine.EndBuild();
    s.Marker(Vec3(15, 0.45f, 15), profile::kTagHider, "HiderFar");
    SeekerAI* seeker = s.Seeker(Vec3(0));
    s.Run(5.5f);
    ASSERT_TRUE(seeker->model);
    auto* anim = seeker->model->GetComponent<Animator>();
    EXPECT_TRUE(anim->GetBool("isMove"));
    s.engine.time().SetTimeScale(0.f);
    clock->isGameEnd = true;
    // Frames still pass, but at time scale 0 the seeker must not take over the clock's end flag
    // yet.
    s.Run(0.5f);
    EXPECT_FALSE(seeker->isGameEnd);
    EXPECT_TRUE(seeker->seekerNav->enabled());
    s.engine.time().SetTimeScale(1.f);
    s.Run(0.05f);
    EXPECT_TRUE(seeker->isGameEnd);
    EXPECT_FALSE(seeker->seekerNav->enabled());
    EXPECT_FALSE(anim->GetBool("isMove"));  // no running on the spot
    const Vec3 stopped = seeker->transform().position();
    s.Run(1.f);
    EXPECT_EQ(seeker->transform().position(), stopped);
    clock->isGameEnd = false;  // extra time
    s.Run(1.f);
    EXPECT_FALSE(seeker->isGameEnd);
    EXPECT_TRUE(seeker->seekerNav->enabled());
    EXPECT_GT(Distance(seeker->transform().position(), stopped), 1.f);
    EXPECT_TRUE(anim->GetBool("isMove"));
}

TEST_F(SeekerAITest, CoinsTouchedVanishWithAnEffect) {
    SeekerAI* seeker = s.Seeker(Vec3(0));
    s.engine.BeginBuild();
    GameObject* coin = s.engine.CreateObject("Coin");
    coin->SetTag(profile::kTagCoin);
    // The coin's radius equals its distance in front of the seeker, so they touch at once and the
    // seeker need not move, which it cannot do in the hide phase anyway.
    coin->transform().SetPosition(Vec3(0, 0.45f, 0.2f));
    auto* t = coin->AddComponent<SphereCollider>();
    t->isTrigger = true;
    t->radius = 0.2f;
    s.engine.EndBuild();
    // A Ref turns false once its object is destroyed; the raw pointer could not be tested for
    // that.
    Ref<GameObject> ref = coin;
    s.Run(0.1f);
    EXPECT_FALSE(ref);
    (void)seeker;
}

}  // namespace
}  // namespace vt
