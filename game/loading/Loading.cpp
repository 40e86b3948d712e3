#include "game/loading/Loading.h"

#include <cstdio>
#include <exception>
#include <memory>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "game/loading/SceneLoader.h"
#include "game/shared/profile.h"

namespace vt {

void Loading::Start() { Invoke(&Loading::StartLoading, 2.f); }

void Loading::StartLoading() { StartCoroutine(LoadingRoutine(profile::kSceneMain)); }

void Loading::UpdatePrecentage(int percentage) {
    if (Slider* s = slider.get()) s->SetValue(static_cast<float>(percentage));
}

Routine Loading::LoadingRoutine(std::string sceneName) {
    int displayProgress = 0;
    int toProgress = 0;
    std::shared_ptr<AsyncOperation> op;
    try {
        op = engine().LoadSceneAsync(SceneLoader::ResolveScene(engine(), sceneName));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantoro: cannot load the first scene: %s\n", e.what());
        co_return;
    }
    op->allowSceneActivation = false;
    // After each step the bar waits for the next frame, not the end of this
    // one: a step taken in the frame phase and another at its end would
    // show two values in one frame.
    while (op->progress() < 0.9f && !op->failed()) {
        toProgress = static_cast<int>(op->progress() * 100);
        if (displayProgress >= toProgress) {
            co_await NextFrame{};
            continue;
        }
        while (displayProgress < toProgress) {
            ++displayProgress;
            UpdatePrecentage(displayProgress);
            co_await NextFrame{};
        }
    }
    toProgress = 100;
    while (displayProgress < toProgress) {
        ++displayProgress;
        UpdatePrecentage(displayProgress);
        co_await NextFrame{};
    }
    if (op->failed()) {
        std::fprintf(stderr, "vantoro: scene \"%s\" not loaded: %s\n", sceneName.c_str(), op->error().c_str());
        co_return;
    }
    op->allowSceneActivation = true;
}

}  // namespace vt
