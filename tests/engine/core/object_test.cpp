#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace vt {
namespace {

void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

struct Plain : Component {};

TEST(Objects, WeakHandlesReadEmptyAfterDestroy) {
    Engine e;
    GameObject* o = e.CreateObject("o");
    auto* c = o->AddComponent<Plain>();
    Ref<GameObject> ro(o);
    Ref<Plain> rc(c);
    Ref<Component> rbase = rc;
    EXPECT_TRUE(ro);
    EXPECT_EQ(rc.get(), c);
    e.Destroy(o);  // outside a frame: right away
    EXPECT_FALSE(ro);
    EXPECT_FALSE(rc);
    EXPECT_FALSE(rbase);
    EXPECT_EQ(rc.get(), nullptr);

    // A destroyed component alone empties its handles; the object stays.
    GameObject* p = e.CreateObject("p");
    Ref<Plain> rp(p->AddComponent<Plain>());
    e.Destroy(rp.get());
    EXPECT_FALSE(rp);
    EXPECT_EQ(p->GetComponent<Plain>(), nullptr);
    EXPECT_TRUE(Ref<GameObject>(p));
}

// Component lookups are remembered per dynamic type; the answers must be
// those of dynamic_cast for bases, interfaces reached through an offset
// (multiple inheritance) and types that are not there, on every object.
struct Shape : Component {};
struct Round : Shape {};
struct Listener {
    virtual ~Listener() = default;
    int heard = 0;
};
struct Ear : Component, Listener {};
struct Speaker : Listener, Shape {};  // the Component part does not start the object

TEST(Objects, GetComponentAnswersAsDynamicCastForEveryType) {
    Engine e;
    GameObject* round = e.CreateObject("round");
    auto* r = round->AddComponent<Round>();
    GameObject* ear = e.CreateObject("ear");
    ear->AddComponent<Plain>();
    auto* el = ear->AddComponent<Ear>();
    GameObject* speaker = e.CreateObject("speaker");
    auto* sp = speaker->AddComponent<Speaker>();
    for (int pass = 0; pass < 2; ++pass) {  // the second pass reads what the first remembered
        EXPECT_EQ(round->GetComponent<Shape>(), r);
        EXPECT_EQ(round->GetComponent<Round>(), r);
        EXPECT_EQ(round->GetComponent<Listener>(), nullptr);
        EXPECT_EQ(ear->GetComponent<Shape>(), nullptr);
        EXPECT_EQ(ear->GetComponent<Listener>(), static_cast<Listener*>(el));
        EXPECT_EQ(ear->GetComponent<Component>(), ear->components()[0].get());
        EXPECT_EQ(speaker->GetComponent<Listener>(), static_cast<Listener*>(sp));
        EXPECT_EQ(speaker->GetComponent<Shape>(), static_cast<Shape*>(sp));
        EXPECT_EQ(speaker->GetComponent<Round>(), nullptr);
    }
    speaker->GetComponent<Listener>()->heard = 3;
    EXPECT_EQ(sp->heard, 3);
    std::vector<Listener*> all;
    ear->GetComponentsInChildren<Listener>(all);
    EXPECT_EQ(all, (std::vector<Listener*>{el}));

    // A handle converted to a base at an offset reads the base, then empty.
    Ref<Speaker> rs(sp);
    Ref<Shape> rshape = rs;
    EXPECT_EQ(rshape.get(), static_cast<Shape*>(sp));
    e.Destroy(speaker);
    EXPECT_FALSE(rshape);
    EXPECT_FALSE(rs);
}

TEST(Objects, CompareTagTakesLiteralsAndStrings) {
    Engine e;
    GameObject* o = e.CreateObject("o");
    auto* c = o->AddComponent<Plain>();
    o->SetTag("SeekerScope");
    EXPECT_TRUE(o->CompareTag("SeekerScope"));
    EXPECT_TRUE(c->CompareTag(std::string("SeekerScope")));
    EXPECT_FALSE(c->CompareTag("Seeker"));
    EXPECT_FALSE(o->CompareTag(static_cast<const char*>(nullptr)));
}

TEST(Objects, FindLooksAtActiveObjectsOnly) {
    Engine e;
    GameObject* a = e.CreateObject("Player");
    a->SetTag("Hider");
    GameObject* b = e.CreateObject("Other");
    b->SetTag("Hider");
    GameObject* c = e.CreateObject("Third");
    c->SetTag("Hider");
    EXPECT_EQ(e.Find("Player"), a);
    EXPECT_EQ(e.FindAllWithTag("Hider"), (std::vector<GameObject*>{a, b, c}));

    b->SetActive(false);
    GameObject* parent = e.CreateObject("Parent");
    c->transform().SetParent(&parent->transform());
    parent->SetActive(false);  // inactive in hierarchy through its parent
    EXPECT_EQ(e.FindAllWithTag("Hider"), (std::vector<GameObject*>{a}));
    EXPECT_EQ(e.Find("Third"), nullptr);
    EXPECT_EQ(e.Find("Other"), nullptr);
    a->SetActive(false);
    EXPECT_EQ(e.FindWithTag("Hider"), nullptr);
    EXPECT_EQ(e.Find("player"), nullptr) << "names match exactly";
}

TEST(Objects, ParentingKeepsWorldOrLocal) {
    Engine e;
    GameObject* parent = e.CreateObject("parent");
    parent->transform().SetPosition(Vec3(10, 0, 0));
    parent->transform().SetEulerAngles(Vec3(0, 90, 0));
    parent->transform().SetLocalScale(Vec3(2));
    GameObject* child = e.CreateObject("child");
    child->transform().SetPosition(Vec3(1, 2, 3));

    child->transform().SetParent(&parent->transform(), true);
    ExpectNear(child->transform().position(), Vec3(1, 2, 3));
    ExpectNear(child->transform().lossyScale(), Vec3(1));
    EXPECT_EQ(parent->transform().GetChild(0), &child->transform());

    GameObject* other = e.CreateObject("other");
    other->transform().SetLocalPosition(Vec3(0, 0, 1));
    other->transform().SetParent(&parent->transform(), false);
    // Local (0,0,1) under a parent turned 90 degrees about y, scaled 2: +X by 2.
    ExpectNear(other->transform().position(), Vec3(12, 0, 0));
    EXPECT_EQ(parent->transform().childCount(), 2);
    EXPECT_EQ(parent->transform().Find("other"), &other->transform());
}

TEST(Objects, EulerAnglesFollowTheEditorConvention) {
    // +Z forward, +X right, +Y up; (60, 0, 0) looks forward and down.
    const Quat q = Euler(60, 0, 0);
    const Vec3 f = q * Vec3(0, 0, 1);
    EXPECT_GT(f.z, 0.f);
    EXPECT_LT(f.y, 0.f);
    const Vec3 yaw = Euler(0, 90, 0) * Vec3(0, 0, 1);
    ExpectNear(yaw, Vec3(1, 0, 0));
    const Vec3 back = EulerAngles(Euler(30, 200, 10));
    ExpectNear(Euler(back) * Vec3(0, 0, 1), Euler(30, 200, 10) * Vec3(0, 0, 1));
}

}  // namespace
}  // namespace vt
