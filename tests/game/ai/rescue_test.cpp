// Who may free a caged hider: the first rescuer to claim the cage, AI or
// the player, until it frees the hider or is caught; and what the others
// see of a rescuer at work.

#include <gtest/gtest.h>

#include "ai_scene.h"

namespace vt {
namespace {

using aitest::AIScene;

bool RescueUnderWay(const HiderAI& r) { return r.isRescuing && !r.isStartRescue; }

TEST(RescueOwnership, AClaimedCageIsLeftToItsClaimer) {
    struct Case {
        bool playerFirst;
        int layerAfter;  // of the freed hider
        const char* what;
    };
    const Case cases[] = {
        {true, profile::kLayerCaughtHider, "the player's rescue leaves the layer to the next show"},
        {false, profile::kLayerHiddenHider, "an AI rescue hides the freed hider at once"},
    };
    for (const Case& c : cases) {
        AIScene s;
        HiderAI* caged = s.Hider(Vec3(0), "HiderCaged");
        s.Run(0.1f);
        caged->BeCaught();
        PlayerControler* player = nullptr;
        HiderAI* ai = nullptr;
        // The player reaches the cage with its scope, the AI hider stands at it.
        auto addPlayer = [&] { player = s.Player(Vec3(1.f, 0, 0)); };
        auto addAI = [&] { ai = s.Hider(Vec3(-0.4f, 0, 0), "HiderRescuer"); };
        if (c.playerFirst) addPlayer(); else addAI();
        s.Run(0.1f);
        if (c.playerFirst) addAI(); else addPlayer();
        s.Run(0.3f);

        GameObject* claimer = c.playerFirst ? &player->gameObject() : ai->scope.get();
        EXPECT_EQ(caged->helpHiderScope.get(), claimer) << c.what;
        EXPECT_EQ(player->isRescuing, c.playerFirst) << c.what;
        EXPECT_EQ(ai->isClosing || ai->isRescuing, !c.playerFirst) << c.what;
        ASSERT_TRUE(s.RunUntil([&] { return !caged->isBeCaught; }, 3.f)) << c.what;
        EXPECT_EQ(caged->tag(), profile::kTagHider);
        EXPECT_FALSE(caged->isBeHelping);
        EXPECT_EQ(caged->gameObject().layer(), c.layerAfter) << c.what;
        EXPECT_FALSE(caged->cage->activeSelf());
        EXPECT_FALSE(player->isRescuing);
        EXPECT_FALSE(ai->isRescuing);
    }
}

TEST(RescueOwnership, CagedPlayerIsReleasedWhenItsRescuerIsCaught) {
    AIScene s;
    PlayerControler* player = s.Player(Vec3(0));
    s.Run(0.1f);
    player->PlayerBeCaught();
    HiderAI* first = s.Hider(Vec3(0, 0, 0.4f), "HiderFirst");
    ASSERT_TRUE(s.RunUntil([&] { return RescueUnderWay(*first); }, 1.f));
    auto* bar = player->GetComponent<RescueSlider>();
    EXPECT_TRUE(player->isBeHelping);
    EXPECT_TRUE(bar->rescueCanvas->activeSelf());

    first->BeCaught();
    EXPECT_FALSE(player->isBeHelping);
    EXPECT_FALSE(bar->rescueCanvas->activeSelf());
    s.Run(2.5f);
    EXPECT_TRUE(player->isBeCaught);  // the given-up rescue never completes
    EXPECT_EQ(player->tag(), profile::kTagHiderBeCaught);

    // Out of reach of the first rescuer's cage: another hider takes the player on.
    HiderAI* second = s.Hider(Vec3(0, 0, -1.5f), "HiderSecond");
    s.Run(0.1f);
    EXPECT_TRUE(second->isClosing);
    EXPECT_EQ(second->beHelpHider.get(), &player->gameObject());
    EXPECT_EQ(player->helpHiderScope.get(), second->scope.get());
}

TEST(RescueOwnership, ARescuerIsShownBodyAndLabelAndHiddenAgainAfter) {
    AIScene s;
    s.DressActors();
    HiderAI* caged = s.Hider(Vec3(0), "HiderCaged");
    s.Run(0.1f);
    caged->BeCaught();
    HiderAI* r = s.Hider(Vec3(0.4f, 0, 0), "HiderRescuer");
    ASSERT_TRUE(s.RunUntil([&] { return RescueUnderWay(*r); }, 1.f));
    ASSERT_TRUE(r->model);
    GameObject* mesh = r->model->GetComponent<GetModel>()->model.get();
    GameObject* part = &mesh->transform().GetChild(0)->gameObject();
    for (GameObject* o : {&r->gameObject(), r->hiderName.get(), mesh, part})
        EXPECT_EQ(o->layer(), profile::kLayerExposedHider) << o->name() << " while rescuing";
    ASSERT_TRUE(s.RunUntil([&] { return !caged->isBeCaught; }, 3.f));
    for (GameObject* o : {&r->gameObject(), r->hiderName.get(), mesh, part})
        EXPECT_EQ(o->layer(), profile::kLayerHiddenHider) << o->name() << " after the rescue";
}

}  // namespace
}  // namespace vt
