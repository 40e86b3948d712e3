/*
 * Runs a scene switch as one coroutine: start the background load, lock out new requests, play the
 * cover, wait for both load and clip, activate, uncover, unlock. A static pointer set in Awake
 * makes one loader reachable from everywhere, and loadAble_ is the lock that LoadScene,
 * IsSwitching and the input blocker share. A load that fails still goes through the uncovering
 * half, so the player is not left behind the cover.
 */
#include "game/loading/SceneLoader.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/random/random.h"
#include "engine/tween/tween.h"
#include "game/loading/Transition.h"
#include "game/shared/profile.h"

namespace vt {

// Set by Awake and cleared by OnDestroy; Of and IsSwitching both cope with it being null.
SceneLoader* SceneLoader::instance = nullptr;

void SceneLoader::Awake() {
    if (instance && instance != this) {
        engine().Destroy(&gameObject());
    } else {
        // The first loader to wake claims the pointer and outlives its scene, which the coroutine
        // needs because it goes on running after the old scene is gone.
        instance = this;
        engine().DontDestroyOnLoad(&gameObject());
    }
    SetLoadAble(true);
}

void SceneLoader::OnDestroy() {
    // A duplicate that removed itself in Awake also ends up here, and it must not clear the
    // survivor's pointer.
    if (instance == this) instance = nullptr;
}

void SceneLoader::LoadScene(const std::string& SceneName, Transition* transition) {
    if (!loadAble_) return;
    if (transition) currentTransition = transition->ref<Transition>();
    StartCoroutine(LoadLevel(SceneName));
}

SceneLoader* SceneLoader::Of(Engine& engine) {
    if (instance) return instance;
    // The new object registers itself in Awake, so the pointer is read again below instead of
    // using the result of Instantiate.
    if (engine.HasPrefab(kPrefabPath)) engine.Instantiate(kPrefabPath);
    return instance;
}

bool SceneLoader::IsSwitching() { return instance && !instance->loadAble_; }

std::string SceneLoader::ResolveScene(Engine& engine, const std::string& name) {
    if (name != profile::kSceneMain || engine.HasScene(name)) return name;
    std::vector<std::string> levels;
    for (int k = 1; k <= profile::kPlayingLevelCount; ++k)
        if (engine.HasScene(profile::LevelSceneName(k))) levels.push_back(profile::LevelSceneName(k));
    if (levels.empty()) return name;
    // The upper bound is exclusive: with three levels in the list the index is 0, 1 or 2. An empty
    // list has already returned above.
    return levels[static_cast<size_t>(engine.random().Range(0, static_cast<int>(levels.size())))];
}

Routine SceneLoader::LoadLevel(std::string levelName) {
    std::shared_ptr<AsyncOperation> op;
    try {
        op = engine().LoadSceneAsync(ResolveScene(engine(), levelName));
    } catch (const std::exception& e) {
        // Nothing has started: the loader stays ready for the next request.
        std::fprintf(stderr, "vantoro: cannot switch scenes: %s\n", e.what());
        co_return;
    }
    // Holds the loaded scene back until the cover has closed. Progress then waits near 0.9, which
    // is why the loop below compares with 0.899 and not 1.
    op->allowSceneActivation = false;
    SetLoadAble(false);
    if (Transition* t = currentTransition.get()) t->StartTrans();
    // The animator needs a frame to act on the trigger before its state is asked for.
    co_await NextFrame{};

    while (op->progress() < 0.899f && !op->failed()) co_await NextFrame{};
    // Measured in unscaled time, so a switch made from a paused match still gets past this wait.
    for (const double since = Now(); !ClipPlayed(true) && Now() - since < clipTimeout;) co_await NextFrame{};

    if (!op->failed()) {
        op->allowSceneActivation = true;
        // Old pulses and counters must not run their completion actions
        // into the new scene.
        TweenModule::Of(engine()).KillAll(/*complete=*/false);
        while (op->progress() != 1.f && !op->failed()) co_await NextFrame{};
    }
    const bool failed = op->failed();
    if (failed) std::fprintf(stderr, "vantoro: scene \"%s\" not loaded: %s\n", levelName.c_str(), op->error().c_str());

    if (Transition* t = currentTransition.get()) t->EndTrans();
    co_await NextFrame{};
    for (const double since = Now(); !ClipPlayed(false) && Now() - since < clipTimeout;) co_await NextFrame{};
    // Must come before the fallback below, since LoadScene drops requests while the lock is held.
    SetLoadAble(true);
    // A level that cannot be built gives way to the menu (a fresh random
    // level while there is none), once: a failing "Main" is not retried.
    if (failed && levelName != profile::kSceneMain) LoadScene(profile::kSceneMain);
}

double SceneLoader::Now() const { return engine().time().unscaledTime(); }

bool SceneLoader::ClipPlayed(bool cover) const {
    const Transition* t = currentTransition.get();
    if (!t) return true;
    return cover ? t->IsCovered() : t->IsUncovered();
}

void SceneLoader::SetLoadAble(bool able) {
    loadAble_ = able;
    if (GameObject* b = inputBlocker.get()) b->SetActive(!able);
}

}  // namespace vt
