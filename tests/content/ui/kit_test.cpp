// The panel kit: a counting number runs on unscaled time and lands on its
// target, and each button kind carries its look (the advert one its film).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/ui/kit.h"
#include "engine/core/engine.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"

namespace vt {
namespace {

// With the time scale at 0, a count driven by scaled time would stay at 10, so movement at the
// halfway check proves it uses unscaled time.
TEST(PanelKit, CountUpRunsWhileTheGameStandsStillAndLandsOnTheTarget) {
    Engine e;
    TweenModule::Of(e);
    e.BeginBuild();
    GameObject* root = &CreateCanvas(e, "Canvas")->gameObject();
    Text* t = content::UiLabel(e, root, "", 40, Color::White());
    e.EndBuild();
    e.time().SetTimeScale(0.f);
    content::CountUp(e, *t, 10, 250, 2.f);
    // The start value shows at once, before a frame has run.
    EXPECT_EQ(t->text(), "10");
    for (int i = 0; i < 60; ++i) e.Frame(1.f / 60.f);
    const int midway = std::stoi(t->text());
    // One second into a two-second count, only the open range is checked, so the easing curve may
    // change freely.
    EXPECT_GT(midway, 10);
    EXPECT_LT(midway, 250);
    // 60 + 70 frames are about 2.17 s, a little past the end, so rounding in the frame steps
    // cannot leave the count short.
    for (int i = 0; i < 70; ++i) e.Frame(1.f / 60.f);
    EXPECT_EQ(t->text(), "250");
}

TEST(PanelKit, ButtonKindsDifferAndOnlyTheAdvertOneShowsAFilm) {
    Engine e;
    e.BeginBuild();
    GameObject* root = &CreateCanvas(e, "Canvas")->gameObject();
    // The three buttons share this counter, so a final value of 1 also shows that one click ran
    // one handler.
    int clicks = 0;
    const content::ButtonKind kinds[] = {content::ButtonKind::Primary, content::ButtonKind::Advert,
                                         content::ButtonKind::Back};
    GameObject* made[3];
    for (int i = 0; i < 3; ++i)
        made[i] = content::TextButton(e, "B" + std::to_string(i), root, Vec2(0), kinds[i], "OK", LanguageType::English,
                                      [&clicks] { ++clicks; });
    e.EndBuild();
    for (int i = 0; i < 3; ++i) {
        std::vector<Image*> images;
        made[i]->GetComponentsInChildren<Image>(images);
        bool film = false;
        for (Image* img : images) film = film || img->icon == "film";
        // The equality checks both ways: the advert button must have a film icon somewhere among
        // its images, and the others must not.
        EXPECT_EQ(film, kinds[i] == content::ButtonKind::Advert) << i;
        EXPECT_LT(made[i]->GetComponent<Button>()->pressedScale, 1.f) << "a pressed button shrinks";
    }
    EXPECT_NE(made[0]->GetComponent<Image>()->color, made[2]->GetComponent<Image>()->color);
    made[1]->GetComponent<Button>()->Click();
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace vt
