#include "content/content.h"

#include "content/models/role_models.h"
#include "content/prefabs/actors.h"
#include "content/prefabs/props.h"
#include "content/scenes/boot_scene.h"
#include "content/scenes/level_scene.h"
#include "content/scenes/main_scene.h"
#include "content/showcase/showcase.h"
#include "content/texts/text_table.h"
#include "content/sounds/audio_prefab.h"
#include "engine/core/engine.h"

namespace vt::content {

void RegisterContent(Engine& engine) {
    // The words first: every scene and template reads them.
    InstallTexts(engine);
    // Every run can load an empty scene: tests and tools start from it.
    engine.RegisterScene("Empty", [](Engine&) {});
    RegisterShowcase(engine);
    // Templates loaded by path, then the scenes that use them.
    RegisterRoleModels(engine);
    RegisterActorPrefabs(engine);
    RegisterPropPrefabs(engine);
    RegisterAudioPrefab(engine);
    RegisterLevelScenes(engine);
    RegisterMainScene(engine);
    RegisterBootScene(engine);
}

}  // namespace vt::content
