/*
 * Builds a small playable level in code and drives it frame by frame for tests of the player's
 * actor. SetUp prepares the engine's modules, templates and scene names; Load then stores a role
 * and loads a scene, whose builder creates the objects and fills the raw pointers the tests use.
 * Until a Load has built the level those pointers are null, apart from input, which SetUp sets.
 * The engine owns the objects, so the pointers are only views into the level built last. Run
 * advances the game in fixed steps of 1/60 s.
 */
#pragma once
// A small level for the player's actor: floor, clock, match controller,
// coin ledger, pool, camera, pause button and the actor itself with its
// scope, sight cone, label and progress bar, as the level builder wires it.

#include <gtest/gtest.h>

#include <string>

#include "content/texts/text_table.h"
#include "engine/animation/animation.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/ai/ConeOfSight.h"
#include "game/ai/HiderAI.h"
#include "game/ai/RangeDetection.h"
#include "game/match/GameCountdown.h"
#include "game/match/GameScene.h"
#include "game/match/MoneyManage.h"
#include "game/player/CameraFollow.h"
#include "game/player/Footstep.h"
#include "game/player/PlayerControler.h"
#include "game/player/RescueSlider.h"
#include "game/props/PoolManage.h"
#include "game/props/Reclaim.h"
#include "game/shared/profile.h"

namespace vt::testing {

constexpr int kScreenW = 1920, kScreenH = 1080;

class PlayerFixture : public ::testing::Test {
protected:
    Engine e;
    Input* input = nullptr;
    PlayerControler* pc = nullptr;
    GameObject* player = nullptr;
    GameScene* scene = nullptr;
    GameCountdown* clock = nullptr;
    MoneyManage* money = nullptr;
    Camera* camera = nullptr;
    CameraFollow* follow = nullptr;
    GameObject* pauseButton = nullptr;
    std::string playerNameStored;

    // Input and UI get the same screen size, because a touch given in screen pixels must land on
    // the widget laid out at that spot.
    void SetUp() override {
        Prefs::Of(e);
        content::InstallTexts(e);
        PhysicsWorld::Get(e);
        input = &e.EmplaceModule<Input>(e, kScreenW, kScreenH);
        UiModule::Of(e).SetScreenSize(kScreenW, kScreenH);
        RegisterPrefabs();
        // Both names lead to the same builder, so a test can change level by name and find the
        // same layout again.
        for (const char* name : {"Level1", "Level0"})
            e.RegisterScene(name, [this](Engine&) { BuildLevel(); });
    }

    // Loads a level with the given stored role ("Seeker", "Hider").
    void Load(const std::string& role, const std::string& sceneName = "Level1") {
        // The role goes in before the scene loads, so whatever reads it while the level is being
        // built sees this role and not the one from an earlier load.
        Prefs::Of(e).SetString(profile::kPlayerIdentity, role);
        e.LoadScene(sceneName);
    }

    // Runs frames of 1/60 s for the given game time.
    void Run(float seconds) {
        // Rounds to the nearest frame: 0.33 s is 19.8 frames, plus 0.5 is 20.3, cut to 20, where a
        // plain cast would run 19. Anything below half a frame runs none.
        const int frames = static_cast<int>(seconds * 60.f + 0.5f);
        for (int i = 0; i < frames; ++i) e.Frame(1.f / 60.f);
    }

    // Looked up afresh on each call, since the actor may have no model yet or may have changed it.
    // Null means no model or no animator under it.
    Animator* PlayerAnimator() {
        return pc->model ? pc->model->GetComponentInChildren<Animator>() : nullptr;
    }

    Vec3 PlayerPos() { return player->transform().position(); }

    static GameObject* Child(GameObject* parent, const char* name) {
        GameObject* c = parent->engine().CreateObject(name);
        c->transform().SetParent(&parent->transform(), false);
        return c;
    }

    // A caught AI hider in its cage at p, as the catch rules leave it.
    GameObject* CagedHider(const Vec3& p, const char* name = "HiderBob") {
        e.BeginBuild();
        GameObject* h = e.CreateObject(name);
        h->transform().SetPosition(p);
        // No catch is played here, so tag, layer, frozen body and the isBeCaught flag are set by
        // hand. They describe one state and have to agree.
        h->SetTag(profile::kTagHiderBeCaught);
        h->SetLayer(profile::kLayerCaughtHider);
        auto* rb = h->AddComponent<Rigidbody>();
        rb->isKinematic = true;
        rb->constraints = kFreezeAll;
        auto* cap = h->AddComponent<CapsuleCollider>();
        cap->radius = 0.3f;
        cap->height = 0.9f;
        auto* ai = h->AddComponent<HiderAI>();
        ai->isBeCaught = true;
        auto* bar = h->AddComponent<RescueSlider>();
        GameObject* canvas = Child(h, "RescueCanvas");
        // The bar and the AI share one canvas object, so both act on the same rescue display.
        bar->rescueCanvas = canvas->ref();
        ai->rescueCanvas = canvas->ref();
        bar->rescueSlider = canvas->AddComponent<Slider>()->ref<Slider>();
        e.EndBuild();
        return h;
    }

private:
    void RegisterPrefabs() {
        auto simple = [](const char* path) {
            // The factory keeps the pointer and not a copy of the text, so the path must live as
            // long as the registration, as the profile constants do.
            return [path](Engine& en) -> GameObject* {
                GameObject* o = en.CreateObject(path);
                o->AddComponent<ParticleSystem>();
                // Reclaim is what sends an effect back to the pool after its time.
                o->AddComponent<Reclaim>();
                return o;
            };
        };
        for (const char* p : {profile::kCatchSmokePath, profile::kRescueEffectPath, profile::kGetCoinEffectPath})
            e.RegisterPrefab(p, simple(p));
        e.RegisterPrefab(profile::kCagePath, [](Engine& en) { return en.CreateObject("cage"); });
        for (int i = 0; i < 18; ++i) {
            // The path is computed at registration and stored in the lambda, so each of the 18
            // factories keeps its own one after the loop has moved on.
            e.RegisterPrefab(profile::RoleModelPath(i), [path = profile::RoleModelPath(i)](Engine& en) {
                GameObject* m = en.CreateObject(path);  // named by its path: tests tell the skins apart
                m->AddComponent<Animator>();
                return m;
            });
        }
    }

