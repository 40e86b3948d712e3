// The current language: reading the stored choice, storing a change, the
// one surviving instance and the title.

#include <gtest/gtest.h>

#include <memory>

#include "content/texts/text_table.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/ui.h"
#include "game/menu/Localization.h"
#include "game/menu/TextTable.h"
#include "game/shared/profile.h"

namespace vt {
namespace {

// Builds a Localization object and checks which language it picks from the stored text, what a
// switch writes back and which texts and logos follow. Objects are put together between BeginBuild
// and EndBuild, and references such as the title or the logos are assigned in between, because
// they have been used by the time EndBuild returns. The instance is held per engine, while
// Current() takes no engine and answers for whichever one is current. Several tests therefore make
// more than one engine or scene.
Localization* Create(Engine& e, const char* name = "Localization") {
    e.BeginBuild();
    auto* l = e.CreateObject(name)->AddComponent<Localization>();
    e.EndBuild();
    return l;
}

// The short codes "zh" and "ar" are accepted beside the full names, but "hi" is not. Matching is
// case-sensitive, and an absent, empty or unknown value falls back to English.
TEST(Localization, StoredTextSelectsTheLanguage) {
    const struct {
        const char* stored;  // nullptr: no key
        LanguageType type;
    } cases[] = {{nullptr, LanguageType::English},  {"zh", LanguageType::Chinese},   {"ar", LanguageType::Arabic},
                 {"Chinese", LanguageType::Chinese}, {"Arabic", LanguageType::Arabic}, {"Hindi", LanguageType::Hindi},
                 {"English", LanguageType::English}, {"hi", LanguageType::English},   {"", LanguageType::English},
                 {"chinese", LanguageType::English}, {"French", LanguageType::English}};
    for (const auto& c : cases) {
        // A fresh engine for each case, so no earlier instance or stored value can decide the
        // result.
        Engine e;
        // The null case leaves the key absent, which is a different input from storing an empty
        // string.
        if (c.stored) Prefs::Of(e).SetString(profile::kLanguageType, c.stored);
        Localization* l = Create(e);
        EXPECT_EQ(l->thisLanguageType, c.type) << (c.stored ? c.stored : "(absent)");
        EXPECT_EQ(Localization::Current(), c.type);
    }
}

TEST(Localization, ASwitchStoresTheFullNameAndRefreshesTheTitle) {
    Engine e;
    content::InstallTexts(e);
    const TextTable& texts = TextTable::Of(e);
    Prefs::Of(e).SetString(profile::kLanguageType, "zh");
    e.BeginBuild();
    GameObject* o = e.CreateObject("Localization");
    GameObject* title = e.CreateObject("Title");
    Text* t = title->AddComponent<Text>();
    auto* l = o->AddComponent<Localization>();
    // Must be set before EndBuild, since the title is expected to be filled in as soon as the
    // build ends.
    l->transtionText = Ref<Text>(t);
    e.EndBuild();
    EXPECT_EQ(t->text(), texts.Get(TextId::GameTitle, LanguageType::Chinese));
    // The language is already Chinese from "zh". Switching to the same one still rewrites the
    // short code as the full name.
    l->thisLanguageType = LanguageType::Chinese;
    l->LanguageSwitch();
    EXPECT_EQ(Prefs::Of(e).GetString(profile::kLanguageType), "Chinese");
    l->thisLanguageType = LanguageType::Arabic;
    l->LanguageSwitch();
    EXPECT_EQ(Prefs::Of(e).GetString(profile::kLanguageType), "Arabic");
    EXPECT_EQ(t->text(), texts.Get(TextId::GameTitle, LanguageType::English)) << "Arabic shows the English title";
    l->thisLanguageType = LanguageType::Hindi;
    l->LanguageSwitch();
    EXPECT_EQ(t->text(), texts.Get(TextId::GameTitle, LanguageType::Hindi));
}

TEST(Localization, OnlyTheFirstSurvivesAndALaterCopyRemovesItself) {
    Engine e;
    e.RegisterScene("A", [](Engine& en) { Create(en); });
    // The copy has its own name so that Find can tell which of the two objects is left.
    e.RegisterScene("B", [](Engine& en) { Create(en, "LocalizationCopy"); });
    e.LoadScene("A");
    Localization* first = Localization::instance.Of(e);
    ASSERT_NE(first, nullptr);
    e.LoadScene("B");
    // One frame gives the copy's removal time to take effect before the lookups.
    e.Frame(1.f / 60.f);
    EXPECT_EQ(Localization::instance.Of(e), first);
    EXPECT_NE(e.Find("Localization"), nullptr);
    EXPECT_EQ(e.Find("LocalizationCopy"), nullptr);
}

TEST(Localization, TwoEnginesEachKeepTheirOwnLanguage) {
    Engine a;
    Prefs::Of(a).SetString(profile::kLanguageType, "Chinese");
    Localization* la = Create(a);
    // Held by pointer so that b can be destroyed while a lives on, which must hand the current
    // role back to a.
    auto b = std::make_unique<Engine>();
    Prefs::Of(*b).SetString(profile::kLanguageType, "Hindi");
    Localization* lb = Create(*b);
    EXPECT_EQ(Localization::instance.Of(a), la);
    EXPECT_EQ(Localization::instance.Of(*b), lb) << "b's own copy is its survivor, not a's";
    EXPECT_NE(b->Find("Localization"), nullptr);
    EXPECT_EQ(Localization::Current(), LanguageType::Hindi) << "b is the current engine";
    // Running a frame of a makes it current only for that frame. Afterwards Current() must answer
    // Hindi again, not the Chinese of a.
    a.Frame(1.f / 60.f);
    EXPECT_EQ(Localization::Current(), LanguageType::Hindi) << "b is current again after a's frame";
    b.reset();
    EXPECT_EQ(Localization::Current(), LanguageType::Chinese);
    EXPECT_EQ(Localization::instance.Of(a), la);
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
        // All four start hidden, so the one found active at the end was shown by the component.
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
