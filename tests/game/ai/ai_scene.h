#pragma once
// A small headless arena for the AI tests: physics (and navigation when
// asked), a pool with stand-in cage and effect templates, and builders for
// the actors shaped as the game's actor templates are: a body capsule of
// radius 0.3 and height 0.9 centred 0.45 above the floor, a trigger scope
// child, and for the seeker its sight cone.

#include <string>
#include <vector>

#include "engine/animation/animation.h"
#include "engine/core/engine.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "game/ai/ConeOfSight.h"
#include "game/ai/HiderAI.h"
#include "game/ai/RangeDetection.h"
#include "game/ai/SeekerAI.h"
#include "game/match/GameCountdown.h"
#include "game/match/GameScene.h"
#include "game/player/Footstep.h"
#include "game/player/PlayerControler.h"
#include "game/player/RescueSlider.h"
#include "game/props/EscapePointManage.h"
#include "game/props/GetModel.h"
#include "game/props/PoolManage.h"
#include "game/props/Reclaim.h"
#include "game/shared/profile.h"

namespace vt::aitest {

class AIScene {
public:
    explicit AIScene(bool withNav = false, uint64_t seed = 7) {
        engine.random().Seed(seed);
        engine.EmplaceModule<PhysicsWorld>(engine);
        if (withNav) engine.EmplaceModule<NavWorld>(engine);
        Prefs::Of(engine).SetString(profile::kPlayerIdentity, profile::kHider);
        Prefs::Of(engine).SetFloat(profile::kRescueTime, 2.f);
        RegisterStandIns();
        engine.BeginBuild();
        pool = engine.CreateObject("PoolManage")->AddComponent<PoolManage>();
        engine.EndBuild();
    }

    // A floor of the given size with its top at y = 0, and a navigation mesh on it.
    void Floor(float size, const std::vector<Vec3>& wallCentres = {}, const Vec3& wallSize = Vec3(1)) {
        engine.BeginBuild();
        GameObject* f = engine.CreateObject("Floor");
        f->transform().SetPosition(Vec3(0, -0.5f, 0));
        f->AddComponent<BoxCollider>()->size = Vec3(size, 1, size);
        for (const Vec3& c : wallCentres) Wall(c, wallSize);
        engine.EndBuild();
        if (engine.GetModule<NavWorld>()) BuildNavMesh(engine, "AITest");
    }

    GameObject* Wall(const Vec3& centre, const Vec3& size, int layer = profile::kLayerDefault) {
        engine.BeginBuild();
        GameObject* w = engine.CreateObject("Wall");
        w->SetLayer(layer);
        w->transform().SetPosition(centre);
        w->AddComponent<BoxCollider>()->size = size;
        engine.EndBuild();
        return w;
    }

    // The AI seeker facing yaw degrees (0 looks along +Z).
    SeekerAI* Seeker(const Vec3& feet, float yaw = 0.f, const std::string& name = "SeekerTest") {
        engine.BeginBuild();
        GameObject* s = Actor(name, profile::kTagSeeker, profile::kLayerSeekerPlayer, feet, yaw);
        auto* ai = s->AddComponent<SeekerAI>();
        ai->seekerNav = s->GetComponent<NavMeshAgent>();
        ai->scope = Scope(*s, profile::kTagSeekerScope, 2.5f / 12.f);
        GameObject* point = Child(*s, "ConeOfSightPoint");
        point->transform().SetLocalEulerAngles(Vec3(0, -90, 0));
        point->AddComponent<ConeOfSight>();
        ai->coneOfSightPoint = point;
        ai->coneOfSight = Child(*s, "ConeOfSight");
        GameObject* label = Child(*s, "SeekerName");
        ai->SeekerName = label;
        engine.EndBuild();
        return ai;
    }

    HiderAI* Hider(const Vec3& feet, const std::string& name = "HiderTest", float yaw = 0.f) {
        engine.BeginBuild();
        GameObject* h = Actor(name, profile::kTagHider, profile::kLayerHiddenHider, feet, yaw);
        auto* ai = h->AddComponent<HiderAI>();
        ai->hiderNav = h->GetComponent<NavMeshAgent>();
        ai->scope = Scope(*h, profile::kTagHiderScope, 0.15f);  // 1.5 units at scale 10
        ai->hiderName = Child(*h, "HiderName");
        ai->hiderName->SetLayer(profile::kLayerHiddenHider);  // the label hides with its hider
        ai->rescueCanvas = Child(*h, "RescueCanvas");
        h->AddComponent<RescueSlider>()->rescueCanvas = ai->rescueCanvas;
        engine.EndBuild();
        return ai;
    }

    // A bare object with a tag (a seeker that stands still, a coin...).
    GameObject* Marker(const Vec3& p, const char* tag, const std::string& name = "Marker") {
        engine.BeginBuild();
        GameObject* m = engine.CreateObject(name);
        m->SetTag(tag);
        m->transform().SetPosition(p);
        engine.EndBuild();
        return m;
    }

