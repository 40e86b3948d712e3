// The buff bar: its names by language, the countdown that waits for the
// catch phase, and hiding when the buff or the match ends.

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/ui.h"
#include "game/match/GameCountdown.h"
#include "game/shared/profile.h"
#include "game/menu/Localization.h"
#include "game/player/Buff.h"
#include "game/props/PropEffects.h"
#include "content/texts/text_table.h"
#include "player_fixture.h"

namespace vt {
namespace {

// Each buff's row names it through the text table, English for a language
// number outside the four.
TEST(BuffBarNames, EachBuffInEachLanguageAndEnglishForAnyOtherNumber) {
    // The language is a plain int, not a LanguageType, so the table can also hold numbers that no
    // language has.
    struct Case {
        const char* key;
        int language;
        const char* name;
    };
    // The last two rows, with 7 and -1, go past either end of the languages 0 to 3 and expect the
    // English name.
    const Case cases[] = {
        {"speedUp", 0, "移速加快"},        {"speedUp", 1, "Speed Up"},         {"speedUp", 2, "إسراع مفرط"},
        {"speedUp", 3, "तेज करो"},         {"visionUp", 0, "视野增大"},        {"visionUp", 1, "Vision Up"},
        {"visionUp", 2, "رؤية"},           {"visionUp", 3, "बड़ी दृष्टि"},      {"penetrate", 0, "穿墙抓捕"},
        {"penetrate", 1, "Penetratable"},  {"penetrate", 2, "قابل للاختراق"},  {"penetrate", 3, "दीवार के आरपार"},
        {"invincible", 0, "无敌"},         {"invincible", 1, "Invincible"},    {"invincible", 2, "لا يقهر"},
        {"invincible", 3, "अजेय"},         {"counter", 0, "反抓捕"},           {"counter", 1, "Reboundable"},
        {"counter", 2, "هجوم مضاد"},       {"counter", 3, "रिबाउंडेबल"},       {"counter", 7, "Reboundable"},
        {"speedUp", -1, "Speed Up"},
    };
    Engine e;
    content::InstallTexts(e);
    for (const Case& c : cases) {
        // The assert has to come before effect->name is read. It ends the test at the first key
        // without a row, while a wrong name further down only fails its own case.
        const props::PropEffect* effect = props::FindEffect(c.key);
        ASSERT_NE(effect, nullptr) << c.key;
        EXPECT_EQ(TextTable::Of(e).Get(effect->name, static_cast<LanguageType>(c.language)), c.name)
            << c.key << "/" << c.language;
    }
}

// Builds the bar by hand, with no player, so a test calls BuffStart itself and picks the duration
// and buff number.
class BuffBar : public ::testing::Test {
protected:
    Engine e;
    Buff* bar = nullptr;
    GameObject* sliderObj = nullptr;
    Image* back = nullptr;
    Image* fill = nullptr;
    Text* left = nullptr;
    GameCountdown* clock = nullptr;

