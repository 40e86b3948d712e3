// The match HUD at the screen sizes the game supports: the top row's pieces
// never overlap and stay on screen, the big start countdown and result
// line stay above the player's name label, and the result screen's parts
// keep apart from each other and from the top row.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "content/content.h"
#include "content/prefabs/parts.h"
#include "content/ui/row_stack.h"
#include "engine/core/engine.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/match/GameScene.h"
#include "game/match/HudClearance.h"
#include "game/match/MoneyManage.h"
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

class HudLayout : public ::testing::TestWithParam<std::tuple<Screen, const char*>> {
protected:
    Screen screen() const { return std::get<0>(GetParam()); }
    void Load(const char* role) {
        engine.EmplaceModule<PhysicsWorld>(engine);
        engine.EmplaceModule<NavWorld>(engine);
        Prefs::Of(engine).SetString(profile::kPlayerIdentity, role);
        UiModule::Of(engine).SetScreenSize(screen().width, screen().height);
        content::RegisterContent(engine);
        engine.LoadScene("Level1");
    }
    void Run(float seconds) {
        for (int i = 0, n = static_cast<int>(seconds * 60.f + 0.5f); i < n; ++i) engine.Frame(1.f / 60.f);
    }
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
        const Vec3 top = label->transform().position() + cam->transform().up() * line;
        const Camera::ScreenMapping map = cam->screenMapping();
        return map(top).y / map.height;
    }
    void ExpectResultScreenApart(const char* panelName, const char* buttonName, const std::vector<UiRect>& topRow,
                                 const char* const* topRowNames);
    // Adds a renderer that draws nothing but says it draws, at the screen's
    // size: the labels' passes idle where nothing is drawn.
    void DrawAtScreenSize() {
        struct DrawnScreen : Renderer {
            using Renderer::Renderer;
            bool headless() const override { return false; }
        };
        drawn = std::make_unique<DrawnScreen>(engine);
        drawn->SetSize(screen().width, screen().height);
        engine.AddModule(drawn.get());
    }
    ~HudLayout() override {
        if (drawn) engine.RemoveModule(drawn.get());
    }
    Engine engine;
    std::unique_ptr<Renderer> drawn;
};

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
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j)
                EXPECT_FALSE(Overlap(rects[i], rects[j])) << row[i] << " overlaps " << row[j];

        // Earnings for every row a result can show, then no catches: a
        // seeker has lost, a hider has won.
        MoneyManage* money = engine.Find(profile::kMoneyManage)->GetComponent<MoneyManage>();
        for (int i = 0; i < 8; ++i) money->PickUpMoney();
        money->CatchReward();
        money->RescueReward();
        engine.Find(profile::kGameCanvas)->GetComponent<GameScene>()->ShowGameResult();
        Run(5.f);
        const bool seeker = std::string(std::get<1>(GetParam())) == profile::kSeeker;
        ExpectResultScreenApart(seeker ? "LosePanel" : "WinPanel", seeker ? "LoseNoExtraTimeBtn" : "WinSingleBtn", rects, row);
    }
}

// The catch bar's count against the goal, in digits, sits just past the
// goal mark inside the bar and follows the mark when the goal drops.
TEST_P(HudLayout, CatchBarNumbersBesideTheGoalMark) {
    Load(std::get<1>(GetParam()));
    Run(6.f);
    GameScene* gs = engine.Find(profile::kGameCanvas)->GetComponent<GameScene>();
    GameObject* numbers = engine.Find("CatchNumText");
    ASSERT_NE(numbers, nullptr);
    auto shown = [&] { return numbers->GetComponentInChildren<Text>()->text(); };
    const UiRect bar = RectNamed("CatchBar");
    const float scale = bar.width / 400.f;  // the bar's picture is 400 wide
    EXPECT_EQ(shown(), "0 / 4");
    const struct {
        int catches, goalChange;
        const char* text;
        int goal;
    } steps[] = {{2, 0, "2 / 4", 4}, {0, -1, "2 / 3", 3}, {3, 0, "5 / 3", 3}};
    for (const auto& step : steps) {
        gs->ChangeCatchNum(step.catches);
        if (step.goalChange) gs->ChangeCatchGoal(step.goalChange);
        Run(0.1f);
        EXPECT_EQ(shown(), step.text);
        const UiRect r = RectOf(*numbers).screenRect();
        const float mark = bar.x + bar.width * step.goal / 6.f;
        EXPECT_GT(r.x, mark + 2 * scale) << step.text << ": right of the goal mark";
        EXPECT_LT(r.x, mark + 20 * scale) << step.text << ": beside it";
        EXPECT_LE(r.xMax(), bar.xMax() + 0.5f) << step.text << ": inside the bar";
        EXPECT_NEAR(r.center().y, bar.center().y, 1.f) << step.text;
    }
}

