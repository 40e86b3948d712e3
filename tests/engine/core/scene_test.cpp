#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace vt {
namespace {

struct Marker : Component {
    int* destroyed = nullptr;
    void OnDestroy() override { if (destroyed) ++*destroyed; }
};

// Two scenes, each with one named object; "B" also has a child.
void RegisterScenes(Engine& e) {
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
    e.Frame(1.f / 60);
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.f);
    EXPECT_EQ(e.activeSceneName(), "B");
    EXPECT_EQ(e.Find("inA"), nullptr);
    EXPECT_NE(e.Find("inB"), nullptr);
    EXPECT_NE(e.Find("childOfB"), nullptr);
}

TEST(Scenes, SurvivorsKeepLivingAcrossLoads) {
    int destroyed = 0;
    Engine e;
    RegisterScenes(e);
    e.LoadScene("A");
    GameObject* keeper = e.CreateObject("keeper");
    keeper->AddComponent<Marker>()->destroyed = &destroyed;
    GameObject* keeperChild = e.CreateObject("keeperChild");
    keeperChild->transform().SetParent(&keeper->transform());
    e.DontDestroyOnLoad(keeper);
    GameObject* doomed = e.CreateObject("doomed");
    doomed->AddComponent<Marker>()->destroyed = &destroyed;
    Ref<GameObject> keeperRef(keeper), childRef(keeperChild), doomedRef(doomed);

    e.LoadScene("B");
    EXPECT_TRUE(keeperRef);
    EXPECT_TRUE(childRef) << "a survivor's children go with it";
    EXPECT_FALSE(doomedRef);
    EXPECT_EQ(destroyed, 1);
    auto op = e.LoadSceneAsync("Empty");
    for (int i = 0; i < 10 && !op->isDone(); ++i) e.Frame(1.f / 60);
    ASSERT_TRUE(op->isDone());
    EXPECT_TRUE(keeperRef);
    EXPECT_EQ(e.Find("inB"), nullptr);
    EXPECT_EQ(e.activeSceneName(), "Empty");
}

struct LoadsInUpdate : Component {
    std::vector<std::string>* log = nullptr;
    void Update() override {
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
            r->other = "r" + std::to_string(199 - i);
            r->seen = &seen;
        }
        en.DontDestroyOnLoad(en.CreateObject("keeper"));
    });
    e.LoadScene("Many");
    e.LoadScene("Empty");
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
    EXPECT_THROW(e.LoadSceneAsync("Nope"), std::runtime_error);
    try {
        e.Instantiate("Prefabs/Missing");
        FAIL() << "no exception";
    } catch (const std::runtime_error& err) {
        EXPECT_NE(std::string(err.what()).find("Prefabs/Missing"), std::string::npos);
    }
}

struct SeesPosition : Component {
    Vec3 atAwake{-1};
    void Awake() override { atAwake = transform().position(); }
};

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
