#pragma once
// The two run modes that need a display: the game window, and rendering one
// frame of a scene to a PNG.

#include <optional>
#include <string>

namespace vt {
class Engine;
}

namespace vt::app {

struct DisplayOptions {
    int width = 1280;         // window or image size, pixels
    int height = 720;
    bool fullscreen = false;  // desktop-sized borderless fullscreen
};

// Opens the window, adds the renderer (and the text and input modules when
// the engine has none), loads firstScene (unless empty) and runs frames
// until the game quits or the window is closed; F3 shows the frame-time
// overlay. With seconds set it stops at that much game time and prints one
// summary line of frame times and memory (app/frame_stats.h). Returns the
// exit code: 0, or 1 with a line on stderr when no window can be opened.
int RunWindowed(Engine& engine, const DisplayOptions& display, const std::string& firstScene,
                std::optional<double> seconds = std::nullopt);

// Loads scene, steps the fixed clock headless-style to game time atSeconds,
// renders that one frame offscreen at the display size and writes it to
// file as a PNG. Returns 0, or 1 with a line on stderr (unknown scene, no
// display, unwritable file).
int RunScreenshot(Engine& engine, const DisplayOptions& display, const std::string& scene, float atSeconds,
                  const std::string& file);

}  // namespace vt::app
