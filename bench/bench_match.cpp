// Whole matches, every level in this build in both roles, played by the
// autopilot on the fixed clock: the cost of the game's logic, physics,
// navigation and sight per simulated second and per frame.
//
//   build/<dir>/bench/bench_match --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/simulate.h"
#include "content/content.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "game/shared/profile.h"

namespace {

void WholeMatch(benchmark::State& state, int level, bool seeker) {
    vt::Engine engine;
    engine.EmplaceModule<vt::Prefs>(":memory:");
    vt::app::AddHeadlessModules(engine);
    vt::content::RegisterContent(engine);
    uint64_t seed = 1000;
    double sim = 0, play = 0, load = 0;
    uint64_t frames = 0;
    int catches = 0, matches = 0;
    for (auto _ : state) {
        vt::app::MatchSetup setup;
        setup.level = level;
        setup.seeker = seeker;
        setup.seed = seed++;
        setup.collect = false;  // the match alone, as the figures before the result screen measured
        const vt::app::MatchReport r = vt::app::PlayMatch(engine, setup);
        sim += r.simSeconds;
        frames += r.frames;
        play += r.playWallSeconds;
        load += r.loadWallSeconds;
        catches += r.catches;
        ++matches;
    }
    if (matches == 0) return;
    state.counters["load_ms"] = load / matches * 1e3;
    state.counters["play_ms"] = play / matches * 1e3;
    state.counters["us_per_sim_s"] = sim > 0 ? play / sim * 1e6 : 0;
    state.counters["us_per_frame"] = frames ? play / static_cast<double>(frames) * 1e6 : 0;
    state.counters["sim_s"] = sim / matches;
    state.counters["catches"] = static_cast<double>(catches) / matches;
}

}  // namespace

// One benchmark per level in this build and role, so a build with fewer
// levels lists only what it has.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::vector<int> levels;
    {
        vt::Engine probe;
        probe.EmplaceModule<vt::Prefs>(":memory:");
        vt::content::RegisterContent(probe);
        levels = vt::app::AvailableLevels(probe);
    }
    for (int level : levels)
        for (int seeker = 1; seeker >= 0; --seeker) {
            const std::string name =
                "WholeMatch/level:" + std::to_string(level) + (seeker ? "/seeker" : "/hider");
            benchmark::RegisterBenchmark(name.c_str(),
                                         [level, seeker](benchmark::State& st) { WholeMatch(st, level, seeker != 0); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
        }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
