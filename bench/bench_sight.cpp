// The sight cone's fan in the real levels, from where the cone really is:
// each iteration plays one frame of a match (untimed) and then times one
// recast of the cone's 256 rays (`ConeOfSight::UpdateDepthBuffer`), so the
// figure follows the seeker through walls, doors and the hiders around it.
// The player plays hider, so the cone is the AI seeker's. Time is the fan
// alone (timed by hand; the shapes the frame moved are brought up to date
// inside it); rays_only_us is the same fan cast again at once, with nothing
// left to update; CPU counts the frames too.
//
//   build/<dir>/bench/bench_sight --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/simulate.h"
#include "content/content.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "game/ai/ConeOfSight.h"
#include "game/match/GameScene.h"
#include "game/bot/PlayerBot.h"
#include "game/shared/profile.h"

namespace {

// One engine playing matches of a level one after another (seeds 2000 on),
// the player's role as asked, the autopilot driving the player.
class LevelRun {
public:
    LevelRun(int level, bool seeker) : level_(level), seeker_(seeker) {
        engine_.EmplaceModule<vt::Prefs>(":memory:");
        vt::app::AddHeadlessModules(engine_);
        vt::content::RegisterContent(engine_);
        Start();
    }
    // Plays one frame; a finished match makes way for the next.
    void Frame() {
        engine_.Frame(engine_.time().headlessFrameTime);
        vt::GameScene* g = scene_.get();
        if (!g || !g->outcome().empty()) Start();
    }
    vt::ConeOfSight* cone() {
        if (!cone_) {
            for (vt::ConeOfSight* c : engine_.FindObjectsOfType<vt::ConeOfSight>()) cone_ = c->ref<vt::ConeOfSight>();
        }
        return cone_.get();
    }

private:
    void Start() {
        vt::Prefs::Of(engine_).SetString(vt::profile::kPlayerIdentity,
                                         seeker_ ? vt::profile::kSeeker : vt::profile::kHider);
        engine_.random().Seed(seed_++);
        engine_.LoadScene(vt::profile::LevelSceneName(level_));
        if (vt::GameObject* p = engine_.Find(vt::profile::kPlayer))
            p->AddComponent<vt::PlayerBot>()->mode = vt::PlayerBot::Mode::Auto;
        vt::GameObject* canvas = engine_.Find(vt::profile::kGameCanvas);
        vt::GameScene* g = canvas ? canvas->GetComponent<vt::GameScene>() : nullptr;
        scene_ = g ? g->ref<vt::GameScene>() : vt::Ref<vt::GameScene>();
        cone_.reset();
    }

    vt::Engine engine_;
    int level_;
    bool seeker_;
    uint64_t seed_ = 2000;
    vt::Ref<vt::GameScene> scene_;
    vt::Ref<vt::ConeOfSight> cone_;
};

void LevelFan(benchmark::State& state, int level) {
    LevelRun run(level, false);
    int64_t fans = 0, hits = 0;
    vt::ConeOfSight* cone = nullptr;
    double again = 0;
    for (auto _ : state) {
        if (cone) {
            ++fans;
            for (float d : cone->m_aDepthBuffer) hits += d >= 0.f;
        }
        run.Frame();
        cone = run.cone();
        if (!cone) {
            state.SetIterationTime(0);
            continue;
        }
        // Timed by hand: pausing the benchmark's own timer costs more than a fan.
        const auto t0 = std::chrono::steady_clock::now();
        cone->UpdateDepthBuffer();
        benchmark::DoNotOptimize(cone->m_aDepthBuffer.data());
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        // The same fan again: nothing left to bring up to date, so this is the
        // rays alone, without the shapes that moved since the last step.
        cone->UpdateDepthBuffer();
        benchmark::DoNotOptimize(cone->m_aDepthBuffer.data());
        again += std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
    }
    state.counters["rays_only_us"] = fans ? again / static_cast<double>(fans) * 1e6 : 0;
    state.counters["rays_seen_per_fan"] = fans ? static_cast<double>(hits) / static_cast<double>(fans) : 0;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const std::vector<int> levels = [] {
        vt::Engine probe;  // only to ask which levels this build has
        probe.EmplaceModule<vt::Prefs>(":memory:");
        vt::content::RegisterContent(probe);
        return vt::app::AvailableLevels(probe);
    }();
    for (int level : levels)
        benchmark::RegisterBenchmark(("BM_LevelFan/level:" + std::to_string(level)).c_str(),
                                     [level](benchmark::State& st) { LevelFan(st, level); })
            ->Unit(benchmark::kMicrosecond)
            ->UseManualTime()
            ->Iterations(6000);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
