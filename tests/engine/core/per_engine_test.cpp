// Objects kept one per engine behind a static, with two engines alive at
// once, and the hook bits AddComponent records for the frame loop.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/per_engine.h"

namespace vt {
namespace {

// Registers itself as its engine's one, as the game's survivors do.
struct Keeper : Component {
    static PerEngine<Keeper> instance;
    std::string label;
    void Awake() override { instance.Set(engine(), this); }
    void OnDestroy() override { instance.Clear(engine(), this); }
};
PerEngine<Keeper> Keeper::instance;

// Writes down whose Keeper the static gives while its own hooks run.
struct Reader : Component {
    std::vector<std::string>* seen = nullptr;
    void Note() { seen->push_back(Keeper::instance ? Keeper::instance->label : "none"); }
    void Awake() override { Note(); }
    void Update() override { Note(); }
    void OnDestroy() override { Note(); }
};

Keeper* MakeKeeper(Engine& e, const std::string& label) {
    auto* k = e.CreateObject("Keeper")->AddComponent<Keeper>();
    k->label = label;
    return k;
}

Reader* MakeReader(Engine& e, std::vector<std::string>& seen) {
    e.BeginBuild();
    auto* r = e.CreateObject("Reader")->AddComponent<Reader>();
    r->seen = &seen;
    e.EndBuild();
    return r;
}

TEST(PerEngine, TwoEnginesAliveAtOnceEachSeeTheirOwn) {
    std::vector<std::string> seenA, seenB;  // outlive the engines: readers note their OnDestroy
    Engine a;
    Keeper* ka = MakeKeeper(a, "a");
    Engine b;  // now the current one
    EXPECT_EQ(Keeper::instance, nullptr) << "b has none yet";
    Keeper* kb = MakeKeeper(b, "b");
    EXPECT_EQ(Keeper::instance.Of(a), ka);
    EXPECT_EQ(Keeper::instance.Of(b), kb);

    Reader* ra = MakeReader(a, seenA);
    MakeReader(b, seenB);
    for (int i = 0; i < 3; ++i) {  // interleaved frames, as two matches side by side
        a.Frame(1.f / 60);
        b.Frame(1.f / 60);
    }
    EXPECT_EQ(seenA, std::vector<std::string>(4, "a")) << "Awake (b was current) and three Updates";
    EXPECT_EQ(seenB, std::vector<std::string>(4, "b"));

    // A destroy asked for from outside a frame runs with its own engine current.
    a.DestroyImmediate(&ra->gameObject());
    EXPECT_EQ(seenA.back(), "a");
    a.DestroyImmediate(&ka->gameObject());
    EXPECT_EQ(Keeper::instance.Of(a), nullptr);
    EXPECT_EQ(Keeper::instance.Of(b), kb) << "a's teardown leaves b's alone";
}

TEST(PerEngine, SceneLoadsAndTeardownOfAnEngineNotCurrentFindItsOwn) {
    std::vector<std::string> seen;
    auto a = std::make_unique<Engine>();
    a->RegisterScene("S", [&](Engine& e) {
        MakeKeeper(e, "a");
        MakeReader(e, seen);  // wakes after the keeper, while the load runs
    });
    Engine b;
    MakeKeeper(b, "b");
    a->LoadScene("S");
    EXPECT_EQ(seen, std::vector<std::string>{"a"});
    EXPECT_EQ(Keeper::instance->label, "b") << "b is current again after a's load";

    a.reset();  // tears down a's objects (its keeper first), then b is current
    EXPECT_EQ(seen.back(), "none") << "a's reader never sees b's keeper";
    EXPECT_EQ(Engine::Current(), &b);
    ASSERT_NE(Keeper::instance, nullptr);
    EXPECT_EQ(Keeper::instance->label, "b");
}

// Hook bits by class shape: what the frame loop and the physics events skip.
struct NoHooks : Component {
    void Awake() override {}
};
struct UpdateOnly : Component {
    void Update() override {}
};
struct Middle : Component {
    void LateUpdate() override {}
    void OnTriggerEnter(Collider&) override {}
};
struct BelowMiddle : Middle {
    void FixedUpdate() override {}
};
class PrivateUpdate : public Component {
    void Update() override {}  // cannot be named from outside: counted as overridden
};
struct AllPhysics : Component {
    void OnTriggerEnter(Collider&) override {}
    void OnTriggerStay(Collider&) override {}
    void OnTriggerExit(Collider&) override {}
    void OnCollisionEnter(const Collision&) override {}
    void OnCollisionExit(const Collision&) override {}
};

TEST(ComponentHooks, AddComponentRecordsTheHooksTheClassOverrides) {
    Engine e;
    GameObject* o = e.CreateObject("o");
    struct Case {
        const char* what;
        Component* c;
        uint16_t hooks;
    } cases[] = {
        {"none", o->AddComponent<NoHooks>(), 0},
        {"update only", o->AddComponent<UpdateOnly>(), Component::kHookUpdate},
        {"own and inherited from a game base", o->AddComponent<BelowMiddle>(),
         Component::kHookFixedUpdate | Component::kHookLateUpdate | Component::kHookTriggerEnter},
        {"private override", o->AddComponent<PrivateUpdate>(), Component::kHookUpdate},
        {"every physics hook", o->AddComponent<AllPhysics>(), Component::kPhysicsHooks},
    };
    for (const Case& c : cases) EXPECT_EQ(c.c->overriddenHooks(), c.hooks) << c.what;
    EXPECT_EQ(o->componentHooks(), Component::kHookFixedUpdate | Component::kHookUpdate |
                                       Component::kHookLateUpdate | Component::kPhysicsHooks);
    EXPECT_EQ(o->physicsListeners().size(), 2u) << "the two with trigger or collision hooks";
}

}  // namespace
}  // namespace vt
