// The menu scene "Main" as a player meets it: role buttons, the name entry,
// the switches, the language list, the shop's purchases and its
// coins-for-advert cooldown, and the back key.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include "content/content.h"
#include "engine/ads/ads.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/ui.h"
#include "game/ads/AdMobManager.h"
#include "game/ads/AdsManager.h"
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
#include "game/menu/SaveNotice.h"
#include "game/shared/profile.h"

namespace vt {
namespace {

class Menu : public ::testing::Test {
protected:
    // storePath: a store file in place of the memory one.
    explicit Menu(const char* storePath = nullptr, Prefs::Access access = Prefs::Access::ReadWrite) {
        if (storePath) engine.EmplaceModule<Prefs>(storePath, Prefs::WarnFn([](const std::string&) {}), access);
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
        // Time for the offer panel to finish growing, since Shown accepts only full scale.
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
        // Adds 1 for a seeker and 0 for a hider. A fair draw gives about 20 of 40, and the bounds
        // accept 6 to 34, which such a draw misses only once or twice in a million runs.
        seekers += role == profile::kSeeker;
    }
    EXPECT_GT(seekers, 5);
    EXPECT_LT(seekers, 35);
}

TEST_F(Menu, DecliningTheBuffEntersALevelEveryTime) {
    // Levels are drawn from 1 to 18; one the build lacks gives way to one it has.
    for (int i = 0; i < 12; ++i) {
        Open();
        menu->NoBuffBtnOnclick();
        RunUntilLeft();
        const std::string level = engine.activeSceneName();
        // Finding the prefix at position 0 means that the name starts with it. The number is then
        // read from the sixth character on.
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
        // Emptied for each role, so a buff left by the seeker's pass cannot satisfy the hider's.
        prefs().SetString(profile::kBuff, "");
        Open();
        // The role has to be chosen first, because the buff is drawn from that role's own list.
        if (std::string(role) == profile::kSeeker) menu->SeekBtnOnclick();
        else menu->HideBtnOnclick();
        menu->RandomBuffBtnOnclick();  // no advert network here: the reward pays at once
        // Read before any frame runs, which works because the reward is paid inside the call
        // above.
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
    // The field must have focus before injected text reaches it.
    field->ActivateInputField();
    in.InjectComposition("ni", 2);
    Run(1.f / 60.f);
    EXPECT_EQ(field->displayText(), "ni");
    EXPECT_FALSE(hint->gameObject().activeSelf());  // the composition hides the hint
    EXPECT_EQ(prefs().GetString(profile::kPlayerName), "");  // nothing committed yet
    // An empty composition ends the input method's preview. Only the text injected next is
    // committed and stored.
    in.InjectComposition("");
    in.InjectText("你好");
    Run(1.f / 60.f);
    EXPECT_EQ(prefs().GetString(profile::kPlayerName), "你好");
    // Backspace must remove a whole character: each of these two takes three bytes in UTF-8, so
    // cutting a single byte would leave broken text.
    in.InjectKey(KeyCode::Backspace, true);
    in.InjectKey(KeyCode::Backspace, false);
    Run(2.f / 60.f);
    EXPECT_EQ(prefs().GetString(profile::kPlayerName), "你");

    // A pasted essay with control and direction marks: cut and cleaned in
    // the field and in the store.
    std::string essay = "\u202EEvil\u200F\tName\x01";
    for (int i = 0; i < 10000; ++i) essay += "x";
    // Setting the text stores it immediately, so the preference can be read without running a
    // frame.
    field->SetText(essay);
    const std::string stored = prefs().GetString(profile::kPlayerName);
    EXPECT_EQ(stored, player_name::Sanitize(essay));
    // The tab and the control character vanish without leaving a space, while both direction marks
    // stay.
    EXPECT_EQ(stored.rfind("\u202EEvil\u200FNamexxxx", 0), 0u) << stored;
    EXPECT_EQ(stored.substr(stored.size() - 3), "\u202C") << "the override is closed";
    // Counts code points by skipping UTF-8 continuation bytes, whose top two bits are 10. The
    // closing mark is part of the total, so text is cut further to make room for it.
    const auto codePoints = std::count_if(stored.begin(), stored.end(), [](char c) { return (c & 0xC0) != 0x80; });
    EXPECT_EQ(codePoints, player_name::kMaxLength);
    // The field keeps what was typed, marks and all; the store closes the override.
    EXPECT_EQ(field->text(), player_name::Clean(essay));

    // Emptying the field stores "" and shows the hint again.
    field->SetText("");
    EXPECT_EQ(prefs().GetString(profile::kPlayerName), "");
    EXPECT_TRUE(hint->gameObject().activeSelf());
}

// Two levels of treatment: Clean works on the field while the player types, and Sanitize makes the
// stored name, trimming the ends and closing open direction marks.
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
    // In the long case 16 code points go in. Making room for the closer costs the last consonant,
    // then the virama this leaves dangling goes as well, so 15 are stored.
    for (const Case& c : cases) EXPECT_EQ(player_name::Sanitize(c.typed), c.stored) << c.typed;
    // Typing keeps a trailing space for the next word.
    EXPECT_EQ(player_name::Clean("Ana "), "Ana ");
}

// No frames run between a press and its checks, so the preference, the sound volume and the icons
// must all change inside the handler itself.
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
    // The static flag mirrors the stored value and has to change together with it.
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
    // Guards the caption loop below, which would pass without checking anything if the list were
    // empty.
    ASSERT_GT(ui->captions.size(), 20u);
    // The menu starts in English, so English comes last: every step is a real change, and the
    // final one shows that the way back works too.
    for (int lang : {0, 2, 3, 1}) {
        switch (lang) {
            case 0: menu->ChineseBtnOnclick(); break;
            case 1: menu->EnglishBtnOnclick(); break;
            case 2: menu->ArabicBtnOnclick(); break;
            default: menu->HindiBtnOnclick(); break;
        }
        // The same canvas object means that the captions were changed in place and the scene was
        // not loaded again.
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
        // The first child of each language button is its selection mark. Exactly the chosen button
        // may show it.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(buttons[i]->transform().GetChild(0)->gameObject().activeSelf(), i == lang);
    }
    EXPECT_EQ(ui->noBuffText->text(), "NO,THANKS");
}

TEST_F(Menu, APurchaseAtExactlyThePriceLeavesNothingAndOneCoinShortTakesNothing) {
    // One coin below the price of 1500, so the purchase has to be refused with the balance and the
    // ownership untouched.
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
    // The preference was changed behind the money manager's back, so it has to reread the balance
    // before the next purchase.
    shop->moneyManage->ReadMoneyData();
    // A balance equal to the price is enough: 1500 - 1500 leaves 0.
    shop->BuyButtonOnclick();
    EXPECT_EQ(prefs().GetInt(profile::kMoney), 0);
    EXPECT_EQ(prefs().GetInt(profile::BuyKey(6)), 1);
    EXPECT_FALSE(shop->buyButton->activeSelf());
    shop->BuyButtonOnclick();  // a second press charges nothing
    EXPECT_EQ(prefs().GetInt(profile::kMoney), 0);
    // The displayed totals count towards the balance over time, so they are compared only after
    // the count has ended.
    Run(2.1f);
    EXPECT_EQ(shop->ShopMoneySumText->text(), "0");
    EXPECT_EQ(shop->moneySumText->text(), "0");
    // Bought is not in use until pressed again.
    EXPECT_EQ(prefs().GetInt(profile::kPlayerModel), 0);
}

// Killed at random moments around BUY, again and again: the price is taken
// exactly when the skin is owned, never one without the other.
TEST(MenuKilled, AroundBuyTheCoinsAndTheSkinAgree) {
    struct OnFile : Menu {
        explicit OnFile(const char* path) : Menu(path) {}
        void TestBody() override {}
        void BuyQingwa(int ready) {
            Open();
            SkinButton(6)->Click();  // 1500 coins
            const char c = 'b';
            if (write(ready, &c, 1) != 1) _exit(3);
            shop->BuyButtonOnclick();
            for (;;) Run(1.f);
        }
    };
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vt_buy_kill_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "prefs.db").string();
    std::mt19937 rng(37);
    int bought = 0;
    for (int round = 0; round < 48; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        {
            Prefs seed(path);
            seed.Batch([&] {
                seed.SetInt(profile::kMoney, 2000);
                seed.SetInt(profile::BuyKey(6), 0);
            });
        }
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(ready[0]);
            OnFile(path.c_str()).BuyQingwa(ready[1]);
            _exit(1);
        }
        close(ready[1]);
        char c = 0;
        const bool reached = read(ready[0], &c, 1) == 1;
        close(ready[0]);
        usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(0, 3000)(rng)));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        ASSERT_TRUE(reached) << "the child did not get to BUY";
        Prefs after(path);
        const bool owned = after.GetInt(profile::BuyKey(6)) == 1;
        EXPECT_EQ(after.GetInt(profile::kMoney), owned ? 500 : 2000)
            << (owned ? "a skin without its price" : "a price without its skin");
        bought += owned;
    }
    EXPECT_GT(bought, 0) << "no kill came after the purchase";
    std::filesystem::remove_all(dir);
}

