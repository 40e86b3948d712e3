/*
 * Drives an Engine through scene loads and prefab builds and checks what game code can observe
 * around them. Scenes and prefabs are registered by name as builder functions. LoadScene called
 * between frames switches at once, while LoadSceneAsync returns an operation that moves on as the
 * test runs frames. The tests follow progress, failures and survivors through that operation and
 * through Find, which shows which scene's objects exist. Counters and logs that components write
 * to are declared before the engine, so they outlive it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"

namespace vt {
namespace {

// Counts its own destruction in a counter that the test owns. Several markers may share one
// counter, and a marker whose pointer was never set counts nothing.
struct Marker : Component {
    int* destroyed = nullptr;
    void OnDestroy() override { if (destroyed) ++*destroyed; }
};

// Two scenes, each with one named object; "B" also has a child.
void RegisterScenes(Engine& e) {
    // Builds nothing, so whatever can be found after loading it must have survived from before.
    e.RegisterScene("Empty", [](Engine&) {});
    e.RegisterScene("A", [](Engine& en) { en.CreateObject("inA"); });
    e.RegisterScene("B", [](Engine& en) {
        GameObject* b = en.CreateObject("inB");
        en.CreateObject("childOfB")->transform().SetParent(&b->transform());
    });
}

TEST(Scenes, AsyncLoadReportsProgressAndHoldsActivation) {
    Engine e;
    RegisterScenes(e);
    e.LoadScene("A");
    auto op = e.LoadSceneAsync("B");
    // Has to be cleared before the next frame: a load that is not held back can finish within a
    // single Frame, and there would be no waiting state left to look at.
    op->allowSceneActivation = false;
    EXPECT_FLOAT_EQ(op->progress(), 0.f);
    std::vector<float> seen;
    for (int i = 0; i < 10; ++i) {
        e.Frame(1.f / 60);
        seen.push_back(op->progress());
        EXPECT_LE(op->progress(), 0.9f) << "held back: never past 0.9";
        EXPECT_FALSE(op->isDone());
    }
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]) << "progress never goes back";
    EXPECT_FLOAT_EQ(seen.back(), 0.9f);
    EXPECT_EQ(e.activeSceneName(), "A") << "the old scene stays while held";
    EXPECT_NE(e.Find("inA"), nullptr);

    op->allowSceneActivation = true;
    // With the scene held at 0.9, one frame is enough to switch: the old objects go, the new ones
    // appear and progress jumps to 1.
    e.Frame(1.f / 60);
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.f);
    EXPECT_EQ(e.activeSceneName(), "B");
    EXPECT_EQ(e.Find("inA"), nullptr);
    EXPECT_NE(e.Find("inB"), nullptr);
    EXPECT_NE(e.Find("childOfB"), nullptr);
}

// A scene whose load first prepares data, as a level reads its file.
struct Prepared {
    std::string label;
    std::thread::id preparedOn;
};

// Runs the same load in two modes: one where frames wait for the preparation, and one where they
// go on while it works. From the held state at 0.9 onward both must behave alike.
TEST(Scenes, APreparedSceneIsPreparedOffTheMainThreadAndBuiltFromItsData) {
    for (const bool awaitPreparation : {true, false}) {
        SCOPED_TRACE(awaitPreparation ? "awaiting the preparation" : "real time");
        Engine e;
        e.awaitScenePreparation = awaitPreparation;
        RegisterScenes(e);
        // Starts true in the awaiting mode, because there the frame waits for the preparation.
        // Starting false would leave the preparation spinning on a flag that the waiting main
        // thread could never set.
        std::atomic<bool> mayFinish{awaitPreparation};
        std::thread::id builtFrom;
        // Takes two functions: the first makes the data away from the main thread, the second
        // turns it into objects at activation. Both capture locals by reference, so those must
        // live until the load has ended.
        e.RegisterScene<Prepared>(
            "P",
            [&] {
                while (!mayFinish) std::this_thread::yield();
                return Prepared{"fromData", std::this_thread::get_id()};
            },
            [&](Engine& en, const Prepared& p) {
                en.CreateObject(p.label);
                // Holds the thread that prepared the data, not the one running this builder. The
                // last check compares it with the test's own thread.
                builtFrom = p.preparedOn;
            });
        e.LoadScene("A");
        auto op = e.LoadSceneAsync("P");
        op->allowSceneActivation = false;
        for (int i = 0; i < 5; ++i) e.Frame(1.f / 60);
        if (!awaitPreparation) {
            EXPECT_FLOAT_EQ(op->progress(), 0.f) << "still preparing: the frames go on";
            // The check above does not end the test when it fails, so the spinning preparation is
            // released either way.
            mayFinish = true;
            // The preparation finishes at a moment the test cannot know, so it polls: at most 1000
            // rounds of at least 1 ms, then the checks below fail instead of the test hanging.
            for (int i = 0; i < 1000 && op->progress() < 0.9f; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                e.Frame(1.f / 60);
            }
        }
        EXPECT_FLOAT_EQ(op->progress(), 0.9f) << "prepared and held back";
        EXPECT_EQ(e.activeSceneName(), "A");
        EXPECT_EQ(e.Find("fromData"), nullptr) << "no objects before activation";
        op->allowSceneActivation = true;
        e.Frame(1.f / 60);
        EXPECT_TRUE(op->isDone());
        EXPECT_FLOAT_EQ(op->progress(), 1.f);
        EXPECT_NE(e.Find("fromData"), nullptr);
        EXPECT_EQ(e.Find("inA"), nullptr);
        EXPECT_NE(builtFrom, std::this_thread::get_id());
    }
}

TEST(Scenes, AFailedLoadSaysWhyAndLeavesTheOldSceneWhereItCan) {
    Engine e;
    RegisterScenes(e);
    // Fails while preparing, before any switch, so the old scene can stay. The empty builder is
    // there just to complete the registration.
    e.RegisterScene<int>("Unreadable", []() -> int { throw std::runtime_error("Level9.json: bad floor"); },
                         [](Engine&, const int&) {});
    // Fails while building, with one object already made. That object has to be removed again as
    // part of the failure.
    e.RegisterScene("Crashes", [](Engine& en) {
        en.CreateObject("halfBuilt");
        throw std::runtime_error("no walkable surface");
    });
    e.LoadScene("A");
    auto refused = e.LoadSceneAsync("Unreadable");
    e.Frame(1.f / 60);
    EXPECT_TRUE(refused->failed());
    EXPECT_NE(refused->error().find("bad floor"), std::string::npos);
    EXPECT_LT(refused->progress(), 1.f);
    EXPECT_NE(e.Find("inA"), nullptr) << "refused before the old scene went";
    EXPECT_FALSE(e.sceneLoadUnderway());

    auto crashed = e.LoadSceneAsync("Crashes");
    e.Frame(1.f / 60);
    EXPECT_TRUE(crashed->failed());
    // Failed and done are separate states: code that waits for isDone alone would not notice a
    // failed load.
    EXPECT_FALSE(crashed->isDone());
    EXPECT_EQ(e.Find("halfBuilt"), nullptr) << "no half-built scene is left awake";

    // Two requests before any frame: the later one wins, and the earlier one reports failure so
    // that its owner is not left waiting. It also shows that loading still works after the crash
    // above.
    auto first = e.LoadSceneAsync("A");
    auto second = e.LoadSceneAsync("B");
    e.Frame(1.f / 60);
    EXPECT_TRUE(first->failed()) << "replaced";
    EXPECT_TRUE(second->isDone());
    EXPECT_EQ(e.activeSceneName(), "B");
}

TEST(Scenes, SurvivorsKeepLivingAcrossLoads) {
    int destroyed = 0;
    Engine e;
    RegisterScenes(e);
    e.LoadScene("A");
    GameObject* keeper = e.CreateObject("keeper");
    // Keeper and doomed share the counter, so the expected 1 after the load means doomed was
    // destroyed and keeper was not.
    keeper->AddComponent<Marker>()->destroyed = &destroyed;
    GameObject* keeperChild = e.CreateObject("keeperChild");
    keeperChild->transform().SetParent(&keeper->transform());
    // The child is not marked itself. It survives because it was parented to the keeper before the
    // load.
    e.DontDestroyOnLoad(keeper);
    GameObject* doomed = e.CreateObject("doomed");
    doomed->AddComponent<Marker>()->destroyed = &destroyed;
    // A Ref turns false once its object is destroyed, so it can be tested after the load, where a
    // raw pointer could dangle.
    Ref<GameObject> keeperRef(keeper), childRef(keeperChild), doomedRef(doomed);

    e.LoadScene("B");
    EXPECT_TRUE(keeperRef);
    EXPECT_TRUE(childRef) << "a survivor's children go with it";
    EXPECT_FALSE(doomedRef);
    EXPECT_EQ(destroyed, 1);
    auto op = e.LoadSceneAsync("Empty");
    for (int i = 0; i < 10 && !op->isDone(); ++i) e.Frame(1.f / 60);
    ASSERT_TRUE(op->isDone());
    // Being kept is not used up by the first load: the keeper survives a second one too, this time
    // an asynchronous one.
    EXPECT_TRUE(keeperRef);
    EXPECT_EQ(e.Find("inB"), nullptr);
    EXPECT_EQ(e.activeSceneName(), "Empty");
}

struct LoadsInUpdate : Component {
    std::vector<std::string>* log = nullptr;
    void Update() override {
        // Asks for the switch in the middle of a frame. The Find right after it shows whether the
        // old scene is still whole.
        engine().LoadScene("B");
        log->push_back(engine().Find("inA") ? "old scene intact during the frame" : "old scene gone");
    }
    void LateUpdate() override { log->push_back("LateUpdate"); }
};

// A scene's roots go together: a destroy hook that reaches for another
// root, or destroys one, sees it either alive or gone, never half torn
// down; afterwards only the survivor is left in the object list.
struct Reacher : Component {
    std::string other;
    std::vector<std::string>* seen = nullptr;
    // Destroying the other root runs its hook inside this one, and that hook may in turn reach
    // back for the root whose teardown is still in progress.
    void OnDestroy() override {
        GameObject* o = engine().Find(other);
        seen->push_back(o ? o->name() : "-");
        if (o) engine().DestroyImmediate(o);
    }
};

TEST(Scenes, RootsTornDownTogetherStayConsistentForTheirHooks) {
    std::vector<std::string> seen;
    Engine e;
    e.RegisterScene("Empty", [](Engine&) {});
    e.RegisterScene("Many", [&](Engine& en) {
        for (int i = 0; i < 200; ++i) {
            auto* r = en.CreateObject("r" + std::to_string(i))->AddComponent<Reacher>();
            // Pairs the roots from both ends: r0 reaches for r199 and r199 for r0, down to r99 and
            // r100. As 199 is odd, no root is ever its own partner.
            r->other = "r" + std::to_string(199 - i);
            r->seen = &seen;
        }
        en.DontDestroyOnLoad(en.CreateObject("keeper"));
    });
    e.LoadScene("Many");
    e.LoadScene("Empty");
    // One entry per root: no hook was skipped, and none ran twice although partners destroy each
    // other.
    EXPECT_EQ(seen.size(), 200u);
    ASSERT_EQ(e.objects().size(), 1u);
    EXPECT_EQ(e.objects()[0]->name(), "keeper");
    EXPECT_EQ(e.Find("r5"), nullptr);
}

TEST(Scenes, LoadDuringFrameSwitchesAtItsEnd) {
    std::vector<std::string> log;
    Engine e;
    RegisterScenes(e);
    e.LoadScene("A");
    e.CreateObject("loader")->AddComponent<LoadsInUpdate>()->log = &log;
    e.Frame(1.f / 60);
    EXPECT_EQ(log, (std::vector<std::string>{"old scene intact during the frame", "LateUpdate"}));
    EXPECT_EQ(e.activeSceneName(), "B");
    EXPECT_EQ(e.Find("inA"), nullptr);
}

TEST(Scenes, UnknownNamesAreClearErrors) {
    Engine e;
    RegisterScenes(e);
    try {
        e.LoadScene("Level99");
        FAIL() << "no exception";
    } catch (const std::runtime_error& err) {
        EXPECT_NE(std::string(err.what()).find("Level99"), std::string::npos);
    }
    // An unknown name throws from the call itself; it does not come back as an operation that
    // fails later.
    EXPECT_THROW(e.LoadSceneAsync("Nope"), std::runtime_error);
    try {
        e.Instantiate("Prefabs/Missing");
        FAIL() << "no exception";
    } catch (const std::runtime_error& err) {
        EXPECT_NE(std::string(err.what()).find("Prefabs/Missing"), std::string::npos);
    }
}

struct SeesPosition : Component {
    // Starts at a value unlike the position asked for, so an Awake that never ran fails the
    // comparison.
    Vec3 atAwake{-1};
    void Awake() override { atAwake = transform().position(); }
};

// Awake must not run while the builder is still adding components. Instantiate first builds the
// tree, then places its root, and then wakes it, so Awake already reads (1, 2, 3).
TEST(Prefabs, InstantiatePlacesBeforeAwake) {
    Engine e;
    e.RegisterPrefab("Prefabs/Thing", [](Engine& en) {
        GameObject* root = en.CreateObject("Thing");
        root->AddComponent<SeesPosition>();
        en.CreateObject("Part")->transform().SetParent(&root->transform());
        return root;
    });
    GameObject* a = e.Instantiate("Prefabs/Thing", Vec3(1, 2, 3), Euler(0, 90, 0));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetComponent<SeesPosition>()->atAwake, Vec3(1, 2, 3));
    EXPECT_NEAR(a->transform().eulerAngles().y, 90.f, 1e-3f);
    EXPECT_EQ(a->transform().childCount(), 1);
    GameObject* b = e.Instantiate("Prefabs/Thing");
    EXPECT_NE(a, b) << "every instance is its own tree";
}

}  // namespace
}  // namespace vt
