// "Showcase" rendered under a real (or virtual) display: the frame is not
// blank, the sight cone stops at the wall, and the box on the layer the
// camera leaves out is not drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/window_mode.h"
#include "content/showcase/showcase.h"
#include "engine/text/text.h"
#include "tests/engine/render/gl_test_fixture.h"

namespace vt {
namespace {

using namespace content::showcase;

struct Px {
    int r, g, b;
};

struct Picture {
    std::vector<uint8_t> rgba;  // rows top to bottom
    int width = 0, height = 0;
    // Bottom-left origin, averaged over a 5x5 square.
    Px At(const Vec3& screen) const {
        int sr = 0, sg = 0, sb = 0, n = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int x = std::clamp(int(std::lround(screen.x)) + dx, 0, width - 1);
                const int y = std::clamp(height - 1 - (int(std::lround(screen.y)) + dy), 0, height - 1);
                const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
                sr += p[0], sg += p[1], sb += p[2], ++n;
            }
        return {sr / n, sg / n, sb / n};
    }
    // Pixels that read as the hidden box's magenta under any lighting.
    int Magenta() const {
        int n = 0;
        for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
            const int r = rgba[i], g = rgba[i + 1], b = rgba[i + 2];
            if (r > 60 && b > 60 && std::abs(r - b) < 40 && g * 3 < std::min(r, b)) ++n;
        }
        return n;
    }
};

int Dist(const Px& a, const Px& b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

class ShowcaseShot : public ::testing::Test {
protected:
    static constexpr int kW = 1280, kH = 720;
    void SetUp() override {
        std::string skip, error;
        window = testing::OpenTestWindow(64, 64, &skip, &error);
        if (!window) {
            if (!skip.empty()) GTEST_SKIP() << "no display: " << skip;
            FAIL() << error;
        }
        engine.EmplaceModule<TextRenderer>();
        content::RegisterShowcase(engine);
        renderer = std::make_unique<GLRenderer>(engine, *window, true, kW, kH);
        engine.AddModule(renderer.get());
        engine.LoadScene("Showcase");
        renderer->renderEnabled = false;
        engine.RunFor(1.f);
        renderer->renderEnabled = true;
        cam = Camera::Main(engine);
        ASSERT_NE(cam, nullptr);
    }
    void TearDown() override {
        if (renderer) engine.RemoveModule(renderer.get());
        renderer.reset();
    }
    Picture Shot() {
        engine.Frame(1.f / 60);
        Picture img;
        EXPECT_TRUE(renderer->ReadPixels(img.rgba, img.width, img.height));
        return img;
    }
    Vec3 Floor(float x, float z) const { return cam->WorldToScreenPoint(Vec3(x, 0, z)); }

    Engine engine;
    std::unique_ptr<Window> window;
    std::unique_ptr<GLRenderer> renderer;
    Camera* cam = nullptr;
};

TEST_F(ShowcaseShot, FrameIsFullOfTheScene) {
    Picture img = Shot();
    ASSERT_EQ(img.width, kW);
    ASSERT_EQ(img.height, kH);
    std::set<int> colours;
    for (size_t i = 0; i + 3 < img.rgba.size(); i += 4 * 7)
        colours.insert((img.rgba[i] >> 3) << 10 | (img.rgba[i + 1] >> 3) << 5 | (img.rgba[i + 2] >> 3));
    EXPECT_GT(colours.size(), 300u) << "a blank or flat frame";
    // The floor fills the middle, lit: neither black nor its plain colour.
    const Px floor = img.At(Floor(-1.2f, 3.2f));
    EXPECT_GT(floor.g, 120);
    EXPECT_GT(floor.g, floor.b + 30);
    EXPECT_GE(renderer->stats().objectsDrawn, 10);
    EXPECT_GE(renderer->stats().textsDrawn, 4);
    EXPECT_GT(renderer->stats().particlesDrawn, 0);
    EXPECT_GT(renderer->stats().uiElementsDrawn, 10);
    // The UI panel covers the right of the screen in near white.
    const Px panel = img.At(Vec3(kW - 120, kH / 2 - 250, 0));
    EXPECT_GT(panel.r + panel.g + panel.b, 600);
}

TEST_F(ShowcaseShot, SightConeStopsAtTheWall) {
    Picture img = Shot();
    const Px floor = img.At(Floor(-1.2f, 3.2f));
    // Beyond the wall, inside the cone's angle and range: bare floor.
    const Px behindWall = img.At(Floor(-3.1f, 1.7f));
    // The same distance on the open side, and the near side of the wall: cone.
    const Px openSide = img.At(Floor(-0.6f, 1.8f));
    const Px beforeWall = img.At(Floor(-2.3f, 0.9f));
    EXPECT_LE(Dist(behindWall, floor), 24) << "the cone shows behind the wall";
    EXPECT_GE(Dist(openSide, floor), 60) << "the cone is missing where nothing blocks it";
    EXPECT_GE(Dist(beforeWall, floor), 60) << "the cone is missing in front of the wall";
    EXPECT_GT(openSide.r, floor.r) << "the cone is yellow";
    EXPECT_LT(openSide.b, floor.b);
}

TEST_F(ShowcaseShot, ObjectOnAnExcludedLayerIsNotDrawn) {
    EXPECT_EQ(Shot().Magenta(), 0);
    EXPECT_GE(renderer->stats().objectsCulledByLayer, 1);
    // The same frame with every layer drawn shows it, so the check can see it.
    cam->cullingMask = -1;
    const Picture all = Shot();
    EXPECT_GT(all.Magenta(), 500);
}

TEST(ShowcaseScreenshot, ScreenshotModeWritesThePngAtTheGameTime) {
    {
        std::string skip, error;
        if (!testing::OpenTestWindow(64, 64, &skip, &error)) {
            if (!skip.empty()) GTEST_SKIP() << "no display: " << skip;
            FAIL() << error;
        }
    }
    Engine engine;
    content::RegisterShowcase(engine);
    const std::string path = ::testing::TempDir() + "vt_showcase.png";
    app::DisplayOptions d;
    ASSERT_EQ(app::RunScreenshot(engine, d, "Showcase", 2.f, path), 0);
    EXPECT_NEAR(engine.time().time(), 2.0, 0.02);
    Picture img;
    std::string error;
    ASSERT_TRUE(ReadPng(path, img.rgba, img.width, img.height, &error)) << error;
    EXPECT_EQ(img.width, 1280);
    EXPECT_EQ(img.height, 720);
    EXPECT_EQ(img.Magenta(), 0);
    std::remove(path.c_str());

    EXPECT_EQ(app::RunScreenshot(engine, d, "NoSuchScene", 1.f, path), 2);
    EXPECT_EQ(app::RunScreenshot(engine, d, "Showcase", -1.f, path), 1);
    EXPECT_EQ(app::RunScreenshot(engine, d, "Showcase", 0.f, "/nonexistent-dir/shot.png"), 1);
}

}  // namespace
}  // namespace vt