// A second copy of the game (its store opened read-only): the menu shows
// what the store holds and a line at the top, in the player's language,
// says progress here is not saved; it fades, and no later scene shows it
// again. A store that saves shows no line.
TEST(MenuSaveNotice, ASecondCopyIsToldOnceInItsLanguage) {
    struct OnFile : Menu {
        OnFile(const char* path, Prefs::Access access) : Menu(path, access) {}
        void TestBody() override {}
        using Menu::engine;
        using Menu::Open;
        using Menu::Run;
        using Menu::shop;
    };
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vt_notice_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "prefs.db").string();
    const struct {
        const char* language;
        LanguageType type;
    } languages[] = {{"Arabic", LanguageType::Arabic}, {"Chinese", LanguageType::Chinese},
                     {"English", LanguageType::English}, {"Hindi", LanguageType::Hindi}};
    for (const auto& l : languages) {
        SCOPED_TRACE(l.language);
        {
            Prefs seed(path);
            seed.SetInt(profile::kMoney, 900);
            seed.SetString(profile::kLanguageType, l.language);
        }
        OnFile m(path.c_str(), Prefs::Access::ReadOnly);
        m.Open();
        GameObject* panel = m.engine.Find("SaveNotice")->transform().GetChild(0)->gameObject().ref().get();
        Text* line = panel->GetComponentInChildren<Text>();
        EXPECT_TRUE(panel->activeSelf());
        EXPECT_EQ(line->text(), TextTable::Of(m.engine).Get(TextId::SaveInUse, l.type));
        EXPECT_EQ(m.shop->ShopMoneySumText->text(), "900") << "what the store holds shows";
        m.Run(7.f);
        EXPECT_FALSE(panel->activeSelf()) << "the line fades";
        m.engine.LoadScene(profile::kSceneMain);
        m.Run(0.2f);
        EXPECT_FALSE(m.engine.Find("SaveNotice")->transform().GetChild(0)->gameObject().activeSelf()) << "once a run";
    }
    {
        // No store at all (a file where its folder should be): told too.
        const std::string blocked = (dir / "blocker").string();
        std::ofstream(blocked) << "not a folder";
        OnFile nowhere((blocked + "/prefs.db").c_str(), Prefs::Access::ReadWrite);
        nowhere.Open();
        GameObject* panel = nowhere.engine.Find("SaveNotice")->transform().GetChild(0)->gameObject().ref().get();
        EXPECT_TRUE(panel->activeSelf());
        EXPECT_EQ(panel->GetComponentInChildren<Text>()->text(),
                  TextTable::Of(nowhere.engine).Get(TextId::SaveFailed, Localization::Current()));
    }
    OnFile saving(path.c_str(), Prefs::Access::ReadWrite);
    saving.Open();
    EXPECT_FALSE(saving.engine.Find("SaveNotice")->transform().GetChild(0)->gameObject().activeSelf());
    EXPECT_FALSE(SaveNotice::Shown(saving.engine));
    std::filesystem::remove_all(dir);
}

