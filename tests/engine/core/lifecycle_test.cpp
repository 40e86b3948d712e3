/*
 * Drives an Engine frame by frame and checks which lifecycle calls it makes and in what order.
 * Small components and a module append strings to a vector owned by the test, which is compared as
 * a whole, so an extra, missing or swapped call fails. Clearing it between stages limits each
 * comparison to one stage. A component added inside BeginBuild and EndBuild can be wired before it
 * wakes; outside such a batch it wakes during AddComponent, before its log is set. The tests of
 * module lookup and delayed destruction check pointers and weak handles instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/schedule/schedule.h"

namespace vt {
namespace {

struct Recorder : Component {
    std::vector<std::string>* log = nullptr;
    std::string id;
    // The null check matters for a recorder added outside a build batch: its Awake and OnEnable
    // run before the log is wired and pass unrecorded.
    void Say(const char* what) { if (log) log->push_back(id + ":" + what); }
    void Awake() override { Say("Awake"); }
    void OnEnable() override { Say("OnEnable"); }
    void Start() override { Say("Start"); }
    void FixedUpdate() override { Say("FixedUpdate"); }
    void Update() override { Say("Update"); }
    void LateUpdate() override { Say("LateUpdate"); }
    void OnDisable() override { Say("OnDisable"); }
    void OnDestroy() override { Say("OnDestroy"); }
};

// Adds to the given object, or to a new one named after the id when none is given. The log is set
// after AddComponent returns, so Awake and OnEnable are recorded only if the caller has a build
// batch open.
Recorder* MakeRecorder(Engine& e, std::vector<std::string>& log, const std::string& id, GameObject* on = nullptr) {
    GameObject* o = on ? on : e.CreateObject(id);
    auto* r = o->AddComponent<Recorder>();
    r->log = &log;
    r->id = id;
    return r;
}

// Logs the frame phases that are not component hooks.
struct PhaseModule : EngineModule {
    std::vector<std::string>* log;
    explicit PhaseModule(std::vector<std::string>* l) : log(l) {}
    void FixedStep(float) override { log->push_back("module:FixedStep"); }
    void Update(float, float) override { log->push_back("module:Update"); }
    void LateUpdate(float, float) override { log->push_back("module:LateUpdate"); }
    void Render() override { log->push_back("module:Render"); }
};

struct PhaseProbe : Component {
    std::vector<std::string>* log = nullptr;
    // Called between frames, once the component has started, so that the delayed call and both
    // routines come due in the one frame under test.
    void Arm() {
        Invoke(&PhaseProbe::Delayed, 0.01f);
        StartCoroutine(Frames());
        StartCoroutine(Ends());
    }
    // The hooks here use the log without a null check, so it must be set before the first frame.
    void Update() override { log->push_back("Update"); }
    void LateUpdate() override { log->push_back("LateUpdate"); }
    void OnDestroy() override { log->push_back("OnDestroy"); }
    void Delayed() { log->push_back("delayed call"); }
    Routine Frames() {
        co_await NextFrame{};
        log->push_back("routine NextFrame");
    }
    Routine Ends() {
        co_await EndOfFrame{};
        log->push_back("routine EndOfFrame");
        // Asked for during a frame, the destroy waits until the frame's end, which makes OnDestroy
        // the very last entry.
        engine().Destroy(&gameObject());
    }
};

TEST(Lifecycle, FirstFrameRunsHooksInEngineOrder) {
    std::vector<std::string> log;  // outlives the engine, whose teardown still logs
    Engine e;
    e.BeginBuild();
    auto* r = e.CreateObject("a")->AddComponent<Recorder>();
    r->log = &log;  // wired before Awake, as a scene builder would
    r->id = "a";
    e.EndBuild();
    // This step is long enough for exactly one FixedUpdate, which runs after Start and before
    // Update.
    e.Frame(0.02f);
    EXPECT_EQ(log, (std::vector<std::string>{"a:Awake", "a:OnEnable", "a:Start", "a:FixedUpdate", "a:Update",
                                             "a:LateUpdate"}));
    log.clear();
    // Outside a frame the destroy happens at once, so both hooks are logged by the time the call
    // returns and the pointer must not be used again.
    e.Destroy(&r->gameObject());
    EXPECT_EQ(log, (std::vector<std::string>{"a:OnDisable", "a:OnDestroy"}));
}

TEST(Lifecycle, FramePhasesRunInDocumentedOrder) {
    std::vector<std::string> log;  // outlives the engine, whose teardown still logs
    Engine e;
    e.EmplaceModule<PhaseModule>(&log);
    auto* p = e.CreateObject("p")->AddComponent<PhaseProbe>();
    p->log = &log;
    e.Frame(0.f);  // Start; no fixed step at dt 0
    log.clear();
    p->Arm();
    e.Frame(0.02f);
    // Within Update and LateUpdate the components go before the module. The delayed call and the
    // NextFrame routine fall between those two phases, and EndOfFrame comes after rendering.
    const std::vector<std::string> want = {
        "module:FixedStep", "Update", "module:Update", "delayed call", "routine NextFrame",
        "LateUpdate", "module:LateUpdate", "module:Render", "routine EndOfFrame", "OnDestroy"};
    EXPECT_EQ(log, want);
}

// Per-frame hooks run only where a class overrides them, but every override
// counts: one inherited from a base class, one added by a later subclass.
struct UpdatesOnly : Component {
    std::vector<std::string>* log = nullptr;
    std::string id;
    void Update() override { log->push_back(id + ":Update"); }
};
// Inherits Update and adds LateUpdate, so it must be called in both phases.
struct AlsoLate : UpdatesOnly {
    void LateUpdate() override { log->push_back(id + ":LateUpdate"); }
};
// Overrides no hook. Created between two that do, it must not disturb their order.
struct Silent : Component {};

TEST(Lifecycle, OverriddenHooksRunInCreationOrder) {
    std::vector<std::string> log;  // outlives the engine, whose teardown still logs
    Engine e;
    auto* a = e.CreateObject("a")->AddComponent<AlsoLate>();
    a->log = &log, a->id = "a";
    e.CreateObject("quiet")->AddComponent<Silent>();
    auto* b = e.CreateObject("b")->AddComponent<UpdatesOnly>();
    b->log = &log, b->id = "b";
    MakeRecorder(e, log, "c");
    e.Frame(0.f);
    log.clear();
    e.Frame(0.02f);
    // Each phase runs through all its components before the next begins, which is why c's
    // FixedUpdate precedes a's Update although a was created first. There is no LateUpdate from b,
    // whose class does not override it.
    EXPECT_EQ(log, (std::vector<std::string>{"c:FixedUpdate", "a:Update", "b:Update", "c:Update", "a:LateUpdate",
                                             "c:LateUpdate"}));
    // Destroying one compacts the lists; the others keep their order.
    e.Destroy(&b->gameObject());
    // Created after b is gone, d must join at the end of the order, not in the place b left.
    auto* d = e.CreateObject("d")->AddComponent<UpdatesOnly>();
    d->log = &log, d->id = "d";
    e.Frame(0.f);  // d starts
    log.clear();
    e.Frame(0.f);
    // No FixedUpdate from c this time, because a frame of zero length takes no fixed step.
    EXPECT_EQ(log, (std::vector<std::string>{"a:Update", "c:Update", "d:Update", "a:LateUpdate", "c:LateUpdate"}));
}

struct Tagged : EngineModule {};
struct OtherTagged : EngineModule {};

TEST(Lifecycle, ModuleLookupFollowsAddAndRemove) {
    Engine e;
    EXPECT_EQ(e.GetModule<Tagged>(), nullptr);  // a remembered "none"
    Tagged& t = e.EmplaceModule<Tagged>();
    EXPECT_EQ(e.GetModule<Tagged>(), &t);
    EXPECT_EQ(e.GetModule<OtherTagged>(), nullptr);
    // Both removing and adding must refresh what lookups have remembered. The module itself
    // survives its removal, as the same object is added back below.
    e.RemoveModule(&t);
    EXPECT_EQ(e.GetModule<Tagged>(), nullptr);
    e.AddModule(&t);
    EXPECT_EQ(e.GetModule<Tagged>(), &t);
    // Asks twice for the base type, so an answer that is remembered must agree with the one first
    // found.
    EXPECT_EQ(e.GetModule<EngineModule>(), e.GetModule<EngineModule>());
}

TEST(Lifecycle, BuildBatchWakesAfterWiringInCreationOrder) {
    std::vector<std::string> log;  // outlives the engine, whose teardown still logs
    Engine e;
    e.BeginBuild();
    MakeRecorder(e, log, "a");
    MakeRecorder(e, log, "b");
    EXPECT_TRUE(log.empty()) << "nothing wakes before EndBuild";
    e.EndBuild();
    // Each component gets Awake and OnEnable together before the next one wakes, so a's OnEnable
    // cannot count on b's Awake having run.
    EXPECT_EQ(log, (std::vector<std::string>{"a:Awake", "a:OnEnable", "b:Awake", "b:OnEnable"}));
}

TEST(Lifecycle, InactiveObjectWakesOnlyWhenActivated) {
    std::vector<std::string> log;  // outlives the engine, whose teardown still logs
    Engine e;
    e.BeginBuild();
    GameObject* o = e.CreateObject("a");
    // Set inactive before the recorder is added and before the batch ends, so nothing is due to
    // wake when it closes.
    o->SetActive(false);
    MakeRecorder(e, log, "a", o);
    e.EndBuild();
    e.Frame(0.02f);
    EXPECT_TRUE(log.empty());
    o->SetActive(true);
    e.Frame(0.02f);
    EXPECT_EQ(log, (std::vector<std::string>{"a:Awake", "a:OnEnable", "a:Start", "a:FixedUpdate", "a:Update",
                                             "a:LateUpdate"}));
    log.clear();
    o->SetActive(false);
    e.Frame(0.02f);
    // Going inactive gives one OnDisable, and the frame that follows calls no hook.
    EXPECT_EQ(log, (std::vector<std::string>{"a:OnDisable"}));
    log.clear();
    o->SetActive(true);
    e.Frame(0.02f);
    // Awake and Start run once per life.
    EXPECT_EQ(log, (std::vector<std::string>{"a:OnEnable", "a:FixedUpdate", "a:Update", "a:LateUpdate"}));
}

TEST(Lifecycle, DisabledComponentAwakesButStartsWhenEnabled) {
    std::vector<std::string> log;  // outlives the engine, whose teardown still logs
    Engine e;
    e.BeginBuild();
    auto* r = MakeRecorder(e, log, "a");
    // Awake depends on the object being active, not on the component being enabled. Disabling it
    // here holds back OnEnable and Start only.
    r->SetEnabled(false);
    e.EndBuild();
    e.Frame(0.02f);
    EXPECT_EQ(log, (std::vector<std::string>{"a:Awake"}));
    log.clear();
    r->SetEnabled(true);
    e.Frame(0.02f);
    EXPECT_EQ(log, (std::vector<std::string>{"a:OnEnable", "a:Start", "a:FixedUpdate", "a:Update", "a:LateUpdate"}));
}

struct Spawner : Component {
    std::vector<std::string>* log = nullptr;
    // Without this flag a new child would be spawned on every Update.
    bool done = false;
    void Update() override {
        if (done) return;
        done = true;
        engine().BeginBuild();  // wire the log before Awake
        MakeRecorder(engine(), *log, "child");
        engine().EndBuild();
    }
};

TEST(Lifecycle, ComponentCreatedInUpdateStartsNextFrame) {
    std::vector<std::string> log;  // outlives the engine, whose teardown still logs
    Engine e;
    e.CreateObject("s")->AddComponent<Spawner>()->log = &log;
    e.Frame(0.02f);
    // The child wakes when the batch closes, in the middle of the parent's Update. It gets no
    // LateUpdate in this frame, though that phase is still to come, because it has not started
    // yet.
    EXPECT_EQ(log, (std::vector<std::string>{"child:Awake", "child:OnEnable"}));
    log.clear();
    e.Frame(0.02f);
    EXPECT_EQ(log, (std::vector<std::string>{"child:Start", "child:FixedUpdate", "child:Update", "child:LateUpdate"}));
}

struct SelfDestroyer : Component {
    std::vector<std::string>* log = nullptr;
    void Update() override {
        engine().Destroy(&gameObject());
        // The object can still be used here, because a destroy asked for during a frame only marks
        // it until the frame ends.
        log->push_back(gameObject().destroyRequested() ? "requested" : "not requested");
    }
    void LateUpdate() override { log->push_back("LateUpdate still runs this frame"); }
    void OnDestroy() override { log->push_back("OnDestroy"); }
};

TEST(Lifecycle, DestroyIsDeferredToTheEndOfTheFrame) {
    std::vector<std::string> log;  // outlives the engine, whose teardown still logs
    Engine e;
    GameObject* o = e.CreateObject("d");
    o->AddComponent<SelfDestroyer>()->log = &log;
    // A weak handle, which can be tested after the object is gone, unlike the raw pointer.
    Ref<GameObject> ref(o);
    e.Frame(0.02f);
    EXPECT_EQ(log, (std::vector<std::string>{"requested", "LateUpdate still runs this frame", "OnDestroy"}));
    EXPECT_FALSE(ref);
    EXPECT_EQ(e.Find("d"), nullptr);
}

TEST(Lifecycle, DestroyTakesChildrenAndDisablesBeforeDestroying) {
    std::vector<std::string> log;  // outlives the engine, whose teardown still logs
    Engine e;
    auto* parent = MakeRecorder(e, log, "parent");
    auto* child = MakeRecorder(e, log, "child");
    // Parenting is what makes the child go too; the destroy below names only the parent.
    child->transform().SetParent(&parent->transform());
    Ref<Recorder> childRef(child);
    log.clear();
    e.Destroy(&parent->gameObject());
    // The whole family is disabled before any OnDestroy runs, parent first in both rounds.
    EXPECT_EQ(log, (std::vector<std::string>{"parent:OnDisable", "child:OnDisable", "parent:OnDestroy",
                                             "child:OnDestroy"}));
    EXPECT_FALSE(childRef);
}

TEST(Lifecycle, DelayedDestroyWaitsForScaledTime) {
    Engine e;
    GameObject* o = e.CreateObject("later");
    Ref<GameObject> ref(o);
    e.Destroy(o, 0.1f);
    for (int i = 0; i < 5; ++i) e.Frame(0.0166f);  // 0.083 s
    EXPECT_TRUE(ref);
    e.time().SetTimeScale(0.f);
    // About half a second of real time, well past the 0.1 s delay, so a timer on unscaled time
    // would fire here.
    for (int i = 0; i < 30; ++i) e.Frame(0.0166f);
    EXPECT_TRUE(ref) << "frozen time does not count";
    e.time().SetTimeScale(1.f);
    // Two frames are needed: the first brings the scaled time to 0.0996 s, just short of the
    // delay, and the second to 0.1162 s.
    e.Frame(0.0166f);
    e.Frame(0.0166f);
    EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace vt
