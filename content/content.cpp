#include "content/content.h"

#include "content/models/role_models.h"
#include "content/prefabs/actors.h"
#include "content/prefabs/props.h"
#include "content/scenes/boot_scene.h"
#include "content/scenes/level_scene.h"
#include "content/scenes/main_scene.h"
#include "content/showcase/role_lineup.h"
#include "content/showcase/showcase.h"
#include "content/texts/text_table.h"
#include "content/sounds/audio_prefab.h"
#include "engine/core/engine.h"

#include <filesystem>
#include <system_error>

namespace vt::content {

namespace {
// Where the data folder sits relative to the executable's folder once
// installed (set by the build from the install layout).
#ifndef VT_DATA_FROM_BINARY
#define VT_DATA_FROM_BINARY "../share/games/vantoro"
#endif
}  // namespace

std::string ContentDirectoryFor(const std::string& exePath, const std::string& fallback) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!exePath.empty()) {
        const fs::path installed = fs::path(exePath).parent_path() / VT_DATA_FROM_BINARY;
        if (fs::is_directory(installed / "levels", ec)) return fs::weakly_canonical(installed, ec).string();
    }
    return fallback;
}

const std::string& ContentDirectory() {
    static const std::string dir = [] {
        std::error_code ec;
        const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        return ContentDirectoryFor(ec ? std::string() : exe.string(), VT_CONTENT_DIR);
    }();
    return dir;
}

void RegisterContent(Engine& engine) {
    // The words first: every scene and template reads them.
    InstallTexts(engine);
    // Every run can load an empty scene: tests and tools start from it.
    engine.RegisterScene("Empty", [](Engine&) {});
    RegisterShowcase(engine);
    // Templates loaded by path, then the scenes that use them.
    RegisterRoleModels(engine);
    RegisterRoleLineup(engine);
    RegisterActorPrefabs(engine);
    RegisterPropPrefabs(engine);
    RegisterAudioPrefab(engine);
    RegisterLevelScenes(engine);
    RegisterMainScene(engine);
    RegisterBootScene(engine);
}

}  // namespace vt::content
