// Per-step cost of the seeker's sight: the cone's 256-ray fan in a
// level-sized arena of boxes, and the whole fixed step with its actors.
//
//   build/<dir>/bench/bench_ai

#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"
#include "game/ai/ConeOfSight.h"
#include "game/ai/HiderAI.h"
#include "game/ai/RangeDetection.h"
#include "game/ai/SeekerAI.h"
#include "game/props/EscapePointManage.h"
#include "game/shared/profile.h"

namespace vt {
namespace {

// An actor's body as the templates have it: a frozen capsule the agent moves.
GameObject* ActorBody(Engine& e, const char* name, int layer, const Vec3& centre) {
    GameObject* o = e.CreateObject(name);
    o->SetLayer(layer);
    o->transform().SetPosition(centre);
    auto* rb = o->AddComponent<Rigidbody>();
    rb->constraints = kFreezeAll;
    rb->useGravity = false;
    auto* c = o->AddComponent<CapsuleCollider>();
    c->radius = 0.3f;
    c->height = 0.9f;
    return o;
}

// A 28 x 28 arena: floor, four outer walls and 60 obstacles, plus six actor
// capsules on the hider layers around the cone.
struct Arena {
    Engine engine;
    ConeOfSight* cone = nullptr;

    Arena() {
        engine.EmplaceModule<PhysicsWorld>(engine);
        Random rng(11);
        engine.BeginBuild();
        Box(Vec3(0, -0.5f, 0), Vec3(28, 1, 28));
        for (int side = 0; side < 4; ++side) {
            const float s = side < 2 ? -14.f : 14.f;
            if (side % 2 == 0) Box(Vec3(s, 1, 0), Vec3(0.4f, 2, 28));
            else Box(Vec3(0, 1, s), Vec3(28, 2, 0.4f));
        }
        for (int i = 0; i < 60; ++i)
            Box(Vec3(rng.Range(-12.f, 12.f), 1, rng.Range(-12.f, 12.f)),
                Vec3(rng.Range(0.5f, 3.f), 2, rng.Range(0.5f, 3.f)));
        for (int i = 0; i < 6; ++i)
            ActorBody(engine, "Hider", i % 2 ? 9 : 10, Vec3(rng.Range(-3.f, 3.f), 0.45f, rng.Range(-3.f, 3.f)));
        GameObject* point = engine.CreateObject("ConeOfSightPoint");
        point->transform().SetPosition(Vec3(0, 0.45f, 0));
        cone = point->AddComponent<ConeOfSight>();
        cone->rotSpeed = 90.f;  // sweep every direction over the run
        engine.EndBuild();
        engine.Frame(0.02f);
    }
    void Box(const Vec3& c, const Vec3& size) {
        GameObject* b = engine.CreateObject("Box");
        b->transform().SetPosition(c);
        b->AddComponent<BoxCollider>()->size = size;
    }
};

// One fan of 256 rays into the reused buffer.
void BM_ConeFan(benchmark::State& state) {
    Arena a;
    float yaw = 0.f;
    for (auto _ : state) {
        a.cone->transform().SetEulerAngles(Vec3(0, yaw, 0));
        yaw += 7.f;
        a.cone->UpdateDepthBuffer();
        benchmark::DoNotOptimize(a.cone->m_aDepthBuffer.data());
    }
    state.SetItemsProcessed(state.iterations() * ConeOfSight::BUFFER_SIZE);
}
BENCHMARK(BM_ConeFan);

// A whole fixed step with the cone turning: FixedUpdate, fan, physics step.
void BM_FixedStepWithCone(benchmark::State& state) {
    Arena a;
    for (auto _ : state) a.engine.Frame(0.02f);
}
BENCHMARK(BM_FixedStepWithCone);

// The AI side of a match without the player: one AI seeker with its scope
// and cone, five AI hiders with scopes, on a navigation mesh among the
// arena's obstacles; 50 s of 60 Hz frames per iteration (scene build excluded).
void BM_AIMatch50s(benchmark::State& state) {
    double catches = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Arena a;
        Engine& e = a.engine;
        e.EmplaceModule<NavWorld>(e);
        e.BeginBuild();
        for (Vec3 p : {Vec3(-10, 0, -10), Vec3(10, 0, -10), Vec3(-10, 0, 10), Vec3(10, 0, 10)}) {
            GameObject* pt = e.CreateObject("AreaPoint");
            pt->SetTag(profile::kTagAreaPoint);
            pt->transform().SetPosition(p);
        }
        e.EndBuild();
        e.BeginBuild();
        e.CreateObject(profile::kEscapePointManage)->AddComponent<EscapePointManage>();
        auto actor = [&](const char* name, const char* tag, int layer, Vec3 at) {
            GameObject* o = ActorBody(e, name, layer, at + Vec3(0, 0.45f, 0));
            o->SetTag(tag);
            auto* nav = o->AddComponent<NavMeshAgent>();
            nav->baseOffset = 0.45f;
            nav->SetEnabled(false);
            return o;
        };
        auto scope = [&](GameObject* owner, const char* tag, float radius) {
            GameObject* sc = e.CreateObject("Scope");
            sc->SetTag(tag);
            sc->transform().SetParent(&owner->transform(), false);
            auto* sp = sc->AddComponent<SphereCollider>();
            sp->isTrigger = true;
            sp->radius = radius;
            sc->AddComponent<RangeDetection>();
            return sc;
        };
        GameObject* s = actor("SeekerBench", profile::kTagSeeker, profile::kLayerSeekerPlayer, Vec3(0, 0, -12));
        auto* seeker = s->AddComponent<SeekerAI>();
        seeker->seekerNav = s->GetComponent<NavMeshAgent>();
        seeker->scope = scope(s, profile::kTagSeekerScope, 2.5f / 12.f);
        a.cone->transform().SetParent(&s->transform(), false);
        a.cone->transform().SetLocalPosition(Vec3(0));
        a.cone->transform().SetLocalEulerAngles(Vec3(0, -90, 0));
        a.cone->rotSpeed = 0.f;
        seeker->coneOfSightPoint = &a.cone->gameObject();
        for (int i = 0; i < 5; ++i) {
            GameObject* h = actor("HiderBench", profile::kTagHider, profile::kLayerHiddenHider,
                                  Vec3(-8.f + 4.f * static_cast<float>(i), 0, 10));
            auto* hider = h->AddComponent<HiderAI>();
            hider->hiderNav = h->GetComponent<NavMeshAgent>();
            hider->scope = scope(h, profile::kTagHiderScope, 0.15f);
        }
        e.EndBuild();
        BuildNavMesh(e, "Bench");
        state.ResumeTiming();
        for (int f = 0; f < 50 * 60; ++f) e.Frame(1.f / 60.f);
        state.PauseTiming();
        catches = 0;
        for (HiderAI* h : e.FindObjectsOfType<HiderAI>()) catches += h->isBeCaught ? 1 : 0;
        state.ResumeTiming();  // the arena's teardown is timed; it is small
    }
    state.counters["caught_at_end"] = catches;
}
BENCHMARK(BM_AIMatch50s)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace vt

BENCHMARK_MAIN();
