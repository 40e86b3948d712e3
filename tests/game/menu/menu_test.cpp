// The menu scene "Main" as a player meets it: role buttons, the name entry,
// the switches, the language list, the shop's purchases and its
// coins-for-advert cooldown, and the back key.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "content/content.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/ui.h"
#include "game/match/MoneyManage.h"
#include "game/loading/SceneLoader.h"
#include "game/menu/AudioManage.h"
#include "game/menu/Localization.h"
#include "game/menu/MainMenu.h"
#include "game/menu/MainUIState.h"
#include "game/menu/PlayerName.h"
#include "game/menu/Shop.h"
#include "game/menu/TextTable.h"
#include "game/props/PoolManage.h"
#include "game/props/PropEffects.h"
#include "game/shared/profile.h"

namespace vt {
namespace {

class Menu : public ::testing::Test {
protected:
    Menu() {
        engine.EmplaceModule<HeadlessAudio>(engine);
        engine.EmplaceModule<Vibration>(false);
        engine.EmplaceModule<Input>(engine, 1920, 1080);
        engine.EmplaceModule<PhysicsWorld>(engine);
        engine.EmplaceModule<NavWorld>(engine);
        content::RegisterContent(engine);
    }
    void Open() {
        engine.LoadScene(profile::kSceneMain);
        Run(0.1f);
        menu = engine.Find(profile::kMainCanvas)->GetComponent<MainMenu>();
        shop = engine.Find(profile::kShopContent)->GetComponent<Shop>();
        shop->wallClock = [this] { return now; };
    }
    void Run(float seconds) {
        for (int i = 0, n = static_cast<int>(seconds * 60.f + 0.5f); i < n; ++i) engine.Frame(1.f / 60.f);
    }
    // Frames until the menu has given way to another scene (a loader's cover takes a moment).
    void RunUntilLeft() {
        for (int i = 0; i < 600 && (engine.activeSceneName() == profile::kSceneMain || SceneLoader::IsSwitching()); ++i)
            engine.Frame(1.f / 60.f);
    }
    Prefs& prefs() { return Prefs::Of(engine); }
    GameObject* Obj(const char* name) { return engine.Find(name); }
    static bool Shown(const Ref<GameObject>& panel) { return panel && panel->transform().localScale().x > 0.99f; }
    Button* SkinButton(int i) { return shop->modelButtonList[static_cast<size_t>(i)]->GetComponent<Button>(); }
    bool InUse(int i) { return shop->modelButtonList[static_cast<size_t>(i)]->transform().GetChild(1)->gameObject().activeSelf(); }

