#pragma once
// The one scene loader of a run. It survives scene loads (a scene that
// brings its own copy meets the survivor and that copy removes itself), and
// every scene change after boot goes through LoadScene: the transition
// covers the old scene, the next one loads in the background, activates
// behind the cover, and is uncovered. A request made while a switch runs
// is dropped, not queued.
//
//   SceneLoader::Of(engine())->LoadScene(profile::kSceneMain);

#include <string>

#include "engine/core/object.h"
#include "engine/schedule/schedule.h"

namespace vt {

class Transition;

class SceneLoader : public Component {
public:
    // The template a level started on its own (no boot scene before it)
    // instantiates the loader from.
    static constexpr const char* kPrefabPath = "Prefabs/SceneLoader";

    static SceneLoader* instance;
    Ref<Transition> currentTransition;     // covers every switch
    Ref<GameObject> inputBlocker;          // shown over everything while switching: the old scene takes no taps
    float clipTimeout = 3.f;               // real seconds a switch waits for a clip before going on without it

    // True while no switch is running.
    bool LoadAble() const { return loadAble_; }

    void Awake() override;
    void OnDestroy() override;

    // Starts a switch to SceneName unless one is running. A non-null
    // transition replaces currentTransition. LoadAble is false when this
    // returns (unless the switch could not start: an unknown name).
    void LoadScene(const std::string& SceneName, Transition* transition = nullptr);

    // The live loader; without one, a new one from kPrefabPath when that
    // template is registered, else nullptr.
    static SceneLoader* Of(Engine& engine);
    // True while the live loader is switching scenes.
    static bool IsSwitching();
    // The scene a request for name opens: "Main" stands for a random playing
    // level while the build has no menu scene; any other name is itself.
    static std::string ResolveScene(Engine& engine, const std::string& name);

private:
    Routine LoadLevel(std::string levelName);
    // Whether the covering (or uncovering) clip has played through; a switch
    // waits for it clipTimeout real seconds at most.
    bool ClipPlayed(bool cover) const;
    double Now() const;  // real seconds
    void SetLoadAble(bool able);

    bool loadAble_ = true;
};

}  // namespace vt
