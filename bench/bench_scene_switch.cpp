// A level-to-level switch through the scene loader, as a window plays it
// (preparation on its worker thread in real time, headless backends): the
// wall time of every frame of the switch. The figure that matters is the
// worst frame, against the 16.7 ms budget; the activation frame (old level
// torn down, new one built) is the dearest.
//
//   build/<dir>/bench/bench_scene_switch --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/simulate.h"
#include "content/content.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "game/loading/SceneLoader.h"

namespace {

void SceneSwitch(benchmark::State& state, const char* from, const char* to) {
    vt::Engine engine;
    engine.EmplaceModule<vt::Prefs>(":memory:");
    vt::app::AddHeadlessModules(engine);
    vt::content::RegisterContent(engine);
    engine.awaitScenePreparation = false;
    engine.LoadScene(from);
    for (int i = 0; i < 30; ++i) engine.Frame(1.f / 60);  // the first load's one-off work (sounds) is done
    using Clock = std::chrono::steady_clock;
    double worst = 0, total = 0;
    int switches = 0, frames = 0;
    for (auto _ : state) {
        vt::SceneLoader::Of(engine)->LoadScene(to);
        do {
            const auto t0 = Clock::now();
            engine.Frame(1.f / 60);
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            worst = std::max(worst, ms);
            total += ms;
            ++frames;
        } while (vt::SceneLoader::IsSwitching());
        ++switches;
        std::swap(from, to);
    }
    state.counters["worst_frame_ms"] = worst;
    state.counters["mean_frame_ms"] = frames ? total / frames : 0;
    state.counters["frames_per_switch"] = switches ? static_cast<double>(frames) / switches : 0;
}

// The boot screen to the first level, frames paced at 60 Hz as a window
// with vsync would run them: the first-run work (sounds, model parts) goes
// on beside the frames, and the first level's activation frame no longer
// includes it. Once per process: that work is done once per run.
void BootToFirstLevel(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    double worst = 0, activation = 0;
    int frames = 0;
    for (auto _ : state) {
        vt::Engine engine;
        engine.EmplaceModule<vt::Prefs>(":memory:");
        vt::app::AddHeadlessModules(engine);
        vt::content::RegisterContent(engine);
        engine.awaitScenePreparation = false;
        engine.LoadScene("Boot");
        const auto start = Clock::now();
        while (engine.activeSceneName() == "Boot" && frames < 3600) {
            const auto t0 = Clock::now();
            engine.Frame(1.f / 60);
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            worst = std::max(worst, ms);
            if (engine.activeSceneName() != "Boot") activation = ms;
            ++frames;
            std::this_thread::sleep_until(start + std::chrono::microseconds(16667) * frames);
        }
    }
    state.counters["worst_frame_ms"] = worst;
    state.counters["activation_frame_ms"] = activation;
    state.counters["frames"] = frames;
}

}  // namespace

BENCHMARK(BootToFirstLevel)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(SceneSwitch, Level1_to_Level2, "Level1", "Level2")->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(SceneSwitch, Level2_to_Level3, "Level2", "Level3")->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_MAIN();