    // Stores the role before any object is built, then creates and wires everything inside one
    // BeginBuild/EndBuild pair. Call it first in each test, as every pointer above is null until
    // then.
    void Build(const char* role) {
        Prefs::Of(e).SetString(profile::kPlayerIdentity, role);
        e.BeginBuild();
        GameObject* canvas = e.CreateObject(profile::kGameCanvas);
        sliderObj = CreateUiObject(e, "BuffSlider", canvas);
        sliderObj->AddComponent<Slider>();
        back = CreateUiObject(e, "Background", sliderObj)->AddComponent<Image>();
        fill = CreateUiObject(e, "Fill", sliderObj)->AddComponent<Image>();
        left = CreateUiObject(e, "Time", sliderObj)->AddComponent<Text>();
        GameObject* clockObj = e.CreateObject(profile::kGameCountdown);
        clock = clockObj->AddComponent<GameCountdown>();
        clockObj->SetActive(false);  // only its match-over flag matters here
        bar = canvas->AddComponent<Buff>();
        bar->buffSlider = sliderObj->ref();
        bar->background = back->gameObject().ref();
        bar->fill = fill->gameObject().ref();
        bar->timeText = Ref<Text>(left);
        bar->gameCountdown = clock->ref<GameCountdown>();
        // Starts hidden, so a visible slider later on can only be the work of BuffStart.
        sliderObj->SetActive(false);
        e.EndBuild();
    }
    // Steps whole frames of 1/60 s. Adding 0.5 rounds to the nearest count instead of cutting off:
    // 4.5 s gives 270 frames, 0.05 s gives 3.
    void Run(float seconds) {
        for (int i = 0, n = static_cast<int>(seconds * 60.f + 0.5f); i < n; ++i) e.Frame(1.f / 60.f);
    }
};

TEST_F(BuffBar, HiderBarRunsAtOnceAndHidesWhenUsedUp) {
    Build(profile::kHider);
    Run(0.1f);
    // Buff number 3 must select the "invincible" icon for both images, and the duration becomes
    // the slider's maximum.
    bar->BuffStart(10.f, 3);
    EXPECT_TRUE(sliderObj->activeSelf());
    EXPECT_EQ(back->icon, "invincible");
    EXPECT_EQ(fill->icon, "invincible");
    EXPECT_FLOAT_EQ(sliderObj->GetComponent<Slider>()->maxValue(), 10.f);
    // 10 - 4.5 leaves 5.5 s, a fill of 5.5 / 10 = 0.55.
    Run(4.5f);
    EXPECT_NEAR(bar->buffTime, 5.5f, 0.05f);
    EXPECT_NEAR(fill->fillAmount, 0.55f, 0.01f);
    EXPECT_EQ(left->text(), "6");  // whole seconds, rounded up
    // 4.5 + 5.6 = 10.1 s, just past the end. The time left must then be exactly 0, not slightly
    // negative.
    Run(5.6f);
    EXPECT_FALSE(sliderObj->activeSelf());
    EXPECT_EQ(bar->buffTime, 0.f);
}

TEST_F(BuffBar, SeekerBarWaitsForCatchingAndHidesAtTheMatchEnd) {
    Build(profile::kSeeker);
    Run(0.05f);
    bar->BuffStart(5.f, 0);
    Run(4.8f);
    EXPECT_FLOAT_EQ(bar->buffTime, 5.f);  // still hiding: the starting buff waits full
    // 6.8 s have now passed since BuffStart. With 5 s of hiding, about 1.8 s of them counted, and
    // 5 - 1.8 = 3.2.
    Run(2.f);
    EXPECT_NEAR(bar->buffTime, 3.2f, 0.1f);
    EXPECT_TRUE(sliderObj->activeSelf());
    // Set by hand because the clock object is inactive. About 3 s of the buff remain, so the bar
    // hides because of the flag and not because time ran out.
    clock->isGameEnd = true;
    Run(0.05f);
    EXPECT_FALSE(sliderObj->activeSelf());
}

// The player's buffs drive the bar: the hider's starting buff runs 10 s on
// it, a prop's 5 s, named in the language current when it starts.
class PlayerBuffBar : public testing::PlayerFixture {
protected:
    Buff* bar = nullptr;
    Text* name = nullptr;
    // Load comes first because the canvas is looked up in the scene it makes. Only the slider and
    // the name text are wired here; the images, time text and countdown stay unset. Each call
    // points bar and name at new objects.
    void LoadWithBar(const char* role) {
        Load(role);
        GameObject* canvas = e.Find(profile::kGameCanvas);
        GameObject* slider = CreateUiObject(e, "BuffSlider", canvas);
        slider->AddComponent<Slider>();
        name = CreateUiObject(e, "BuffText", slider)->AddComponent<Text>();
        bar = canvas->AddComponent<Buff>();
        bar->buffSlider = slider->ref();
        bar->buffText = Ref<Text>(name);
        slider->SetActive(false);
    }
};

TEST_F(PlayerBuffBar, StartingBuffOfAHiderRunsTenSecondsNamedInTheCurrentLanguage) {
    struct Case {
        LanguageType language;
        const char* key;
        const char* shown;
    };
    const Case cases[] = {
        {LanguageType::English, profile::kBuffCounter, "Reboundable"},
        {LanguageType::Chinese, profile::kBuffInvincible, "无敌"},
        {LanguageType::Arabic, profile::kBuffSpeedUp, "إسراع مفرط"},
        {LanguageType::Hindi, profile::kBuffCounter, "रिबाउंडेबल"},
    };
    // Created once, before the loop; instance is used again after each load, so it has to outlive
    // them.
    e.CreateObject("Localization")->AddComponent<Localization>();
    for (const Case& c : cases) {
        Localization::instance->thisLanguageType = c.language;
        // Language and key must both be set before the load, since the starting buff is already
        // running 0.1 s after it.
        Prefs::Of(e).SetString(profile::kBuff, c.key);
        LoadWithBar("Hider");
        Run(0.1f);
        ASSERT_TRUE(bar->buffSlider->activeSelf()) << c.key;
        EXPECT_EQ(name->text(), c.shown);
        EXPECT_NEAR(bar->buffTime, 9.9f, 0.05f);
        // Starting the buff uses up the stored key, so the next match does not get it again.
        EXPECT_EQ(Prefs::Of(e).GetString(profile::kBuff), "");
        Run(10.f);
        EXPECT_FALSE(bar->buffSlider->activeSelf()) << c.key;
        EXPECT_FALSE(pc->isBuffExist) << c.key;
    }
}

TEST_F(PlayerBuffBar, APropBuffShowsFiveSecondsAndALostOneLeavesTheBarAlone) {
    LoadWithBar("Seeker");
    // Gets past the seeker's hide phase, during which the countdown would stand still.
    Run(5.2f);
    pc->PlayerPenetrate();
    EXPECT_TRUE(bar->buffSlider->activeSelf());
    EXPECT_EQ(name->text(), "Penetratable");
    EXPECT_FLOAT_EQ(bar->buffTime, 5.f);
    Run(2.f);
    pc->PlayerVisionUp();  // lost: the bar goes on with the running buff
    EXPECT_EQ(name->text(), "Penetratable");
    // 5 - 2 = 3: had the second buff restarted the bar, it would be back at 5.
    EXPECT_NEAR(bar->buffTime, 3.f, 0.05f);
    // 2 + 3.1 = 5.1 s, so the bar and the player's own flag must both have ended.
    Run(3.1f);
    EXPECT_FALSE(bar->buffSlider->activeSelf());
    EXPECT_FALSE(pc->isPenetrate);
}

}  // namespace
}  // namespace vt
