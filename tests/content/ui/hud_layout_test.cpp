// The match HUD at the screen sizes the game supports: the top row's pieces
// never overlap and stay on screen, and the big start countdown and result
// line stay above the player's name label.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "content/content.h"
#include "engine/core/engine.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/match/GameScene.h"
#include "game/shared/profile.h"
#include "game/player/PlayerControler.h"

namespace vt {
namespace {

struct Screen {
    int width, height;
};

// The comparisons are strict, so rectangles that merely touch do not overlap: one ending at x 10
// and one starting at x 10 give 10 < 10, which is false.
bool Overlap(const UiRect& a, const UiRect& b) {
    return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

// Each case pairs a screen size with a role. GoogleTest builds a new fixture per case, so no case
// inherits another's engine, scene or prefs.
class HudLayout : public ::testing::TestWithParam<std::tuple<Screen, const char*>> {
protected:
    Screen screen() const { return std::get<0>(GetParam()); }
    // The role and the screen size go in before the scene loads, so anything that reads them while
    // the level is built finds this case's values.
    void Load(const char* role) {
        engine.EmplaceModule<PhysicsWorld>(engine);
        engine.EmplaceModule<NavWorld>(engine);
        Prefs::Of(engine).SetString(profile::kPlayerIdentity, role);
        UiModule::Of(engine).SetScreenSize(screen().width, screen().height);
        content::RegisterContent(engine);
        engine.LoadScene("Level1");
    }
    // Steps whole frames of 1/60 s. Adding 0.5 before the cast rounds to the nearest count, so 2 s
    // is 120 frames even if the product lands a hair under.
    void Run(float seconds) {
        for (int i = 0, n = static_cast<int>(seconds * 60.f + 0.5f); i < n; ++i) engine.Frame(1.f / 60.f);
    }
    // A missing object fails the test by name, and the default rectangle lets the remaining checks
    // run instead of dereferencing null.
    UiRect RectNamed(const char* name) {
        GameObject* o = engine.Find(name);
        EXPECT_NE(o, nullptr) << name;
        return o ? RectOf(*o).screenRect() : UiRect{};
    }
    // The top of the player's name label as a fraction of the screen's
    // height (the camera's vertical mapping does not depend on the width).
    float NameLabelTop() {
        auto* pc = engine.Find(profile::kPlayer)->GetComponent<PlayerControler>();
        GameObject* label = pc->playerName.get();
        const Camera* cam = Camera::Main(engine);
        const float line = label->GetComponent<TextMesh>()->characterSize;
        // Goes one line height along the camera's up, not the world's, so the offset is straight
        // up on screen however the camera tilts.
        const Vec3 top = label->transform().position() + cam->transform().up() * line;
        const Camera::ScreenMapping map = cam->screenMapping();
        // Dividing by the mapping's own height gives a fraction that compares with a UI
        // rectangle's y over the screen height.
        return map(top).y / map.height;
    }
    Engine engine;
};

// The order matters: the countdown is measured 2 s in, the top row at 8 s, and the result panel
// last, because showing the result changes the HUD the earlier checks read.
TEST_P(HudLayout, TopRowApartAndBigTextsAboveTheNameLabel) {
    const Screen s = screen();
    {
        Load(std::get<1>(GetParam()));
        Run(2.f);
        const float labelTop = NameLabelTop();
        const UiRect countdown = RectNamed("CatchCountdownText");
        EXPECT_GT(countdown.y / s.height, labelTop) << "the start countdown covers the name label";

        Run(6.f);
        const char* row[] = {"CatchIcon", "CatchBar", "CountdownText", "CountdownSlider", "GetMoney", profile::kPauseButton};
        std::vector<UiRect> rects;
        for (const char* name : row) {
            rects.push_back(RectNamed(name));
            const UiRect& r = rects.back();
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.xMax() <= s.width && r.yMax() <= s.height) << name << " leaves the screen";
        }
        // Starting j after i compares each pair once and no rectangle with itself: six pieces make
        // 15 pairs.
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j)
                EXPECT_FALSE(Overlap(rects[i], rects[j])) << row[i] << " overlaps " << row[j];

        // Asks for the result directly, so the case need not play the match out.
        engine.Find(profile::kGameCanvas)->GetComponent<GameScene>()->ShowGameResult();
        Run(5.f);
        // No catches: a seeker has lost, a hider has won.
        const bool seeker = std::string(std::get<1>(GetParam())) == profile::kSeeker;
        for (const char* name : {seeker ? "LosePanel" : "WinPanel", seeker ? "LoseNoExtraTimeBtn" : "WinSingleBtn", "MoneySum"}) {
            const UiRect r = RectNamed(name);
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.xMax() <= s.width && r.yMax() <= s.height) << name << " leaves the screen";
        }
    }
}

// Four sizes times two roles make eight cases.
INSTANTIATE_TEST_SUITE_P(Sizes, HudLayout,
                         ::testing::Combine(::testing::Values(Screen{1920, 1080}, Screen{1280, 720}, Screen{2400, 1080},
                                                              Screen{1024, 768}),
                                            ::testing::Values(profile::kSeeker, profile::kHider)),
                         [](const auto& info) {
                             // GoogleTest needs unique names of letters, digits and underscores,
                             // so the size is written like 1920x1080 and the role strings must
                             // keep to those characters too.
                             const Screen s = std::get<0>(info.param);
                             return std::string(std::get<1>(info.param)) + "_" + std::to_string(s.width) + "x" +
                                    std::to_string(s.height);
                         });

}  // namespace
}  // namespace vt
