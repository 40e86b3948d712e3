/*
 * Drives the boot scene through a real engine with an in-memory store. The first test runs no
 * frame and waits in real time, so that only background work can finish the sounds; the second
 * steps frames by hand and records each value of the bar with its frame number. Both register the
 * content before loading the scene, and the second sets the language before that, as the title is
 * chosen from it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "content/content.h"
#include "content/sounds/audio_prefab.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/ui.h"
#include "game/loading/Loading.h"
#include "game/loading/SceneLoader.h"
#include "game/shared/profile.h"
#include "game/menu/Localization.h"

namespace vt {
namespace {

TEST(Boot, TheFirstRunWorkIsDoneOffTheMainThreadWhileTheBootScreenShows) {
    // The sounds are made once per process, so after an earlier test has made them there is
    // nothing left to watch.
    if (content::SoundsMade()) GTEST_SKIP() << "this process made the sounds already";
    Engine engine;
    engine.EmplaceModule<Prefs>(":memory:");
    content::RegisterContent(engine);
    engine.LoadScene("Boot");
    // No frame runs: the worker alone makes them.
    for (int i = 0; i < 500 && !content::SoundsMade(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(content::SoundsMade());
    EXPECT_EQ(engine.activeSceneName(), "Boot");
}

TEST(Boot, TheBarCountsOneToAHundredOnePerFrameThenTheMenuOpens) {
    Engine engine;
    engine.EmplaceModule<Prefs>(":memory:").SetString(profile::kLanguageType, "Hindi");
    content::RegisterContent(engine);
    engine.LoadScene("Boot");
    Loading* loading = engine.FindObjectsOfType<Loading>().at(0);
    std::vector<int> shown;      // every value the bar took
    std::vector<uint64_t> when;  // and the frame it took it in
    loading->slider->onValueChanged.AddListener([&](float v) {
        shown.push_back(static_cast<int>(v));
        when.push_back(engine.time().frameCount());
    });
    ASSERT_NE(engine.Find("logoHi"), nullptr) << "the title in the stored language";
    EXPECT_EQ(engine.Find("logoEn"), nullptr);

    int frames = 0;
    // The bar needs 2 s and 100 frames, about 220 frames in all; the limit of 600 ends the loop if
    // the menu never opens.
    while (engine.activeSceneName() == "Boot" && frames < 600) {
        engine.Frame(1.f / 60);
        ++frames;
        // 1.99 leaves room for rounding in the summed frame times.
        if (engine.time().unscaledTime() < 1.99) {
            ASSERT_TRUE(shown.empty()) << "nothing loads in the first 2 s";
        }
    }
    ASSERT_EQ(shown.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(shown[static_cast<size_t>(i)], i + 1);
    for (size_t i = 1; i < when.size(); ++i) EXPECT_EQ(when[i], when[i - 1] + 1) << "one value per frame";
    EXPECT_EQ(engine.activeSceneName(), profile::kSceneMain);
    EXPECT_NE(engine.Find(profile::kMainCanvas), nullptr);
    ASSERT_NE(SceneLoader::instance, nullptr) << "the loader came along";
    EXPECT_TRUE(SceneLoader::instance->LoadAble());
    ASSERT_NE(Localization::instance, nullptr);
    EXPECT_EQ(Localization::instance->transtionText->text(), "वान्टोरो!") << "the transition's title is set";
    EXPECT_EQ(engine.FindObjectsOfType<Localization>().size(), 1u);
}

}  // namespace
}  // namespace vt
