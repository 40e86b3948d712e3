// The current language: reading the stored choice, storing a change, the
// one surviving instance and the title.

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/ui.h"
#include "game/menu/Localization.h"
#include "game/shared/profile.h"

namespace vt {
namespace {

Localization* Create(Engine& e, const char* name = "Localization") {
    e.BeginBuild();
    auto* l = e.CreateObject(name)->AddComponent<Localization>();
    e.EndBuild();
    return l;
}

TEST(Localization, StoredTextSelectsTheLanguage) {
    const struct {
        const char* stored;  // nullptr: no key
        LanguageType type;
    } cases[] = {{nullptr, LanguageType::English},  {"zh", LanguageType::Chinese},   {"ar", LanguageType::Arabic},
                 {"Chinese", LanguageType::Chinese}, {"Arabic", LanguageType::Arabic}, {"Hindi", LanguageType::Hindi},
                 {"English", LanguageType::English}, {"hi", LanguageType::English},   {"", LanguageType::English},
                 {"chinese", LanguageType::English}, {"French", LanguageType::English}};
    for (const auto& c : cases) {
        Engine e;
        if (c.stored) Prefs::Of(e).SetString(profile::kLanguageType, c.stored);
        Localization* l = Create(e);
        EXPECT_EQ(l->thisLanguageType, c.type) << (c.stored ? c.stored : "(absent)");
        EXPECT_EQ(Localization::Current(), c.type);
    }
}

TEST(Localization, ASwitchStoresTheFullNameAndRefreshesTheTitle) {
    Engine e;
    Prefs::Of(e).SetString(profile::kLanguageType, "zh");
    e.BeginBuild();
    GameObject* o = e.CreateObject("Localization");
    GameObject* title = e.CreateObject("Title");
    Text* t = title->AddComponent<Text>();
    auto* l = o->AddComponent<Localization>();
    l->transtionText = Ref<Text>(t);
    e.EndBuild();
    EXPECT_EQ(t->text(), "万托罗");
    l->thisLanguageType = LanguageType::Chinese;
    l->LanguageSwitch();
    EXPECT_EQ(Prefs::Of(e).GetString(profile::kLanguageType), "Chinese");
    l->thisLanguageType = LanguageType::Arabic;
    l->LanguageSwitch();
    EXPECT_EQ(Prefs::Of(e).GetString(profile::kLanguageType), "Arabic");
    EXPECT_EQ(t->text(), "Vantoro!") << "Arabic shows the English title";
    l->thisLanguageType = LanguageType::Hindi;
    l->LanguageSwitch();
    EXPECT_EQ(t->text(), "वान्टोरो!");
}

TEST(Localization, OnlyTheFirstSurvivesAndALaterCopyRemovesItself) {
    Engine e;
    e.RegisterScene("A", [](Engine& en) { Create(en); });
    e.RegisterScene("B", [](Engine& en) { Create(en, "LocalizationCopy"); });
    e.LoadScene("A");
    Localization* first = Localization::instance;
    ASSERT_NE(first, nullptr);
    e.LoadScene("B");
    e.Frame(1.f / 60.f);
    EXPECT_EQ(Localization::instance, first);
    EXPECT_NE(e.Find("Localization"), nullptr);
    EXPECT_EQ(e.Find("LocalizationCopy"), nullptr);
}

TEST(Localization, TheBootLogoOfTheLanguageIsShown) {
    Engine e;
    Prefs::Of(e).SetString(profile::kLanguageType, "Hindi");
    e.BeginBuild();
    auto* l = e.CreateObject("Localization")->AddComponent<Localization>();
    GameObject* logos[4];
    const char* names[4] = {"logoZh", "logoEn", "logoAr", "logoHi"};
    for (int i = 0; i < 4; ++i) {
        logos[i] = e.CreateObject(names[i]);
        logos[i]->SetActive(false);
    }
    l->logoZh = logos[0]->ref();
    l->logoEn = logos[1]->ref();
    l->logoAr = logos[2]->ref();
    l->logoHi = logos[3]->ref();
    e.EndBuild();
    EXPECT_FALSE(logos[0]->activeSelf());
    EXPECT_FALSE(logos[1]->activeSelf());
    EXPECT_FALSE(logos[2]->activeSelf());
    EXPECT_TRUE(logos[3]->activeSelf());
}

}  // namespace
}  // namespace vt
