#pragma once
// Rigid bodies, colliders, trigger and contact events, and ray queries.
//
// The physics world is an EngineModule (`PhysicsWorld`). Each fixed step,
// after every component's FixedUpdate, it
//   1. reads every collider's world placement from its transform (the
//      transform is the truth: moving an object by its transform is how
//      actors walk);
//   2. integrates the velocity (and gravity) of dynamic bodies on their free
//      axes;
//   3. pushes dynamic bodies out of solid colliders (static geometry,
//      kinematic bodies, other bodies) along their free axes, so a body moved
//      into a wall ends outside it; triggers never push and are never pushed;
//   4. finds this step's overlaps and contacts and turns them into events:
//      exits first, then enters, then stays; trigger events before collision
//      events; each list in ascending order of the pair's collider ids
//      (creation order), so runs are reproducible.
//
// Who gets an event. A pair (a, b) is reported to every component of a's
// object (disabled ones too, so a handler can switch its component back
// on) and, when a belongs to a body on another object (a scope on a child
// of an actor), to every component of that body's object; then the same for
// b. A component receives the other collider. Colliders of one body never
// pair with each other. A trigger pair needs a body on at least one side
// (static zones see bodies, not walls); a collision pair needs a dynamic
// (non-kinematic) body on at least one side. Trigger-versus-trigger pairs are
// reported like any trigger pair.
//
// Objects waiting for a deferred destroy, inactive objects and the objects
// of a scene being unloaded receive nothing, and pairs with a collider on a
// doomed object are not reported (a coin taken once is not taken twice in
// the same step).
//
// Trigger events: Enter on the first step of an overlap, Stay on every step
// it lasts (the first one included, after Enter), Exit once it ends. A
// collider that is disabled, deactivated or destroyed ends its overlaps and
// contacts at once: Exit events go out synchronously to the other side (and
// to its own side while that object is still active). Turning a trigger
// solid (or back) shows at the next step: the old kind of pair ends with an
// Exit and the new kind begins in that same step.
//
// Constraint bits (Rigidbody::constraints): freeze position x 2, y 4, z 8,
// rotation x 16, y 32, z 64. The world never rotates bodies, so the rotation
// bits are kept for the game's bookkeeping only. Frozen position axes are
// never changed by velocity or by push-out; the transform can always be set.
//
// Size follows scale: a box's size is multiplied per axis by the object's
// lossy scale; a sphere's radius by the largest absolute scale component; a
// capsule's radius by the larger of the two cross-axis components and its
// height by the axis component.
//
// Rays never hit triggers, and never hit a collider that contains the ray's
// origin (an actor's own capsule does not block its own sight).
//
// Access: `PhysicsWorld::Get(engine)` returns the engine's physics module,
// creating it on first use. The app should add it at start-up
// (`engine.EmplaceModule<PhysicsWorld>(engine)`) so that its place among the
// modules is fixed before any frame runs. Components find it themselves.
//
// Pointers in hits and events are valid for the current frame only; keep a
// Ref<T> to hold on to something.

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace vt {

class PhysicsWorld;
class Rigidbody;

// Bit of one layer in a layer mask.
constexpr int LayerBit(int layer) { return static_cast<int>(1u << static_cast<unsigned>(layer)); }
// Layers a ray hits by default: every layer but 2 (kept for "ignore rays").
constexpr int kDefaultRaycastLayers = ~LayerBit(2);
// Every layer.
constexpr int kAllLayers = -1;

// Rigidbody constraint bits and the three combinations the game uses.
enum RigidbodyConstraints : int {
    kFreezeNone = 0,
    kFreezePositionX = 2,
    kFreezePositionY = 4,
    kFreezePositionZ = 8,
    kFreezeRotationX = 16,
    kFreezeRotationY = 32,
    kFreezeRotationZ = 64,
    kFreezePosition = 14,
    kFreezeRotation = 112,                   // position free
    kFreezeAll = 126,
    kFreezeAllButPositionY = 122,            // lets a body settle vertically
};

// World-space axis-aligned box.
struct Bounds {
    Vec3 center{0};
    Vec3 extents{0};  // half size
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    Vec3 size() const { return extents * 2.f; }
    bool Contains(const Vec3& p) const;
    bool Intersects(const Bounds& o) const;
};

// A body: makes the colliders on its object and on its children (those
// without a body of their own) one moving thing, and gives it velocity and
// gravity. Kinematic bodies are moved only by their transform (or a
// navigation agent) and push dynamic bodies without being pushed.
class Rigidbody : public Component {
public:
    int constraints = kFreezeNone;  // RigidbodyConstraints bits
    bool isKinematic = false;
    bool useGravity = true;
    float mass = 1.f;               // kg; only compared between two dynamic bodies

    // Linear velocity in units per second, world space.
    Vec3 velocity() const { return velocity_; }
    // Sets the velocity; components on frozen axes are dropped at the next step.
    void SetVelocity(const Vec3& v) { velocity_ = v; }
    // True when position axis (0 x, 1 y, 2 z) is frozen.
    bool IsPositionFrozen(int axis) const { return (constraints & (2 << axis)) != 0; }

    Rigidbody();
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend class Collider;
    Vec3 velocity_{0};
    uint64_t id_;
    bool registered_ = false;
};

// Base of every collider. Its world shape follows the object's transform
// each fixed step; change isTrigger and the shape fields at any time.
class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    bool isTrigger = false;
    Vec3 center{0};  // local space, scaled with the object

    // The body this collider moves with: the nearest Rigidbody on its object
    // or an ancestor, or nullptr for static geometry.
    Rigidbody* attachedRigidbody() const;
    // World-space bounding box of the current shape (computed now).
    Bounds bounds() const;
    // World position of the shape's centre (computed now).
    Vec3 worldCenter() const;
    // The point of this collider nearest to a world point (the point itself
    // when inside).
    Vec3 ClosestPoint(const Vec3& worldPoint) const;
    // Id in creation order; the ordering key of events.
    uint64_t id() const { return id_; }

    void OnEnable() override;
    void OnDisable() override;

    enum class Kind { Box, Sphere, Capsule };
    virtual Kind kind() const = 0;

private:
    friend class PhysicsWorld;
    uint64_t id_;
    int slot_ = -1;                 // index in the world's collider table while enabled
    PhysicsWorld* world_ = nullptr;  // the world it is registered with
};