    // The player's actor; its role is the stored "playerIdentity" (hider by default here).
    PlayerControler* Player(const Vec3& feet, float yaw = 0.f) {
        engine.BeginBuild();
        GameObject* p = engine.CreateObject("PlayerActor");
        p->transform().SetPosition(feet + Vec3(0, 0.45f, 0));
        p->transform().SetEulerAngles(Vec3(0, yaw, 0));
        p->AddComponent<Rigidbody>()->useGravity = false;
        auto* c = p->AddComponent<CapsuleCollider>();
        c->radius = 0.3f;
        c->height = 0.9f;
        auto* pc = p->AddComponent<PlayerControler>();
        p->AddComponent<RescueSlider>()->rescueCanvas = Child(*p, "RescueCanvas");
        p->AddComponent<Footstep>();
        GameObject* scope = Child(*p, "Scope");
        auto* sphere = scope->AddComponent<SphereCollider>();
        sphere->isTrigger = true;
        sphere->radius = 0.15f;
        scope->AddComponent<RangeDetection>();
        pc->scope = scope;
        engine.EndBuild();
        return pc;
    }

    // The match controller on "GameCanvas", counting catches.
    GameScene* MatchController() {
        engine.BeginBuild();
        GameScene* g = engine.CreateObject(profile::kGameCanvas)->AddComponent<GameScene>();
        engine.EndBuild();
        return g;
    }

    // Stand-in character models for the AI actors, built as the real ones
    // are: an animator on the root and the marked mesh, in parts, below it.
    void DressActors() {
        for (const std::string& path : profile::AIModelPaths())
            engine.RegisterPrefab(path, [](Engine& e) {
                GameObject* root = e.CreateObject("Model");
                root->AddComponent<Animator>();
                GameObject* mesh = e.CreateObject("Mesh");
                mesh->transform().SetParent(&root->transform(), false);
                e.CreateObject("Part")->transform().SetParent(&mesh->transform(), false);
                root->AddComponent<GetModel>()->model = mesh;
                return root;
            });
    }

    GameObject* AreaPoint(const Vec3& p) {
        engine.BeginBuild();
        GameObject* a = engine.CreateObject("AreaPoint");
        a->SetTag(profile::kTagAreaPoint);
        a->transform().SetPosition(p);
        engine.EndBuild();
        return a;
    }

    // The scene's area-point list, made after the points (it collects them when created).
    void EscapePoints() {
        engine.BeginBuild();
        engine.CreateObject(profile::kEscapePointManage)->AddComponent<EscapePointManage>();
        engine.EndBuild();
    }

    void Run(float seconds) {
        const int frames = static_cast<int>(seconds * 60.f + 0.5f);
        for (int i = 0; i < frames; ++i) engine.Frame(1.f / 60.f);
    }
    // Runs until cond holds or the time is up; returns whether it held.
    template <class F>
    bool RunUntil(F cond, float seconds) {
        const int frames = static_cast<int>(seconds * 60.f + 0.5f);
        for (int i = 0; i < frames; ++i) {
            if (cond()) return true;
            engine.Frame(1.f / 60.f);
        }
        return cond();
    }
    float now() const { return static_cast<float>(const_cast<Engine&>(engine).time().time()); }

    Engine engine;
    PoolManage* pool = nullptr;

private:
    GameObject* Actor(const std::string& name, const char* tag, int layer, const Vec3& feet, float yaw) {
        GameObject* a = engine.CreateObject(name);
        a->SetTag(tag);
        a->SetLayer(layer);
        a->transform().SetPosition(feet + Vec3(0, 0.45f, 0));
        a->transform().SetEulerAngles(Vec3(0, yaw, 0));
        auto* rb = a->AddComponent<Rigidbody>();
        rb->constraints = kFreezeAll;  // agents move AI actors, the solver never does
        rb->useGravity = false;
        auto* c = a->AddComponent<CapsuleCollider>();
        c->radius = 0.3f;
        c->height = 0.9f;
        a->AddComponent<Footstep>();
        if (engine.GetModule<NavWorld>()) {
            auto* nav = a->AddComponent<NavMeshAgent>();
            nav->baseOffset = 0.45f;
            nav->SetEnabled(false);  // the actor switches it on when its phase begins
        }
        return a;
    }
    GameObject* Child(GameObject& parent, const std::string& name) {
        GameObject* c = engine.CreateObject(name);
        c->transform().SetParent(&parent.transform(), false);
        return c;
    }
    GameObject* Scope(GameObject& parent, const char* tag, float radius) {
        GameObject* s = Child(parent, "Scope");
        s->SetTag(tag);
        auto* sphere = s->AddComponent<SphereCollider>();
        sphere->isTrigger = true;
        sphere->radius = radius;
        s->AddComponent<RangeDetection>();
        return s;
    }
    void RegisterStandIns() {
        for (const char* path : {profile::kCatchSmokePath, profile::kRescueEffectPath, profile::kGetCoinEffectPath}) {
            engine.RegisterPrefab(path, [](Engine& e) {
                GameObject* fx = e.CreateObject("Effect");
                fx->AddComponent<Reclaim>();
                return fx;
            });
        }
        engine.RegisterPrefab(profile::kCagePath, [](Engine& e) { return e.CreateObject("Cage"); });
    }
};

}  // namespace vt::aitest
