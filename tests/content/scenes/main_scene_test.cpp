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
    // The head stands above the horizon, against the sky, where a cloud is seen.
    const Vec3 head = Camera::Main(m.engine)->WorldToScreenPoint(model->transform().position() + Vec3(0, 1.55f, 0));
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