// A box of `size` (local units) around `center`.
class BoxCollider : public Collider {
public:
    Vec3 size{1};
    Kind kind() const override { return Kind::Box; }
};

// A ball of `radius` around `center`.
class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    Kind kind() const override { return Kind::Sphere; }
};

// A capsule along local axis `direction` (0 x, 1 y, 2 z); `height` is the
// full length including both caps (never shorter than 2 × radius).
class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.f;
    int direction = 1;
    Kind kind() const override { return Kind::Capsule; }
};

// A solid contact as the two sides of OnCollisionEnter/Exit see it.
struct Collision {
    Collider* collider = nullptr;      // the other collider
    GameObject* gameObject = nullptr;  // the other collider's object
    Rigidbody* rigidbody = nullptr;    // the other side's body, if any
    Vec3 point{0};                     // world space, on the contact
    Vec3 normal{0};                    // world space, from the other side toward this one
};

// The first thing a ray meets.
struct RaycastHit {
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;  // the collider's object
    Rigidbody* rigidbody = nullptr;
    Vec3 point{0};                     // world space
    Vec3 normal{0};                    // world space, out of the surface hit
    float distance = 0.f;              // units from the origin
};

// A horizontal fan of rays from one point: ray i runs along
// (cos θi, 0, sin θi) with θi = startAngle + i × stepAngle (radians).
struct RayFan {
    Vec3 origin{0};                  // world space
    float startAngle = 0.f;          // radians
    float stepAngle = 0.f;           // radians
    int count = 0;
    float maxDistance = std::numeric_limits<float>::infinity();
    int layerMask = kDefaultRaycastLayers;  // layers a ray can hit
    int blankMask = 0;               // a first hit on one of these layers reads as "no hit"
};

// One trigger or contact event of a step (data; dispatched by the world).
struct PhysicsEvent {
    enum Type : uint8_t { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter, CollisionExit };
    Type type;
    Ref<Collider> a, b;  // a.id < b.id
    Vec3 point{0};
    Vec3 normal{0};      // from b toward a
};

class PhysicsWorld : public EngineModule {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;

    // The engine's physics module, created on first use.
    static PhysicsWorld& Get(Engine& engine);

    // Gravity in units per second squared.
    Vec3 gravity{0, -9.81f, 0};
    // Solid shapes closer than this count as touching (units).
    float contactOffset = 0.01f;

    // The first non-trigger collider on a layer in layerMask along the ray,
    // within maxDistance (units); direction need not be unit length.
    std::optional<RaycastHit> Raycast(const Vec3& origin, const Vec3& direction,
                                      float maxDistance = std::numeric_limits<float>::infinity(),
                                      int layerMask = kDefaultRaycastLayers);
    // Casts a whole fan (same hit rules as Raycast) and writes, per ray, the
    // hit distance in units or -1 for no hit (or a first hit on blankMask).
    // `out` must hold fan.count floats. Allocates nothing once warmed up;
    // cuts every solid by the fan's plane once and tests it only on the rays
    // whose directions can meet it, nearest solids first.
    void RaycastFan(const RayFan& fan, std::span<float> out);
    // Every enabled collider (triggers included when withTriggers) on a layer
    // in layerMask that overlaps the ball; sorted by id. Returns the count.
    int OverlapSphere(const Vec3& center, float radius, std::vector<Collider*>& out,
                      int layerMask = kAllLayers, bool withTriggers = false);

    // While a trigger or collision hook runs: the receiving side's own
    // collider (nullptr otherwise). An actor hears both its body and its
    // child scope; this tells it which of them touched.
    Collider* eventSelf() const { return eventSelf_; }

    void FixedStep(float dt) override;
    void SceneUnloading(int sceneId) override;

    struct Impl;

private:
    friend class Collider;
    friend class Rigidbody;
    void Register(Collider* c);
    void Unregister(Collider* c, bool notify = true);
    void BodyChanged(Rigidbody* b, bool joined);
    void Dispatch(const PhysicsEvent& ev);
    template <class GetA, class GetB>
    void Dispatch(PhysicsEvent::Type type, const Vec3& point, const Vec3& normal, GetA&& getA, GetB&& getB);
    template <PhysicsEvent::Type T, class GetA, class GetB>
    void DispatchAs(const Vec3& point, const Vec3& normal, GetA& getA, GetB& getB);

    Engine& engine_;
    std::unique_ptr<Impl> impl_;
    Collider* eventSelf_ = nullptr;
};

}  // namespace vt