TEST_F(Menu, PressingAnOwnedSkinPutsItInUseAndABadStoredSkinShowsSkinZero) {
    prefs().SetInt(profile::BuyKey(9), 1);
    // 99 is outside the skin list. The shop must show skin 0 as worn and must not disturb the
    // skins that are owned.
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
    // Pressing an owned skin wears it straight away, so neither of the two purchase buttons may
    // remain visible.
    SkinButton(9)->Click();
    EXPECT_EQ(prefs().GetInt(profile::kPlayerModel), 9);
    EXPECT_TRUE(InUse(9));
    EXPECT_FALSE(InUse(0));
    EXPECT_FALSE(shop->buyButton->activeSelf());
    EXPECT_FALSE(shop->ADBuyButton->activeSelf());
    // 12 is a valid index but was never bought, so ownership is checked as well as range and the
    // answer falls back to 0.
    prefs().SetInt(profile::kPlayerModel, 12);  // stored but never bought
    EXPECT_EQ(Shop::SkinInUse(engine), 0);
}

// With the advert network in, the shop's offers pay once the advert was
// watched, and an unlock pays the skin it was asked for, not the one
// pressed while the advert ran.
TEST_F(Menu, TheShopsOffersPayAfterTheAdvertAndTheUnlockPaysTheSkinAskedFor) {
    AdNetworkSettings s;
    s.loadSeconds = 0.01;
    s.rewardSeconds = 0.05;
    s.closableAfterSeconds = 0.0;
    HeadlessAdNetwork& net = engine.EmplaceModule<HeadlessAdNetwork>(engine, s, -1.0);
    AdsManager& ads = AdsManager::Install(engine, AdsMode::local);
    Open();
    auto until = [&](const std::function<bool()>& pred) {
        for (int i = 0; i < 3000 && !pred(); ++i) {
            engine.Frame(1.f / 60.f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return pred();
    };
    auto watch = [&] {
        ASSERT_TRUE(until([&] { return net.rewardReached(); }));
        net.RequestClose();
        ASSERT_TRUE(until([&] { return !ads.isRewardADShowing; }));
    };
    ASSERT_TRUE(until([&] { return ads.adMob && ads.adMob->rewardedAd && ads.adMob->rewardedAd->IsLoaded(); }));
    engine.Frame(1.f / 60.f);
    SkinButton(3)->Click();
    shop->ADBuyButtonOnclick();
    EXPECT_TRUE(ads.isRewardADShowing);
    EXPECT_EQ(prefs().GetInt(profile::BuyKey(3)), 0) << "not before the advert";
    SkinButton(2)->Click();
    watch();
    EXPECT_EQ(prefs().GetInt(profile::BuyKey(3)), 1);
    EXPECT_EQ(prefs().GetInt(profile::BuyKey(2)), 0);

    ASSERT_TRUE(until([&] { return ads.RewardIsLoaded(); }));
    const int money = prefs().GetInt(profile::kMoney);
    shop->AddWatchBtnOnclick();
    shop->AddWatchBtnOnclick();
    EXPECT_EQ(prefs().GetInt(profile::kMoney), money);
    watch();
    EXPECT_EQ(prefs().GetInt(profile::kMoney), money + 500) << "once";
    EXPECT_EQ(net.shows(), 2);
}

// Only a stored 1 owns a skin: a hand-edited -1 or 2 is not a purchase.
TEST_F(Menu, OnlyAStoredOneOwnsASkin) {
    const struct {
        int stored;
        bool owned;
    } cases[] = {{1, true}, {0, false}, {-1, false}, {2, false}, {1500, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        prefs().SetInt(profile::BuyKey(7), c.stored);
        prefs().SetInt(profile::kPlayerModel, 7);
        EXPECT_EQ(Shop::IsOwned(engine, 7), c.owned);
        EXPECT_EQ(Shop::SkinInUse(engine), c.owned ? 7 : 0);
    }
}

// The shop's coins near the top of the int range: the balance, the badge
// and its count-up stay at the top instead of wrapping negative.
TEST_F(Menu, CoinsNearTheTopOfTheRangeStayThere) {
    constexpr int kMax = std::numeric_limits<int>::max();
    prefs().SetInt(profile::kMoney, kMax - 200);
    Open();
    shop->AddMoney();
    EXPECT_EQ(prefs().GetInt(profile::kMoney), kMax);
    Run(2.1f);
    EXPECT_EQ(shop->ShopMoneySumText->text(), "2.15b");
    SkinButton(6)->Click();
    shop->BuyButtonOnclick();
    EXPECT_EQ(prefs().GetInt(profile::kMoney), kMax - 1500);
    EXPECT_EQ(prefs().GetInt(profile::BuyKey(6)), 1);
}

TEST_F(Menu, CoinsForAnAdvertWaitThreeHundredSecondsEitherWayAndIgnoreAnUnreadableTime) {
    Open();
    struct Case { const char* what; long long offset; bool opens; };
    const Case cases[] = {{"300 s after", 300, false}, {"301 s after", 301, true}, {"10 s after", 10, false},
                          {"clock set back 301 s", -301, true}, {"a day later", 86400, true}};
    // The offer opens when the clock is more than 300 seconds from the stored time in either
    // direction, so exactly 300 is still closed. A clock set back by 301 seconds opens it, which
    // keeps a wrong clock from locking the player out.
    for (const Case& c : cases) {
        prefs().SetString(profile::kLastAddTime, Shop::FormatLocalTime(now));
        const std::time_t saved = now;
        now += c.offset;
        EXPECT_EQ(shop->JudgeCouldAddMoney(), c.opens) << c.what;
        // Put back so that each offset is measured from the same moment.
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
    // 300 - 120 leaves the 180 seconds expected in the Chinese tip.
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
    // 400 seconds lie past the cooldown, and the second reward must replace the stored time rather
    // than keep the first. Each reward adds 500 coins, so the balance goes from 0 to 1000.
    now += 400;
    shop->AddMoney();
    EXPECT_EQ(prefs().GetString(profile::kLastAddTime), Shop::FormatLocalTime(now));
    EXPECT_EQ(prefs().GetInt(profile::kMoney), 1000);
    std::time_t back = 0;
    // The stored text must parse back to the same second, or the cooldown would be measured from
    // the wrong moment.
    ASSERT_TRUE(Shop::ParseLocalTime(prefs().GetString(profile::kLastAddTime), back));
    EXPECT_EQ(back, now);
}

TEST_F(Menu, APanelOpenedDuringAnotherPanelsClosingFadeKeepsItsDimmer) {
    Open();
    menu->SettingButtonOnclick();
    Run(0.6f);
    menu->SettingCloceButtonOnclick();
    // Only a moment into the closing fade, so the dimmer is still on its way out when the next
    // panel needs it.
    Run(0.1f);
    menu->SeekBtnOnclick();
    // Long enough for the old fade to have run out. If its ending still switched the dimmer off,
    // the checks below would fail.
    Run(0.5f);
    EXPECT_TRUE(menu->settingBG->activeSelf());
    EXPECT_GT(menu->settingBG->GetComponent<Image>()->alpha(), 0.4f);
}

// A closing panel shrinks to nothing and never through it: a scale below
// zero draws the panel as its own mirror image.
TEST_F(Menu, ClosingPanelsNeverScaleBelowZero) {
    Open();
    menu->ShopButtonOnclick();
    Run(0.6f);
    struct Case {
        const char* name;
        std::function<void()> open, close;
        Ref<GameObject> panel;
    };
    const Case cases[] = {
        {"add", [&] { shop->AddBtnOnclick(); }, [&] { shop->AddCloseBtnOnclick(); }, shop->addPanel},
        {"noenough", [&] { shop->ShowNoEnoughPanel(); }, [&] { shop->NoEnoughCloseOnclick(); }, shop->noEnoughPanel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        Run(0.6f);
        ASSERT_TRUE(Shown(c.panel));
        c.close();
        float least = 1.f;
        for (int i = 0; i < 40; ++i) {
            engine.Frame(1.f / 60.f);
            least = std::min({least, c.panel->transform().localScale().x, c.panel->transform().localScale().y});
        }
        EXPECT_GE(least, 0.f);
        EXPECT_NEAR(c.panel->transform().localScale().x, 0.f, 1e-4f);
    }
}

TEST_F(Menu, EscapeClosesTheTopmostPanelAndAsksBeforeQuittingOnTheBareMenu) {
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
    // On the bare menu the back key asks first; back again, or "no", keeps the game.
    escape();
    EXPECT_FALSE(engine.quitRequested());
    EXPECT_TRUE(Shown(menu->quitPanel));
    escape();
    EXPECT_FALSE(Shown(menu->quitPanel));
    EXPECT_FALSE(menu->settingBG->activeSelf());
    EXPECT_FALSE(engine.quitRequested());
    escape();
    ASSERT_TRUE(Shown(menu->quitPanel));
    Obj("QuitNo")->GetComponent<Button>()->Click();
    Run(0.5f);
    EXPECT_FALSE(Shown(menu->quitPanel));
    EXPECT_FALSE(engine.quitRequested());
    escape();
    Obj("QuitYes")->GetComponent<Button>()->Click();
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
    // Nothing has focus at first. The first arrow key gives it to some control and makes the ring
    // appear.
    key(KeyCode::Down);
    ASSERT_NE(ui.focusedControl(), nullptr);
    EXPECT_TRUE(Obj("FocusRing")->activeSelf());
    // Down the role column to the seek button, then press it with the pad.
    for (int i = 0; i < 6 && ui.focusedControl() != Obj("SeekButton")->GetComponent<Button>(); ++i) key(KeyCode::Down);
    ASSERT_EQ(ui.focusedControl(), Obj("SeekButton")->GetComponent<Button>());
    in.InjectGamepadAdded(3);
    in.InjectGamepadButton(3, GamepadButton::A, true);
    // The button is held for one frame before it is released, so the press and the release are
    // seen separately.
    Run(1.f / 60.f);
    in.InjectGamepadButton(3, GamepadButton::A, false);
    Run(0.6f);
    EXPECT_EQ(prefs().GetString(profile::kPlayerIdentity), profile::kSeeker);
    // The dimmer now covers the menu: only the offer's buttons can take focus.
    auto inside = [&](Transform* t) {
        // Walks up through the parents, so a control nested at any depth in the offer panel counts
        // as inside it.
        for (; t; t = t->parent())
            if (&t->gameObject() == menu->randomBuffPanel.get()) return true;
        return false;
    };
    for (PointerHandler* h : ui.FocusableControls()) EXPECT_TRUE(inside(&h->transform())) << h->gameObject().name();
}

// Tab walks every control of the screen in front once, row by row from the
// top and each row in the reading direction (right to left in Arabic), and
// wraps; Shift+Tab walks the same ring backwards.
TEST_F(Menu, TabWalksEveryControlInReadingOrder) {
    struct Case {
        const char* name;
        std::function<void()> open;
    };
    const Case screens[] = {
        {"menu", [] {}},
        {"settings", [&] { menu->SettingButtonOnclick(); }},
        {"languages", [&] { menu->LanguageBtnOnclick(); }},
        {"buff", [&] { menu->SeekBtnOnclick(); }},
        {"quit", [&] { menu->ShowQuitPanel(); }},
        {"shop", [&] { menu->ShopButtonOnclick(); }},
        {"add", [&] { menu->ShopButtonOnclick(); Run(0.6f); shop->AddBtnOnclick(); }},
        {"noenough", [&] { menu->ShopButtonOnclick(); Run(0.6f); shop->ShowNoEnoughPanel(); }},
    };
    for (const LanguageType lang : {LanguageType::English, LanguageType::Arabic})
        for (const Case& c : screens) {
            SCOPED_TRACE(std::string(c.name) + (lang == LanguageType::Arabic ? " ar" : " en"));
            Open();
            if (lang == LanguageType::Arabic) menu->ArabicBtnOnclick();
            else menu->EnglishBtnOnclick();
            Run(0.3f);
            c.open();
            Run(0.8f);
            Input& in = *Input::Of(engine);
            UiModule& ui = UiModule::Of(engine);
            auto tab = [&](bool back) {
                in.InjectKey(KeyCode::Tab, true, false, back ? KeyModShift : KeyModNone);
                in.InjectKey(KeyCode::Tab, false);
                Run(2.f / 60.f);
                return ui.focusedControl();
            };
            const std::vector<PointerHandler*> all = ui.FocusableControls();
            ASSERT_GE(all.size(), 2u);
            std::vector<PointerHandler*> ring;
            for (size_t i = 0; i < all.size(); ++i) ring.push_back(tab(false));
            std::string names;
            for (PointerHandler* h : ring) names += (h ? h->gameObject().name() : std::string("-")) + " ";
            SCOPED_TRACE(names);
            EXPECT_EQ(tab(false), ring.front()) << "wraps to the start";
            for (PointerHandler* h : all)
                EXPECT_EQ(std::count(ring.begin(), ring.end(), h), 1) << h->gameObject().name();
            const bool rtl = lang == LanguageType::Arabic;
            // Checked with the row scrolled back to its start: the order is the row's, not the scroll's.
            if (auto* view = Obj("Viewport")->GetComponent<ScrollRect>(); shop->gameObject().activeInHierarchy())
                view->ScrollBy(Vec2(rtl ? -100000.f : 100000.f, 0));
            for (size_t i = 0; i + 1 < ring.size(); ++i) {
                const UiRect a = RectOf(ring[i]->gameObject()).screenRect(), b = RectOf(ring[i + 1]->gameObject()).screenRect();
                const bool scrolled = ring[i]->transform().parent() == ring[i + 1]->transform().parent() &&
                                      ring[i]->transform().parent()->gameObject().name() == profile::kShopContent;
                if (!scrolled && (ring[i]->transform().parent()->gameObject().name() == profile::kShopContent ||
                                  ring[i + 1]->transform().parent()->gameObject().name() == profile::kShopContent))
                    continue;  // into or out of the row: the row reads as a block between its arrows
                const bool nextRow = b.center().y < a.y;
                const bool onward = rtl ? b.center().x < a.center().x : b.center().x > a.center().x;
                EXPECT_TRUE(nextRow || (b.center().y <= a.yMax() && onward))
                    << ring[i]->gameObject().name() << " then " << ring[i + 1]->gameObject().name();
            }
            // Backwards: the same ring the other way round.
            for (size_t k = 1; k <= ring.size(); ++k) EXPECT_EQ(tab(true), ring[(ring.size() - k) % ring.size()]) << k;
        }
}

// The caret of the empty name field would cut through its hint: the hint
// steps aside while the field is typed in.
TEST_F(Menu, TheEmptyFieldsHintIsNotDrawnUnderTheCaret) {
    Open();
    auto hintDrawn = [&] {
        for (const UiElement& el : UiModule::Of(engine).Elements())
            if (el.text == menu->exName.get() && el.color.a > 0.01f) return true;
        return false;
    };
    EXPECT_TRUE(hintDrawn());
    menu->inputName->ActivateInputField();
    Run(2.f / 60.f);
    EXPECT_FALSE(hintDrawn());
    menu->inputName->DeactivateInputField();
    Run(2.f / 60.f);
    EXPECT_TRUE(hintDrawn());
    // Tab out of the field being typed in ends the typing, and the hint is back.
    menu->inputName->ActivateInputField();
    Input::Of(engine)->InjectKey(KeyCode::Tab, true);
    Input::Of(engine)->InjectKey(KeyCode::Tab, false);
    Run(2.f / 60.f);
    EXPECT_FALSE(menu->inputName->isFocused());
    EXPECT_TRUE(hintDrawn());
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
    // Measured once, since the viewport stays in place while the row scrolls beneath it.
    const UiRect view = RectOf(*Obj("Viewport")).screenRect();
    for (int i = 1; i < kSkinCount; ++i) {
        key(KeyCode::Right);
        ASSERT_EQ(ui.focusedControl(), SkinButton(i)) << "skin " << i;
        const UiRect r = RectOf(SkinButton(i)->gameObject()).screenRect();
        // Half a pixel of tolerance absorbs rounding in the scroll position. Both edges are
        // tested, so a skin that is only partly visible fails.
        EXPECT_GE(r.x, view.x - 0.5f) << "skin " << i;
        EXPECT_LE(r.xMax(), view.xMax() + 0.5f) << "skin " << i;
    }
    // Pressing it with the keys works as a click: skin 17 is for sale.
    key(KeyCode::Return);
    // Moving the focus only highlights a skin. The Return key is what selects the last one, index
    // 17.
    EXPECT_EQ(shop->selectingButtonNum, 17);
    EXPECT_TRUE(shop->buyButton->activeSelf());
}

// The stage changes figures when the shop's slide ends, both ways; while it
// slides, its window is filled so the menu's buttons do not show through.
// The price shows only beside its buy button; an owned skin shows a tick
// instead, and "in use" when it is the one worn.
TEST_F(Menu, ThePriceGoesWithItsButtonAndAnOwnedSkinSaysSo) {
    prefs().SetInt(profile::kMoney, 5000);
    Open();
    menu->ShopButtonOnclick();
    Run(0.6f);
    auto area = [&](bool price, bool owned, bool inUse) {
        EXPECT_EQ(shop->priceTag->activeInHierarchy(), price);
        EXPECT_EQ(shop->priceTag->activeInHierarchy(), shop->buyButton->activeInHierarchy());
        EXPECT_EQ(shop->ownedTag->activeInHierarchy(), owned);
        EXPECT_EQ(shop->inUseText->activeInHierarchy(), inUse);
    };
    { SCOPED_TRACE("opened: the skin in use"); area(false, true, true); }
    shop->ModelButtonOnclick(6);
    { SCOPED_TRACE("a coin skin"); area(true, false, false); }
    EXPECT_EQ(shop->buyPriceText->text(), "1500");
    shop->ModelButtonOnclick(2);
    { SCOPED_TRACE("an advert skin"); area(false, false, false); }
    EXPECT_TRUE(shop->ADBuyButton->activeInHierarchy());
    shop->ModelButtonOnclick(6);
    shop->BuyButtonOnclick();
    { SCOPED_TRACE("bought, not yet worn"); area(false, true, false); }
    shop->ModelButtonOnclick(6);
    { SCOPED_TRACE("worn"); area(false, true, true); }
}

// The selection frame sits on the card last pressed, and on no other.
TEST_F(Menu, TheSelectionFrameFollowsTheCardPressed) {
    Open();
    menu->ShopButtonOnclick();
    Run(0.6f);
    auto framed = [&] {
        std::vector<int> out;
        for (int i = 0; i < kSkinCount; ++i) {
            Transform& card = shop->modelButtonList[static_cast<size_t>(i)]->transform();
            for (int c = 0; c < card.childCount(); ++c)
                if (card.GetChild(c)->gameObject().name() == Shop::kSelectedFrameName &&
                    card.GetChild(c)->gameObject().activeInHierarchy())
                    out.push_back(i);
        }
        return out;
    };
    EXPECT_EQ(framed(), std::vector<int>{0}) << "the skin in use at first";
    for (int i : {3, 9, 0, 17}) {
        SkinButton(i)->Click();
        EXPECT_EQ(framed(), std::vector<int>{i});
    }
}

// One press of an arrow moves the row by whole cards, gliding to a stop,
// however long the arrow is held; the ends stop it.
TEST_F(Menu, APageArrowPressMovesOnePageAndStopsAtTheEnds) {
    Open();
    menu->ShopButtonOnclick();
    Run(0.6f);
    Input& in = *Input::Of(engine);
    RectTransform& row = RectOf(*Obj(profile::kShopContent));
    const float cell = RectOf(SkinButton(1)->gameObject()).screenRect().x - RectOf(SkinButton(0)->gameObject()).screenRect().x;
    const UiRect view = RectOf(*Obj("Viewport")).screenRect();
    auto pressFor = [&](const char* arrow, float seconds) {
        const Vec2 at = RectOf(*Obj(arrow)).screenRect().center();
        in.InjectMouse(at, true);
        Run(seconds);
        in.InjectMouse(at, false);
        Run(0.5f);
    };
    const float x0 = row.screenRect().x;
    pressFor("PageRight", 1.5f);  // held long: still one page
    const float moved = x0 - row.screenRect().x;
    const float page = std::floor(view.width / cell) * cell;
    EXPECT_NEAR(moved, page, 1.f);
    // Midway through a glide the row is between the pages: it eases, not jumps.
    const Vec2 at = RectOf(*Obj("PageRight")).screenRect().center();
    in.InjectMouse(at, true);
    Run(1.f / 60.f);
    in.InjectMouse(at, false);
    Run(0.1f);
    const float mid = x0 - row.screenRect().x;
    EXPECT_GT(mid, page + 1.f);
    EXPECT_LT(mid, 2 * page - 1.f);
    Run(0.5f);
    for (int i = 0; i < 12; ++i) Obj("PageRight")->GetComponent<Button>()->Click(), Run(0.5f);
    EXPECT_NEAR(row.screenRect().xMax(), view.xMax(), 1.f) << "the far end stops it";
    for (int i = 0; i < 12; ++i) Obj("PageLeft")->GetComponent<Button>()->Click(), Run(0.5f);
    EXPECT_NEAR(row.screenRect().x, x0, 1.f) << "and the start";
    // A drag midway through a glide takes the row over: it stays where it is dragged.
    Obj("PageRight")->GetComponent<Button>()->Click();
    Run(0.1f);
    Obj("Viewport")->GetComponent<ScrollRect>()->ScrollBy(Vec2(40, 0));
    const float dragged = row.screenRect().x;
    Run(0.5f);
    EXPECT_NEAR(row.screenRect().x, dragged, 0.5f);
}

TEST_F(Menu, TheStageChangesFiguresWhenTheShopsSlideEnds) {
    Open();
    auto shows = [&](bool shop, bool covered) {
        EXPECT_EQ(menu->menuDisplay->activeSelf(), !shop);
        EXPECT_EQ(menu->shopPreview->activeSelf(), shop);
        EXPECT_EQ(menu->shopWindowCover->activeSelf(), covered);
    };
    shows(false, false);
    menu->ShopButtonOnclick();
    Run(0.25f);
    { SCOPED_TRACE("opening"); shows(false, true); }
    Run(0.35f);
    { SCOPED_TRACE("open"); shows(true, false); }
    menu->ShopCloseButtonOnclick();
    Run(0.25f);
    { SCOPED_TRACE("closing"); shows(true, true); }
    Run(0.35f);
    { SCOPED_TRACE("closed"); shows(false, false); }
    // Turned back midway: the stage keeps the menu's figure throughout.
    menu->ShopButtonOnclick();
    Run(0.2f);
    menu->ShopCloseButtonOnclick();
    Run(0.1f);
    { SCOPED_TRACE("turned back"); shows(false, true); }
    Run(0.5f);
    { SCOPED_TRACE("back"); shows(false, false); }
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
    // The clouds stay: they drift behind the stage, the preview in front of them.
    ASSERT_TRUE(menu->ambient);
    EXPECT_TRUE(menu->ambient->activeSelf());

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
