// The SDL window with its GL 3.3 core context, and the windowed frame loop.
#include "engine/render/window.h"

#include <SDL2/SDL.h>
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#include <link.h>
#define VT_PIN_LIBRARIES 1
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "engine/render/gl_api.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define VT_LSAN 1
#else
#define VT_LSAN 0
#endif

namespace vt {

namespace {
// SDL video and the GL library, once a window has been opened.
bool videoReady = false;

// Keeps every shared object loaded now mapped for the rest of the process,
// whatever closes it later: a driver's caches, kept in its own globals,
// stay where the leak checker looks for them.
void PinLoadedLibraries() {
#if defined(VT_PIN_LIBRARIES)
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && info->dlpi_name[0]) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
#endif
}

// Allocations made while one lives are not reported as leaks (sanitizer
// builds only).
struct LeakCheckPause {
#if VT_LSAN
    LeakCheckPause() { __lsan_disable(); }
    ~LeakCheckPause() { __lsan_enable(); }
#endif
};
}  // namespace

bool ParseWindowSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
    auto parse = [](const std::string& s, int& out) {
        if (s.empty() || s.size() > 6) return false;
        for (char c : s)
            if (c < '0' || c > '9') return false;
        out = std::atoi(s.c_str());
        return out >= 16 && out <= 16384;
    };
    int w = 0, h = 0;
    if (!parse(text.substr(0, x), w) || !parse(text.substr(x + 1), h)) return false;
    width = w;
    height = h;
    return true;
}

std::unique_ptr<Window> Window::Open(const WindowOptions& o, std::string* error) {
    auto fail = [&](const std::string& what) -> std::unique_ptr<Window> {
        if (error) *error = what + ": " + SDL_GetError();
        return nullptr;
    };
    // Video and the GL library stay loaded for the rest of the process once
    // a window has been opened: reopening is cheaper, and unloading the GL
    // driver strands the memory it keeps in its own globals.
    if (!videoReady) {
        int init = 0;
        {
            // libdbus (SDL's screensaver and input-method link) keeps a read
            // buffer it never frees; keep it out of leak reports.
            [[maybe_unused]] LeakCheckPause pause;
            init = SDL_InitSubSystem(SDL_INIT_VIDEO);
        }
        if (init != 0) return fail("cannot initialise SDL video");
        if (SDL_GL_LoadLibrary(nullptr) != 0) {
            auto r = fail("cannot load the OpenGL library");
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return r;
        }
        videoReady = true;
    }
#if defined(__EMSCRIPTEN__)
    // WebGL 2: OpenGL ES 3.0.
    constexpr int kMinor = 0, kProfile = SDL_GL_CONTEXT_PROFILE_ES;
#else
    constexpr int kMinor = 3, kProfile = SDL_GL_CONTEXT_PROFILE_CORE;
#endif
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, kMinor);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, kProfile);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    int width = std::max(16, o.width), height = std::max(16, o.height);
    std::string fittedFrom;
    SDL_Rect usable{};
    if (o.fitUsableArea && !o.fullscreen && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 &&
        usable.h > 0 && (width > usable.w || height > usable.h)) {
        fittedFrom = std::to_string(width) + "x" + std::to_string(height);
        width = std::min(width, usable.w);
        height = std::min(height, usable.h);
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    flags |= o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    SDL_Window* win = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       width, height, flags);
    if (!win) return fail("cannot open a window");
    SDL_GLContext ctx = SDL_GL_CreateContext(win);
    if (!ctx) {
        auto r = fail("cannot create an OpenGL 3.3 core context");
        SDL_DestroyWindow(win);
        return r;
    }
    SDL_GL_MakeCurrent(win, ctx);
    std::string missing;
    GLint major = 0, minor = 0;
    const bool loaded = LoadGlFunctions(SDL_GL_GetProcAddress, &missing);
    if (loaded) {
        glGetIntegerv(GL_MAJOR_VERSION, &major);
        glGetIntegerv(GL_MINOR_VERSION, &minor);
    }
    if (!loaded || major * 10 + minor < 30 + kMinor) {
        if (error) *error = loaded ? "OpenGL 3." + std::to_string(kMinor) + " is not available" : "the OpenGL driver lacks " + missing;
        SDL_GL_DeleteContext(ctx);
        SDL_DestroyWindow(win);
        return nullptr;
    }
    // Adaptive vsync first (late frames tear instead of halving the rate).
    if (o.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    if (!o.vsync) SDL_GL_SetSwapInterval(0);
    std::unique_ptr<Window> w(new Window());
    w->window_ = win;
    w->context_ = ctx;
    w->fittedFrom_ = std::move(fittedFrom);
    return w;
}

