#include <gtest/gtest.h>

#include <string>

#include "game/bot/PlayerBot.h"
#include "tests/game/player/player_fixture.h"

namespace vt::testing {
namespace {

class PlayerBotTest : public PlayerFixture {
protected:
    PlayerBot* bot = nullptr;

    void StartBot(const std::string& role) {
        Load(role);
        bot = player->AddComponent<PlayerBot>();
    }

    // A hider the bot can look at; its own behaviour is switched off so the
    // test alone decides its layer and place.
    GameObject* StillHider(const Vec3& p, int layer, const char* name) {
        e.BeginBuild();
        GameObject* h = e.CreateObject(name);
        h->transform().SetPosition(p);
        h->SetTag(profile::kTagHider);
        h->SetLayer(layer);
        h->AddComponent<HiderAI>()->SetEnabled(false);
        e.EndBuild();
        return h;
    }
};

TEST_F(PlayerBotTest, SeekerSeesOnlyWhatTheCameraDraws) {
    StartBot("Seeker");
    camera->cullingMask = profile::kMaskSeekerCamera;  // as role assignment sets it
    GameObject* near = StillHider(Vec3(0, 0.45f, 3.f), profile::kLayerHiddenHider, "HiderNear");
    GameObject* far = StillHider(Vec3(25, 0.45f, 25), profile::kLayerExposedHider, "HiderFar");
    Run(5.3f);
    // Hidden in plain view, and shown but off screen: neither is hunted.
    near->transform().SetPosition(PlayerPos() + Vec3(1.f, 0, 1.f));
    Run(0.1f);
    EXPECT_STREQ(bot->activity(), "sweep");
    near->transform().SetPosition(PlayerPos() + Vec3(1.f, 0, 1.f));
    near->SetLayer(profile::kLayerExposedHider);
    Run(0.1f);
    EXPECT_STREQ(bot->activity(), "chase");
    // Hidden again: it searches where it saw the hider, then gives up.
    near->SetLayer(profile::kLayerHiddenHider);
    near->transform().SetPosition(Vec3(-20, 0.45f, -20));
    Run(0.3f);
    EXPECT_STREQ(bot->activity(), "search");
    Run(6.f);
    EXPECT_STREQ(bot->activity(), "sweep");
    EXPECT_TRUE(far->CompareTag(profile::kTagHider));
}

TEST_F(PlayerBotTest, SeekerBotWaitsOutTheHidePhase) {
    StartBot("Seeker");
    Run(4.5f);
    EXPECT_STREQ(bot->activity(), "wait");
    EXPECT_NEAR(Distance(PlayerPos(), Vec3(0, 0.45f, 0)), 0.f, 0.05f);
}

TEST_F(PlayerBotTest, HiderRescuesThenRunsFromASeekerItSees) {
    StartBot("Hider");
    GameObject* seeker = e.CreateObject("SeekerAnn");
    seeker->SetTag(profile::kTagSeeker);
    seeker->transform().SetPosition(Vec3(0, 0.45f, -40));  // far away, out of sight
    GameObject* caged = CagedHider(Vec3(1.5f, 0.45f, 0));
    Run(0.5f);
    ASSERT_TRUE(pc->isRescuing);
    EXPECT_STREQ(bot->activity(), "rescue");
    const Vec3 at = PlayerPos();
    Run(1.0f);
    EXPECT_NEAR(Distance(PlayerPos(), at), 0.f, 0.05f);  // stands by the cage
    // The seeker walks into view close by: the bot runs.
    seeker->transform().SetPosition(PlayerPos() + Vec3(0, 0, 3.f));
    Run(0.2f);
    EXPECT_STREQ(bot->activity(), "flee");
    Run(1.f);
    EXPECT_GT(Distance(PlayerPos(), seeker->transform().position()), 4.f);
    // A rescue begun through the scope outlasts the run.
    Run(0.6f);
    EXPECT_TRUE(caged->CompareTag(profile::kTagHider));
}

// The catch bar counts a hider caged out of sight: the bot goes looking, and
// rescues the cage once it comes on screen.
TEST_F(PlayerBotTest, HiderLooksForACageTheCatchBarCountsAndRescuesItOnSight) {
    StartBot("Hider");
    GameObject* seeker = e.CreateObject("SeekerAnn");
    seeker->SetTag(profile::kTagSeeker);
    seeker->transform().SetPosition(Vec3(0, 0.45f, -40));  // far away, out of sight
    Run(0.6f);
    EXPECT_STRNE(bot->activity(), "look");
    scene->catchNum = 1;
    Run(0.6f);
    EXPECT_STREQ(bot->activity(), "look");
    const Vec3 from = PlayerPos();
    Run(1.f);
    EXPECT_GT(Distance(PlayerPos(), from), 1.f);
    CagedHider(PlayerPos() + Vec3(1.5f, 0, 1.5f));
    Run(0.5f);
    EXPECT_TRUE(pc->isRescuing);
    EXPECT_STREQ(bot->activity(), "rescue");
}

TEST_F(PlayerBotTest, IdleLeavesTheActorStill) {
    StartBot("Hider");
    bot->mode = PlayerBot::Mode::Idle;
    Run(3.f);
    EXPECT_STREQ(bot->activity(), "idle");
    EXPECT_NEAR(Distance(PlayerPos(), Vec3(0, 0.45f, 0)), 0.f, 0.05f);
}

}  // namespace
}  // namespace vt::testing
