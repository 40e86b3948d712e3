#include "app/window_mode.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/cli.h"
#include "app/frame_overlay.h"
#include "app/frame_stats.h"
#include "content/level_data.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/render/render.h"
#include "engine/render/window.h"
#include "engine/text/text.h"
#include "game/player/CameraFollow.h"
#include "game/shared/profile.h"

namespace vt::app {

namespace {

WindowOptions WindowFor(const DisplayOptions& d) {
    WindowOptions wo;
    wo.width = d.width;
    wo.height = d.height;
    wo.fullscreen = d.fullscreen;
    wo.fitUsableArea = true;
    return wo;
}

void EnsureTextModule(Engine& engine) {
    if (!engine.GetModule<TextRenderer>()) engine.EmplaceModule<TextRenderer>();
}

// SDL's drivers that draw to no screen.
bool IsOffscreenDriver(const std::string& driver) { return driver == "offscreen" || driver == "dummy"; }

// glibc raises its threshold for giving a block its own mapping to the
// largest such block freed so far: once a level's music has been made and
// its float samples freed (3.5 MiB), every text bitmap and scratch buffer up
// to that size comes from the heap instead, and the heap's free space grows
// in pieces the driver's per-frame blocks cannot reuse. A fixed threshold
// keeps those large, short-lived blocks out of the heap. Set once the first
// frame is up: the start-up's own large blocks are quicker reused from the
// heap (about 10 ms sooner to the first frame).
void KeepLargeBlocksOutOfTheHeap() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

std::string ChosenVideoDriver() {
    const char* d = std::getenv("SDL_VIDEODRIVER");
    return d ? d : "";
}

}  // namespace

std::unique_ptr<Window> OpenGameWindow(const DisplayOptions& display) {
    std::string error;
    std::unique_ptr<Window> window = Window::Open(WindowFor(display), &error);
    if (!window) {
        std::fprintf(stderr, "vantoro: cannot open the game window: %s\n", error.c_str());
        return nullptr;
    }
    const std::string driver = window->videoDriver();
    if (IsOffscreenDriver(driver) && !IsOffscreenDriver(ChosenVideoDriver())) {
        const char* display = std::getenv("DISPLAY");
        std::fprintf(stderr,
                     "vantoro: cannot open the game window: no display answers (DISPLAY=%s); "
                     "to run without one anyway, set SDL_VIDEODRIVER=%s\n",
                     display && *display ? display : "(unset)", driver.c_str());
        return nullptr;
    }
    if (!window->fittedFrom().empty())
        std::fprintf(stderr, "vantoro: a %s window is larger than the display's usable area; opened it at %dx%d\n",
                     window->fittedFrom().c_str(), window->width(), window->height());
    return window;
}

int RunWindowed(Engine& engine, Window& window, const std::string& firstScene, std::optional<double> seconds) {
    EnsureTextModule(engine);
    Input* input = engine.GetModule<Input>();
    if (!input) input = &engine.EmplaceModule<Input>(engine, window.width(), window.height());
    // The renderer holds GL objects of this window's context, so it lives
    // and dies inside this function rather than with the engine.
    auto renderer = std::make_unique<GLRenderer>(engine, window);
    // Smooth 3-D edges where a GPU makes them cheap.
    renderer->SetSamples(GLRenderer::DefaultSamples());
    engine.AddModule(renderer.get());
    // Real time: a scene's preparation must not hold a frame up.
    engine.awaitScenePreparation = false;
    int rc = 0;
    FrameOverlay overlay(engine);
    FrameStats stats;
    double firstFrameMs = -1.0;
    WindowLoopOptions loop;
    loop.onEvent = [&](const void* ev) { input->ProcessSdlEvent(ev); };
    loop.beforeFrame = [&] {
        input->SetScreenSize(window.width(), window.height());
        SetWindowTextInput(window, input->textInputActive(), input->textInputRectMin(), input->textInputRectMax());
    };
    loop.afterFrame = [&](const FrameCost& cost) {
        if (firstFrameMs < 0.0) {
            firstFrameMs = MsSinceProcessStart();
            KeepLargeBlocksOutOfTheHeap();
        }
        stats.Add(cost.wallMs, cost.cpuMs);
        if (input->GetKeyDown(KeyCode::F3)) overlay.Toggle();
        overlay.AddFrame(cost.wallMs);
    };
    loop.stopAtSeconds = seconds ? std::max(*seconds, 1e-6) : 0.0;
    try {
        if (!firstScene.empty()) engine.LoadScene(firstScene);
        rc = RunWindowLoop(engine, window, *renderer, loop);
    } catch (...) {
        engine.RemoveModule(renderer.get());
        throw;
    }
    engine.RemoveModule(renderer.get());
    if (seconds)
        std::printf("%s\n", WindowSummaryLine(engine.activeSceneName(), engine.time().unscaledTime(), stats,
                                              firstFrameMs)
                                .c_str());
    return rc;
}

namespace {

// The main camera of a level, stopped following the player and lifted over
// the floor's centre, looking straight down with north at the top.
void LookFromAbove(Engine& engine, const std::string& scene, float aspect) {
    if (scene.rfind(profile::kSceneLevelPrefix, 0) != 0) return;
    Camera* camera = Camera::Main(engine);
    if (!camera) return;
    if (auto* follow = camera->GetComponent<CameraFollow>()) follow->SetEnabled(false);
    const content::LevelData level = content::LoadLevelFile(content::LevelFilePath(scene));
    const float halfV = std::tan(camera->fieldOfView * 0.5f * kDeg2Rad);
    const float halfH = halfV * aspect;
    const float height =
        1.06f * std::max(level.floor.size.z * 0.5f / halfV, level.floor.size.x * 0.5f / halfH) + 2.f;
    camera->transform().SetPosition(level.floor.center + Vec3(0, height, 0));
    camera->transform().SetEulerAngles(Vec3(90, 0, 0));
}

}  // namespace

int RunScreenshot(Engine& engine, const DisplayOptions& display, const std::string& scene, float atSeconds,
                  const std::string& file, bool fromAbove) {
    if (!engine.HasScene(scene)) {
        std::fprintf(stderr, "vantoro: unknown scene %s\n", QuotedExcerpt(scene).c_str());
        return 2;
    }
    if (!std::isfinite(atSeconds) || atSeconds < 0.f || atSeconds > 3600.f) {
        std::fprintf(stderr, "vantoro: --at wants a game time from 0 to 3600 seconds\n");
        return 1;
    }
    WindowOptions wo = WindowFor(display);
    wo.fullscreen = false;
    wo.hidden = true;
    wo.vsync = false;
    wo.resizable = false;
    std::string error;
    std::unique_ptr<Window> window = Window::Open(wo, &error);
    if (!window) {
        std::fprintf(stderr, "vantoro: cannot render a screenshot: %s\n", error.c_str());
        return 1;
    }
    EnsureTextModule(engine);
    auto renderer = std::make_unique<GLRenderer>(engine, *window, /*offscreen=*/true, display.width, display.height);
    renderer->SetSamples(GLRenderer::DefaultSamples());  // as the window draws it
    engine.AddModule(renderer.get());
    bool ok = false;
    try {
        // Fast-forward without drawing, then draw the frame that ends at the
        // requested time.
        renderer->renderEnabled = false;
        engine.LoadScene(scene);
        const float frame = engine.time().headlessFrameTime;
        if (atSeconds > frame) engine.RunFor(atSeconds - frame);
        if (fromAbove) LookFromAbove(engine, scene, static_cast<float>(display.width) / static_cast<float>(display.height));
        renderer->renderEnabled = true;
        engine.Frame(atSeconds > 0.f ? frame : 0.f);
        ok = renderer->SaveScreenshot(file, &error);
    } catch (...) {
        engine.RemoveModule(renderer.get());
        throw;
    }
    engine.RemoveModule(renderer.get());
    if (!ok) {
        std::fprintf(stderr, "vantoro: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace vt::app
