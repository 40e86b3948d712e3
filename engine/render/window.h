#pragma once
// The game window (SDL2 + an OpenGL 3.3 core context) and the GL backend of
// the renderer. Only app code includes this; game code sees render.h.

#include <functional>
#include <memory>
#include <string>

#include "engine/render/render.h"

namespace vt {

struct WindowOptions {
    int width = 1280;       // pixels
    int height = 720;       // pixels
    bool fullscreen = false;  // desktop-sized borderless fullscreen
    bool resizable = true;
    bool vsync = true;
    bool hidden = false;    // no visible window (screenshots, tests)
    // Shrinks a window larger than the display's usable area (the desktop
    // less panels) to fit it; Window::fittedFrom() tells what was asked.
    bool fitUsableArea = false;
    std::string title = "Vantoro!";
};

// Parses "WxH" (e.g. "1280x720") into width and height; false for anything
// else or sizes outside 16..16384.
bool ParseWindowSize(const std::string& text, int& width, int& height);

// An SDL window with a current GL 3.3 core context.
class Window {
public:
    // Opens a window; nullptr with a message in *error when no display or
    // no GL 3.3 context is available.
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string* error = nullptr);
    // Once every window is closed, before the process ends: shuts SDL's
    // video down so that no driver thread outlives the run (the next Open
    // starts it again). Libraries stay mapped.
    static void ReleaseVideo();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Drawable size in pixels (after resizes).
    int width() const;
    int height() const;
    void SwapBuffers();
    // The SDL video driver behind it: "x11", "wayland", ... or "offscreen"
    // and "dummy", which show nothing on any screen.
    std::string videoDriver() const;
    // The SDL_Window*, for code that handles SDL events.
    void* nativeHandle() const { return window_; }
    uint32_t windowId() const;
    // The size asked for when fitUsableArea shrank the window ("" if it did not).
    const std::string& fittedFrom() const { return fittedFrom_; }

private:
    Window() = default;
    std::string fittedFrom_;
    void* window_ = nullptr;   // SDL_Window*
    void* context_ = nullptr;  // SDL_GLContext
};

// Draws with OpenGL 3.3 core into the window's back buffer, or into an
// offscreen target of the renderer's size (screenshots).
class GLRenderer : public Renderer {
public:
    // The window's context must be current. With offscreen set, frames go
    // to a framebuffer of width x height and the window is never drawn to.
    GLRenderer(Engine& engine, Window& window, bool offscreen = false, int width = 0, int height = 0);
    ~GLRenderer() override;
    bool headless() const override { return false; }
    void SetSize(int width, int height) override;
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) override;
    // Swaps the window after each frame (windowed mode).
    bool presentEachFrame = true;
    // Waits until the GPU has finished every command issued (benchmarks).
    void Finish();
    // Multisampling of the 3-D view: n samples per pixel (clamped to what the
    // driver offers), 0 or 1 for none. The UI is drawn over the resolved
    // view at one sample.
    void SetSamples(int n);
    int samples() const;
    // True when the context's driver renders on the CPU (llvmpipe, softpipe,
    // swrast), where every sample costs shading time.
    static bool SoftwareDriver();
    // The default for SetSamples: 4 on a GPU, none on a software driver (on
    // one CPU thread it costs more than the frame target leaves).
    static int DefaultSamples();

    // Renderer internals live behind this.
    struct Impl;

protected:
    void BeginDraw() override;
    void DrawCamera(Camera& cam, const Mat4& view, const Mat4& proj) override;
    void DrawUi() override;
    void EndDraw() override;

private:
    Window& window_;
    bool offscreen_;
    std::unique_ptr<Impl> impl_;
};

// What one pass of the window loop cost, from taking the events to the
// swap (the frame cap's wait excluded).
struct FrameCost {
    double wallMs = 0.0;  // real time
    double cpuMs = 0.0;   // CPU time of the whole process (every thread)
};

struct WindowLoopOptions {
    // SDL events go here first (input handling).
    std::function<void(const void* sdlEvent)> onEvent;
    // Runs before each frame (text-input requests, screen size).
    std::function<void()> beforeFrame;
    // Runs after each drawn frame with what it cost.
    std::function<void(const FrameCost&)> afterFrame;
    int maxFps = 60;               // cap where swaps return at once; 0: none
    double stopAtSeconds = 0.0;    // quit once unscaled game time reaches it; 0: run until closed
};

// Runs the engine in the window until it quits, the window closes or the
// stop time comes. Frames advance by measured time (clamped to 0.1 s);
// vsync paces at the display rate and a sleep caps it at maxFps where swaps
// return at once. A minimised or hidden window is neither stepped nor drawn:
// the loop sleeps on the event queue until it shows again. Returns 0.
int RunWindowLoop(Engine& engine, Window& window, GLRenderer& renderer, const WindowLoopOptions& options);

// Starts or stops SDL text input (on-screen keyboard, input method), with
// the composition window placed over rect (pixels, bottom-left origin).
void SetWindowTextInput(Window& window, bool active, const Vec2& rectMin = Vec2(0), const Vec2& rectMax = Vec2(0));

}  // namespace vt
