// The name labels over the actors, in numbers: the roles' colours read at
// 4.5:1 or better against the labels' outline, and the outline itself
// stands out from every colour a level puts behind an actor.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "content/content.h"
#include "content/level_data.h"
#include "engine/core/engine.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/text/text.h"
#include "game/ai/HiderAI.h"
#include "game/ai/SeekerAI.h"
#include "game/match/IdentityManage.h"
#include "game/shared/profile.h"

namespace vt {
namespace {

// Relative luminance of a colour as the screen shows it (sRGB channels).
double Luminance(const Color& c) {
    auto lin = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

// The contrast ratio of two colours, 1 to 21.
double Contrast(const Color& a, const Color& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A label's fill as drawn: its text colour tinted by its renderer's material.
Color Fill(GameObject& label) {
    const Color t = label.GetComponent<TextMesh>()->color;
    const Color m = label.GetComponent<MeshRenderer>()->sharedMaterial()->color();
    return Color(t.r * m.r, t.g * m.g, t.b * m.b, t.a * m.a);
}

// Labels are outlined in the text module's outline colour (the tint
// multiplies it and leaves it black).
const Color kOutline = TextStyle{}.outlineColor;

TEST(NameLabels, RoleColoursReadAgainstTheirOutline) {
    ASSERT_EQ(kOutline, Color::Black());
    Engine engine;
    engine.EmplaceModule<PhysicsWorld>(engine);
    engine.EmplaceModule<NavWorld>(engine);
    Prefs::Of(engine).SetString(profile::kPlayerIdentity, profile::kHider);
    content::RegisterContent(engine);
    engine.LoadScene("Level1");
    engine.Frame(1.f / 60);

    std::vector<HiderAI*> hiders = engine.FindObjectsOfType<HiderAI>();
    std::vector<SeekerAI*> seekers = engine.FindObjectsOfType<SeekerAI>();
    ASSERT_FALSE(hiders.empty());
    ASSERT_EQ(seekers.size(), 1u);
    for (HiderAI* h : hiders) {
        GameObject* label = h->hiderName.get();
        ASSERT_NE(label, nullptr);
        ASSERT_TRUE(label->GetComponent<TextMesh>()->outline);
        const Color c = Fill(*label);
        EXPECT_GE(Contrast(c, kOutline), 4.5) << label->GetComponent<TextMesh>()->text();
        EXPECT_TRUE(c.b > c.r + 0.3f && c.b > c.g + 0.2f) << "a hider's name is blue";
    }
    GameObject* seekerLabel = seekers[0]->SeekerName.get();
    ASSERT_NE(seekerLabel, nullptr);
    ASSERT_TRUE(seekerLabel->GetComponent<TextMesh>()->outline);
    const Color s = Fill(*seekerLabel);
    EXPECT_GE(Contrast(s, kOutline), 4.5);
    EXPECT_TRUE(s.r > s.g + 0.4f && s.r > s.b + 0.4f) << "the seeker's name is red";
}

// What stands behind a label over an actor: the floor, the walls, the
// obstacles, decorations and the level's theme colours (the sky only
// shows beyond the floor's far edge, never behind an actor on it). The
// outline stands out from each at 3:1 or better, as a graphic edge must.
TEST(NameLabels, TheOutlineStandsOutOnEveryLevelsPalette) {
    std::vector<std::string> levels = {"Level0"};
    for (int i = 1; i <= 18; ++i) levels.push_back("Level" + std::to_string(i));
    int checked = 0;
    for (const std::string& name : levels) {
        const std::string path = content::LevelFilePath(name);
        if (FILE* f = std::fopen(path.c_str(), "r")) std::fclose(f);
        else continue;  // not every level is made yet
        const content::LevelData level = content::LoadLevelFile(path);
        std::vector<std::pair<std::string, Color>> colours = {{"floor", level.floor.color},
                                                              {"theme floor", level.theme.floor},
                                                              {"theme wall", level.theme.wall},
                                                              {"theme obstacle", level.theme.obstacle},
                                                              {"theme accent", level.theme.accent}};
        for (const auto& b : level.walls) colours.push_back({"a wall", b.color});
        for (const auto& b : level.obstacles) colours.push_back({"an obstacle", b.color});
        for (const auto& d : level.decorations)
            if (d.hasColor) colours.push_back({"a " + d.kind, d.color});
        for (const auto& [what, c] : colours) EXPECT_GE(Contrast(kOutline, c), 3.0) << name << ": " << what;
        ++checked;
    }
    EXPECT_GE(checked, 4);

    // And a caught hider's label over its cage.
    Engine engine;
    content::RegisterContent(engine);
    GameObject* cage = engine.Instantiate(profile::kCagePath);
    ASSERT_NE(cage, nullptr);
    std::vector<MeshRenderer*> renderers;
    cage->GetComponentsInChildren<MeshRenderer>(renderers);
    int parts = 0;
    for (MeshRenderer* r : renderers) {
        EXPECT_GE(Contrast(kOutline, r->sharedMaterial()->color()), 3.0) << "the cage's " << r->gameObject().name();
        ++parts;
    }
    EXPECT_GT(parts, 0);
}

}  // namespace
}  // namespace vt