    void BuildLevel() {
        GameObject* floor = e.CreateObject("Floor");
        floor->transform().SetPosition(Vec3(0, -0.5f, 0));
        // A box 1 unit thick centred at y = -0.5 has its top at y = 0. The player's capsule, 0.9
        // high and centred at 0.45, therefore starts with its foot exactly on the floor.
        floor->AddComponent<BoxCollider>()->size = Vec3(60, 1, 60);

        GameObject* canvasRoot = e.CreateObject("GameCanvas");
        scene = canvasRoot->AddComponent<GameScene>();
        canvasRoot->AddComponent<Canvas>();
        pauseButton = e.CreateObject(profile::kPauseButton);
        pauseButton->transform().SetParent(&canvasRoot->transform(), false);
        // Top-right corner, 200 x 200 reference pixels.
        RectOf(*pauseButton).Set(Vec2(1, 1), Vec2(1, 1), Vec2(1, 1), Vec2(200, 200));
        pauseButton->AddComponent<Image>();
        GameObject* tip = e.CreateObject(profile::kMoveTip);
        tip->transform().SetParent(&canvasRoot->transform(), false);

        clock = e.CreateObject(profile::kGameCountdown)->AddComponent<GameCountdown>();
        money = e.CreateObject(profile::kMoneyManage)->AddComponent<MoneyManage>();
        e.CreateObject("PoolManage")->AddComponent<PoolManage>();

        GameObject* cam = e.CreateObject(profile::kMainCamera);
        // The camera is 7.5 above the player's centre, and 7.5 / tan 65° is about 3.5, so from z =
        // -3.5 the middle of the view falls on the player.
        cam->transform().SetPosition(Vec3(0, 7.95f, -3.5f));
        cam->transform().SetEulerAngles(Vec3(65, 0, 0));
        camera = cam->AddComponent<Camera>();

        player = e.CreateObject("PlayerActor");
        player->transform().SetPosition(Vec3(0, 0.45f, 0));
        auto* body = player->AddComponent<Rigidbody>();
        body->mass = 1.f;
        auto* cap = player->AddComponent<CapsuleCollider>();
        cap->radius = 0.3f;
        cap->height = 0.9f;
        pc = player->AddComponent<PlayerControler>();
        auto* fs = player->AddComponent<Footstep>();
        auto* bar = player->AddComponent<RescueSlider>();

        GameObject* scopeObj = Child(player, "Scope");
        auto* sphere = scopeObj->AddComponent<SphereCollider>();
        sphere->isTrigger = true;
        // A local radius that counts on the object's scale: at scale 12 it reaches 2.5 units, at
        // 16 about 3.3.
        sphere->radius = 2.5f / 12.f;
        scopeObj->AddComponent<RangeDetection>();
        pc->scope = scopeObj->ref();

        GameObject* conePoint = Child(player, "ConeOfSightPoint");
        conePoint->AddComponent<ConeOfSight>();
        pc->coneOfSightPoint = conePoint->ref();
        GameObject* cone = Child(player, "ConeOfSight");
        cone->transform().SetLocalScale(Vec3(12, 12, 0));
        pc->coneOfSight = cone->ref();

        GameObject* label = Child(player, "PlayerName");
        label->AddComponent<TextMesh>();
        pc->playerName = label->ref();

        GameObject* rescueCanvas = Child(player, "RescueCanvas");
        auto* slider = rescueCanvas->AddComponent<Slider>();
        pc->rescueCanvas = rescueCanvas->ref();
        bar->rescueCanvas = rescueCanvas->ref();
        bar->rescueSlider = slider->ref<Slider>();

        GameObject* prints = Child(player, "Footprints");
        auto* ps = prints->AddComponent<ParticleSystem>();
        ps->look = ParticleLook::Flat;
        // A print lasts 100 s, or 6000 frames of Run, so none expires during a shorter test.
        ps->startLifetime = 100.f;
        fs->footstepParticle = ps->ref<ParticleSystem>();

        // Added last because it needs the player, which is created after the camera.
        follow = cam->AddComponent<CameraFollow>();
        follow->playerTransform = player->ref();
    }
};

}  // namespace vt::testing