void Window::ReleaseVideo() {
    if (!videoReady) return;
    // Closing the display ends the GL driver's worker threads (a rasterizer
    // per core, a compute pool, a disk cache queue), which otherwise run on
    // into exit, where the leak checker must stop each one.
    PinLoadedLibraries();
    SDL_GL_UnloadLibrary();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoReady = false;
}

std::string Window::videoDriver() const {
    const char* d = SDL_GetCurrentVideoDriver();
    return d ? d : "";
}

Window::~Window() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
}

int Window::width() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &w, &h);
    return w;
}

int Window::height() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &w, &h);
    return h;
}

uint32_t Window::windowId() const { return SDL_GetWindowID(static_cast<SDL_Window*>(window_)); }

void Window::SwapBuffers() { SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_)); }

void SetWindowTextInput(Window& window, bool active, const Vec2& rectMin, const Vec2& rectMax) {
    const bool on = SDL_IsTextInputActive() == SDL_TRUE;
    if (active) {
        // SDL wants the rectangle with a top-left origin.
        SDL_Rect r;
        r.x = static_cast<int>(rectMin.x);
        r.y = static_cast<int>(window.height() - rectMax.y);
        r.w = std::max(1, static_cast<int>(rectMax.x - rectMin.x));
        r.h = std::max(1, static_cast<int>(rectMax.y - rectMin.y));
        SDL_SetTextInputRect(&r);
        if (!on) SDL_StartTextInput();
    } else if (on) {
        SDL_StopTextInput();
    }
}

namespace {

double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// Minimised or hidden: nothing the player could see.
bool WindowOutOfSight(Window& window) {
    const Uint32 flags = SDL_GetWindowFlags(static_cast<SDL_Window*>(window.nativeHandle()));
    return (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
}

}  // namespace

int RunWindowLoop(Engine& engine, Window& window, GLRenderer& renderer, const WindowLoopOptions& o) {
    using Clock = std::chrono::steady_clock;
    const auto minFrame = o.maxFps > 0 ? std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / o.maxFps))
                                       : Clock::duration::zero();
    Clock::time_point last = Clock::now();
    Clock::time_point nextFrame = last;
    renderer.SetSize(window.width(), window.height());
    auto handle = [&](SDL_Event& e) {
        if (o.onEvent) o.onEvent(&e);
        if (e.type == SDL_QUIT) engine.Quit();
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            renderer.SetSize(window.width(), window.height());
    };
    while (!engine.quitRequested()) {
        if (WindowOutOfSight(window)) {
            // Asleep until something happens; the game resumes where it was,
            // without a jump in time.
            SDL_Event e;
            if (SDL_WaitEventTimeout(&e, 250)) handle(e);
            last = nextFrame = Clock::now();
            continue;
        }
        const Clock::time_point start = Clock::now();
        const double cpuStart = ProcessCpuMs();
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e);
        if (engine.quitRequested()) break;
        if (o.beforeFrame) o.beforeFrame();
        const Clock::time_point now = Clock::now();
        const double dt = std::min(0.1, std::chrono::duration<double>(now - last).count());
        last = now;
        engine.Frame(static_cast<float>(dt));
        if (o.afterFrame) {
            FrameCost cost;
            cost.wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            cost.cpuMs = ProcessCpuMs() - cpuStart;
            o.afterFrame(cost);
        }
        if (o.stopAtSeconds > 0.0 && engine.time().unscaledTime() >= o.stopAtSeconds) break;
        // Vsync paces most displays; the cap keeps to maxFps where swaps
        // return at once (no vsync, a virtual display). It sleeps to a
        // deadline that advances by whole frames, so the rate does not
        // drift, and starts afresh after a late frame.
        if (minFrame > Clock::duration::zero()) {
            nextFrame += minFrame;
            const Clock::time_point after = Clock::now();
            if (nextFrame < after) nextFrame = after;
            else std::this_thread::sleep_until(nextFrame);
        }
    }
    return 0;
}

}  // namespace vt
