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

TEST(Lifecycle, FirstFrameRunsHooksInEngineOrder) {
    Engine e;
    std::vector<std::string> log;
    e.BeginBuild();
    auto* r = e.CreateObject("a")->AddComponent<Recorder>();
    r->log = &log;  // wired before Awake, as a scene builder would
    r->id = "a";
    e.EndBuild();
    e.Frame(0.02f);
    EXPECT_EQ(log, (std::vector<std::string>{"a:Awake", "a:OnEnable", "a:Start", "a:FixedUpdate", "a:Update",
                                             "a:LateUpdate"}));
    log.clear();
    e.Destroy(&r->gameObject());
    EXPECT_EQ(log, (std::vector<std::string>{"a:OnDisable", "a:OnDestroy"}));
}

}  // namespace
}  // namespace vt
