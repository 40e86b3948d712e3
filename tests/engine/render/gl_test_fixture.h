#pragma once
// A hidden GL window with an offscreen renderer, and pixel helpers. Tests
// using it skip only when no display can be opened at all (no X server);
// a display without OpenGL 3.3 is a failure.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/window.h"

namespace vt::testing {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

inline int ColorDistance(const Rgb& a, const Rgb& b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// Pixels of one frame, rows top to bottom, addressed with a bottom-left origin.
struct Frame {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    Rgb At(int x, int y) const {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        const uint8_t* p = &rgba[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
        return {p[0], p[1], p[2]};
    }
    Rgb At(const Vec3& screen) const { return At(int(std::lround(screen.x)), int(std::lround(screen.y))); }
    // Average over a (2r+1)^2 square, to step over edges and noise.
    Rgb Mean(const Vec3& screen, int r = 2) const {
        int sr = 0, sg = 0, sb = 0, n = 0;
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                const Rgb c = At(int(std::lround(screen.x)) + dx, int(std::lround(screen.y)) + dy);
                sr += c.r, sg += c.g, sb += c.b, ++n;
            }
        return {sr / n, sg / n, sb / n};
    }
    // Pixels within tolerance of a colour inside a rectangle (bottom-left origin).
    int Count(const Rgb& c, int tolerance, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) const {
        if (x1 < 0) x1 = width;
        if (y1 < 0) y1 = height;
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(width, x1); ++x)
                if (ColorDistance(At(x, y), c) <= tolerance) ++n;
        return n;
    }
};

// Opens a hidden window for offscreen rendering. On failure *skip says why
// when there is no display at all (the test should skip), else *error does
// (a display without OpenGL 3.3: the test should fail).
inline std::unique_ptr<Window> OpenTestWindow(int width, int height, std::string* skip, std::string* error) {
    WindowOptions o;
    o.hidden = true;
    o.width = width;
    o.height = height;
    o.vsync = false;
    o.resizable = false;
    std::unique_ptr<Window> w = Window::Open(o, error);
    if (!w && (error->rfind("cannot initialise SDL video", 0) == 0 || error->rfind("cannot open a window", 0) == 0))
        *skip = *error;
    return w;
}

class GlFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 320, kHeight = 180;

    void SetUp() override {
        std::string skip, error;
        window_ = OpenTestWindow(kWidth, kHeight, &skip, &error);
        if (!window_) {
            if (!skip.empty()) GTEST_SKIP() << "no display: " << skip;
            FAIL() << error;
        }
        engine = std::make_unique<Engine>();
        renderer = std::make_unique<GLRenderer>(*engine, *window_, true, kWidth, kHeight);
        engine->AddModule(renderer.get());
    }

    void TearDown() override {
        if (engine && renderer) engine->RemoveModule(renderer.get());
        renderer.reset();
        engine.reset();
        window_.reset();
    }

    Frame Render() {
        engine->Frame(1.f / 60);
        Frame f;
        EXPECT_TRUE(renderer->ReadPixels(f.rgba, f.width, f.height));
        return f;
    }

    std::unique_ptr<Engine> engine;
    std::unique_ptr<GLRenderer> renderer;

private:
    std::unique_ptr<Window> window_;
};

// The GL driver's threads (a rasterizer per core, a compute pool) run on
// until the display is closed; at exit the leak checker must stop each one,
// and one still drawing can crash its tracer. Every binary with window tests
// closes the display once its tests are done, as the game does at its end.
struct CloseDisplayAtEnd : ::testing::Environment {
    void TearDown() override { Window::ReleaseVideo(); }
};
inline ::testing::Environment* const kCloseDisplayAtEnd = ::testing::AddGlobalTestEnvironment(new CloseDisplayAtEnd);

inline Rgb ToRgb(const Color& c) {
    return {int(std::lround(c.r * 255)), int(std::lround(c.g * 255)), int(std::lround(c.b * 255))};
}

}  // namespace vt::testing
