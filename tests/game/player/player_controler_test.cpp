#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "tests/game/player/player_fixture.h"

namespace vt::testing {
namespace {

// Holds a pretend finger on the screen centre for the given time and
// returns how far the actor ran.
float RunHeld(PlayerFixture& f, PlayerControler& pc, float seconds) {
    const Vec3 before = pc.transform().position();
    pc.SetSteer(true, Vec2(0));
    const int frames = static_cast<int>(seconds * 60.f + 0.5f);
    for (int i = 0; i < frames; ++i) pc.engine().Frame(1.f / 60.f);
    pc.SetSteer(false, Vec2(0));
    const Vec3 after = pc.transform().position();
    return Length(Vec3(after.x - before.x, 0, after.z - before.z));
}

using PlayerMovement = PlayerFixture;

TEST_F(PlayerMovement, GatesOfEachRole) {
    struct Case {
        const char* role;
        float waitFirst;       // seconds after the load before the finger goes down
        float expectedSpeed;   // units per second while held for 1 s; 0: no movement
    };
    const Case cases[] = {
        {"Seeker", 0.5f, 0.f},  // hide phase: the seeker waits 5 s
        {"Seeker", 5.2f, 3.f},  // catching: runs at 3
        {"Hider", 0.1f, 4.f},   // a hider runs at once, at 4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.role) + " after " + std::to_string(c.waitFirst));
        Load(c.role);
        Run(c.waitFirst);
        const float ran = RunHeld(*this, *pc, 1.f);
        EXPECT_NEAR(ran, c.expectedSpeed, 0.15f);
    }
}

TEST_F(PlayerMovement, StopsWhenCaughtStunnedOrMatchOverAndResumes) {
    Load("Hider");
    Run(0.1f);
    // Match over: no steering; extra time clears the flag and steering resumes.
    clock->isGameEnd = true;
    EXPECT_NEAR(RunHeld(*this, *pc, 0.5f), 0.f, 1e-3f);
    clock->isGameEnd = false;
    EXPECT_GT(RunHeld(*this, *pc, 0.5f), 1.5f);
    // Caught: the gate stays shut while caged.
    pc->PlayerBeCaught();
    EXPECT_NEAR(RunHeld(*this, *pc, 1.f), 0.f, 1e-3f);
    EXPECT_FALSE(pc->CanSteer());
}

TEST_F(PlayerMovement, SeekerStunLastsThreeSecondsInAPooledCage) {
    Load("Seeker");
    Run(5.2f);
    ASSERT_TRUE(pc->CanSteer());
    pc->PlayerBeCounter();
    pc->PlayerBeCounter();  // a second counter during the stun is ignored
    ASSERT_TRUE(pc->cage);
    EXPECT_EQ(pc->cage->transform().parent(), &player->transform());
    EXPECT_FALSE(pc->coneOfSightPoint->activeSelf());
    auto* bar = player->GetComponent<RescueSlider>();
    EXPECT_FLOAT_EQ(bar->rescueTime, 3.f);
    EXPECT_TRUE(pc->rescueCanvas->activeSelf());
    EXPECT_NEAR(RunHeld(*this, *pc, 2.9f), 0.f, 1e-3f);
    Run(0.2f);
    EXPECT_FALSE(pc->isBeCounter);
    EXPECT_TRUE(pc->coneOfSightPoint->activeSelf());
    EXPECT_FALSE(pc->cage->activeSelf());  // back in the pool, the field keeps it
    EXPECT_GT(RunHeld(*this, *pc, 0.5f), 1.f);
}

TEST_F(PlayerMovement, TouchHeldRunsStraightDragTurnsPauseButtonIgnored) {
    Load("Hider");
    Run(0.1f);
    const Vec2 centre(kScreenW / 2.f, kScreenH / 2.f);
    // A finger held still runs straight ahead (+z at start).
    input->InjectTouch(0, TouchPhase::Began, centre);
    Run(1.f);
    EXPECT_GT(PlayerPos().z, 3.f);
    EXPECT_NEAR(PlayerPos().x, 0.f, 1e-3f);
    EXPECT_TRUE(PlayerAnimator()->GetBool("isMove"));
    // Dragging right turns the actor toward +x.
    Vec2 at = centre;
    for (int i = 0; i < 90; ++i) {
        at.x += 4.f;
        input->InjectTouch(0, TouchPhase::Moved, at);
        e.Frame(1.f / 60.f);
    }
    const Vec3 fwd = player->transform().forward();
    EXPECT_GT(fwd.x, 0.9f);
    // Lifting the finger stops the run on the next step.
    input->InjectTouch(0, TouchPhase::Ended, at);
    Run(0.1f);
    EXPECT_FALSE(PlayerAnimator()->GetBool("isMove"));
    // A touch on the pause button neither moves nor turns the actor.
    const Vec3 before = PlayerPos();
    const Quat rot = player->transform().rotation();
    const Vec2 onPause(kScreenW - 50.f, kScreenH - 50.f);
    input->InjectTouch(1, TouchPhase::Began, onPause);
    for (int i = 0; i < 30; ++i) {
        input->InjectTouch(1, TouchPhase::Moved, onPause - Vec2(i, i));
        e.Frame(1.f / 60.f);
    }
    EXPECT_NEAR(Distance(PlayerPos(), before), 0.f, 0.02f);
    EXPECT_NEAR(AngleBetween(player->transform().rotation(), rot), 0.f, 0.01f);
}

// One run of a hider on a fresh engine: a finger goes down at the centre,
// then `feed` drives the input before each of `frames` frames. Returns the
// actor's position after each frame and whether it ran at the end.
struct SteerRun : PlayerFixture {
    void TestBody() override {}
    std::pair<std::vector<Vec3>, bool> Path(int frames, const std::function<void(Input&, int)>& feed) {
        SetUp();
        Load("Hider");
        Run(0.1f);
        input->InjectGamepadAdded(1);
        input->InjectTouch(0, TouchPhase::Began, Vec2(kScreenW / 2.f, kScreenH / 2.f));
        e.Frame(1.f / 60.f);
        std::vector<Vec3> path;
        for (int i = 0; i < frames; ++i) {
            feed(*input, i);
            e.Frame(1.f / 60.f);
            path.push_back(PlayerPos());
        }
        return {path, PlayerAnimator()->GetBool("isMove")};
    }
};

// Keys, the left stick and the d-pad steer as a finger dragged the same way
// does: the same turn per step, the same speed, so the same path.
TEST(PlayerSteering, KeysAndPadFollowTheSameDragPath) {
    using Hold = std::function<void(Input&, bool)>;
    struct Case {
        const char* what;
        Vec2 drag;  // pixels per frame of the reference drag
        Hold hold;
    };
    auto keys = [](std::initializer_list<KeyCode> list) {
        std::vector<KeyCode> ks(list);
        return Hold([ks](Input& in, bool down) {
            for (KeyCode k : ks) in.InjectKey(k, down);
        });
    };
    auto stick = [](float x, float y) {
        return Hold([x, y](Input& in, bool down) {
            in.InjectGamepadAxis(1, GamepadAxis::LeftX, down ? x : 0.f);
            in.InjectGamepadAxis(1, GamepadAxis::LeftY, down ? y : 0.f);
        });
    };
    auto dpad = [](GamepadButton b) { return Hold([b](Input& in, bool down) { in.InjectGamepadButton(1, b, down); }); };
    const Case cases[] = {
        {"D", Vec2(4, 0), keys({KeyCode::D})},
        {"left arrow", Vec2(-4, 0), keys({KeyCode::Left})},
        {"W and D", Vec2(4, 4), keys({KeyCode::W, KeyCode::D})},
        {"S", Vec2(0, -4), keys({KeyCode::S})},
        {"stick half way up-left", Vec2(-4, 4), stick(-0.6f, 0.6f)},
        {"stick pushed back", Vec2(0, -4), stick(0.f, -1.f)},
        {"d-pad right", Vec2(4, 0), dpad(GamepadButton::DpadRight)},
    };
    constexpr int kFrames = 150, kHeld = 120;
    const Vec2 centre(kScreenW / 2.f, kScreenH / 2.f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The reference: the finger dragged every frame, then lifted.
        Vec2 at = centre;
        SteerRun dragRun;
        const auto [dragged, dragRunning] = dragRun.Path(kFrames, [&](Input& in, int i) {
            if (i < kHeld) {
                at += c.drag;
                in.InjectTouch(0, TouchPhase::Moved, at);
            } else if (i == kHeld) {
                in.InjectTouch(0, TouchPhase::Ended, at);
            }
        });
        // The finger lifts at once and the keys or pad take over, then let go.
        SteerRun keyRun;
        const auto [steered, keyRunning] = keyRun.Path(kFrames, [&](Input& in, int i) {
            if (i == 0) {
                in.InjectTouch(0, TouchPhase::Ended, centre);
                c.hold(in, true);
            } else if (i == kHeld) {
                c.hold(in, false);
            }
        });
        ASSERT_GT(Distance(dragged[kHeld - 1], dragged[0]), 3.f);  // it did run
        for (int i = 0; i < kFrames; ++i) ASSERT_LT(Distance(steered[i], dragged[i]), 1e-4f) << "frame " << i;
        EXPECT_FALSE(keyRunning);  // letting go stops the actor, as lifting the finger does
        EXPECT_FALSE(dragRunning);
    }
}

TEST_F(PlayerMovement, KeysKeepTheMovementGates) {
    // The seeker waits out the hide phase whatever is held.
    Load("Seeker");
    Run(0.5f);
    const Vec3 before = PlayerPos();
    input->InjectKey(KeyCode::W, true);
    Run(1.f);
    EXPECT_NEAR(Distance(PlayerPos(), before), 0.f, 1e-3f);
    Run(4.f);  // catching now: the held key runs the seeker
    EXPECT_GT(Distance(PlayerPos(), before), 1.f);
    input->InjectKey(KeyCode::W, false);
}

TEST_F(PlayerMovement, BonusLevelIsSeekerAtDoubleSpeedWithoutConeVisual) {
    Load("Hider", "Level0");
    EXPECT_TRUE(player->CompareTag(profile::kTagSeeker));
    EXPECT_EQ(player->layer(), profile::kLayerSeekerPlayer);
    Run(5.2f);
    EXPECT_NEAR(RunHeld(*this, *pc, 1.f), 6.f, 0.2f);
    EXPECT_FALSE(pc->coneOfSight->activeSelf());
    EXPECT_TRUE(pc->coneOfSightPoint->activeSelf());
}

using PlayerSetUp = PlayerFixture;

TEST_F(PlayerSetUp, RoleLayersTagsLabelAndStoredRescueTime) {
    Prefs::Of(e).SetFloat(profile::kRescueTime, 1.f);  // left over from a match with the prop
    Load("Hider");
    EXPECT_EQ(player->name(), profile::kPlayer);
    EXPECT_EQ(player->layer(), profile::kLayerHiddenHider);
    EXPECT_TRUE(player->CompareTag(profile::kTagHider));
    EXPECT_TRUE(pc->scope->CompareTag(profile::kTagPlayerHideScope));
    EXPECT_FLOAT_EQ(Prefs::Of(e).GetFloat(profile::kRescueTime), 2.f);
    EXPECT_EQ(pc->playerName->GetComponent<TextMesh>()->text(), TextTable::Of(e).Get(TextId::PlayerName, LanguageType::English));
    Run(0.5f);
    // Label and bar float above the actor without being its children.
    EXPECT_EQ(pc->playerName->transform().parent(), nullptr);
    EXPECT_NEAR(pc->playerName->transform().position().y, PlayerPos().y + 0.9f, 1e-3f);
    EXPECT_NEAR(pc->rescueCanvas->transform().position().y, PlayerPos().y + 1.5f, 1e-3f);
    ASSERT_TRUE(pc->model);
    EXPECT_FLOAT_EQ(pc->model->transform().localScale().x, 7.f);

    Load("Seeker");
    EXPECT_EQ(player->layer(), profile::kLayerSeekerPlayer);
    EXPECT_TRUE(pc->scope->CompareTag(profile::kTagSeekerScope));
}

// The store is not trusted: a huge name with control and direction marks
// shows cleaned and cut; a skin never bought or out of range shows skin 0
// and leaves the store and what is owned alone.
TEST_F(PlayerSetUp, StoredNameAndSkinAreShownSafely) {
    Prefs& prefs = Prefs::Of(e);
    std::string huge = "\xE2\x80\xAE" "Bob\x07\n";  // right-to-left override, bell, line break
    for (int i = 0; i < 10000; ++i) huge += 'x';
    struct Case {
        std::string name;
        int skin;
        bool ownsSkin;
        std::string label;
        std::string model;
    };
    const Case cases[] = {
        // The override stays but is closed within the name's length.
        {huge, 9, true, "\u202EBobxxxxxxxxxxx\u202C", profile::RoleModelPath(9)},
        {"\x01\x02", 12, false, std::string(TextTable::Of(e).Get(TextId::PlayerName, LanguageType::English)),
         profile::RoleModelPath(0)},
        {"Ana", 99, false, "Ana", profile::RoleModelPath(0)},
        {"Ana", -3, false, "Ana", profile::RoleModelPath(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label + " / skin " + std::to_string(c.skin));
        prefs.SetString(profile::kPlayerName, c.name);
        prefs.SetInt(profile::kPlayerModel, c.skin);
        if (c.skin >= 0 && c.skin < 18) prefs.SetInt(profile::BuyKey(c.skin), c.ownsSkin ? 1 : 0);
        Load("Hider");
        Run(0.05f);
        EXPECT_EQ(pc->playerName->GetComponent<TextMesh>()->text(), c.label);
        ASSERT_TRUE(pc->model);
        EXPECT_EQ(pc->model->name(), c.model);
        EXPECT_EQ(prefs.GetInt(profile::kPlayerModel), c.skin);
        EXPECT_EQ(prefs.GetString(profile::kPlayerName), c.name);
    }
}

TEST_F(PlayerSetUp, StartingBuffsOfTheOtherRoleStayStored) {
    Prefs& prefs = Prefs::Of(e);
    prefs.SetString(profile::kBuff, profile::kBuffInvincible);
    Load("Seeker");
    Run(5.2f);
    EXPECT_FALSE(pc->isInvincible);
    EXPECT_EQ(prefs.GetString(profile::kBuff), profile::kBuffInvincible);
    // The next match as hider applies it for 10 s and clears it.
    Load("Hider");
    Run(0.1f);
    EXPECT_TRUE(pc->isInvincible);
    EXPECT_EQ(prefs.GetString(profile::kBuff), "");
    Run(9.8f);
    EXPECT_TRUE(pc->isInvincible);
    Run(0.2f);
    EXPECT_FALSE(pc->isInvincible);
    // While invincible the AI seeker's catch does nothing.
    pc->PlayerInvincible();
    pc->PlayerBeCaught();
    EXPECT_FALSE(pc->isBeCaught);
}

// A stored key that is no starting buff of either role (a rule prop's key,
// a misspelling, a stray value) gives nothing and is left as it was.
TEST_F(PlayerSetUp, UnknownStartingBuffKeysAreIgnored) {
    Prefs& prefs = Prefs::Of(e);
    for (const char* role : {"Seeker", "Hider"})
        for (const char* key : {"goalDown", "rescueTimeDown", "SpeedUp", "speedUp ", "\x01\xff"}) {
            prefs.SetString(profile::kBuff, key);
            Load(role);
            Run(5.2f);
            EXPECT_FALSE(pc->isBuffExist) << role << " " << key;
            EXPECT_EQ(prefs.GetString(profile::kBuff), key) << role << " " << key;
        }
}

using PlayerBuffs = PlayerFixture;

TEST_F(PlayerBuffs, SpeedBuffAndMucusCombineAndOneBuffAtATime) {
    Load("Hider");
    Run(0.1f);
    auto runSpeed = [&] { return PlayerAnimator()->GetFloat("runSpeed"); };
    GameObject* mucus = e.CreateObject("Mucus");
    mucus->SetTag(profile::kTagMucus);
    mucus->transform().SetPosition(PlayerPos());
    auto* zone = mucus->AddComponent<BoxCollider>();
    zone->isTrigger = true;
    zone->size = Vec3(2, 1, 2);
    Run(0.1f);
    EXPECT_TRUE(pc->isInMucus);
    EXPECT_FLOAT_EQ(pc->speed, 3.f);
    EXPECT_FLOAT_EQ(runSpeed(), 0.75f);
    EXPECT_TRUE(player->GetComponent<Footstep>()->isFootstepActive);
    pc->PlayerSpeedUp();
    EXPECT_FLOAT_EQ(pc->speed, 5.f);
    EXPECT_FLOAT_EQ(runSpeed(), 1.25f);
    pc->PlayerInvincible();  // a second buff while one runs is lost
    EXPECT_FALSE(pc->isInvincible);
    mucus->SetActive(false);  // out of the mucus
    Run(0.1f);
    EXPECT_FALSE(pc->isInMucus);
    EXPECT_FLOAT_EQ(pc->speed, 6.f);
    EXPECT_FLOAT_EQ(runSpeed(), 1.5f);
    mucus->SetActive(true);
    Run(5.f);  // the buff ends inside the mucus
    EXPECT_FALSE(pc->isSpeedUp);
    EXPECT_FLOAT_EQ(pc->speed, 3.f);
    EXPECT_FLOAT_EQ(runSpeed(), 0.75f);
    pc->PlayerInvincible();  // free again for the next one
    EXPECT_TRUE(pc->isInvincible);
}

TEST_F(PlayerBuffs, VisionBuffWidensConeAndScopeForFiveSeconds) {
    Load("Seeker");
    Run(5.2f);
    auto* cone = pc->coneOfSightPoint->GetComponent<ConeOfSight>();
    pc->PlayerVisionUp();
    EXPECT_FLOAT_EQ(cone->MaxDistance, 2.5f * 16.f / 12.f);  // the range grows with the drawn fan
    EXPECT_FLOAT_EQ(pc->coneOfSight->transform().localScale().x, 16.f);
    EXPECT_FLOAT_EQ(pc->scope->transform().localScale().z, 16.f);
    Run(5.1f);
    EXPECT_FLOAT_EQ(cone->MaxDistance, 2.5f);
    EXPECT_FLOAT_EQ(pc->coneOfSight->transform().localScale().x, 12.f);
    EXPECT_FLOAT_EQ(pc->scope->transform().localScale().z, 12.f);
    EXPECT_FALSE(pc->isBuffExist);
}

using PlayerHider = PlayerFixture;

TEST_F(PlayerHider, RescueByScopeTakesTheStoredRescueTime) {
    Load("Hider");
    Prefs::Of(e).SetFloat(profile::kRescueTime, 1.5f);  // the rescue-time prop
    scene->catchNum = 1;
    GameObject* caged = CagedHider(Vec3(1.5f, 0.45f, 0));
    auto* hider = caged->GetComponent<HiderAI>();
    Run(0.1f);
    ASSERT_TRUE(pc->isRescuing);
    EXPECT_TRUE(hider->isBeHelping);
    EXPECT_EQ(hider->helpHiderScope.get(), player);
    EXPECT_TRUE(hider->rescueCanvas->activeSelf());
    EXPECT_FLOAT_EQ(caged->GetComponent<RescueSlider>()->rescueSlider->maxValue(), 1.5f);
    // Walking off does not cancel a rescue begun through the scope.
    RunHeld(*this, *pc, 0.3f);
    EXPECT_TRUE(pc->isRescuing);
    Run(1.0f);
    EXPECT_TRUE(caged->CompareTag(profile::kTagHiderBeCaught));
    Run(0.25f);
    EXPECT_TRUE(caged->CompareTag(profile::kTagHider));
    EXPECT_FALSE(hider->isBeCaught);
    EXPECT_FALSE(hider->isBeHelping);
    EXPECT_FALSE(pc->isRescuing);
    EXPECT_EQ(scene->catchNum, 0);
    EXPECT_EQ(money->rescueRewardSum, 100);
    EXPECT_EQ(money->getMoneySum, 100);
    EXPECT_FALSE(hider->rescueCanvas->activeSelf());
}

TEST_F(PlayerHider, CaughtWhileRescuingLeavesTheHiderCagedForOthers) {
    Load("Hider");
    GameObject* caged = CagedHider(Vec3(1.5f, 0.45f, 0));
    auto* hider = caged->GetComponent<HiderAI>();
    scene->catchNum = 1;
    Run(0.5f);
    ASSERT_TRUE(pc->isRescuing);
    pc->PlayerBeCaught();
    EXPECT_TRUE(pc->isBeCaught);
    EXPECT_FALSE(pc->isRescuing);
    EXPECT_FALSE(hider->isBeHelping);
    EXPECT_FALSE(hider->rescueCanvas->activeSelf());
    EXPECT_EQ(scene->catchNum, 2);
    EXPECT_TRUE(player->CompareTag(profile::kTagHiderBeCaught));
    EXPECT_EQ(player->layer(), profile::kLayerCaughtHider);
    ASSERT_TRUE(pc->cage);
    EXPECT_EQ(pc->cage->transform().parent(), &player->transform());
    EXPECT_FALSE(PlayerAnimator()->GetBool("isRescue"));
    // Settles for a second, then is held in place.
    EXPECT_EQ(player->GetComponent<Rigidbody>()->constraints, kFreezeAllButPositionY);
    Run(3.f);
    EXPECT_EQ(player->GetComponent<Rigidbody>()->constraints, kFreezeAll);
    EXPECT_TRUE(caged->CompareTag(profile::kTagHiderBeCaught));
    EXPECT_EQ(scene->catchNum, 2);
    EXPECT_EQ(money->rescueRewardSum, 0);
    // A second catch of a caged player does not count it twice.
    pc->PlayerBeCaught();
    EXPECT_EQ(scene->catchNum, 2);
}

TEST_F(PlayerHider, ClaimedCageCannotBeTakenOver) {
    Load("Hider");
    GameObject* other = Child(player, "SomeoneElsesScope");
    GameObject* caged = CagedHider(Vec3(1.5f, 0.45f, 0));
    auto* hider = caged->GetComponent<HiderAI>();
    hider->BeClaimed(*other);
    Run(0.5f);
    EXPECT_FALSE(pc->isRescuing);
    EXPECT_EQ(hider->helpHiderScope.get(), other);
}

TEST_F(PlayerHider, BreakingBodyContactCancelsTheRescue) {
    Load("Hider");
    GameObject* caged = CagedHider(Vec3(1.5f, 0.45f, 0));
    auto* hider = caged->GetComponent<HiderAI>();
    Run(0.1f);
    ASSERT_TRUE(pc->isRescuing);
    player->transform().SetPosition(Vec3(0.95f, 0.45f, 0));  // touching the cage's occupant
    Run(0.1f);
    ASSERT_TRUE(pc->isRescuing);
    player->transform().SetPosition(Vec3(-1.2f, 0.45f, 0));  // off, and out of the scope's reach
    Run(0.1f);
    EXPECT_FALSE(pc->isRescuing);
    EXPECT_FALSE(hider->isBeHelping);
    EXPECT_FALSE(hider->rescueCanvas->activeSelf());
    EXPECT_FLOAT_EQ(pc->rescueTiming, 2.f);
    Run(2.5f);
    EXPECT_TRUE(caged->CompareTag(profile::kTagHiderBeCaught));
}

TEST_F(PlayerHider, SeekerNearWhileCaught) {
    Load("Hider");
    GameObject* seeker = e.CreateObject("SeekerBob");
    seeker->SetTag(profile::kTagSeeker);
    seeker->transform().SetPosition(Vec3(4.f, 0.45f, 0));
    pc->seeker = seeker->ref();
    Run(0.1f);
    pc->PlayerBeCaught();
    Run(0.1f);
    EXPECT_TRUE(pc->isSeekerNear);
    seeker->transform().SetPosition(Vec3(6.f, 0.45f, 0));
    Run(0.1f);
    EXPECT_FALSE(pc->isSeekerNear);
}

using PlayerPickups = PlayerFixture;

TEST_F(PlayerPickups, CoinCreditsOnceAndVanishes) {
    Load("Hider");
    Run(0.1f);
    // Right on the actor: its body and its scope meet the coin in the same step.
    GameObject* coin = e.CreateObject("Coin");
    coin->SetTag(profile::kTagCoin);
    coin->transform().SetPosition(PlayerPos());
    coin->AddComponent<SphereCollider>()->isTrigger = true;
    Ref<GameObject> ref = coin->ref();
    Run(0.1f);
    EXPECT_FALSE(ref);
    EXPECT_EQ(money->pickUpRewardSum, 10);
    EXPECT_EQ(money->getMoneySum, 10);
}

TEST_F(PlayerPickups, WinAnimationHidesOnlyTheCageStillWorn) {
    Load("Seeker");
    Run(5.2f);
    pc->PlayerBeCounter();
    Run(3.2f);  // the cage goes back to the pool...
    GameObject* cage = pc->cage.get();
    ASSERT_TRUE(cage);
    GameObject* someone = e.CreateObject("HiderAnn");
    PoolManage::instance->GetObj(profile::kCagePath)->transform().SetParent(&someone->transform(), true);
    ASSERT_TRUE(cage->activeSelf());  // ...and is handed to someone else
    pc->WinAni();
    EXPECT_TRUE(cage->activeSelf());
    EXPECT_TRUE(PlayerAnimator()->GetBool("isDance"));
    Run(1.1f);
    EXPECT_NEAR(player->transform().eulerAngles().y, 180.f, 0.5f);
}

TEST_F(PlayerPickups, TheWinScreenLeavesACageHandedOnShown) {
    Load("Seeker");
    Run(5.2f);
    pc->PlayerBeCounter();
    Run(3.2f);
    GameObject* cage = pc->cage.get();
    ASSERT_TRUE(cage);
    GameObject* someone = e.CreateObject("HiderAnn");
    PoolManage::instance->GetObj(profile::kCagePath)->transform().SetParent(&someone->transform(), true);
    for (int i = 0; i < 4; ++i) scene->ChangeCatchNum(1);
    scene->ShowGameResult();
    ASSERT_EQ(scene->outcome(), "win");
    Run(2.5f);  // the win panel is up
    EXPECT_TRUE(cage->activeSelf());
    EXPECT_TRUE(PlayerAnimator()->GetBool("isDance"));
}

using PlayerCamera = PlayerFixture;

TEST_F(PlayerCamera, FollowsAtTheOffsetAndZooms) {
    Load("Seeker");
    Run(0.2f);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 15.f);
    const Vec3 want = PlayerPos() + Vec3(0, 7.5f, -3.5f);
    EXPECT_NEAR(Distance(camera->transform().position(), want), 0.f, 1e-3f);
    Run(5.0f);
    EXPECT_GT(camera->fieldOfView, 15.f);
    Run(3.f);
    EXPECT_NEAR(camera->fieldOfView, 35.f, 0.1f);
    // Running: the camera keeps the offset.
    RunHeld(*this, *pc, 1.f);
    EXPECT_NEAR(Distance(camera->transform().position(), PlayerPos() + Vec3(0, 7.5f, -3.5f)), 0.f, 1e-3f);
    // Match over: zooms back toward 15 and stops following, but not while paused.
    clock->isGameEnd = true;
    e.time().SetTimeScale(0.f);
    Run(1.f);
    EXPECT_NEAR(camera->fieldOfView, 35.f, 0.1f);
    e.time().SetTimeScale(1.f);
    const Vec3 camAt = camera->transform().position();
    player->transform().SetPosition(PlayerPos() + Vec3(2, 0, 0));
    Run(3.f);
    EXPECT_NEAR(camera->fieldOfView, 15.f, 0.2f);
    EXPECT_NEAR(Distance(camera->transform().position(), camAt), 0.f, 1e-3f);
}

TEST_F(PlayerCamera, HiderStartsWide) {
    Load("Hider");
    Run(0.1f);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 35.f);
}

using PlayerBars = PlayerFixture;

TEST_F(PlayerBars, RescueBarRunsDownAndHides) {
    Load("Hider");
    Run(0.1f);
    auto* bar = player->GetComponent<RescueSlider>();
    bar->RescueStart();
    EXPECT_TRUE(pc->rescueCanvas->activeSelf());
    EXPECT_FLOAT_EQ(bar->rescueSlider->value(), 2.f);
    Run(1.f);
    EXPECT_NEAR(bar->rescueSlider->value(), 1.f, 0.05f);
    Run(1.1f);
    EXPECT_FALSE(pc->rescueCanvas->activeSelf());
    // A time that lands exactly on zero hides the bar too.
    bar->RescueStart();
    e.Frame(2.f);
    e.Frame(1.f / 60.f);
    EXPECT_FALSE(pc->rescueCanvas->activeSelf());
    // Stopping hides it at once.
    bar->RescueSelfStart();
    EXPECT_FLOAT_EQ(bar->rescueSlider->maxValue(), 3.f);
    bar->RescueStop();
    EXPECT_FALSE(pc->rescueCanvas->activeSelf());
}

TEST_F(PlayerBars, FootprintsEveryUnitAlternatingFeet) {
    Load("Hider");
    Run(0.1f);
    auto* fs = player->GetComponent<Footstep>();
    auto* ps = fs->footstepParticle.get();
    RunHeld(*this, *pc, 1.f);  // no prints while switched off
    EXPECT_EQ(ps->particleCount(), 0);
    pc->ShowFootstep();
    RunHeld(*this, *pc, 1.f);  // 4 units at the hider's speed
    const int n = ps->particleCount();
    EXPECT_GE(n, 3);
    EXPECT_LE(n, 4);
    ASSERT_GE(n, 2);
    const float x0 = ps->particles()[0].position.x, x1 = ps->particles()[1].position.x;
    EXPECT_NEAR(std::fabs(x0 - x1), 1.f, 0.05f);  // 0.5 either side of the path
    EXPECT_NEAR(ps->particles()[0].position.y, PlayerPos().y - 0.4f, 0.05f);
    Run(3.f);  // switched off 3 s after the last mucus
    EXPECT_FALSE(fs->isFootstepActive);
}

}  // namespace
}  // namespace vt::testing
