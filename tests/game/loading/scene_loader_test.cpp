/*
 * Runs the real loader and its transition screen over three tiny scenes and checks the order of a
 * switch: the request, the cover, the activation, the uncovering, then ready again. LoadAble is
 * the gate that refuses requests in between, and RunUntilIdle steps frames until it opens. Two
 * statics tie the parts together: SceneLoader::instance, which the fixture's loader() reads, and
 * CoverProbe::log, which the probes write to as their scenes wake.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/scenes/boot_scene.h"
#include "engine/animation/animation.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "game/loading/SceneLoader.h"
#include "game/loading/Transition.h"
#include "game/shared/profile.h"

namespace vt {
namespace {

// Remembers, when its scene wakes, whether the old one was covered.
struct CoverProbe : Component {
    // Static because the probes are made inside the scene builders; the fixture points it at its
    // own list, and while it is null Awake records nothing.
    static inline std::vector<std::string>* log = nullptr;
    void Awake() override {
        const Transition* t = SceneLoader::instance ? SceneLoader::instance->currentTransition.get() : nullptr;
        if (log) log->push_back(engine().activeSceneName() + (t && t->IsCovered() ? " covered" : " uncovered"));
    }
};

// Two small scenes, "A" with a button in the middle of the screen, and the
// loader's real template (transition screen included).
struct LoaderFixture {
    Engine engine;
    int clicks = 0;
    std::vector<std::string> log;

    LoaderFixture() {
        engine.EmplaceModule<Prefs>(":memory:");
        content::RegisterBootScene(engine);
        for (const char* name : {"A", "B", "C"}) {
            engine.RegisterScene(name, [this, name](Engine& e) {
                e.CreateObject(std::string("in") + name)->AddComponent<CoverProbe>();
                Canvas* c = CreateCanvas(e, "Canvas");
                GameObject* b = CreateUiObject(e, "Button", &c->gameObject());
                RectOf(*b).Set(Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), Vec2(400, 200));
                b->AddComponent<Image>();
                b->AddComponent<Button>()->onClick.AddListener([this] { ++clicks; });
            });
        }
        CoverProbe::log = &log;
        engine.LoadScene("A");
        // Scene A wakes before the loader exists and logs "A uncovered"; dropping that leaves only
        // what switches cause.
        log.clear();
        SceneLoader::Of(engine);
    }
    // The list is destroyed before the engine, since members go in reverse order, so the pointer
    // is cleared first and no probe can write to a dead list.
    ~LoaderFixture() { CoverProbe::log = nullptr; }
    SceneLoader& loader() { return *SceneLoader::instance; }
    // Frames until the loader is idle again; the count, or -1 after 10 s.
    int RunUntilIdle() {
        // A frame runs before the first check, so the count is at least 1 even if the loader was
        // idle already.
        for (int i = 1; i <= 600; ++i) {
            engine.Frame(1.f / 60);
            if (loader().LoadAble()) return i;
        }
        return -1;
    }
    void Tap(const Vec2& screen) {
        UiModule& ui = UiModule::Of(engine);
        ui.PointerDown(0, screen);
        ui.PointerUp(0, screen);
    }
};

TEST(SceneLoader, SwitchesBehindTheCoverAndDropsRequestsMadeMeanwhile) {
    LoaderFixture f;
    ASSERT_NE(SceneLoader::instance, nullptr);
    // Two taps in one frame: the first starts the switch, the second finds
    // LoadAble false.
    f.loader().LoadScene("B");
    EXPECT_FALSE(f.loader().LoadAble()) << "false as soon as the call returns";
    f.loader().LoadScene("C");
    f.engine.Frame(1.f / 60);
    f.loader().LoadScene("C");  // and later during the switch
    EXPECT_EQ(f.engine.activeSceneName(), "A") << "the old scene stays until the cover has played";
    EXPECT_GT(f.RunUntilIdle(), 0);
    EXPECT_EQ(f.engine.activeSceneName(), "B");
    // Had a dropped request been kept for later, "C covered" would follow here.
    EXPECT_EQ(f.log, std::vector<std::string>{"B covered"}) << "one switch, activated only once covered";
    EXPECT_TRUE(f.loader().currentTransition->IsUncovered());
    EXPECT_NE(f.engine.Find("SceneLoader"), nullptr) << "the loader and its screen survive";

    f.loader().LoadScene("C");
    EXPECT_GT(f.RunUntilIdle(), 0);
    EXPECT_EQ(f.engine.activeSceneName(), "C") << "ready again after the uncovering";
}

TEST(SceneLoader, ASwitchAskedForWhileTimeStandsStillCompletes) {
    LoaderFixture f;
    f.engine.time().SetTimeScale(0.f);
    f.loader().LoadScene("B");
    const int frames = f.RunUntilIdle();
    // Two clips of 0.45 s make 54 frames at 60 per second, with two allowed as slack. At time
    // scale 0, clips on scaled time would never end.
    EXPECT_GT(frames, 2 * 0.45f * 60 - 2) << "both clips played on real time";
    EXPECT_LT(frames, 120);
    EXPECT_EQ(f.engine.activeSceneName(), "B");
}

TEST(SceneLoader, TweensStopWithoutTheirCompletionWhenTheNewSceneActivates) {
    LoaderFixture f;
    int completed = 0;
    float counter = 0.f;
    GameObject* survivor = f.engine.CreateObject("Survivor");
    // The survivor outlives scene A, so its tween cannot end just because its target is gone; the
    // switch itself has to stop it.
    f.engine.DontDestroyOnLoad(survivor);
    DoScale(survivor->transform(), 2.f, 30.f).SetUpdate(true).OnComplete([&] { ++completed; });
    DoValue(f.engine, 0.f, 100.f, 30.f, [&](float v) { counter = v; }).OnComplete([&] { ++completed; });
    DoScale(f.engine.Find("Button")->transform(), 1.2f, 0.5f).SetLoops(-1, LoopType::Yoyo).SetUpdate(true);
    f.loader().LoadScene("B");
    ASSERT_GT(f.RunUntilIdle(), 0);
    const float stoppedAt = counter;
    // A running counter would gain about 3.3 in these 60 frames, at 100 over 30 s.
    for (int i = 0; i < 60; ++i) f.engine.Frame(1.f / 60);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(counter, stoppedAt) << "stopped, not merely paused";
    EXPECT_EQ(TweenModule::Of(f.engine).activeCount(), 0);
}

TEST(SceneLoader, TheOldSceneTakesNoTapsWhileItIsCovered) {
    LoaderFixture f;
    const Vec2 middle(960, 540);
    f.Tap(middle);
    ASSERT_EQ(f.clicks, 1);
    f.loader().LoadScene("B");
    // One frame starts the cover. The next tap falls on the same spot as the first, yet it must
    // not count.
    f.engine.Frame(1.f / 60);
    f.Tap(middle);
    EXPECT_EQ(f.clicks, 1);
    ASSERT_GT(f.RunUntilIdle(), 0);
    f.Tap(middle);
    EXPECT_EQ(f.clicks, 2) << "the new scene's button answers once the switch is over";
}

// The covering clip is stopped past its end in the previous state: one frame
// after "Start" a test of the current state alone would pass at once.
TEST(SceneLoader, APreviousClipPastItsEndIsNotTakenForTheCover) {
    LoaderFixture f;
    Transition* t = f.loader().currentTransition.get();
    ASSERT_TRUE(t->IsAnimationDone()) << "the uncovering clip sits past its end";
    t->animator->speed = 0.f;  // "Start" is taken, but the cover never plays
    f.loader().clipTimeout = 1.f;
    f.loader().LoadScene("B");
    // 50 frames are 0.83 s: longer than a 0.45 s clip, so a wrong test would have switched by now,
    // but short of the 1 s timeout.
    for (int i = 0; i < 50; ++i) f.engine.Frame(1.f / 60);
    EXPECT_EQ(f.engine.activeSceneName(), "A") << "held while the cover has not played";
    EXPECT_GT(f.RunUntilIdle(), 0) << "a stuck clip does not hold the switch for good";
    EXPECT_EQ(f.engine.activeSceneName(), "B");
}

TEST(SceneLoader, ALoadThatCannotStartOrFailsLeavesTheLoaderReady) {
    LoaderFixture f;
    f.loader().LoadScene("Nowhere");
    EXPECT_TRUE(f.loader().LoadAble());
    EXPECT_EQ(f.engine.activeSceneName(), "A");

    // The preparation step throws, so the scene's build function never runs. Unlike an unknown
    // name, this is found out only after the switch has begun.
    f.engine.RegisterScene<int>("Broken", [] () -> int { throw std::runtime_error("no such file"); }, [](Engine&, const int&) {});
    f.loader().LoadScene("Broken");
    EXPECT_FALSE(f.loader().LoadAble());
    EXPECT_GT(f.RunUntilIdle(), 0);
    EXPECT_EQ(f.engine.activeSceneName(), "A") << "a refused preparation leaves the old scene";
    f.loader().LoadScene("B");
    EXPECT_GT(f.RunUntilIdle(), 0);
    EXPECT_EQ(f.engine.activeSceneName(), "B");
}

TEST(SceneLoader, ALaterCopyRemovesItselfAndMainStandsForARandomLevel) {
    LoaderFixture f;
    SceneLoader* first = SceneLoader::instance;
    f.engine.Instantiate(SceneLoader::kPrefabPath);
    f.engine.Frame(1.f / 60);
    EXPECT_EQ(SceneLoader::instance, first);
    EXPECT_EQ(f.engine.FindObjectsOfType<SceneLoader>().size(), 1u);

    EXPECT_EQ(SceneLoader::ResolveScene(f.engine, "Main"), "Main") << "no level to stand in";
    f.engine.RegisterScene("Level2", [](Engine&) {});
    f.engine.RegisterScene("Level7", [](Engine&) {});
    // The choice is random, so repeated draws check that it stays within the registered levels.
    for (int i = 0; i < 20; ++i) {
        const std::string s = SceneLoader::ResolveScene(f.engine, "Main");
        EXPECT_TRUE(s == "Level2" || s == "Level7") << s;
    }
    EXPECT_EQ(SceneLoader::ResolveScene(f.engine, "Level0"), "Level0");
    f.engine.RegisterScene("Main", [](Engine&) {});
    EXPECT_EQ(SceneLoader::ResolveScene(f.engine, "Main"), "Main");
}

}  // namespace
}  // namespace vt
