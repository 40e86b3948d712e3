// One frame of a playing level at 1280x720 on whatever GL the display has
// (Mesa llvmpipe under Xvfb here; LP_NUM_THREADS=0 stands in for a weak
// phone GPU), Level1 to Level3 in both roles, the seeker's cone drawn; and
// the eighteen skins in a row as the level camera sees them ("RoleLineup"),
// more actors in view than a level ever shows, to price the models.
// Time per frame includes the GPU's work (glFinish). Without a display
// every case is skipped with one line saying so.
//
//   LP_NUM_THREADS=0 xvfb-run -a -s "-screen 0 1920x1080x24" build/release/bench/bench_level_frame

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/app.h"
#include "engine/core/engine.h"
#include "engine/render/window.h"
#include "engine/text/text.h"

namespace {

void SceneFrame(benchmark::State& state, const std::string& scene, const char* role) {
    vt::WindowOptions wo;
    wo.hidden = true;
    wo.vsync = false;
    wo.width = 64;
    wo.height = 64;
    std::string error;
    std::unique_ptr<vt::Window> window = vt::Window::Open(wo, &error);
    if (!window) {
        state.SkipWithError(("skipped, no display: " + error).c_str());
        return;
    }
    vt::Engine engine;
    vt::app::Options options;
    options.seed = 7;
    options.role = role;
    vt::app::PrepareEngine(engine, options, "");
    vt::app::AddDeviceModules(engine, /*headless=*/true);
    engine.EmplaceModule<vt::TextRenderer>();
    auto renderer = std::make_unique<vt::GLRenderer>(engine, *window, /*offscreen=*/true, 1280, 720);
    engine.AddModule(renderer.get());
    engine.LoadScene(scene);
    engine.RunFor(4.f);  // past the countdown: actors moving, the cone sweeping
    for (auto _ : state) {
        engine.Frame(1.f / 60.f);
        renderer->Finish();
    }
    state.counters["drawCalls"] = renderer->stats().drawCalls;
    engine.RemoveModule(renderer.get());
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (int level = 1; level <= 3; ++level)
        for (const char* role : {"seeker", "hider"}) {
            const std::string name = "LevelFrame/level:" + std::to_string(level) + "/" + role;
            benchmark::RegisterBenchmark(name.c_str(), [level, role](benchmark::State& st) {
                SceneFrame(st, "Level" + std::to_string(level), role);
            })
                ->Unit(benchmark::kMillisecond)
                ->MinTime(1.0);
        }
    benchmark::RegisterBenchmark("SceneFrame/RoleLineup", [](benchmark::State& st) { SceneFrame(st, "RoleLineup", "seeker"); })
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
