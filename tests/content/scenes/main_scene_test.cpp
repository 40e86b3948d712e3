// The menu scene "Main" on the screens the game supports, in each language:
// every button of the screen in front stays on screen and clear of the
// others, and (under a display) the shop's dancing preview is drawn live.
// With VT_SHOT_DIR set, the GL test writes a PNG of every screen to look at.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "content/content.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/render/window.h"
#include "engine/render/render.h"
#include "engine/text/text.h"
#include "engine/ui/ui.h"
#include "game/menu/Localization.h"
#include "game/menu/MainMenu.h"
#include "game/menu/Shop.h"
#include "game/props/Cloud.h"
#include "game/shared/profile.h"
#include "tests/engine/render/gl_test_fixture.h"

namespace vt {
namespace {

struct Screen {
    int width, height;
};

// A screen of the menu and how to bring it to the front.
struct View {
    const char* name;
    std::function<void(MainMenu&, Shop&)> open;
    std::vector<const char*> front;  // the panels whose buttons are in front (none: the bare menu)
};

const std::vector<View>& Views() {
    static const std::vector<View> views = {
        {"menu", [](MainMenu&, Shop&) {}, {}},
        {"typing",
         [](MainMenu& m, Shop&) {
             // A name with digits in a right-to-left script, and an input method's composition at the caret.
             m.inputName->ActivateInputField();
             Input* in = Input::Of(m.engine());
             in->InjectText("علي 42");
             in->InjectComposition("你好", 2);
         },
         {}},
        {"settings", [](MainMenu& m, Shop&) { m.SettingButtonOnclick(); }, {"SettingPanel"}},
        {"languages", [](MainMenu& m, Shop&) { m.LanguageBtnOnclick(); }, {"LanguageList"}},
        {"buff", [](MainMenu& m, Shop&) { m.HideBtnOnclick(); }, {"RandomBuffPanel"}},
        {"quit", [](MainMenu& m, Shop&) { m.ShowQuitPanel(); }, {"QuitPanel"}},
        {"shopopen", [](MainMenu& m, Shop&) { m.ShopButtonOnclick(); }, {"ShopBack"}},
        {"shop",
         [](MainMenu& m, Shop& s) {
             m.ShopButtonOnclick();
             s.ModelButtonOnclick(6);  // a coin skin: the price and the buy button show
         },
         {"ShopBack"}},
        {"noenough",
         [](MainMenu& m, Shop& s) {
             m.ShopButtonOnclick();
             s.ModelButtonOnclick(17);
             s.BuyButtonOnclick();
         },
         {"NoEnoughPanel"}},
    };
    return views;
}

const View& ViewNamed(const std::string& name) {
    for (const View& v : Views())
        if (name == v.name) return v;
    return Views().front();
}

const char* const kLanguages[4] = {"zh", "en", "ar", "hi"};

class MenuScreen {
public:
    explicit MenuScreen(Screen s, int language) {
        engine.EmplaceModule<HeadlessAudio>(engine);
        engine.EmplaceModule<Vibration>(false);
        engine.EmplaceModule<Input>(engine, s.width, s.height);
        engine.EmplaceModule<PhysicsWorld>(engine);
        engine.EmplaceModule<NavWorld>(engine);
        UiModule::Of(engine).SetScreenSize(s.width, s.height);
        Prefs::Of(engine).SetString(profile::kLanguageType, Localization::StoredName(static_cast<LanguageType>(language)));
        content::RegisterContent(engine);
    }
    void Open(const View& v) {
        engine.LoadScene(profile::kSceneMain);
        Run(0.2f);
        menu = engine.Find(profile::kMainCanvas)->GetComponent<MainMenu>();
        shop = engine.Find(profile::kShopContent)->GetComponent<Shop>();
        v.open(*menu, *shop);
        Run(1.2f);  // every slide and pop has ended
    }
    void Run(float seconds) {
        for (int i = 0, n = static_cast<int>(seconds * 60.f + 0.5f); i < n; ++i) engine.Frame(1.f / 60.f);
    }
    Engine engine;
    MainMenu* menu = nullptr;
    Shop* shop = nullptr;
};

bool Overlap(const UiRect& a, const UiRect& b) {
    return a.x < b.xMax() - 0.5f && b.x < a.xMax() - 0.5f && a.y < b.yMax() - 0.5f && b.y < a.yMax() - 0.5f;
}

bool Within(const Transform& t, const GameObject& panel) {
    for (const Transform* p = &t; p; p = p->parent())
        if (&p->gameObject() == &panel) return true;
    return false;
}

class MainLayout : public ::testing::TestWithParam<std::tuple<Screen, int>> {};

TEST_P(MainLayout, ButtonsInFrontStayOnScreenAndApart) {
    const auto [screen, language] = GetParam();
    for (const View& v : Views()) {
        SCOPED_TRACE(v.name);
        MenuScreen m(screen, language);
        m.Open(v);
        std::vector<GameObject*> fronts;
        for (const char* name : v.front) {
            GameObject* p = m.engine.Find(name);
            ASSERT_NE(p, nullptr) << name;
            fronts.push_back(p);
        }
        struct Placed {
            std::string name;
            UiRect rect;
        };
        std::vector<Placed> placed;
        for (Button* b : m.engine.FindObjectsOfType<Button>()) {
            GameObject& o = b->gameObject();
            if (!o.activeInHierarchy()) continue;
            if (o.transform().parent() && o.transform().parent()->gameObject().name() == profile::kShopContent)
                continue;  // the skin row scrolls under its mask
            const bool inFront = fronts.empty() ? true : [&] {
                for (GameObject* f : fronts)
                    if (Within(o.transform(), *f)) return true;
                return false;
            }();
            if (!inFront) continue;
            if (fronts.empty() && (Within(o.transform(), *m.engine.Find("ShopBGPanel")) ||
                                   Within(o.transform(), *m.engine.Find("SettingPanel")) ||
                                   Within(o.transform(), *m.engine.Find("RandomBuffPanel")) ||
                                   Within(o.transform(), *m.engine.Find("QuitPanel")) ||
                                   Within(o.transform(), *m.engine.Find("LanguageList"))))
                continue;  // parked off screen or folded away
            const UiRect r = RectOf(o).screenRect();
            EXPECT_GE(r.x, -0.5f) << o.name();
            EXPECT_GE(r.y, -0.5f) << o.name();
            EXPECT_LE(r.xMax(), screen.width + 0.5f) << o.name();
            EXPECT_LE(r.yMax(), screen.height + 0.5f) << o.name();
            for (const Placed& p : placed) EXPECT_FALSE(Overlap(p.rect, r)) << p.name << " and " << o.name();
            // Nothing drawn over it takes its presses.
            GameObject* hit = UiModule::Of(m.engine).HitTest(r.center());
            EXPECT_TRUE(hit && Within(hit->transform(), o)) << o.name() << " is covered by " << (hit ? hit->name() : "nothing");
            placed.push_back({o.name(), r});
        }
        EXPECT_FALSE(placed.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, MainLayout,
                         ::testing::Combine(::testing::Values(Screen{1920, 1080}, Screen{1280, 720}, Screen{2400, 1080},
                                                              Screen{1024, 768}),
                                            ::testing::Values(0, 1, 2, 3)),
                         [](const auto& info) {
                             const Screen s = std::get<0>(info.param);
                             return std::to_string(s.width) + "x" + std::to_string(s.height) + "_" +
                                    kLanguages[std::get<1>(info.param)];
                         });

// Arabic lays the menu and the shop out right to left, as phones do: the
// role buttons on the left and the stage on the right, the coin badge on the
// left, the skin row starting at the right with its arrows turned, the shop's
// window on the right. Back in English, everything is where it was.
class MainMirror : public ::testing::TestWithParam<Screen> {};

TEST_P(MainMirror, ArabicMirrorsTheMenuAndTheShop) {
    const Screen screen = GetParam();
    const float mid = screen.width * 0.5f;
    auto centre = [](MenuScreen& m, const char* name) {
        GameObject* o = m.engine.Find(name);
        EXPECT_NE(o, nullptr) << name;
        return o ? RectOf(*o).screenRect().center() : Vec2(-1e6f);
    };
    const std::vector<const char*> named = {"SeekButton", "HideButton", "RandomButton", "ShopButton", "MoneySum",
                                            "SettingButton", "NameInput", "PreviewFrame", "ShopMoneySum", "AddButton",
                                            "ShopClose", "OwnedTag", "PageLeft", "Skin0", "Skin5"};
    std::vector<Vec2> built;
    {
        // One menu at a time: the language component is one per run.
        MenuScreen en(screen, 1);
        en.Open(ViewNamed("shopopen"));
        EXPECT_FALSE(en.menu->isMirrored());
        for (const char* name : named) built.push_back(centre(en, name));
    }
    MenuScreen ar(screen, 2);
    ar.Open(ViewNamed("shopopen"));
    EXPECT_TRUE(ar.menu->isMirrored());
    for (size_t i = 0; i < named.size(); ++i) {
        if (std::string(named[i]).rfind("Skin", 0) == 0 || std::string(named[i]) == "PageLeft") continue;
        SCOPED_TRACE(named[i]);
        const Vec2 a = centre(ar, named[i]);
        EXPECT_NEAR(a.x, screen.width - built[i].x, 1.5f) << "mirrored about the middle";
        EXPECT_NEAR(a.y, built[i].y, 0.5f);
    }
    EXPECT_LT(centre(ar, "SeekButton").x, mid);
    EXPECT_LT(centre(ar, "MoneySum").x, mid);
    // The stage follows the shop's window to the right (the camera's own
    // picture may differ in size from the screen without a renderer).
    const Camera* cam = Camera::Main(ar.engine);
    const float stageAcross = cam->WorldToScreenPoint(ar.menu->stage->transform().position()).x / cam->screenMapping().width;
    const UiRect window = RectOf(*ar.engine.Find("PreviewFrame")).screenRect();
    EXPECT_GT(stageAcross, window.x / screen.width);
    EXPECT_LT(stageAcross, window.xMax() / screen.width);
    EXPECT_GT(stageAcross, 0.5f);
    // The row reads from the right: skin 0 rightmost, in view.
    const UiRect view = RectOf(*ar.engine.Find("Viewport")).screenRect();
    const UiRect first = RectOf(*ar.shop->modelButtonList[0]).screenRect();
    EXPECT_GT(first.center().x, RectOf(*ar.shop->modelButtonList[1]).screenRect().center().x);
    EXPECT_NEAR(first.xMax(), view.xMax() - 20.f * view.height / 330.f, 2.f);
    // Each arrow points outwards from the row, and pages the row its own way.
    for (const char* name : {"PageLeft", "PageRight"}) {
        SCOPED_TRACE(name);
        GameObject* arrow = ar.engine.Find(name);
        const bool onLeft = RectOf(*arrow).screenRect().center().x < view.center().x;
        EXPECT_EQ(arrow->transform().GetChild(0)->gameObject().GetComponent<Image>()->icon, onLeft ? "arrow_left" : "arrow_right");
    }
    const float x0 = first.x;
    GameObject* leftArrow = RectOf(*ar.engine.Find("PageLeft")).screenRect().x < view.x ? ar.engine.Find("PageLeft") : ar.engine.Find("PageRight");
    EXPECT_EQ(leftArrow->name(), "PageRight") << "the arrows swap sides";
    leftArrow->GetComponent<Button>()->Click();  // towards the far end, which lies to the left
    ar.Run(0.6f);
    EXPECT_GT(RectOf(*ar.shop->modelButtonList[0]).screenRect().x, x0 + 100.f) << "the row moves right, bringing later skins in";
    // Back to English: the layout as built.
    ar.menu->ShopCloseButtonOnclick();
    ar.Run(0.7f);
    ar.menu->EnglishBtnOnclick();
    ar.Run(0.3f);
    ar.menu->ShopButtonOnclick();
    ar.Run(0.7f);
    RectOf(*ar.engine.Find(profile::kShopContent)).SetAnchoredPosition(Vec2(0));
    EXPECT_FALSE(ar.menu->isMirrored());
    for (size_t i = 0; i < named.size(); ++i) {
        SCOPED_TRACE(std::string("back: ") + named[i]);
        const Vec2 a = centre(ar, named[i]);
        EXPECT_NEAR(a.x, built[i].x, 1.f);
        EXPECT_NEAR(a.y, built[i].y, 1.f);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, MainMirror,
                         ::testing::Values(Screen{1920, 1080}, Screen{1280, 720}, Screen{2400, 1080}, Screen{1024, 768}),
                         [](const auto& info) { return std::to_string(info.param.width) + "x" + std::to_string(info.param.height); });

// ---------------------------------------------------------------- drawn

class MainShot : public ::testing::Test {
protected:
    void SetUp() override {
        std::string skip, error;
        window = testing::OpenTestWindow(64, 64, &skip, &error);
        if (!window) {
            if (!skip.empty()) GTEST_SKIP() << "no display: " << skip;
            FAIL() << error;
        }
    }
    // Draws one frame of m at the screen's size; keeps the picture in *out.
    void Draw(MenuScreen& m, Screen s, testing::Frame* out, const std::string& file = "") {
        if (!renderer) {
            m.engine.EmplaceModule<TextRenderer>();
            renderer = std::make_unique<GLRenderer>(m.engine, *window, true, s.width, s.height);
            m.engine.AddModule(renderer.get());
        }
        m.engine.Frame(1.f / 60.f);
        if (out) {
            ASSERT_TRUE(renderer->ReadPixels(out->rgba, out->width, out->height));
        }
        if (!file.empty()) {
            std::string error;
            EXPECT_TRUE(renderer->SaveScreenshot(file, &error)) << error;
        }
    }
    void Release(MenuScreen& m) {
        if (renderer) m.engine.RemoveModule(renderer.get());
        renderer.reset();
    }
    std::unique_ptr<Window> window;
    std::unique_ptr<GLRenderer> renderer;
};

// The preview is the real model, dancing: the pixels where it stands change
// from one moment to the next, and it stands inside the shop's frame.
TEST_F(MainShot, TheShopsPreviewDancesLive) {
    const Screen s{1280, 720};
    MenuScreen m(s, 1);
    testing::Frame first, later;
    Draw(m, s, nullptr);
    m.Open(ViewNamed("shop"));
    Draw(m, s, &first);
    m.Run(0.4f);
    Draw(m, s, &later);
    GameObject* frame = m.engine.Find("PreviewFrame");
    ASSERT_NE(frame, nullptr);
    const UiRect r = RectOf(*frame).screenRect();
    const Vec3 at = Camera::Main(m.engine)->WorldToScreenPoint(m.shop->model->transform().position() + Vec3(0, 0.6f, 0));
    EXPECT_TRUE(r.Contains(Vec2(at.x, at.y))) << "the preview stands outside its frame";
    int changed = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.yMax()); y += 2)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.xMax()); x += 2)
            if (testing::ColorDistance(first.At(x, y), later.At(x, y)) > 30) ++changed;
    EXPECT_GT(changed, 200) << "a still picture, not a dancing model";
    Release(m);
}

// The clouds and bubbles are drawn behind the stage and the character: one
// moved over the character's middle leaves those pixels as they were, and
// where it passes over the sky it shows (white lobes, not a flat pill).
TEST_F(MainShot, CloudsPassBehindTheCharacter) {
    const Screen s{1280, 720};
    MenuScreen m(s, 1);
    Draw(m, s, nullptr);
    m.Open(ViewNamed("menu"));
    GameObject* model = m.menu->menuDisplay->transform().GetChild(0) ? &m.menu->menuDisplay->transform().GetChild(0)->gameObject() : nullptr;
    ASSERT_NE(model, nullptr);
    for (const char* name : {"BubbleModel0", "BubbleModel1", "BubbleModel2", "BubbleModel3", "CloudModel1", "CloudModel2"})
        m.engine.Find(name)->SetActive(false);  // one cloud alone
    GameObject* cloud = m.engine.Find("Cloud0");
    ASSERT_NE(cloud, nullptr);
    Component* drift = cloud->GetComponent<Cloud>();
    ASSERT_NE(drift, nullptr);
    drift->SetEnabled(false);
    m.engine.time().SetTimeScale(0.f);  // the character stands still between the pictures
    // The top of the head (the cap) stands above the horizon, against the sky, where a cloud is seen.
    const Vec3 head = Camera::Main(m.engine)->WorldToScreenPoint(model->transform().position() + Vec3(0, 1.3f, 0));
    auto placeCloud = [&](Vec2 at) {
        cloud->transform().SetPosition(Vec3(at.x, at.y, 0));
        m.Run(2.f / 60.f);
    };
    testing::Frame away, over;
    placeCloud(Vec2(s.width * 0.7f, s.height * 1.5f));  // off the top
    Draw(m, s, &away);
    placeCloud(Vec2(head.x + 40.f, head.y));
    Draw(m, s, &over, std::getenv("VT_SHOT_DIR") ? std::string(std::getenv("VT_SHOT_DIR")) + "/main_cloud_behind.png" : "");
    EXPECT_LT(testing::ColorDistance(away.At(head), over.At(head)), 20) << "the cloud is drawn over the character";
    const Vec3 beside(head.x + 110.f, head.y, 0);
    EXPECT_GT(testing::ColorDistance(away.At(beside), over.At(beside)), 30) << "no cloud beside the head";
    // High in the sky it shows, in white, rounded at its ends.
    const Vec2 sky(s.width * 0.7f, s.height * 0.85f);
    placeCloud(sky);
    Draw(m, s, &over);
    const auto c = over.At(int(sky.x), int(sky.y));
    EXPECT_GT(c.r, 170) << "no cloud where it stands (the sky is far less red)";
    const UiRect box = RectOf(*cloud).screenRect();
    const auto corner = over.At(int(box.x + 4), int(box.yMax() - 4));
    EXPECT_GT(testing::ColorDistance(corner, c), 30) << "a square corner: a pill or a box, not round lobes";
    Release(m);
}

// Arabic captions are drawn as large and as heavy as the Latin ones: the
// role buttons' words cover about as many pixels in Arabic as in English.
TEST_F(MainShot, ArabicCaptionsAreAsLargeAndHeavyAsLatinOnes) {
    const Screen s{1280, 720};
    auto ink = [&](int lang) {
        MenuScreen m(s, lang);
        Draw(m, s, nullptr);
        m.Open(ViewNamed("menu"));
        testing::Frame f;
        Draw(m, s, &f);
        int n = 0;
        for (const char* name : {"SeekButton", "HideButton", "RandomButton"}) {
            GameObject* b = m.engine.Find(name);
            const UiRect r = RectOf(*b).screenRect();
            // The words' half of the button, away from its icon.
            const UiRect words = lang == 2 ? UiRect{r.x, r.y, r.width * 0.62f, r.height}
                                           : UiRect{r.x + r.width * 0.38f, r.y, r.width * 0.62f, r.height};
            for (int y = int(words.y); y < int(words.yMax()); ++y)
                for (int x = int(words.x); x < int(words.xMax()); ++x) {
                    const auto c = f.At(x, y);
                    if (c.r > 235 && c.g > 235 && c.b > 235) ++n;
                }
        }
        Release(m);
        return n;
    };
    const int latin = ink(1), arabic = ink(2);
    ASSERT_GT(latin, 500);
    EXPECT_GT(arabic, latin * 3 / 4) << "Arabic " << arabic << " pixels of ink against English " << latin;
}

// While the shop slides in, its window over the menu shows neither the
// menu's role buttons nor the dancing preview: sky and grass until it stops.
TEST_F(MainShot, TheShopsWindowHidesTheMenuWhileItSlides) {
    const Screen s{1280, 720};
    for (int lang : {1, 2}) {  // from the right, and right to left from the left
        SCOPED_TRACE(kLanguages[lang]);
        MenuScreen m(s, lang);
        Draw(m, s, nullptr);
        m.Open(ViewNamed("menu"));
        m.menu->ShopButtonOnclick();
        m.Run(0.15f);
        testing::Frame f;
        const char* dir = std::getenv("VT_SHOT_DIR");
        Draw(m, s, &f, dir ? std::string(dir) + "/main_shop_sliding_" + kLanguages[lang] + ".png" : "");
        const UiRect window = RectOf(*m.engine.Find("PreviewFrame")).screenRect();
        const UiRect seek = RectOf(*m.engine.Find("SeekButton")).screenRect();
        ASSERT_GT(std::min(window.xMax(), seek.xMax()) - std::max(window.x, seek.x), 60.f)
            << "the window should be over the seek button by now";
        const testing::Rgb red{0xf0, 0x54, 0x4f};
        int shown = 0;
        for (int y = int(seek.y); y < int(seek.yMax()); ++y)
            for (int x = int(std::max(seek.x, window.x + 20.f)); x < int(std::min(seek.xMax(), window.xMax() - 20.f)); ++x)
                if (testing::ColorDistance(f.At(x, y), red) < 60) ++shown;
        EXPECT_LT(shown, 20) << "the seek button shows through the sliding window";
        EXPECT_TRUE(m.menu->menuDisplay->activeSelf()) << "the walking figure stays until the shop stops";
        Release(m);
    }
}

// Every screen in every language, written out to be looked at.
TEST_F(MainShot, EveryScreenDrawsInEveryLanguage) {
    const char* dir = std::getenv("VT_SHOT_DIR");
    std::vector<Screen> screens = {Screen{1280, 720}, Screen{1920, 1080}};
    if (dir) screens.insert(screens.end(), {Screen{2400, 1080}, Screen{1024, 768}});
    for (Screen s : screens) {
        for (int lang = 0; lang < 4; ++lang) {
            for (const View& v : Views()) {
                SCOPED_TRACE(std::string(v.name) + " " + kLanguages[lang]);
                MenuScreen m(s, lang);
                Draw(m, s, nullptr);
                m.Open(v);
                testing::Frame f;
                const std::string file = dir ? std::string(dir) + "/main_" + v.name + "_" + kLanguages[lang] + "_" +
                                                   std::to_string(s.width) + ".png"
                                             : "";
                Draw(m, s, &f, file);
                EXPECT_GT(renderer->stats().uiElementsDrawn, 20);
                Release(m);
                if (!dir) break;  // one language per screen is check enough without pictures
            }
        }
    }
}

}  // namespace
}  // namespace vt
