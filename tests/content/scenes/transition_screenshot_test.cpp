// The transition screen drawn under a real (or virtual) display, half-way
// through covering a scene: the curtain with the title has come down over
// the top of the screen, and the old scene still shows below its edge.
// VT_SHOT_DIR, when set, keeps the pictures for a look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/window_mode.h"
#include "content/scenes/boot_scene.h"
#include "content/showcase/showcase.h"
#include "engine/prefs/prefs.h"
#include "engine/text/text.h"
#include "engine/ui/ui.h"
#include "game/loading/SceneLoader.h"
#include "game/menu/Localization.h"
#include "game/menu/TextTable.h"
#include "tests/engine/render/gl_test_fixture.h"

namespace vt {
namespace {

TEST(TransitionShot, HalfWayTheCurtainCoversTheTopWithTheTitleInEachLanguage) {
    constexpr int kW = 1280, kH = 720;
    for (const char* lang : {"Chinese", "English", "Arabic", "Hindi"}) {
        SCOPED_TRACE(lang);
        std::string skip, error;
        std::unique_ptr<Window> window = testing::OpenTestWindow(64, 64, &skip, &error);
        if (!window) {
            if (!skip.empty()) GTEST_SKIP() << "no display: " << skip;
            FAIL() << error;
        }
        Engine engine;
        engine.EmplaceModule<Prefs>(":memory:").SetString("languageType", lang);
        engine.EmplaceModule<TextRenderer>();
        content::RegisterShowcase(engine);
        content::RegisterBootScene(engine);
        engine.RegisterScene("Empty", [](Engine&) {});
        auto renderer = std::make_unique<GLRenderer>(engine, *window, true, kW, kH);
        engine.AddModule(renderer.get());
        engine.LoadScene("Showcase");
        engine.CreateObject("Localization")->AddComponent<Localization>();
        engine.Frame(1.f / 60);
        SceneLoader::Of(engine)->LoadScene("Empty");
        for (int i = 0; i < 14; ++i) engine.Frame(1.f / 60);  // about half of the 0.45 s clip
        testing::Frame img;
        ASSERT_TRUE(renderer->ReadPixels(img.rgba, img.width, img.height));
        if (const char* dir = std::getenv("VT_SHOT_DIR"))
            renderer->SaveScreenshot(std::string(dir) + "/transition_" + lang + ".png", &error);
        const testing::Rgb sky{0x5e, 0xc8, 0xff};
        EXPECT_GT(img.Count(sky, 60, 0, kH - 40, kW, kH), kW * 30) << "the curtain's top edge is down";
        EXPECT_LT(img.Count(sky, 60, 0, 0, kW, 60), kW * 5) << "the scene still shows at the bottom";
        EXPECT_EQ(Localization::instance->transtionText->text(),
                  std::string(TextTable::Of(engine).Get(TextId::GameTitle, Localization::Parse(lang))));
        EXPECT_EQ(engine.activeSceneName(), "Showcase") << "not yet switched";
        engine.RemoveModule(renderer.get());
    }
}

}  // namespace
}  // namespace vt
