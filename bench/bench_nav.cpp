// Navigation costs: building a level's mesh, and a match's agents walking.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/core/engine.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "app/simulate.h"
#include "content/content.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "game/props/Door.h"
#include "game/shared/profile.h"

namespace {

using namespace vt;

// A 30 × 30 level: floor, outer walls, inner walls with gaps, blocks.
void BuildLevel(Engine& e, int blocks = 60) {
    auto box = [&](Vec3 c, Vec3 s, float yaw = 0.f) {
        GameObject* o = e.CreateObject("Box");
        o->transform().SetPosition(c);
        o->transform().SetEulerAngles(Vec3(0, yaw, 0));
        o->AddComponent<BoxCollider>()->size = s;
    };
    box(Vec3(0, -0.1f, 0), Vec3(30, 0.2f, 30));
    box(Vec3(-15, 1.5f, 0), Vec3(0.4f, 3, 30));
    box(Vec3(15, 1.5f, 0), Vec3(0.4f, 3, 30));
    box(Vec3(0, 1.5f, -15), Vec3(30, 3, 0.4f));
    box(Vec3(0, 1.5f, 15), Vec3(30, 3, 0.4f));
    // Two crossing inner walls with doorways.
    for (float z : {-10.f, 0.f, 10.f}) box(Vec3(-5, 1.5f, z), Vec3(0.4f, 3, 7));
    for (float x : {-10.f, 0.f, 10.f}) box(Vec3(x, 1.5f, 5), Vec3(7, 3, 0.4f));
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> pos(-13.f, 13.f), len(0.5f, 2.5f);
    for (int i = 0; i < blocks; ++i) box(Vec3(pos(rng), 0.75f, pos(rng)), Vec3(len(rng), 1.5f, len(rng)), i % 5 == 0 ? 30.f : 0.f);
}

void BM_BuildNavMesh30x30(benchmark::State& state) {
    Engine e;
    e.EmplaceModule<PhysicsWorld>(e);
    e.EmplaceModule<NavWorld>(e);
    BuildLevel(e);
    for (auto _ : state) BuildNavMesh(e, "Bench");
    state.counters["polys"] = NavWorld::Get(e).polygonCount();
}
BENCHMARK(BM_BuildNavMesh30x30)->Unit(benchmark::kMillisecond);

// Seven agents (a seeker and six hiders) walking to random points; one
// frame of the navigation module per iteration. Each agent also gets its
// destination set every frame, as the seeker's chase does.
void BM_SevenAgentsWalking(benchmark::State& state) {
    Engine e;
    e.EmplaceModule<PhysicsWorld>(e);
    NavWorld& nav = e.EmplaceModule<NavWorld>(e);
    BuildLevel(e);
    BuildNavMesh(e, "Bench");
    std::mt19937 rng(2);
    std::uniform_real_distribution<float> pos(-13.f, 13.f);
    auto point = [&] {
        for (;;) {
            const Vec3 p(pos(rng), 0, pos(rng));
            if (auto q = nav.SamplePosition(p, 0.5f)) return *q;
        }
    };
    std::vector<NavMeshAgent*> agents;
    std::vector<Vec3> goals;
    for (int i = 0; i < 7; ++i) {
        GameObject* o = e.CreateObject("Agent");
        o->transform().SetPosition(point() + Vec3(0, 0.45f, 0));
        auto* a = o->AddComponent<NavMeshAgent>();
        a->baseOffset = 0.45f;
        a->speed = i == 0 ? 2.f : 4.f;
        agents.push_back(a);
        goals.push_back(point());
        a->SetDestination(goals.back());
    }
    const float dt = 1.f / 60.f;
    for (int i = 0; i < 120; ++i) nav.Update(dt, dt);  // warm up
    for (auto _ : state) {
        for (size_t i = 0; i < agents.size(); ++i) {
            if (agents[i]->remainingDistance() < 0.3f) goals[i] = point();
            agents[i]->SetDestination(goals[i]);
        }
        nav.Update(dt, dt);
    }
}
BENCHMARK(BM_SevenAgentsWalking)->Unit(benchmark::kMicrosecond);

// A door closing or opening: carve (or uncarve) one doorway and rebuild
// the tiles it touches, within one navigation update.
void BM_DoorToggle(benchmark::State& state) {
    Engine e;
    e.EmplaceModule<PhysicsWorld>(e);
    NavWorld& nav = e.EmplaceModule<NavWorld>(e);
    BuildLevel(e);
    GameObject* door = e.CreateObject("Door");
    door->transform().SetPosition(Vec3(-5, 1, -5));
    auto* ob = door->AddComponent<NavMeshObstacle>();
    ob->size = Vec3(0.2f, 2, 3);
    ob->carving = false;
    BuildNavMesh(e, "Bench");
    const float dt = 1.f / 60.f;
    for (auto _ : state) {
        ob->carving = !ob->carving;
        nav.Update(dt, dt);
    }
}
BENCHMARK(BM_DoorToggle)->Unit(benchmark::kMicrosecond);

// A shipped level mid-match (Level2: two doors, seven agents walking):
// one navigation update, with or without a door shutting or opening in it
// (range 1: the door's carving is switched before each update, so every
// agent re-plans in that same update).
void BM_LevelDoorCarveAndReplan(benchmark::State& state) {
    Engine e;
    app::AddHeadlessModules(e);
    Prefs::Of(e).SetString(profile::kPlayerIdentity, profile::kHider);
    e.random().Seed(7);
    content::RegisterContent(e);
    e.LoadScene("Level2");
    for (int i = 0; i < 8 * 60; ++i) e.Frame(1.f / 60.f);  // past the hide phase: everyone walks
    NavWorld& nav = NavWorld::Get(e);
    NavMeshObstacle* door = e.Find("Door0")->GetComponent<NavMeshObstacle>();
    door->carving = false;
    const bool toggle = state.range(0) != 0;
    const float dt = 1.f / 60.f;
    for (auto _ : state) {
        if (toggle) door->carving = !door->carving;
        nav.Update(dt, dt);
    }
    state.counters["polys"] = nav.polygonCount();
}
BENCHMARK(BM_LevelDoorCarveAndReplan)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