// A name label over an actor fades out while its box on screen meets a
// showing HUD piece (the top row at any time, the start countdown while it
// counts) and comes back once clear; the player's own label stays.
TEST_P(HudLayout, NameLabelsKeepClearOfTheHud) {
    const Screen s = screen();
    DrawAtScreenSize();
    Load(std::get<1>(GetParam()));
    Camera* cam = Camera::Main(engine);
    engine.BeginBuild();
    GameObject* label = content::NameLabel(engine, "TestLabel", nullptr, Vec3(0));
    label->GetComponent<TextMesh>()->SetText("Frederick");
    engine.EndBuild();
    TextMesh* text = label->GetComponent<TextMesh>();
    auto* clearance = engine.Find(profile::kGameCanvas)->GetComponent<HudClearance>();
    ASSERT_NE(clearance, nullptr);
    clearance->liftSpeed = 0.f;  // the HUD alone here: labels do not make room for each other
    // Puts the label where the screen point (fractions) looks onto the floor, 1.35 up.
    auto placeAt = [&](float fx, float fy) {
        Vec3 origin;
        const Vec3 dir = cam->ScreenPointToRay(Vec2(fx * s.width, fy * s.height), &origin);
        const float t = (1.35f - origin.y) / dir.y;
        label->transform().SetPosition(origin + dir * t);
    };
    auto* pc = engine.Find(profile::kPlayer)->GetComponent<PlayerControler>();
    TextMesh* own = pc->playerName->GetComponent<TextMesh>();

    Run(1.f);  // the start countdown shows
    ASSERT_FALSE(engine.Find("CatchCountdownText")->GetComponentInChildren<Text>()->text().empty());
    const float banner = RectNamed("CatchCountdownText").center().y / s.height;
    placeAt(0.5f, banner);
    Run(0.3f);
    EXPECT_TRUE(clearance->UnderHud(*text));
    EXPECT_FLOAT_EQ(text->color.a, 0.f) << "under the start countdown";
    EXPECT_FLOAT_EQ(own->color.a, 1.f) << "the player's label is never under it";
    placeAt(0.5f, 0.35f);
    Run(0.3f);
    EXPECT_FLOAT_EQ(text->color.a, 1.f) << "clear again";

    Run(5.f);  // catching: the countdown is over, the clock shows
    placeAt(0.5f, banner);
    Run(0.3f);
    EXPECT_FLOAT_EQ(text->color.a, 1.f) << "where the countdown was";
    for (const char* piece : {"CatchBar", "CountdownText", "GetMoney"}) {
        const UiRect r = RectNamed(piece);
        placeAt(r.center().x / s.width, (r.y + 2.f) / s.height);
        Run(0.3f);
        EXPECT_FLOAT_EQ(text->color.a, 0.f) << "under " << piece;
        placeAt(r.center().x / s.width, 0.4f);
        Run(0.3f);
        EXPECT_FLOAT_EQ(text->color.a, 1.f) << "below " << piece;
    }
    EXPECT_FLOAT_EQ(own->color.a, 1.f);
}

// Labels that meet on screen (a rescuer at a cage, hiders side by side)
// are lifted apart, the player's own staying where it is.
TEST_P(HudLayout, NameLabelsMakeRoomForEachOther) {
    DrawAtScreenSize();
    Load(std::get<1>(GetParam()));
    Run(6.f);  // past the start countdown
    auto* pc = engine.Find(profile::kPlayer)->GetComponent<PlayerControler>();
    GameObject* own = pc->playerName.get();
    const Vec3 spot = own->transform().position();
    engine.BeginBuild();
    std::vector<GameObject*> others;
    for (const char* name : {"Frederick", "Wu", "Adrian"}) {
        GameObject* l = content::NameLabel(engine, name, nullptr, spot);
        l->GetComponent<TextMesh>()->SetText(name);
        others.push_back(l);
    }
    engine.EndBuild();
    Run(0.6f);
    const Camera* cam = Camera::Main(engine);
    const Camera::ScreenMapping map = cam->screenMapping();
    // Each label's vertical extent on screen, in pixels.
    auto span = [&](GameObject* l) {
        const float half = l->GetComponent<TextMesh>()->characterSize * 0.65f;
        const Vec3 at = l->transform().position();
        return std::pair<float, float>(map(at - cam->transform().up() * half).y, map(at + cam->transform().up() * half).y);
    };
    std::vector<std::pair<float, float>> spans{span(own)};
    for (GameObject* l : others) spans.push_back(span(l));
    EXPECT_NEAR(glm::distance(own->transform().position(), spot), 0.f, 1e-4f) << "the player's label stays";
    for (size_t i = 0; i < spans.size(); ++i)
        for (size_t j = i + 1; j < spans.size(); ++j)
            EXPECT_TRUE(spans[i].second <= spans[j].first + 0.5f || spans[j].second <= spans[i].first + 0.5f)
                << "labels " << i << " and " << j << " overlap";
    // Apart again, each settles back where it was put.
    for (size_t i = 0; i < others.size(); ++i)
        others[i]->transform().SetPosition(spot + Vec3(3.f * static_cast<float>(i + 1), 0.f, 0.f));
    Run(0.6f);
    for (size_t i = 0; i < others.size(); ++i)
        EXPECT_NEAR(glm::distance(others[i]->transform().position(), spot + Vec3(3.f * static_cast<float>(i + 1), 0.f, 0.f)),
                    0.f, 1e-4f)
            << "label " << i << " settles";
}

