#pragma once
// A small world for physics tests: an engine with the physics module, a
// floor, helpers to place boxes and actors, and a component that writes down
// every trigger and collision hook it receives.

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"

namespace vt::test {

struct EventLog : Component {
    std::vector<std::string>* log = nullptr;
    void Say(const char* what, const GameObject& other) {
        if (log) log->push_back(gameObject().name() + ":" + what + ":" + other.name());
    }
    void OnTriggerEnter(Collider& c) override { Say("Enter", c.gameObject()); }
    void OnTriggerStay(Collider& c) override { Say("Stay", c.gameObject()); }
    void OnTriggerExit(Collider& c) override { Say("Exit", c.gameObject()); }
    void OnCollisionEnter(const Collision& c) override { Say("CollisionEnter", *c.gameObject); }
    void OnCollisionExit(const Collision& c) override { Say("CollisionExit", *c.gameObject); }
};

class PhysicsFixture {
public:
    PhysicsFixture() : world(engine.EmplaceModule<PhysicsWorld>(engine)) {}

    // One fixed step (and one frame).
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) engine.Frame(engine.time().fixedDeltaTime);
    }

    GameObject* Box(const std::string& name, Vec3 center, Vec3 size, bool trigger = false, int layer = 0,
                    float yawDegrees = 0.f) {
        GameObject* o = engine.CreateObject(name);
        o->transform().SetPosition(center);
        o->transform().SetEulerAngles(Vec3(0, yawDegrees, 0));
        o->SetLayer(layer);
        auto* b = o->AddComponent<BoxCollider>();
        b->size = size;
        b->isTrigger = trigger;
        return o;
    }

    // A standing actor as the game has it: capsule radius 0.3, height 0.9,
    // the object's position at the capsule's centre.
    GameObject* Actor(const std::string& name, Vec3 pos, bool kinematic = false, int constraints = kFreezeRotation,
                      int layer = 0) {
        GameObject* o = engine.CreateObject(name);
        o->transform().SetPosition(pos);
        o->SetLayer(layer);
        auto* rb = o->AddComponent<Rigidbody>();
        rb->isKinematic = kinematic;
        rb->constraints = constraints;
        auto* cap = o->AddComponent<CapsuleCollider>();
        cap->radius = 0.3f;
        cap->height = 0.9f;
        return o;
    }

    GameObject* Floor(float half = 20.f) { return Box("Floor", Vec3(0, -0.1f, 0), Vec3(2 * half, 0.2f, 2 * half)); }

    EventLog* Listen(GameObject* o) {
        auto* l = o->AddComponent<EventLog>();
        l->log = &log;
        return l;
    }

    std::vector<std::string> log;  // before the engine: its teardown still reports exits
    Engine engine;
    PhysicsWorld& world;
};

}  // namespace vt::test
