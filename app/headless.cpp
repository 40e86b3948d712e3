#include <cmath>
#include <cstdio>
#include <string>

#include "app/app.h"
#include "engine/core/engine.h"
#include "game/match/GameScene.h"
#include "game/shared/profile.h"

namespace vt::app {

int RunHeadlessScene(Engine& engine, const Options& o) {
    const std::string& scene = *o.scene;
    if (!engine.HasScene(scene)) {
        std::string known;
        for (const auto& n : engine.SceneNames()) known += (known.empty() ? "" : ", ") + n;
        std::fprintf(stderr, "vantoro: unknown scene %s (scenes: %s)\n", QuotedExcerpt(scene).c_str(), known.c_str());
        return 2;
    }
    // Headless: the fixed clock, no window, no sound. Backends with a device
    // behind them add their headless twins here as they arrive.
    engine.LoadScene(scene);
    const double seconds = *o.seconds;
    // Whole frames of the fixed frame time, so a run is the same every time.
    const double frameTime = engine.time().headlessFrameTime;
    const long long frames = static_cast<long long>(std::llround(seconds / frameTime));
    for (long long i = 0; i < frames && !engine.quitRequested(); ++i) engine.Frame(engine.time().headlessFrameTime);
    // A level reports how its match ended, once it has.
    std::string result;
    if (GameObject* canvas = engine.Find(profile::kGameCanvas))
        if (auto* game = canvas->GetComponent<GameScene>(); game && !game->outcome().empty())
            result = ",\"outcome\":\"" + game->outcome() + "\",\"catchNum\":" + std::to_string(game->catchNum) +
                     ",\"catchGoal\":" + std::to_string(game->catchGoal);
    std::printf("{\"scene\":\"%s\",\"sim_seconds\":%.3f,\"frames\":%llu%s}\n", engine.activeSceneName().c_str(),
                engine.time().unscaledTime(), static_cast<unsigned long long>(engine.time().frameCount()),
                result.c_str());
    return 0;
}

}  // namespace vt::app
