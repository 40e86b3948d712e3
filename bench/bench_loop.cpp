// The frame loop's own cost: one Frame() with 1000 live components, each
// doing almost nothing, so what is measured is dispatch, time keeping, the
// scheduler's phases and the end-of-frame bookkeeping.

#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/schedule/schedule.h"

namespace {

struct Spinner : vt::Component {
    float angle = 0.f;
    void Update() override { angle += engine().time().deltaTime(); }
};

struct AllHooks : vt::Component {
    float a = 0.f, b = 0.f, c = 0.f;
    void FixedUpdate() override { a += 1.f; }
    void Update() override { b += engine().time().deltaTime(); }
    void LateUpdate() override { c += b; }
};

struct Blinker : vt::Component {
    int blinks = 0;
    void Start() override { InvokeRepeating(&Blinker::Blink, 0.1f, 0.1f); }
    void Blink() { ++blinks; }
};

// Overrides no per-frame hook (a collider, a renderer, a label): the loop
// should not call it at all.
struct Idle : vt::Component {
    int woken = 0;
    void Awake() override { ++woken; }
};

template <class C>
void RunFrames(benchmark::State& state) {
    vt::Engine e;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) e.CreateObject("o")->AddComponent<C>();
    e.Frame(1.f / 60);  // Starts
    for (auto _ : state) e.Frame(1.f / 60);
    state.SetItemsProcessed(state.iterations() * n);  // component hooks dispatched
}

void BM_Frame_Update(benchmark::State& s) { RunFrames<Spinner>(s); }
// A level's mix: nine idle components for every one that updates.
void BM_Frame_MostlyIdle(benchmark::State& state) {
    vt::Engine e;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        vt::GameObject* o = e.CreateObject("o");
        if (i % 10 == 0)
            o->AddComponent<Spinner>();
        else
            o->AddComponent<Idle>();
    }
    e.Frame(1.f / 60);
    for (auto _ : state) e.Frame(1.f / 60);
    state.SetItemsProcessed(state.iterations() * n);
}
void BM_Frame_FixedUpdateLate(benchmark::State& s) { RunFrames<AllHooks>(s); }
void BM_Frame_RepeatingInvokes(benchmark::State& s) { RunFrames<Blinker>(s); }

}  // namespace

BENCHMARK(BM_Frame_Update)->Arg(1000)->Arg(10000);
BENCHMARK(BM_Frame_MostlyIdle)->Arg(1000);
BENCHMARK(BM_Frame_FixedUpdateLate)->Arg(1000);
BENCHMARK(BM_Frame_RepeatingInvokes)->Arg(1000);
BENCHMARK_MAIN();
