// Physics costs: the sight cone's 256-ray fan, single rays, and a whole
// fixed step with a match's worth of actors and scopes.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"

namespace {

using namespace vt;

// A 30 × 30 arena: floor, four outer walls and about 200 blocks and wall
// pieces, some turned; eight actors with capsules and scope triggers.
struct Arena {
    Engine engine;
    PhysicsWorld& world;
    std::vector<GameObject*> actors;

    Arena() : world(engine.EmplaceModule<PhysicsWorld>(engine)) {
        Box(Vec3(0, -0.1f, 0), Vec3(30, 0.2f, 30), 0);
        Box(Vec3(-15, 1.5f, 0), Vec3(0.4f, 3, 30), 0);
        Box(Vec3(15, 1.5f, 0), Vec3(0.4f, 3, 30), 0);
        Box(Vec3(0, 1.5f, -15), Vec3(30, 3, 0.4f), 0);
        Box(Vec3(0, 1.5f, 15), Vec3(30, 3, 0.4f), 0);
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> pos(-14.f, 14.f), len(0.4f, 3.f), h(0.5f, 3.f);
        for (int i = 0; i < 195; ++i) {
            const float height = h(rng);
            Box(Vec3(pos(rng), height * 0.5f, pos(rng)), Vec3(len(rng), height, len(rng)), i % 4 == 0 ? 35.f : 0.f);
        }
        for (int i = 0; i < 8; ++i) {
            GameObject* a = engine.CreateObject("Actor");
            a->transform().SetPosition(Vec3(pos(rng), 0.45f, pos(rng)));
            a->SetLayer(i == 0 ? 8 : 9);
            auto* rb = a->AddComponent<Rigidbody>();
            rb->isKinematic = i != 0;  // the player is dynamic, the AI are agent-driven
            rb->constraints = kFreezeRotation;
            auto* cap = a->AddComponent<CapsuleCollider>();
            cap->radius = 0.3f;
            cap->height = 0.9f;
            GameObject* scope = engine.CreateObject("Scope");
            scope->transform().SetParent(&a->transform(), false);
            scope->transform().SetLocalScale(Vec3(12, 10, 12));
            auto* ball = scope->AddComponent<SphereCollider>();
            ball->isTrigger = true;
            ball->radius = 2.5f / 12.f;
            actors.push_back(a);
        }
        engine.Frame(0.02f);
    }

    void Box(Vec3 c, Vec3 size, float yaw) {
        GameObject* o = engine.CreateObject("Box");
        o->transform().SetPosition(c);
        o->transform().SetEulerAngles(Vec3(0, yaw, 0));
        o->AddComponent<BoxCollider>()->size = size;
    }
};

// The cone: 256 rays over 90 degrees with unlimited length, as every fixed
// step casts them.
void BM_RayFan256(benchmark::State& state) {
    Arena arena;
    float depth[256];
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> pos(-13.f, 13.f), yaw(0.f, 360.f);
    std::vector<RayFan> fans;
    for (int i = 0; i < 64; ++i) {
        RayFan f;
        f.origin = Vec3(pos(rng), 0.45f, pos(rng));
        const float sight = 90.f, y = yaw(rng);
        f.startAngle = -(y - sight * 0.5f) * kDeg2Rad;
        f.stepAngle = -(sight / 256.f) * kDeg2Rad;
        f.count = 256;
        f.blankMask = LayerBit(8) | LayerBit(9) | LayerBit(12) | LayerBit(13);
        fans.push_back(f);
    }
    size_t k = 0;
    for (auto _ : state) {
        arena.world.RaycastFan(fans[k++ % fans.size()], depth);
        benchmark::DoNotOptimize(depth);
    }
    state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_RayFan256)->Unit(benchmark::kMicrosecond);

// The same 256 rays one at a time through Bullet's broadphase.
void BM_Raycast256Single(benchmark::State& state) {
    Arena arena;
    const Vec3 o(0.5f, 0.45f, 0.5f);
    for (auto _ : state) {
        float sum = 0;
        for (int i = 0; i < 256; ++i) {
            const float th = static_cast<float>(i) * 0.0245f;
            if (auto hit = arena.world.Raycast(o, Vec3(std::cos(th), 0, std::sin(th)), 1e4f, -6401)) sum += hit->distance;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_Raycast256Single)->Unit(benchmark::kMicrosecond);

// One fixed step: every actor moved a little, push-out, pairs, events.
void BM_FixedStep(benchmark::State& state) {
    Arena arena;
    int n = 0;
    for (auto _ : state) {
        const float s = (n++ & 64) ? 0.04f : -0.04f;
        for (size_t i = 0; i < arena.actors.size(); ++i)
            arena.actors[i]->transform().Translate(Vec3(i % 2 ? s : -s, 0, i % 3 ? s : -s));
        arena.world.FixedStep(0.02f);
    }
}
BENCHMARK(BM_FixedStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
