#include "app/app.h"

#include <cstdio>
#include <exception>
#include <optional>
#include <random>

#include "app/window_mode.h"
#include "content/content.h"
#include "content/level_data.h"
#include "content/sounds/audio_prefab.h"
#include "engine/audio/audio.h"
#include "engine/input/input.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"

namespace vt::app {

namespace {

// The scene a window opens with when no --scene is given.
// The boot scene; a build without it opens the menu, else the first playing level.
const char* const kFirstScenes[] = {"Boot", "Main", "Level1"};

std::string FirstScene(const Engine& engine, const Options& o) {
    if (o.scene) return *o.scene;
    for (const char* s : kFirstScenes)
        if (engine.HasScene(s)) return s;
    return "";
}

void OpenStore(Engine& engine, const std::string& dataDir) {
    if (dataDir.empty()) {
        engine.EmplaceModule<Prefs>(":memory:");
        return;
    }
    std::string why;
    if (!EnsureDirectory(dataDir, &why)) {
        std::fprintf(stderr, "vantoro: cannot use the data dir %s (%s); settings last for this run only\n",
                     dataDir.c_str(), why.c_str());
        engine.EmplaceModule<Prefs>(":memory:");
        return;
    }
    engine.EmplaceModule<Prefs>(dataDir + "/prefs.sqlite3");
}

}  // namespace

void PrepareEngine(Engine& engine, const Options& o, const std::string& dataDir) {
    engine.random().Seed(o.seed ? *o.seed : (static_cast<uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}());
    // First module: the engine destroys its modules newest first, so the
    // store outlives every other module that might save on the way out.
    OpenStore(engine, dataDir);
    ApplyStoredOptions(engine, o);
    content::RegisterContent(engine);
}

void AddDeviceModules(Engine& engine, bool headless) {
    PhysicsWorld::Get(engine);
    NavWorld::Get(engine);
    if (!Audio::Of(engine)) CreateAudio(engine, headless);
    if (!Vibration::Of(engine)) engine.EmplaceModule<Vibration>(!headless);
    // Headless runs get input too, so bots and tests can inject touches;
    // a window resizes it to its own size.
    if (!Input::Of(engine)) engine.EmplaceModule<Input>(engine);
}

int Main(int argc, char** argv) {
    const ParseResult parsed = ParseCommandLine(argc, argv);
    if (parsed.exitCode != 0) {
        std::fprintf(stderr, "vantoro: %s\nTry 'vantoro --help' for the options.\n", parsed.error.c_str());
        return parsed.exitCode;
    }
    const Options& o = parsed.options;
    if (o.mode == RunMode::Help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    if (o.mode == RunMode::Version) {
        std::printf("%s\n", VersionText().c_str());
        return 0;
    }
    try {
        std::optional<content::SoundWarmUp> soundWarmUp;
        Engine engine;
        // Simulated matches store roles and spend starting buffs; they play on
        // a store of their own unless a data dir is named.
        const bool throwaway = o.mode == RunMode::Simulate && !o.dataDir;
        PrepareEngine(engine, o, throwaway ? "" : o.dataDir ? *o.dataDir : DefaultDataDir("vantoro"));
        DisplayOptions display;
        display.width = o.windowWidth;
        display.height = o.windowHeight;
        display.fullscreen = o.fullscreen;
        AddDeviceModules(engine, /*headless=*/o.mode != RunMode::Window);
        // With a speaker, a window's music and cues are made on a worker from
        // here on, while the window opens and the boot screen shows. Without
        // one (or in any other mode) nothing is ever sounded, so nothing is
        // made: about 20 MB of samples saved.
        if (o.mode == RunMode::Window && Audio::Of(engine) && Audio::Of(engine)->audible()) soundWarmUp.emplace();
        switch (o.mode) {
            case RunMode::HeadlessScene: return RunHeadlessScene(engine, o);
            case RunMode::Simulate: return RunSimulate(engine, o);
            case RunMode::Screenshot:
                return RunScreenshot(engine, display, *o.scene, static_cast<float>(*o.at), *o.screenshot);
            case RunMode::Window: {
                const std::string first = FirstScene(engine, o);
                if (!first.empty() && !engine.HasScene(first)) {
                    std::fprintf(stderr, "vantoro: unknown scene \"%s\"\n", first.c_str());
                    return 2;
                }
                return RunWindowed(engine, display, first, o.seconds);
            }
            case RunMode::Help:
            case RunMode::Version: break;
        }
    } catch (const content::LevelError& e) {
        // A refused level file is bad input, not a crash.
        std::fprintf(stderr, "vantoro: level refused: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantoro: error: %s\n", e.what());
        return 1;
    }
    return 0;
}

}  // namespace vt::app