// The result screen (the panel, its title ribbon, its rows and button, the
// balance badge) lies on screen, its parts apart from each other, and
// nothing of it over the HUD's top row.
void HudLayout::ExpectResultScreenApart(const char* panelName, const char* buttonName, const std::vector<UiRect>& topRow,
                                        const char* const* topRowNames) {
    const Screen s = screen();
    GameObject* panelObj = engine.Find(panelName);
    ASSERT_NE(panelObj, nullptr);
    const UiRect panel = RectOf(*panelObj).screenRect();
    const UiRect title = RectOf(panelObj->transform().Find("Title")->gameObject()).screenRect();
    const UiRect button = RectNamed(buttonName);
    const UiRect badge = RectNamed("MoneySum");
    const struct {
        const char* name;
        UiRect rect;
    } parts[] = {{"the title ribbon", title}, {"the panel", panel}, {"the balance badge", badge}};
    for (const auto& p : parts) {
        EXPECT_TRUE(p.rect.x >= 0 && p.rect.y >= 0 && p.rect.xMax() <= s.width && p.rect.yMax() <= s.height)
            << p.name << " leaves the screen";
        for (size_t i = 0; i < topRow.size(); ++i) EXPECT_FALSE(Overlap(p.rect, topRow[i])) << p.name << " covers " << topRowNames[i];
    }
    EXPECT_FALSE(Overlap(badge, title)) << "the balance badge overlaps the title ribbon";
    EXPECT_FALSE(Overlap(badge, panel)) << "the balance badge overlaps the panel";
    // Every row shown: inside the panel, below the ribbon, above the button.
    Transform* content = nullptr;
    for (int i = 0; i < panelObj->transform().childCount(); ++i)
        if (panelObj->transform().GetChild(i)->gameObject().GetComponent<content::RowStack>()) content = panelObj->transform().GetChild(i);
    ASSERT_NE(content, nullptr);
    int shown = 0;
    std::vector<std::pair<std::string, UiRect>> rows;
    for (int i = 0; i < content->childCount(); ++i) {
        GameObject& rowObj = content->GetChild(i)->gameObject();
        if (!rowObj.activeSelf()) continue;
        ++shown;
        const UiRect r = RectOf(rowObj).screenRect();
        rows.push_back({rowObj.name(), r});
        EXPECT_TRUE(r.x >= panel.x && r.xMax() <= panel.xMax() && r.y >= panel.y && r.yMax() <= panel.yMax())
            << rowObj.name() << " leaves the panel";
        EXPECT_FALSE(Overlap(r, title)) << rowObj.name() << " under the title ribbon";
        EXPECT_FALSE(Overlap(r, button)) << rowObj.name() << " under the button";
    }
    EXPECT_GE(shown, 2);
    EXPECT_TRUE(button.x >= panel.x && button.xMax() <= panel.xMax() && button.y >= panel.y && button.yMax() <= panel.yMax())
        << "the button leaves the panel";
    // Every button the panel shows (collect or decline, an advert's offer,
    // the coins-back badge) keeps off the ribbon, the rows and the others.
    std::vector<std::pair<std::string, UiRect>> buttons;
    for (int i = 0; i < panelObj->transform().childCount(); ++i) {
        GameObject& o = panelObj->transform().GetChild(i)->gameObject();
        const std::string& n = o.name();
        if (!o.activeSelf() || (n.find("Btn") == std::string::npos && n.find("Button") == std::string::npos)) continue;
        buttons.push_back({n, RectOf(o).screenRect()});
    }
    for (size_t i = 0; i < buttons.size(); ++i) {
        const auto& [name, r] = buttons[i];
        EXPECT_FALSE(Overlap(r, title)) << name << " overlaps the title ribbon";
        for (const auto& [rowName, rr] : rows) EXPECT_FALSE(Overlap(r, rr)) << name << " overlaps " << rowName;
        for (size_t j = i + 1; j < buttons.size(); ++j)
            EXPECT_FALSE(Overlap(r, buttons[j].second)) << name << " overlaps " << buttons[j].first;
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
