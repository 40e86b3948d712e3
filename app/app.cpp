#include "app/app.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/simulate.h"
#include "app/window_mode.h"
#include "content/content.h"
#include "content/level_data.h"
#include "content/sounds/audio_prefab.h"
#include "engine/ads/ads.h"
#include "engine/audio/audio.h"
#include "engine/input/input.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/core/engine.h"
#include "engine/prefs/folder_lock.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "engine/render/window.h"
#include "engine/text/text.h"
#include "game/ads/AdsManager.h"
#include "game/shared/profile.h"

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

// Whether the first scene leads to the menu, whose music the warm-up makes.
bool StartsAtTheMenu(const std::string& scene) { return scene == "Boot" || scene == "Main"; }

// What the store had to say this run. --simulate opens the store once per
// match; the reader is told each thing once.
std::set<std::string>& StoreNotesSaid() {
    static std::set<std::string> said;
    return said;
}

void SayStoreNoteOnce(const std::string& line) {
    if (StoreNotesSaid().insert(line).second) std::fprintf(stderr, "%s\n", line.c_str());
}

void OpenStore(Engine& engine, const std::string& dataDir) {
    if (dataDir.empty()) {
        engine.EmplaceModule<Prefs>(":memory:");
        return;
    }
    std::string why;
    if (!EnsureDirectory(dataDir, &why)) {
        SayStoreNoteOnce("vantoro: cannot use the data dir " + dataDir + " (" + why +
                         "); settings last for this run only");
        engine.EmplaceModule<Prefs>(":memory:").MarkUnsaved(why);
        return;
    }
    // One game per data folder: a second copy would keep its own copy of
    // every value and overwrite the first's (coins earned twice lost once,
    // a skin bought with coins the other had spent). It shows what the
    // store holds and saves nothing; the window says so too.
    const FolderLock& lock = engine.EmplaceModule<FolderLock>(dataDir);
    if (lock.state() == FolderLock::State::HeldElsewhere) {
        SayStoreNoteOnce("vantoro: another copy of the game" +
                         (lock.holder() > 0 ? " (process " + std::to_string(lock.holder()) + ")" : std::string()) +
                         " is using the data dir " + dataDir + "; this one runs without saving");
        engine.EmplaceModule<Prefs>(dataDir + "/prefs.sqlite3", SayStoreNoteOnce, Prefs::Access::ReadOnly);
        return;
    }
    engine.EmplaceModule<Prefs>(dataDir + "/prefs.sqlite3", SayStoreNoteOnce);
}

std::string SceneList(const Engine& engine) {
    std::string known;
    for (const auto& n : engine.SceneNames()) known += (known.empty() ? "" : ", ") + n;
    return known;
}

bool IsLevelScene(const std::string& scene) {
    std::error_code ec;
    return scene.rfind(profile::kSceneLevelPrefix, 0) == 0 &&
           std::filesystem::is_regular_file(content::LevelFilePath(scene), ec);
}

// The level scenes a run may load, or an exit code when it names one this
// build does not have.
int RunLevels(const Engine& probe, const Options& o, std::vector<std::string>& levels) {
    if (o.mode == RunMode::Simulate) {
        const std::vector<int> available = AvailableLevels(probe);
        // The bonus level: asked for with --level 0, and played whenever a
        // match offers it.
        const bool bonus = probe.HasScene(profile::kSceneBonusLevel);
        if (o.level && *o.level == 0) {
            if (!bonus) {
                std::fprintf(stderr, "vantoro: this build has no bonus level\n");
                return 2;
            }
            levels.push_back(profile::kSceneBonusLevel);
            return 0;
        }
        if (bonus) levels.push_back(profile::kSceneBonusLevel);
        if (o.level && std::find(available.begin(), available.end(), *o.level) == available.end()) {
            std::string list;
            for (int k : available) list += (list.empty() ? "" : ", ") + std::to_string(k);
            std::fprintf(stderr, "vantoro: level %d is not in this build (levels: %s)\n", *o.level, list.c_str());
            return 2;
        }
        if (o.level) levels.push_back(profile::LevelSceneName(*o.level));
        else
            for (int k : available) levels.push_back(profile::LevelSceneName(k));
        return 0;
    }
    const std::string scene = FirstScene(probe, o);
    if (!scene.empty() && !probe.HasScene(scene)) {
        std::fprintf(stderr, "vantoro: unknown scene %s (scenes: %s)\n", QuotedExcerpt(scene).c_str(),
                     SceneList(probe).c_str());
        return 2;
    }
    if (IsLevelScene(scene)) levels.push_back(scene);
    return 0;
}

