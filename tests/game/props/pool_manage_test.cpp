// The object pool's hand-out order, reuse and Clear, and the timed return.

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "game/props/PoolManage.h"
#include "game/props/Reclaim.h"

namespace vt {
namespace {

class Pool : public ::testing::Test {
protected:
    Pool() {
        // The template counts its own calls, which lets a test tell a newly built object from a
        // reused one.
        engine.RegisterPrefab("Prefabs/Effect/Test", [this](Engine& e) {
            ++built;
            GameObject* o = e.CreateObject("TestEffect");
            o->AddComponent<Reclaim>();
            return o;
        });
        engine.BeginBuild();
        pool = engine.CreateObject("PoolManage")->AddComponent<PoolManage>();
        engine.EndBuild();
    }
    void Run(float seconds) {
        for (int i = 0, n = static_cast<int>(seconds * 60.f + 0.5f); i < n; ++i) engine.Frame(1.f / 60.f);
    }
    Engine engine;
    PoolManage* pool = nullptr;
    int built = 0;
};

// The instance is looked up by engine, and the holder must already exist once the build in the
// constructor has closed.
TEST_F(Pool, MakesAHolderAndRegistersItself) {
    EXPECT_EQ(PoolManage::instance.Of(engine), pool);
    ASSERT_TRUE(pool->m_FatherObject);
    EXPECT_EQ(pool->m_FatherObject->name(), "PoolFather");
}

TEST_F(Pool, HandsOutTheReturnedObjectAgainActiveAndUnparented) {
    GameObject* a = pool->GetObj("Prefabs/Effect/Test");
    EXPECT_EQ(built, 1);
    // The template calls it "TestEffect", so GetObj must have renamed it. Returning an object
    // under its own name relies on this, since the name is then the key of its list.
    EXPECT_EQ(a->name(), "Prefabs/Effect/Test") << "named after its key";
    pool->PushObj(a->name(), a);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(a->transform().parent(), &pool->m_FatherObject->transform());

    GameObject* again = pool->GetObj("Prefabs/Effect/Test");
    EXPECT_EQ(again, a);
    EXPECT_EQ(built, 1);
    EXPECT_TRUE(again->activeSelf());
    EXPECT_EQ(again->transform().parent(), nullptr);
}

TEST_F(Pool, OldestIdleObjectGoesOutFirst) {
    GameObject* a = pool->GetObj("Prefabs/Effect/Test");
    GameObject* b = pool->GetObj("Prefabs/Effect/Test");
    ASSERT_NE(a, b);
    // Returned in the opposite order to their creation, so the test tells first returned, first
    // out from both creation order and last in, first out.
    pool->PushObj(b->name(), b);
    pool->PushObj(a->name(), a);
    EXPECT_EQ(pool->GetObj("Prefabs/Effect/Test"), b);
    EXPECT_EQ(pool->GetObj("Prefabs/Effect/Test"), a);
    EXPECT_EQ(built, 2);
}

TEST_F(Pool, ClearForgetsIdleObjectsWhichStayUnderTheHolder) {
    GameObject* a = pool->GetObj("Prefabs/Effect/Test");
    pool->PushObj(a->name(), a);
    // Clear empties the lists but destroys nothing: the old object stays a child of the holder,
    // and the next request has to build a second one.
    pool->Clear();
    GameObject* fresh = pool->GetObj("Prefabs/Effect/Test");
    EXPECT_NE(fresh, a);
    EXPECT_EQ(built, 2);
    EXPECT_EQ(a->transform().parent(), &pool->m_FatherObject->transform());
}

TEST_F(Pool, AMissingTemplateFailsThatCallAloneWithAMessage) {
    // The failure shows in two ways, a null result and a message on stderr that quotes the missing
    // key. The capture is closed before the checks run.
    testing::internal::CaptureStderr();
    EXPECT_EQ(pool->GetObj("Prefabs/Effect/Missing"), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("\"Prefabs/Effect/Missing\""), std::string::npos) << err;
    EXPECT_NE(pool->GetObj("Prefabs/Effect/Test"), nullptr) << "the pool goes on";
}

TEST_F(Pool, ASecondEngineHasItsOwnPoolAndEffectsGoBackToTheirOwn) {
    Engine other;
    other.RegisterPrefab("Prefabs/Effect/Test", [](Engine& e) {
        GameObject* o = e.CreateObject("OtherEffect");
        o->AddComponent<Reclaim>();
        return o;
    });
    other.BeginBuild();
    PoolManage* otherPool = other.CreateObject("PoolManage")->AddComponent<PoolManage>();
    other.EndBuild();
    EXPECT_EQ(PoolManage::instance.Of(engine), pool);
    EXPECT_EQ(PoolManage::instance.Of(other), otherPool);

    GameObject* mine = pool->GetObj("Prefabs/Effect/Test");
    GameObject* theirs = otherPool->GetObj("Prefabs/Effect/Test");
    // Each effect has to find the pool of the engine it lives in. With one pool shared by all
    // engines, both would land in the same list.
    mine->GetComponent<Reclaim>()->ReclaimGameobject();
    theirs->GetComponent<Reclaim>()->ReclaimGameobject();
    // 70 frames are about 1.17 s, enough for the timed return, which comes between 0.9 and 1.1 s.
    for (int i = 0; i < 70; ++i) {  // both engines' frames, interleaved
        engine.Frame(1.f / 60.f);
        other.Frame(1.f / 60.f);
    }
    // One idle object on each side; a mix-up would show as two in one pool and none in the other.
    EXPECT_EQ(pool->pooldic["Prefabs/Effect/Test"].size(), 1u);
    EXPECT_EQ(otherPool->pooldic["Prefabs/Effect/Test"].size(), 1u);
    EXPECT_EQ(pool->GetObj("Prefabs/Effect/Test"), mine);
    EXPECT_EQ(otherPool->GetObj("Prefabs/Effect/Test"), theirs);
}

TEST_F(Pool, ReclaimReturnsTheEffectAfterItsTime) {
    GameObject* fx = pool->GetObj("Prefabs/Effect/Test");
    fx->GetComponent<Reclaim>()->ReclaimGameobject();
    // 54 frames here and 12 more below bracket the return: still out at 0.9 s, back by 1.1 s.
    Run(0.9f);
    EXPECT_TRUE(fx->activeSelf());
    Run(0.2f);
    EXPECT_FALSE(fx->activeSelf());
    EXPECT_EQ(pool->GetObj("Prefabs/Effect/Test"), fx);
}

}  // namespace
}  // namespace vt
