#include <cmath>
#include <cstdio>
#include <string>

#include "app/app.h"
#include "engine/core/engine.h"

namespace vt::app {

int RunHeadlessScene(Engine& engine, const Options& o) {
    const std::string& scene = *o.scene;
    if (!engine.HasScene(scene)) {
        std::string known;
        for (const auto& n : engine.SceneNames()) known += (known.empty() ? "" : ", ") + n;
        std::fprintf(stderr, "vantoro: unknown scene \"%s\" (scenes: %s)\n", scene.c_str(), known.c_str());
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
    std::printf("{\"scene\":\"%s\",\"sim_seconds\":%.3f,\"frames\":%llu}\n", engine.activeSceneName().c_str(),
                engine.time().unscaledTime(), static_cast<unsigned long long>(engine.time().frameCount()));
    return 0;
}

}  // namespace vt::app
