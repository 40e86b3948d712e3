#pragma once
// The two run modes that need a display: the game window, and rendering one
// frame of a scene to a PNG.

#include <memory>
#include <optional>
#include <string>

namespace vt {
class Engine;
class Window;
}

namespace vt::app {

struct DisplayOptions {
    int width = 1280;         // window or image size, pixels
    int height = 720;
    bool fullscreen = false;  // desktop-sized borderless fullscreen
};

// Opens the game window at the display size. When no display answers,
// SDL stands in with an off-screen surface nobody sees, and the game would
// run unseen for ever: that counts as no window unless the user chose such
// a driver (SDL_VIDEODRIVER=offscreen or dummy). nullptr, with a line on
// stderr, when there is no window.
std::unique_ptr<Window> OpenGameWindow(const DisplayOptions& display);

// Adds the renderer for window (and the text and input modules when the
// engine has none), loads firstScene (unless empty) and runs frames until
// the game quits or the window is closed; F3 shows the frame-time overlay.
// With seconds set it stops at that much game time and prints one summary
// line of frame times and memory (app/frame_stats.h). Returns the exit code.
int RunWindowed(Engine& engine, Window& window, const std::string& firstScene,
                std::optional<double> seconds = std::nullopt);

// Loads scene, steps the fixed clock headless-style to game time atSeconds,
// renders that one frame offscreen at the display size and writes it to
// file as a PNG. Works without a display. Returns 0, 2 for an unknown
// scene, or 1 with a line on stderr (no GL context, unwritable file).
// fromAbove: a level scene is drawn by its main camera lifted straight above
// the floor's centre, high enough to take the whole floor in.
int RunScreenshot(Engine& engine, const DisplayOptions& display, const std::string& scene, float atSeconds,
                  const std::string& file, bool fromAbove = false);

}  // namespace vt::app
