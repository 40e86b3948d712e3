// Loading a level with many decorations: parsing the file, and building the
// scene from it (objects, colliders, navigation mesh) and tearing it down
// again. Both should grow in step with the number of decorations.
//
//   build/<dir>/bench/bench_level_load --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/simulate.h"
#include "content/level_data.h"
#include "content/pieces/registry.h"
#include "content/scenes/level_scene.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"

namespace {

// Level1 with n decorations scattered over its floor, as file text.
std::string LevelWithDecorations(int n) {
    std::ifstream in(vt::content::LevelFilePath("Level1"));
    // A file that can't be opened reads as empty text, on which parse throws instead of returning
    // an empty level.
    nlohmann::json level = nlohmann::json::parse(std::string(std::istreambuf_iterator<char>(in), {}));
    std::vector<std::string> kinds;
    // Devices are left out; at least one other kind must remain, since the index below is taken
    // modulo kinds.size().
    for (const auto& kind : vt::content::PieceKinds())
        if (!kind.IsDevice()) kinds.emplace_back(kind.kind);
    // The fixed seed repeats the same layout on every call, so the 1000 decorations of the small
    // case are also the first 1000 of the larger ones.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> at(-9.f, 9.f);
    nlohmann::json decorations = nlohmann::json::array();
    for (int i = 0; i < n; ++i)
        decorations.push_back({{"kind", kinds[static_cast<size_t>(i) % kinds.size()]}, {"position", {at(rng), at(rng)}}});
    // Replaces whatever decorations the level had, so the count is exactly n.
    level["decorations"] = decorations;
    return level.dump();
}

void ParseDecoratedLevel(benchmark::State& state) {
    const std::string text = LevelWithDecorations(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(vt::content::ParseLevel(text, "Level1.json"));
    // Inverting the rate gives time / (iterations * n * 1e-6): 16000 decorations at 80 ms an
    // iteration give 0.08 / 0.016 = 5 us each. Linear growth keeps this figure flat across the
    // sizes.
    state.counters["us_per_decoration"] =
        benchmark::Counter(static_cast<double>(state.range(0)) * 1e-6,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BuildDecoratedLevel(benchmark::State& state) {
    const vt::content::LevelData level =
        vt::content::ParseLevel(LevelWithDecorations(static_cast<int>(state.range(0))), "Level1.json");
    for (auto _ : state) {
        // Creating the engine and its modules is kept off the clock.
        state.PauseTiming();
        auto engine = std::make_unique<vt::Engine>();
        engine->EmplaceModule<vt::Prefs>(":memory:");
        vt::app::AddHeadlessModules(*engine);
        // The scene builder holds level by reference, which works because level outlives every
        // engine made in the loop.
        engine->RegisterScene("Level1", [&](vt::Engine& e) { vt::content::BuildLevelScene(e, level); });
        state.ResumeTiming();
        engine->LoadScene("Level1");
        // Destroyed with the clock running, so the time includes the modules' teardown as well as
        // the scene's.
        engine.reset();
    }
    state.counters["us_per_decoration"] =
        benchmark::Counter(static_cast<double>(state.range(0)) * 1e-6,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

// Up to the most decorations a level file may hold.
BENCHMARK(ParseDecoratedLevel)->Arg(1000)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildDecoratedLevel)->Arg(1000)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
