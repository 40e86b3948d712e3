// Per-step cost of the seeker's sight: the cone's 256-ray fan in a
// level-sized arena of boxes, and the whole fixed step with its actors.
//
//   build/<dir>/bench/bench_ai

#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"
#include "game/ai/ConeOfSight.h"

namespace vt {
namespace {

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
        for (int i = 0; i < 6; ++i) {
            GameObject* h = engine.CreateObject("Hider");
            h->SetLayer(i % 2 ? 9 : 10);
            h->transform().SetPosition(Vec3(rng.Range(-3.f, 3.f), 0.45f, rng.Range(-3.f, 3.f)));
            auto* rb = h->AddComponent<Rigidbody>();
            rb->constraints = kFreezeAll;
            rb->useGravity = false;
            auto* c = h->AddComponent<CapsuleCollider>();
            c->radius = 0.3f;
            c->height = 0.9f;
        }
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

}  // namespace
}  // namespace vt

BENCHMARK_MAIN();