// Checks the scene and every level file the run may use before the store
// is opened or any device starts: a bad line or a broken level then costs
// nothing, and a run of many matches is refused at once rather than at the
// first match that draws the broken level. 0, or 2 with the reasons on
// stderr.
int CheckRunTargets(const Options& o) {
    Engine probe;  // scene names only; nothing is opened or built
    content::RegisterContent(probe);
    std::vector<std::string> levels;
    if (const int rc = RunLevels(probe, o, levels); rc != 0) return rc;
    std::vector<std::string> faults;
    for (const std::string& level : levels)
        if (std::optional<std::string> fault = content::CheckLevel(level)) faults.push_back(*fault);
    if (faults.empty()) return 0;
    if (faults.size() == 1) {
        std::fprintf(stderr, "vantoro: level refused: %s\n", faults[0].c_str());
    } else {
        std::fprintf(stderr, "vantoro: %zu levels refused:\n", faults.size());
        for (const std::string& f : faults) std::fprintf(stderr, "  %s\n", f.c_str());
    }
    return 2;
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

void InstallAdverts(Engine& engine, const std::string& mode, bool headless) {
    const AdsMode m = mode == "off" ? AdsMode::off : mode == "instant" ? AdsMode::instant : AdsMode::local;
    if (m == AdsMode::local && !AdNetwork::Of(engine)) {
        // Its fill draws have a generator of their own: the game's sequence
        // stays what the seed makes it.
        AdNetworkSettings settings;
        if (headless) engine.EmplaceModule<HeadlessAdNetwork>(engine, settings, settings.rewardSeconds + 0.25);
        else engine.EmplaceModule<LocalAdNetwork>(engine, settings);
    }
    AdsManager::Install(engine, m);
}

int Main(int argc, char** argv) {
    StoreNotesSaid().clear();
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
        if (const int rc = CheckRunTargets(o); rc != 0) return rc;
        DisplayOptions display;
        display.width = o.windowWidth;
        display.height = o.windowHeight;
        display.fullscreen = o.fullscreen;
        // Last to go, after the window and the engine: no driver thread may
        // run on into exit.
        struct ReleaseVideoAtEnd {
            ~ReleaseVideoAtEnd() { Window::ReleaseVideo(); }
        } releaseVideo;
        // The window before the store: a run that cannot be seen stops
        // before it has stored or started anything.
        std::unique_ptr<Window> window;
        if (o.mode == RunMode::Window && !(window = OpenGameWindow(display))) return 1;
        // A window's fonts are looked up while the store opens and the
        // content registers (not beside the GL driver's loading, which it
        // would only slow); joined before the first frame at the latest.
        std::jthread fonts;
        if (window) fonts = std::jthread(&TextRenderer::FindFonts);
        std::optional<content::SoundWarmUp> soundWarmUp;
        Engine engine;
        // Simulated matches store roles and spend starting buffs; they play on
        // a store of their own unless a data dir is named.
        const bool throwaway = o.mode == RunMode::Simulate && !o.dataDir;
        PrepareEngine(engine, o, throwaway ? "" : o.dataDir ? *o.dataDir : DefaultDataDir("vantoro"));
        AddDeviceModules(engine, /*headless=*/o.mode != RunMode::Window);
        // Simulated matches install theirs per match (instant unless told).
        if (o.mode != RunMode::Simulate)
            InstallAdverts(engine, o.ads ? *o.ads : "local", /*headless=*/o.mode != RunMode::Window &&
                                                                 o.mode != RunMode::Screenshot);
        // With a speaker, the menu's music and the cues are made on a worker
        // from here on, while the window opens and the boot screen shows. A
        // run that starts elsewhere, or has no speaker (or any other mode),
        // makes a sound only when it is first played.
        if (o.mode == RunMode::Window && Audio::Of(engine) && Audio::Of(engine)->audible() &&
            StartsAtTheMenu(FirstScene(engine, o)))
            soundWarmUp.emplace();
        switch (o.mode) {
            case RunMode::HeadlessScene: return RunHeadlessScene(engine, o);
            case RunMode::Simulate: return RunSimulate(engine, o);
            case RunMode::Screenshot:
                return RunScreenshot(engine, display, *o.scene, static_cast<float>(*o.at), *o.screenshot,
                                     o.viewFromAbove);
            case RunMode::Window: fonts.join(); return RunWindowed(engine, *window, FirstScene(engine, o), o.seconds);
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
