// The result panels of a real level drawn under a real (or virtual)
// display, in each language at four screen sizes: the panel, its title
// ribbon, the total row and the button that scales in are where the layout
// puts them and in their colours. VT_SHOT_DIR, when set, keeps the
// pictures for a look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/window_mode.h"
#include "content/content.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/text/text.h"
#include "engine/ui/ui.h"
#include "game/match/GameScene.h"
#include "game/match/MoneyManage.h"
#include "game/shared/profile.h"
#include "tests/engine/render/gl_test_fixture.h"

namespace vt {
namespace {

// One row of the table that drives the first test: which scene to play, as which role, how many
// are caught, and what the finished screen must then show. The names are looked up in the loaded
// scene, so they must match its objects exactly.
struct Shot {
    const char* name;
    const char* scene;
    const char* role;
    // Catches made before the result is asked for. A seeker also earns one CatchReward for each; a
    // hider gets a single RescueReward whatever this number is.
    int caged;
    const char* panel;   // the panel that opens
    const char* button;  // the button that scales in on it
    testing::Rgb title;  // its ribbon
    testing::Rgb button_colour;
};

constexpr testing::Rgb kGold{0xff, 0xb3, 0x00};
constexpr testing::Rgb kSlate{0x8e, 0x9b, 0xb0};
constexpr testing::Rgb kGreen{0x43, 0xb9, 0x5a};
constexpr testing::Rgb kGrey{0x8e, 0x96, 0xa6};
constexpr testing::Rgb kTotalRow{0xff, 0xcb, 0x46};

// Level1's goal is 4 catches, so a seeker with 5 wins and one with 2 loses, while a hider wins
// with 0 and loses with 6.
const Shot kShots[] = {
    {"seeker_win", "Level1", profile::kSeeker, 5, "WinPanel", "WinSingleBtn", kGold, kGreen},
    {"hider_win", "Level1", profile::kHider, 0, "WinPanel", "WinSingleBtn", kGold, kGreen},
    {"seeker_lose", "Level1", profile::kSeeker, 2, "LosePanel", "LoseNoExtraTimeBtn", kSlate, kGrey},
    {"hider_lose", "Level1", profile::kHider, 6, "LosePanel", "LoseBackBtn", kSlate, kGrey},
    {"reward", "Level0", profile::kHider, 0, "RewardPanel", "RewardSingleBtn", kGold, kGreen},
};

// Pixels within tolerance of c inside a widget's screen rectangle, as a
// fraction of its area.
float Share(const testing::Frame& img, const UiRect& r, const testing::Rgb& c, int tolerance = 70) {
    // The rectangle has its origin at the bottom left with y rising. Its edges are cut down to
    // whole pixels here, while the area below keeps the fractions, so a share is very slightly
    // approximate.
    const int n = img.Count(c, tolerance, static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.xMax()),
                            static_cast<int>(r.yMax()));
    // A rectangle 200 by 50 with 4500 matching pixels gives 0.45. The floor of 1 keeps an empty
    // rectangle from dividing by zero.
    return static_cast<float>(n) / std::max(1.f, r.width * r.height);
}

// Four sizes, four languages and five shots make 80 runs, each with its own window and engine, so
// no match state carries over from one to the next.
TEST(ResultShot, EachPanelInEachLanguageAtFourSizes) {
    const struct {
        int w, h;
    } sizes[] = {{1280, 720}, {1920, 1080}, {2400, 1080}, {1024, 768}};
    for (const auto& size : sizes)
        for (const char* lang : {"Chinese", "English", "Arabic", "Hindi"})
            for (const Shot& shot : kShots) {
                // Gives, for example, "seeker_win_English_1280x720", which names the run in a
                // failure and keeps each picture's file name distinct.
                const std::string tag = std::string(shot.name) + "_" + lang + "_" + std::to_string(size.w) + "x" +
                                        std::to_string(size.h);
                SCOPED_TRACE(tag);
                std::string skip, error;
                // The window stays 64 by 64 at every size: the size under test goes to the UI and
                // the renderer instead.
                std::unique_ptr<Window> window = testing::OpenTestWindow(64, 64, &skip, &error);
                if (!window) {
                    // A reason in skip means there is no display; without one, the failure is
                    // real. Either way the macro returns from the whole test, not just this run.
                    if (!skip.empty()) GTEST_SKIP() << "no display: " << skip;
                    FAIL() << error;
                }
                Engine engine;
                Prefs& prefs = engine.EmplaceModule<Prefs>(":memory:");
                // Language, role and money go in before LoadScene, so the scene finds them when it
                // starts.
                prefs.SetString(profile::kLanguageType, lang);
                prefs.SetString(profile::kPlayerIdentity, shot.role);
                prefs.SetInt(profile::kMoney, 1230);
                engine.EmplaceModule<TextRenderer>();
                engine.EmplaceModule<PhysicsWorld>(engine);
                engine.EmplaceModule<NavWorld>(engine);
                content::RegisterContent(engine);
                // No renderer exists while the match plays, so the UI is told its size here. It
                // must equal the size given to GLRenderer below, or the rectangles would not line
                // up with the pixels.
                UiModule::Of(engine).SetScreenSize(size.w, size.h);
                engine.LoadScene(shot.scene);
                for (int i = 0; i < 30; ++i) engine.Frame(1.f / 60);

                // Earnings to fill the rows: 8 coins, catches or rescues.
                GameScene* gs = engine.Find(profile::kGameCanvas)->GetComponent<GameScene>();
                MoneyManage* money = engine.Find(profile::kMoneyManage)->GetComponent<MoneyManage>();
                for (int i = 0; i < 8; ++i) money->PickUpMoney();
                // Wrapped in a std::string so that == compares the letters and not two addresses.
                const bool seeker = std::string(shot.role) == profile::kSeeker;
                for (int i = 0; i < (seeker ? shot.caged : 1); ++i) seeker ? money->CatchReward() : money->RescueReward();
                for (int i = 0; i < shot.caged; ++i) gs->ChangeCatchNum(1);
                // Catches can end the match by themselves, as the six in the next test do; the
                // result is asked for only if they have not.
                if (!gs->isGameEnd) gs->ShowGameResult();
                // 320 frames, about 5.3 seconds, for the panel to open and its button to scale in.
                for (int i = 0; i < 5 * 60 + 20; ++i) engine.Frame(1.f / 60);

                // Drawn once, at the end: the level needs no pictures before.
                auto renderer = std::make_unique<GLRenderer>(engine, *window, true, size.w, size.h);
                engine.AddModule(renderer.get());
                engine.Frame(1.f / 60);
                testing::Frame img;
                ASSERT_TRUE(renderer->ReadPixels(img.rgba, img.width, img.height));
                if (const char* dir = std::getenv("VT_SHOT_DIR"))
                    renderer->SaveScreenshot(std::string(dir) + "/result_" + tag + ".png", &error);

                const UiRect panel = RectOf(*engine.Find(shot.panel)).screenRect();
                EXPECT_TRUE(panel.x >= 0 && panel.y >= 0 && panel.xMax() <= size.w && panel.yMax() <= size.h);
                // Looked up under this panel because other panels have a child called "Title" too.
                const UiRect title = RectOf(engine.Find(shot.panel)->transform().Find("Title")->gameObject()).screenRect();
                EXPECT_GT(Share(img, title, shot.title), 0.4f) << "the title ribbon";
                // Drops the five letters of "Panel": "WinPanel" becomes "WinGetMoney". A panel
                // whose name ends otherwise would break this lookup.
                const std::string totalName = std::string(shot.panel).substr(0, std::string(shot.panel).size() - 5) + "GetMoney";
                const UiRect total = RectOf(*engine.Find(totalName)).screenRect();
                EXPECT_GT(total.y, panel.center().y) << "the total row is in the upper half";
                EXPECT_GT(Share(img, total, kTotalRow), 0.4f) << "the total row";
                const UiRect button = RectOf(*engine.Find(shot.button)).screenRect();
                EXPECT_LT(button.yMax(), panel.center().y) << "the button is in the lower half";
                EXPECT_GT(Share(img, button, shot.button_colour, 80), 0.3f) << "the button has scaled in";
                // The panel's face between the rows and the button is light.
                const UiRect gap{panel.x + panel.width * 0.1f, button.yMax() + 4, panel.width * 0.8f, 8};
                // The strip is 8 high, starts 4 above the button and leaves out a tenth of the
                // panel at each side. On a panel 600 wide that is 480 by 8, so more than 3072 of
                // 3840 pixels must match.
                EXPECT_GT(Share(img, gap, testing::Rgb{0xec, 0xf0, 0xfb}, 50), 0.8f) << "the panel's face";
                // The engine was handed a plain pointer, and the renderer, declared later, is
                // destroyed before it; it has to be taken out first.
                engine.RemoveModule(renderer.get());
            }
}

TEST(ResultShot, TheBonusLevelOfferAfterTheThirdWinInEachLanguage) {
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
        Prefs& prefs = engine.EmplaceModule<Prefs>(":memory:");
        prefs.SetString(profile::kLanguageType, lang);
        prefs.SetString(profile::kPlayerIdentity, profile::kSeeker);
        // Two wins already stored, so the one played below is the third.
        prefs.SetInt(profile::kWinStreaks, 2);
        engine.EmplaceModule<TextRenderer>();
        engine.EmplaceModule<PhysicsWorld>(engine);
        engine.EmplaceModule<NavWorld>(engine);
        content::RegisterContent(engine);
        UiModule::Of(engine).SetScreenSize(kW, kH);
        engine.LoadScene("Level1");
        for (int i = 0; i < 30; ++i) engine.Frame(1.f / 60);
        GameScene* gs = engine.Find(profile::kGameCanvas)->GetComponent<GameScene>();
        // No ShowGameResult here: six catches finish the match.
        for (int i = 0; i < 6; ++i) gs->ChangeCatchNum(1);
        for (int i = 0; i < 5 * 60 + 20; ++i) engine.Frame(1.f / 60);
        // Fires the button's handler directly, with no pointer involved, then 140 frames let the
        // offer appear.
        engine.Find("WinSingleBtn")->GetComponent<Button>()->onClick.Invoke();
        for (int i = 0; i < 2 * 60 + 20; ++i) engine.Frame(1.f / 60);

        auto renderer = std::make_unique<GLRenderer>(engine, *window, true, kW, kH);
        engine.AddModule(renderer.get());
        engine.Frame(1.f / 60);
        testing::Frame img;
        ASSERT_TRUE(renderer->ReadPixels(img.rgba, img.width, img.height));
        if (const char* dir = std::getenv("VT_SHOT_DIR"))
            renderer->SaveScreenshot(std::string(dir) + "/result_offer_" + lang + ".png", &error);
        const UiRect button = RectOf(*engine.Find("CoinWormHoleButton")).screenRect();
        EXPECT_GT(Share(img, button, kGreen, 80), 0.3f) << "the offer button";
        const UiRect hole = RectOf(*engine.Find("CoinWormHole")).screenRect();
        EXPECT_GT(hole.y, button.yMax()) << "the portal above its button";
        // A lower share than the button's, as the bright core fills only part of the portal's
        // rectangle.
        EXPECT_GT(Share(img, hole, testing::Rgb{0xff, 0xe0, 0x82}, 70), 0.15f) << "the portal's bright core";
        EXPECT_TRUE(hole.x >= 0 && hole.yMax() <= kH && button.x >= 0 && button.xMax() <= kW);
        engine.RemoveModule(renderer.get());
    }
}

}  // namespace
}  // namespace vt
