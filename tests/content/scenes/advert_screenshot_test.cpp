// The advert over a level and the get-back panel, drawn under a real (or
// virtual) display in each language: the advert covers everything with its
// clip, countdown and close button; the get-back panel asks its question
// over the dimmed screen. VT_SHOT_DIR, when set, keeps the pictures.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "app/window_mode.h"
#include "content/content.h"
#include "engine/ads/ads.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/text/text.h"
#include "engine/ui/ui.h"
#include "game/ads/AdMobManager.h"
#include "game/ads/AdsManager.h"
#include "game/match/GameScene.h"
#include "game/match/GameUIState.h"
#include "game/match/MoneyManage.h"
#include "game/menu/Localization.h"
#include "game/menu/TextTable.h"
#include "game/shared/profile.h"
#include "tests/engine/render/gl_test_fixture.h"

namespace vt {
namespace {

// Drives a real match to its result screen and then checks the advert screens both as UI objects
// and as drawn pixels. LostLevel builds an engine with no renderer and steps it to the result
// panel; each test then presses a button or sets the ad state. Only after that does a GLRenderer
// join the engine, so one drawn frame can be read back and searched for known colours. The UI and
// the renderer are given the same size, which lets a screenRect serve directly as pixel bounds in
// the picture.
constexpr int kW = 1280, kH = 720;

// Fraction of r's pixels within tolerance of c, from 0 to about 1. Edges are cut to whole pixels
// for the count while the area keeps its fractions, so compare the result with loose thresholds.
// The floor of 1 on the area keeps an empty rect from dividing by zero.
float Share(const testing::Frame& img, const UiRect& r, const testing::Rgb& c, int tolerance = 60) {
    const int n = img.Count(c, tolerance, static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.xMax()),
                            static_cast<int>(r.yMax()));
    return static_cast<float>(n) / std::max(1.f, r.width * r.height);
}

// Depth-first search that takes the first match in child order and never tests root itself. It
// does not look at active state, so hidden objects are found too, and a null root or an absent
// name gives nullptr.
GameObject* Below(GameObject* root, const std::string& name) {
    if (!root) return nullptr;
    for (int i = 0; i < root->transform().childCount(); ++i) {
        GameObject* c = &root->transform().GetChild(i)->gameObject();
        if (c->name() == name) return c;
        if (GameObject* deeper = Below(c, name)) return deeper;
    }
    return nullptr;
}

// A seeker's level in a language, its match lost with two caught (or won
// with all six), the panel up; `network` puts the local advert network in,
// filling its loads or not.
struct LostLevel {
    Engine engine;
    // Stays null unless the level was made with network set.
    LocalAdNetwork* net = nullptr;
    GameScene* gs = nullptr;
    LostLevel(const char* lang, bool network, int caught = 2, double fill = 1.0) {
        // Language, role and money are stored before the scene loads, so Level1 starts with them
        // already in place.
        Prefs& prefs = engine.EmplaceModule<Prefs>(":memory:");
        prefs.SetString(profile::kLanguageType, lang);
        prefs.SetString(profile::kPlayerIdentity, profile::kSeeker);
        prefs.SetInt(profile::kMoney, 1230);
        engine.EmplaceModule<TextRenderer>();
        engine.EmplaceModule<PhysicsWorld>(engine);
        engine.EmplaceModule<NavWorld>(engine);
        if (network) {
            AdNetworkSettings s;
            s.loadSeconds = 0.01;
            s.fillRate = fill;
            net = &engine.EmplaceModule<LocalAdNetwork>(engine, s);
        }
        content::RegisterContent(engine);
        AdsManager::Install(engine, network ? AdsMode::local : AdsMode::instant);
        UiModule::Of(engine).SetScreenSize(kW, kH);
        engine.LoadScene("Level1");
        for (int i = 0; i < 30; ++i) engine.Frame(1.f / 60);
        gs = engine.Find(profile::kGameCanvas)->GetComponent<GameScene>();
        MoneyManage* money = engine.Find(profile::kMoneyManage)->GetComponent<MoneyManage>();
        for (int i = 0; i < 8; ++i) money->PickUpMoney();
        // The comma keeps both calls in the loop body: each catch pays its reward and raises the
        // count together.
        for (int i = 0; i < caught; ++i) money->CatchReward(), gs->ChangeCatchNum(1);
        // The last catch may already have ended the match, and the result must not be shown a
        // second time.
        if (!gs->isGameEnd) gs->ShowGameResult();
        // 320 frames, about 5.3 seconds of game time but far less real time, bring the result
        // panel up.
        for (int i = 0; i < 5 * 60 + 20; ++i) engine.Frame(1.f / 60);
    }
};

// A macro because GTEST_SKIP and FAIL return from the function they stand in, which ends the whole
// test and not just one language. It also declares skip and error in the caller's scope, and error
// is used again when saving pictures.
#define OPEN_WINDOW_OR_SKIP(window)                                           \
    std::string skip, error;                                                  \
    std::unique_ptr<Window> window = testing::OpenTestWindow(64, 64, &skip, &error); \
    if (!window) {                                                            \
        if (!skip.empty()) GTEST_SKIP() << "no display: " << skip;            \
        FAIL() << error;                                                      \
    }

TEST(AdvertShot, TheAdvertCoversTheResultScreenInEachLanguage) {
    for (const char* lang : {"Chinese", "English", "Arabic", "Hindi"}) {
        SCOPED_TRACE(lang);
        // Opened before the level so that it is destroyed after the level and the renderer that
        // draws into it.
        OPEN_WINDOW_OR_SKIP(window);
        LostLevel level(lang, true);
        Engine& engine = level.engine;
        AdsManager* ads = AdsManager::Instance.Of(engine);
        // Waits up to about two seconds of real time for the load, without running frames. The
        // limit turns a load that never comes into a failed assertion instead of a hang.
        for (int i = 0; i < 2000 && !ads->adMob->rewardedAd->IsLoaded(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        engine.Frame(1.f / 60);
        ASSERT_TRUE(ads->RewardIsLoaded());
        level.gs->ExtraTimeBtnOnClick();
        // Real time, not frames, moves the advert on: a single frame follows this sleep, yet the
        // countdown is expected to read 4 below. Changing the sleep can change that number.
        std::this_thread::sleep_for(std::chrono::milliseconds(1300));
        engine.Frame(1.f / 60);
        ASSERT_NE(level.net->overlay(), nullptr);
        // The game beneath stands still while the advert is up.
        EXPECT_FLOAT_EQ(engine.time().timeScale(), 0.f);

        auto renderer = std::make_unique<GLRenderer>(engine, *window, true, kW, kH);
        engine.AddModule(renderer.get());
        engine.Frame(1.f / 60);
        testing::Frame img;
        ASSERT_TRUE(renderer->ReadPixels(img.rgba, img.width, img.height));
        if (const char* dir = std::getenv("VT_SHOT_DIR"))
            renderer->SaveScreenshot(std::string(dir) + "/advert_" + lang + ".png", &error);
        const UiRect corner{0, 0, 120, 120};
        // At least 12,960 of the corner's 14,400 pixels must be the advert's dark backdrop.
        EXPECT_GT(Share(img, corner, testing::Rgb{13, 13, 23}, 30), 0.9f) << "nothing of the game shows";
        GameObject* overlay = level.net->overlay();
        const UiRect clip = RectOf(*Below(overlay, "Clip")).screenRect();
        EXPECT_TRUE(clip.x >= 0 && clip.xMax() <= kW && clip.y >= 0 && clip.yMax() <= kH);
        GameObject* close = Below(overlay, "CloseButton");
        ASSERT_TRUE(close && close->activeInHierarchy()) << "closable from the first second";
        EXPECT_GT(Share(img, RectOf(*close).screenRect(), testing::Rgb{0xea, 0xea, 0xed}, 40), 0.3f);
        Text* countdown = Below(overlay, "Countdown")->GetComponent<Text>();
        const TextTable& t = TextTable::Of(engine);
        EXPECT_EQ(countdown->text(), t.Format(TextId::AdvertRewardIn, Localization::Parse(lang), 4));
        EXPECT_EQ(Below(overlay, "Title")->GetComponent<Text>()->text(),
                  t.Get(TextId::AdvertTitle, Localization::Parse(lang)));
        // The engine was handed a plain pointer, and renderer is destroyed before level, so it has
        // to leave the engine first.
        engine.RemoveModule(renderer.get());
        level.net->RequestClose();
        // Each turn gives the close both a frame and a millisecond of real time, up to 2000 turns.
        for (int i = 0; i < 2000 && ads->isRewardADShowing; ++i) {
            engine.Frame(1.f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_FALSE(ads->isRewardADShowing);
        EXPECT_FALSE(level.gs->isExtraUsed) << "closed before its reward point: no extra time";
    }
}

// No advert to be had (the network fills nothing and the broker does not
// pay without one): the win panel's double waits, greyed, its spinner on.
TEST(AdvertShot, TheDoubleWaitsGreyedWhileNoAdvertIsReady) {
    for (const char* lang : {"Chinese", "English", "Arabic", "Hindi"}) {
        SCOPED_TRACE(lang);
        OPEN_WINDOW_OR_SKIP(window);
        Engine* e = nullptr;
        // Six caught makes this a win, and a fill rate of zero means no load succeeds.
        LostLevel level(lang, true, 6, 0.0);
        e = &level.engine;
        AdsManager* ads = AdsManager::Instance.Of(*e);
        ads->isNotAd = false;
        // Reports the failed load directly, so the test need not wait for the network to give up.
        ads->HandleFailedToLoad();
        GameObject* bonus = e->Find("WinBonusBtn");
        ASSERT_NE(bonus, nullptr);
        // The ad state was changed by hand, so the buttons are refreshed from it before being
        // checked.
        if (GameUIState* ui = GameUIState::instance) ui->UpdateADUI();
        for (int i = 0; i < 3; ++i) e->Frame(1.f / 60);
        EXPECT_FALSE(bonus->GetComponent<Button>()->interactable);
        auto renderer = std::make_unique<GLRenderer>(*e, *window, true, kW, kH);
        e->AddModule(renderer.get());
        e->Frame(1.f / 60);
        testing::Frame img;
        ASSERT_TRUE(renderer->ReadPixels(img.rgba, img.width, img.height));
        if (const char* dir = std::getenv("VT_SHOT_DIR"))
            renderer->SaveScreenshot(std::string(dir) + "/waiting_" + lang + ".png", &error);
        const UiRect b = RectOf(*bonus).screenRect();
        EXPECT_LT(Share(img, b, testing::Rgb{0xf5, 0x9e, 0x2a}, 60), 0.1f) << "not the ready orange";
        EXPECT_TRUE(Below(bonus, "WaitImg")->activeSelf());
        e->RemoveModule(renderer.get());
    }
}

TEST(AdvertShot, TheGetBackPanelInEachLanguage) {
    for (const char* lang : {"Chinese", "English", "Arabic", "Hindi"}) {
        SCOPED_TRACE(lang);
        OPEN_WINDOW_OR_SKIP(window);
        LostLevel level(lang, false);
        Engine& engine = level.engine;
        level.gs->GetBackTipButtonOnclick();
        // 70 frames, about 1.2 seconds, cover the change of panels; the lose panel must be under 2
        // pixels wide by then.
        for (int i = 0; i < 70; ++i) engine.Frame(1.f / 60);
        auto renderer = std::make_unique<GLRenderer>(engine, *window, true, kW, kH);
        engine.AddModule(renderer.get());
        engine.Frame(1.f / 60);
        testing::Frame img;
        ASSERT_TRUE(renderer->ReadPixels(img.rgba, img.width, img.height));
        if (const char* dir = std::getenv("VT_SHOT_DIR"))
            renderer->SaveScreenshot(std::string(dir) + "/getback_" + lang + ".png", &error);
        const UiRect panel = RectOf(*engine.Find("GetBackPanel")).screenRect();
        EXPECT_TRUE(panel.x >= 0 && panel.y >= 0 && panel.xMax() <= kW && panel.yMax() <= kH);
        const UiRect watch = RectOf(*engine.Find("GetBackButton")).screenRect();
        EXPECT_GT(Share(img, watch, testing::Rgb{0xf5, 0x9e, 0x2a}, 90), 0.3f) << "the advert button";
        EXPECT_LT(RectOf(*engine.Find("LosePanel")).screenRect().width, 2.f) << "the lose panel made way";
        engine.RemoveModule(renderer.get());
    }
}

}  // namespace
}  // namespace vt