    Engine engine;
    MainMenu* menu = nullptr;
    Shop* shop = nullptr;
    std::time_t now = 1'700'000'000;
};

TEST_F(Menu, RoleButtonsStoreTheRoleAndOfferTheStartingBuff) {
    struct Case { const char* button; const char* stored; };
    for (const Case& c : {Case{"SeekButton", profile::kSeeker}, Case{"HideButton", profile::kHider}}) {
        Open();
        Obj(c.button)->GetComponent<Button>()->Click();
        Run(0.6f);
        EXPECT_EQ(prefs().GetString(profile::kPlayerIdentity), c.stored) << c.button;
        EXPECT_TRUE(Shown(menu->randomBuffPanel)) << c.button;
        EXPECT_TRUE(menu->settingBG->activeSelf());
        // Backing out keeps the role.
        menu->RandomBuffBackBtnOnclick();
        Run(0.4f);
        EXPECT_FALSE(menu->settingBG->activeSelf());
        EXPECT_EQ(prefs().GetString(profile::kPlayerIdentity), c.stored);
    }
    int seekers = 0;
    for (int i = 0; i < 40; ++i) {
        menu->RandomBtnOnclick();
        const std::string role = prefs().GetString(profile::kPlayerIdentity);
        ASSERT_TRUE(role == profile::kSeeker || role == profile::kHider);
        seekers += role == profile::kSeeker;
    }
    EXPECT_GT(seekers, 5);
    EXPECT_LT(seekers, 35);
}

TEST_F(Menu, DecliningTheBuffEntersALevelEveryTime) {
    for (int i = 0; i < 12; ++i) {
        Open();
        menu->NoBuffBtnOnclick();
        RunUntilLeft();
        const std::string level = engine.activeSceneName();
        ASSERT_EQ(level.rfind(profile::kSceneLevelPrefix, 0), 0u) << level;
        const int n = std::stoi(level.substr(5));
        EXPECT_GE(n, 1);
        EXPECT_LE(n, 18);
    }
}

// Every one of the eighteen levels is drawn, and each is a scene of the build.
TEST_F(Menu, TheDrawReachesEveryLevel) {
    std::set<std::string> drawn;
    for (int i = 0; i < 2000; ++i) drawn.insert(MainMenu::DrawLevel(engine));
    EXPECT_EQ(drawn.size(), static_cast<size_t>(profile::kPlayingLevelCount));
    for (int n = 1; n <= profile::kPlayingLevelCount; ++n) {
        EXPECT_EQ(drawn.count(profile::LevelSceneName(n)), 1u) << n;
        EXPECT_TRUE(engine.HasScene(profile::LevelSceneName(n))) << n;
    }
}

TEST_F(Menu, WatchingForTheStartingBuffStoresOneOfTheRolesBuffsAndEntersALevel) {
    for (const char* role : {profile::kSeeker, profile::kHider}) {
        SCOPED_TRACE(role);
        prefs().SetString(profile::kBuff, "");
        Open();
        if (std::string(role) == profile::kSeeker) menu->SeekBtnOnclick();
        else menu->HideBtnOnclick();
        menu->RandomBuffBtnOnclick();  // no advert network here: the reward pays at once
        const std::string buff = prefs().GetString(profile::kBuff);
        const auto keys = props::SideBuffs(std::string(role) == profile::kSeeker ? props::Side::Seeker : props::Side::Hider);
        EXPECT_NE(std::find(keys.begin(), keys.end(), buff), keys.end()) << buff;
        RunUntilLeft();
        EXPECT_EQ(engine.activeSceneName().rfind(profile::kSceneLevelPrefix, 0), 0u) << engine.activeSceneName();
    }
}

TEST_F(Menu, NameEntryShowsItsHintTakesImeTextAndCapsALongName) {
    Open();
    InputField* field = menu->inputName.get();
    Text* hint = menu->exName.get();
    EXPECT_TRUE(hint->gameObject().activeSelf());
    EXPECT_EQ(hint->text(), "Enter your name");
    Input& in = *Input::Of(engine);
    field->ActivateInputField();
    in.InjectComposition("ni", 2);
    Run(1.f / 60.f);
    EXPECT_EQ(field->displayText(), "ni");
    EXPECT_FALSE(hint->gameObject().activeSelf());  // the composition hides the hint
    EXPECT_EQ(prefs().GetString(profile::kPlayerName), "");  // nothing committed yet
    in.InjectComposition("");
    in.InjectText("你好");
    Run(1.f / 60.f);
    EXPECT_EQ(prefs().GetString(profile::kPlayerName), "你好");
    in.InjectKey(KeyCode::Backspace, true);
    in.InjectKey(KeyCode::Backspace, false);
    Run(2.f / 60.f);
    EXPECT_EQ(prefs().GetString(profile::kPlayerName), "你");

    // A pasted essay with control and direction marks: cut and cleaned in
    // the field and in the store.
    std::string essay = "\u202EEvil\u200F\tName\x01";
    for (int i = 0; i < 10000; ++i) essay += "x";
    field->SetText(essay);
    const std::string stored = prefs().GetString(profile::kPlayerName);
    EXPECT_EQ(stored, player_name::Sanitize(essay));
    EXPECT_EQ(stored.rfind("\u202EEvil\u200FNamexxxx", 0), 0u) << stored;
    EXPECT_EQ(stored.substr(stored.size() - 3), "\u202C") << "the override is closed";
    const auto codePoints = std::count_if(stored.begin(), stored.end(), [](char c) { return (c & 0xC0) != 0x80; });
    EXPECT_EQ(codePoints, player_name::kMaxLength);
    // The field keeps what was typed, marks and all; the store closes the override.
    EXPECT_EQ(field->text(), player_name::Clean(essay));

    // Emptying the field stores "" and shows the hint again.
    field->SetText("");
    EXPECT_EQ(prefs().GetString(profile::kPlayerName), "");
    EXPECT_TRUE(hint->gameObject().activeSelf());
}

TEST_F(Menu, NameCleanUpKeepsWhatAScriptNeeds) {
    struct Case { const char* typed; const char* stored; };
    const Case cases[] = {
        {"  Ana   Maria  ", "Ana Maria"},                // spaces folded and trimmed
        {"\u0645\u062D\u0645\u062F", "\u0645\u062D\u0645\u062F"},  // Arabic untouched
        {"\u0915\u094D\u0937", "\u0915\u094D\u0937"},    // a Hindi conjunct keeps its virama
        {"a\u2066b\u2069c\u200Ed", "a\u2066b\u2069c\u200Ed"},  // balanced isolates and marks kept
        {"\u202Eabc", "\u202Eabc\u202C"},              // an open override closed
        {"ab\u2069\u202Cc", "abc"},                      // closers with nothing to close dropped
        {"\u2067\u202Bx\u2069", "\u2067\u202Bx\u202C\u2069"},  // closed in order
        {"\u200F\u202E", ""},                            // only marks: no name
        // Room made for the closer never leaves a dangling virama.
        {"\u202Eabcdefghijkl\u0915\u094D\u0937", "\u202Eabcdefghijkl\u0915\u202C"},
        {"\xff\xfe" "ok", "ok"},                         // broken UTF-8 dropped
        {"\n\r\t", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(player_name::Sanitize(c.typed), c.stored) << c.typed;
    // Typing keeps a trailing space for the next word.
    EXPECT_EQ(player_name::Clean("Ana "), "Ana ");
}

TEST_F(Menu, EachSwitchStoresAndAppliesAtOnce) {
    Open();
    AudioManage* audio = menu->audioManage.get();
    ASSERT_NE(audio, nullptr);
    menu->MusicSwitchButton();
    EXPECT_EQ(prefs().GetInt(profile::kIsMusicMute), 1);
    EXPECT_EQ(audio->BGMSource->volume, 0.f);
    EXPECT_TRUE(menu->musicOff->activeSelf());
    EXPECT_FALSE(menu->musicOn->activeSelf());
    EXPECT_EQ(menu->musicSwitch->texture, menu->SwitchImg[0]);
    menu->MusicSwitchButton();
    EXPECT_EQ(prefs().GetInt(profile::kIsMusicMute), 0);
    EXPECT_GT(audio->BGMSource->volume, 0.f);
    menu->AudioSwitchButton();
    EXPECT_EQ(prefs().GetInt(profile::kIsAudioMute), 1);
    EXPECT_EQ(audio->clickSource->volume, 0.f);
    EXPECT_TRUE(menu->audioOff->activeSelf());
    menu->VibrationSwitchButton();
    EXPECT_EQ(prefs().GetInt(profile::kIsVibrationOff), 1);
    EXPECT_TRUE(MainMenu::isVibrationOff);
    EXPECT_TRUE(menu->vibrationOff->activeSelf());
    menu->VibrationSwitchButton();
    EXPECT_FALSE(MainMenu::isVibrationOff);
}

TEST_F(Menu, ALanguageButtonRelabelsEveryCaptionWithoutANewScene) {
    Open();
    GameObject* canvas = Obj(profile::kMainCanvas);
    MainUIState* ui = MainUIState::instance;
    ASSERT_NE(ui, nullptr);
    ASSERT_GT(ui->captions.size(), 20u);
    for (int lang : {0, 2, 3, 1}) {
        switch (lang) {
            case 0: menu->ChineseBtnOnclick(); break;
            case 1: menu->EnglishBtnOnclick(); break;
            case 2: menu->ArabicBtnOnclick(); break;
            default: menu->HindiBtnOnclick(); break;
        }
        EXPECT_EQ(Obj(profile::kMainCanvas), canvas);
        EXPECT_EQ(prefs().GetString(profile::kLanguageType), Localization::StoredName(static_cast<LanguageType>(lang)));
        const auto language = static_cast<LanguageType>(lang);
        const TextTable& words = TextTable::Of(engine);
        for (const auto& c : ui->captions) {
            EXPECT_EQ(c.text->text(), words.Get(c.id, language));
            EXPECT_FALSE(c.text->text().empty());
        }
        const char* const hints[4] = {"输入你的名字", "Enter your name", "أدخل أسمك", "अपना नाम दर्ज करें"};
        const char* const noThanks[4] = {"不用，谢谢", "NO,THANKS", "لا شكرا", "नहीं, धन्यवाद"};
        const char* const names[4] = {"中文", "English", "العربية", "हिन्दी"};
        EXPECT_EQ(menu->exName->text(), hints[lang]);
        EXPECT_EQ(ui->noBuffText->text(), noThanks[lang]);
        EXPECT_EQ(ui->noEnoughCloseText->text(), noThanks[lang]);
        EXPECT_EQ(menu->languageImg->text(), names[lang]);
        GameObject* buttons[4] = {menu->ChineseBtn.get(), menu->EnglishBtn.get(), menu->ArabicBtn.get(), menu->HindiBtn.get()};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(buttons[i]->transform().GetChild(0)->gameObject().activeSelf(), i == lang);
    }
    EXPECT_EQ(ui->noBuffText->text(), "NO,THANKS");
}

TEST_F(Menu, APurchaseAtExactlyThePriceLeavesNothingAndOneCoinShortTakesNothing) {
    prefs().SetInt(profile::kMoney, 1499);
    Open();
    SkinButton(6)->Click();  // qingwa, 1500
    EXPECT_TRUE(shop->buyButton->activeSelf());
    EXPECT_FALSE(shop->ADBuyButton->activeSelf());
    EXPECT_EQ(menu->languageImg.get() != nullptr, true);
    shop->BuyButtonOnclick();
    Run(0.6f);
    EXPECT_TRUE(Shown(shop->noEnoughPanel));
    EXPECT_TRUE(shop->settingBG->activeSelf());
    EXPECT_EQ(prefs().GetInt(profile::kMoney), 1499);
    EXPECT_EQ(prefs().GetInt(profile::BuyKey(6)), 0);
    shop->NoEnoughCloseOnclick();
    Run(0.6f);
    EXPECT_FALSE(shop->settingBG->activeSelf());

    prefs().SetInt(profile::kMoney, 1500);
    shop->moneyManage->ReadMoneyData();
    shop->BuyButtonOnclick();
    EXPECT_EQ(prefs().GetInt(profile::kMoney), 0);
    EXPECT_EQ(prefs().GetInt(profile::BuyKey(6)), 1);
    EXPECT_FALSE(shop->buyButton->activeSelf());
    shop->BuyButtonOnclick();  // a second press charges nothing
    EXPECT_EQ(prefs().GetInt(profile::kMoney), 0);
    Run(2.1f);
    EXPECT_EQ(shop->ShopMoneySumText->text(), "0");
    EXPECT_EQ(shop->moneySumText->text(), "0");
    // Bought is not in use until pressed again.
    EXPECT_EQ(prefs().GetInt(profile::kPlayerModel), 0);
}

TEST_F(Menu, PressingAnOwnedSkinPutsItInUseAndABadStoredSkinShowsSkinZero) {
    prefs().SetInt(profile::BuyKey(9), 1);
    prefs().SetInt(profile::kPlayerModel, 99);
    Open();
    EXPECT_TRUE(InUse(0));
    EXPECT_EQ(prefs().GetInt(profile::BuyKey(9)), 1);  // what is owned stays owned
    SkinButton(3)->Click();                             // not owned: advert unlock only
    EXPECT_TRUE(shop->ADBuyButton->activeSelf());
    EXPECT_FALSE(shop->buyButton->activeSelf());
    EXPECT_NE(prefs().GetInt(profile::kPlayerModel), 3);
    EXPECT_EQ(shop->buyPriceText->text(), "800");
    shop->ADBuyButtonOnclick();                         // pays at once while no advert network is in
    EXPECT_EQ(prefs().GetInt(profile::BuyKey(3)), 1);
    SkinButton(9)->Click();
    EXPECT_EQ(prefs().GetInt(profile::kPlayerModel), 9);
    EXPECT_TRUE(InUse(9));
    EXPECT_FALSE(InUse(0));
    EXPECT_FALSE(shop->buyButton->activeSelf());
    EXPECT_FALSE(shop->ADBuyButton->activeSelf());
    prefs().SetInt(profile::kPlayerModel, 12);  // stored but never bought
    EXPECT_EQ(Shop::SkinInUse(engine), 0);
}

TEST_F(Menu, CoinsForAnAdvertWaitThreeHundredSecondsEitherWayAndIgnoreAnUnreadableTime) {
    Open();
    struct Case { const char* what; long long offset; bool opens; };
    const Case cases[] = {{"300 s after", 300, false}, {"301 s after", 301, true}, {"10 s after", 10, false},
                          {"clock set back 301 s", -301, true}, {"a day later", 86400, true}};
    for (const Case& c : cases) {
        prefs().SetString(profile::kLastAddTime, Shop::FormatLocalTime(now));
        const std::time_t saved = now;
        now += c.offset;
        EXPECT_EQ(shop->JudgeCouldAddMoney(), c.opens) << c.what;
        now = saved;
    }
    // Unreadable, or a time far ahead of the clock: never a lock on the offer.
    for (const char* junk : {"", "garbage", "31/12/2099 25:61:00", "9999-99-99 99:99:99", "2024-01-01 10:00:00 tail",
                             "2999-01-01 00:00:00"}) {
        prefs().SetString(profile::kLastAddTime, junk);
        EXPECT_TRUE(shop->JudgeCouldAddMoney()) << junk;
    }
    // During the cooldown the button shows the rising tip with the seconds left.
    prefs().SetString(profile::kLastAddTime, Shop::FormatLocalTime(now - 300));
    shop->AddBtnOnclick();
    Run(0.1f);
    EXPECT_FALSE(Shown(shop->addPanel));
    GameObject* tip = Obj(profile::kAddWaitTip);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->GetComponent<Text>()->text(), "Please wait 0 seconds to cooldown");
    Run(1.2f);  // the pool takes it back
    EXPECT_EQ(Obj(profile::kAddWaitTip), nullptr);
    // 120 s in, in Chinese: the seconds left in the words of the language.
    menu->ChineseBtnOnclick();
    prefs().SetString(profile::kLastAddTime, Shop::FormatLocalTime(now - 120));
    shop->AddBtnOnclick();
    Run(0.1f);
    ASSERT_NE(Obj(profile::kAddWaitTip), nullptr);
    EXPECT_EQ(Obj(profile::kAddWaitTip)->GetComponent<Text>()->text(), "请等待 180 秒");
}

TEST_F(Menu, TwoRewardsInARowStoreTheLaterTime) {
    prefs().SetInt(profile::kMoney, 0);
    Open();
    shop->AddMoney();
    now += 400;
    shop->AddMoney();
    EXPECT_EQ(prefs().GetString(profile::kLastAddTime), Shop::FormatLocalTime(now));
    EXPECT_EQ(prefs().GetInt(profile::kMoney), 1000);
    std::time_t back = 0;
    ASSERT_TRUE(Shop::ParseLocalTime(prefs().GetString(profile::kLastAddTime), back));
    EXPECT_EQ(back, now);
}

TEST_F(Menu, APanelOpenedDuringAnotherPanelsClosingFadeKeepsItsDimmer) {
    Open();
    menu->SettingButtonOnclick();
    Run(0.6f);
    menu->SettingCloceButtonOnclick();
    Run(0.1f);
    menu->SeekBtnOnclick();
    Run(0.5f);
    EXPECT_TRUE(menu->settingBG->activeSelf());
    EXPECT_GT(menu->settingBG->GetComponent<Image>()->alpha(), 0.4f);
}

TEST_F(Menu, EscapeClosesTheTopmostPanelAndQuitsOnTheBareMenu) {
    Open();
    Input& in = *Input::Of(engine);
    auto escape = [&] {
        in.InjectKey(KeyCode::Escape, true);
        in.InjectKey(KeyCode::Escape, false);
        Run(0.7f);
    };
    menu->ShopButtonOnclick();
    Run(0.6f);
    shop->ShowNoEnoughPanel();
    Run(0.6f);
    escape();
    EXPECT_FALSE(Shown(shop->noEnoughPanel));
    EXPECT_FALSE(engine.quitRequested());
    escape();  // the shop slides away
    EXPECT_GT(Obj("ShopBGPanel")->transform().position().x, 1920.f);
    menu->inputName->ActivateInputField();
    escape();  // ends the typing only
    EXPECT_FALSE(engine.quitRequested());
    EXPECT_FALSE(menu->inputName->isFocused());
    escape();
    EXPECT_TRUE(engine.quitRequested());
}

TEST_F(Menu, KeysAndAPadMoveAFocusRingAndPressButtons) {
    Open();
    Input& in = *Input::Of(engine);
    UiModule& ui = UiModule::Of(engine);
    auto key = [&](KeyCode k) {
        in.InjectKey(k, true);
        in.InjectKey(k, false);
        Run(2.f / 60.f);
    };
    key(KeyCode::Down);
    ASSERT_NE(ui.focusedControl(), nullptr);
    EXPECT_TRUE(Obj("FocusRing")->activeSelf());
    // Down the role column to the seek button, then press it with the pad.
    for (int i = 0; i < 6 && ui.focusedControl() != Obj("SeekButton")->GetComponent<Button>(); ++i) key(KeyCode::Down);
    ASSERT_EQ(ui.focusedControl(), Obj("SeekButton")->GetComponent<Button>());
    in.InjectGamepadAdded(3);
    in.InjectGamepadButton(3, GamepadButton::A, true);
    Run(1.f / 60.f);
    in.InjectGamepadButton(3, GamepadButton::A, false);
    Run(0.6f);
    EXPECT_EQ(prefs().GetString(profile::kPlayerIdentity), profile::kSeeker);
    // The dimmer now covers the menu: only the offer's buttons can take focus.
    auto inside = [&](Transform* t) {
        for (; t; t = t->parent())
            if (&t->gameObject() == menu->randomBuffPanel.get()) return true;
        return false;
    };
    for (PointerHandler* h : ui.FocusableControls()) EXPECT_TRUE(inside(&h->transform())) << h->gameObject().name();
}

TEST_F(Menu, KeysWalkTheWholeSkinRowScrollingItIntoView) {
    Open();
    menu->ShopButtonOnclick();
    Run(0.7f);
    Input& in = *Input::Of(engine);
    UiModule& ui = UiModule::Of(engine);
    auto key = [&](KeyCode k) {
        in.InjectKey(k, true);
        in.InjectKey(k, false);
        Run(2.f / 60.f);
    };
    // Onto the row: the first skin, then right along it to the last.
    for (int i = 0; i < 8 && ui.focusedControl() != SkinButton(0); ++i) key(i == 0 ? KeyCode::Down : KeyCode::Left);
    ASSERT_EQ(ui.focusedControl(), SkinButton(0));
    const UiRect view = RectOf(*Obj("Viewport")).screenRect();
    for (int i = 1; i < kSkinCount; ++i) {
        key(KeyCode::Right);
        ASSERT_EQ(ui.focusedControl(), SkinButton(i)) << "skin " << i;
        const UiRect r = RectOf(SkinButton(i)->gameObject()).screenRect();
        EXPECT_GE(r.x, view.x - 0.5f) << "skin " << i;
        EXPECT_LE(r.xMax(), view.xMax() + 0.5f) << "skin " << i;
    }
    // Pressing it with the keys works as a click: skin 17 is for sale.
    key(KeyCode::Return);
    EXPECT_EQ(shop->selectingButtonNum, 17);
    EXPECT_TRUE(shop->buyButton->activeSelf());
}

TEST_F(Menu, TheShopSlidesInFromTheRightItsDotsFollowTheRowAndItsCoinsCountAtOnce) {
    prefs().SetInt(profile::kMoney, 100);
    Open();
    GameObject* panel = menu->shopBGPanel.get();
    auto centreX = [&] { return RectOf(*panel).screenRect().center().x; };
    EXPECT_NEAR(centreX(), 1.5f * 1920, 1.f);  // parked off the right edge
    menu->ShopButtonOnclick();
    Run(0.25f);
    EXPECT_GT(centreX(), 0.5f * 1920 + 1.f);
    EXPECT_LT(centreX(), 1.5f * 1920 - 1.f);
    Run(0.4f);
    EXPECT_NEAR(centreX(), 0.5f * 1920, 1.f);
    // The drifting clouds would float across the preview seen through the shop's window.
    ASSERT_TRUE(menu->ambient);
    EXPECT_FALSE(menu->ambient->activeSelf());

    auto activeDot = [&] {
        int active = -1;
        for (int i = 0; i < 3; ++i)
            if (shop->pageDot[static_cast<size_t>(i)]->texture == shop->pageDotImg[1]) active = active < 0 ? i : 9;
        return active;
    };
    EXPECT_EQ(activeDot(), 0);
    auto* scroll = Obj("Viewport")->GetComponent<ScrollRect>();
    scroll->ScrollBy(Vec2(-100000, 0));  // to the far end
    Run(2.f / 60.f);
    EXPECT_EQ(activeDot(), 2);

    // Coins from an advert: the totals start counting at once and end on the balance.
    const std::string before = shop->ShopMoneySumText->text();
    shop->AddMoney();
    EXPECT_EQ(prefs().GetInt(profile::kMoney), 600);
    Run(0.5f);
    EXPECT_NE(shop->ShopMoneySumText->text(), before);
    Run(2.f);
    EXPECT_EQ(shop->ShopMoneySumText->text(), "600");
    EXPECT_EQ(shop->moneySumText->text(), "600");

    menu->ShopCloseButtonOnclick();
    Run(0.7f);
    EXPECT_NEAR(centreX(), 1.5f * 1920, 1.f);
    EXPECT_TRUE(menu->ambient->activeSelf());
}

}  // namespace
}  // namespace vt
