#include "engine/physics/physics.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include <BulletCollision/CollisionShapes/btConvexShape.h>

#include "engine/physics/internal/fan.h"
#include "engine/physics/internal/shapes.h"

namespace vt {

using phys::WShape;

namespace {

std::atomic<uint64_t> g_nextPhysicsId{1};

// Dimensions a collider's world shape depends on besides its transform.
struct Dims {
    Collider::Kind kind = Collider::Kind::Box;
    Vec3 center{0};
    Vec3 size{0};  // box size, or (radius, height, direction)
    bool operator==(const Dims&) const = default;
};

Dims DimsOf(const Collider& c, Collider::Kind kind) {
    Dims d;
    d.kind = kind;
    d.center = c.center;
    switch (d.kind) {
        case Collider::Kind::Box: d.size = static_cast<const BoxCollider&>(c).size; break;
        case Collider::Kind::Sphere: d.size = Vec3(static_cast<const SphereCollider&>(c).radius, 0, 0); break;
        case Collider::Kind::Capsule: {
            auto& cap = static_cast<const CapsuleCollider&>(c);
            d.size = Vec3(cap.radius, cap.height, static_cast<float>(std::clamp(cap.direction, 0, 2)));
            break;
        }
    }
    return d;
}

Dims DimsOf(const Collider& c) { return DimsOf(c, c.kind()); }

// Into w, which the sync keeps in its table: no shape is copied.
void ComputeShapeInto(WShape& w, const Collider& col, const Dims& d) {
    const Transform& t = col.transform();
    const Vec3 pos = t.position();
    const Quat rot = t.rotation();
    const Vec3 scale = t.lossyScale();
    const Vec3 s = glm::abs(scale);
    w.q = rot;
    w.c = pos + rot * (d.center * scale);
    if (d.kind == Collider::Kind::Box) {
        w.type = WShape::Box;
        w.he = glm::abs(d.size) * s * 0.5f;
    } else if (d.kind == Collider::Kind::Sphere) {
        w.type = WShape::Swept;
        w.r = std::abs(d.size.x) * std::max({s.x, s.y, s.z});
        w.a = w.b = w.c;
    } else {
        w.type = WShape::Swept;
        const int axis = static_cast<int>(d.size.z);
        const float cross = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
        w.r = std::abs(d.size.x) * cross;
        const float half = std::max(0.f, std::abs(d.size.y) * s[axis] * 0.5f - w.r);
        Vec3 local(0);
        local[axis] = 1.f;
        const Vec3 dir = rot * local;
        w.a = w.c - dir * half;
        w.b = w.c + dir * half;
    }
    w.Finish();
}

WShape ComputeShape(const Collider& col, const Dims& d) {
    WShape w;
    ComputeShapeInto(w, col, d);
    return w;
}

// meet[i] = whether box i of the packed table [lo, hi] meets [qlo, qhi].
VT_WIDE_CLONES void OverlapFlags(size_t n, const std::vector<float> (&lo)[3], const std::vector<float> (&hi)[3],
                                 const Vec3& qlo, const Vec3& qhi, uint8_t* __restrict meet) {
    const float* __restrict lx = lo[0].data();
    const float* __restrict ly = lo[1].data();
    const float* __restrict lz = lo[2].data();
    const float* __restrict hx = hi[0].data();
    const float* __restrict hy = hi[1].data();
    const float* __restrict hz = hi[2].data();
    const float x0 = qlo.x, y0 = qlo.y, z0 = qlo.z, x1 = qhi.x, y1 = qhi.y, z1 = qhi.z;
    for (size_t i = 0; i < n; ++i)
        meet[i] = static_cast<uint8_t>((lx[i] <= x1) & (hx[i] >= x0) & (ly[i] <= y1) & (hy[i] >= y0) & (lz[i] <= z1) &
                                       (hz[i] >= z0));
}

// True when the object or an ancestor is waiting for its deferred destroy.
bool Doomed(const GameObject& o) {
    if (!o.engine().destroysUnderway()) return false;
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (t->gameObject().destroyRequested()) return true;
    return false;
}

struct Pair {
    uint64_t ka, kb;   // collider ids, ka < kb
    int sa, sb;        // slots
    bool trigger;
    Vec3 point, normal;  // normal from b toward a
    bool operator<(const Pair& o) const { return ka != o.ka ? ka < o.ka : kb < o.kb; }
};

}  // namespace

bool Bounds::Contains(const Vec3& p) const {
    const Vec3 lo = min(), hi = max();
    return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
}

bool Bounds::Intersects(const Bounds& o) const {
    const Vec3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
    return a0.x <= b1.x && b0.x <= a1.x && a0.y <= b1.y && b0.y <= a1.y && a0.z <= b1.z && b0.z <= a1.z;
}

// ------------------------------------------------------------------- world

struct PhysicsWorld::Impl {
    struct Entry {
        Collider* col = nullptr;  // nullptr: free slot
        const Transform* tf = nullptr;  // col's transform, read every sync
        Ref<Collider> ref;        // the same, for events that outlive a handler
        uint64_t id = 0;
        uint64_t version = 0;     // transform version the shape was computed at
        Dims dims;                // dims.kind never changes: a collider's class fixes it
        WShape shape;
        phys::ShapePtr bshape;
        Rigidbody* body = nullptr;
        Transform* parent = nullptr;  // the transform's parent when body was found
        size_t kindPos = 0;           // where the slot sits in kindSlots of its kind
    };

    // Every entry's world AABB, packed by axis so a query over all of them is
    // one short vector loop; a free slot holds an empty box that meets nothing.
    // A level has a few dozen colliders: this beats walking a tree, and the
    // callers sort what they find, so the order of a query's answer is free.
    struct Aabbs {
        std::vector<float> lo[3], hi[3];
        void Grow(size_t n) {
            for (int k = 0; k < 3; ++k) lo[k].resize(n, 1e30f), hi[k].resize(n, -1e30f);
        }
        void Set(size_t slot, const Vec3& l, const Vec3& h) {
            for (int k = 0; k < 3; ++k) lo[k][slot] = l[k], hi[k][slot] = h[k];
        }
        void Clear(size_t slot) { Set(slot, Vec3(1e30f), Vec3(-1e30f)); }
    };

    std::vector<Entry> entries;
    std::vector<int> freeSlots;
    std::vector<Rigidbody*> bodies;  // registered, by id
    Aabbs aabbs;
    std::vector<int> hitsScratch;      // a query's answer before the callback runs
    std::vector<uint8_t> meetScratch;  // a query's overlap flags, per slot
    phys::ConvexSolver solver;
    std::vector<Pair> pairs, newPairs;
    // A step's event names its colliders by slot and id, not by weak handle:
    // copying and dropping two handles per event is four atomic operations,
    // and a level sends dozens of events a step.
    struct StepEvent {
        int sa, sb;
        uint64_t ida, idb;
        Vec3 point, normal;
    };
    std::vector<StepEvent> exitScratch, enterScratch, stayScratch, cexitScratch, centerScratch;
    // Colliders switched off or destroyed while this step's events go out,
    // so a later event of the step still finds one that is only switched off.
    struct Departed {
        uint64_t id;
        Ref<Collider> ref;
    };
    std::vector<Departed> departed;
    bool dispatching = false;
    std::vector<int> scratch, own;
    phys::FanCaster fan;  // the fans' buffers, kept between fans
    int unloadingScene = -1;

    // The collider a step event names, or nullptr once it is gone.
    Collider* Resolve(int slot, uint64_t id) const {
        const Entry& e = entries[static_cast<size_t>(slot)];
        if (e.id == id && e.col) return e.col;
        for (const Departed& d : departed)
            if (d.id == id) return d.ref.get();
        return nullptr;
    }

    // The nearest registered body on the collider's object or an ancestor.
    static Rigidbody* FindBody(const Collider* c) {
        for (const Transform* t = &c->transform(); t; t = t->parent())
            for (auto& comp : t->gameObject().components())
                if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->registered_) return rb;
        return nullptr;
    }

    // Brings one entry's shape up to date with its transform and fields,
    // once SyncKind has seen that one of them changed.
    void Sync(Entry& e) {
        const uint64_t v = e.tf->version();
        const Dims d = DimsOf(*e.col, e.dims.kind);
        const bool moved = v != e.version && e.version != 0;
        const bool resized = !(d == e.dims);
        if (moved && e.col->transform().parent() != e.parent) {
            // A re-parent can change the body.
            e.parent = e.col->transform().parent();
            Rigidbody* nb = FindBody(e.col);
            if (nb != e.body) e.body = nb;
        }
        if (!resized && d.kind == Collider::Kind::Sphere && d.center == Vec3(0) && TurnedOnTheSpot(e, d)) return;
        ComputeShapeInto(e.shape, *e.col, d);
        if (resized || !e.bshape) e.bshape = phys::ConvexSolver::MakeShape(e.shape);
        e.dims = d;
        e.version = v;
        Mirror(e);
    }

    // A ball about its object's origin that has only turned (a spinning
    // coin) keeps its shape but for the turn, which a ball does not show:
    // true when that is all there was to bring up to date.
    bool TurnedOnTheSpot(Entry& e, const Dims& d) {
        const Vec3 s = glm::abs(e.tf->lossyScale());
        if (e.tf->position() != e.shape.c || std::abs(d.size.x) * std::max({s.x, s.y, s.z}) != e.shape.r) return false;
        e.shape.q = e.tf->rotation();
        e.version = e.tf->version();
        return true;
    }

    // Copies an entry's AABB into the packed table.
    void Mirror(const Entry& e) {
        aabbs.Set(static_cast<size_t>(&e - entries.data()), e.shape.lo, e.shape.hi);
    }

    // Live slots by collider kind: a pass over one kind checks its fields
    // without a branch on the kind, which mixed kinds would mispredict.
    // A collider let go leaves -1 in its place (finding it would cost a
    // search per removal, quadratic over a whole scene); the holes go once
    // they are half the list, order kept.
    std::vector<int> kindSlots[3];
    size_t kindHoles[3] = {};

    void AddToKind(Entry& e, int slot) {
        auto& list = kindSlots[static_cast<int>(e.dims.kind)];
        e.kindPos = list.size();
        list.push_back(slot);
    }

    void DropFromKind(const Entry& e) {
        const int k = static_cast<int>(e.dims.kind);
        auto& list = kindSlots[k];
        list[e.kindPos] = -1;
        if (++kindHoles[k] * 2 <= list.size()) return;
        size_t kept = 0;
        for (int s : list)
            if (s >= 0) {
                entries[static_cast<size_t>(s)].kindPos = kept;
                list[kept++] = s;
            }
        list.resize(kept);
        kindHoles[k] = 0;
    }

    // Fields of a K collider as DimsOf reads them, unchanged since the sync.
    template <Collider::Kind K>
    static bool SameDims(const Entry& e) {
        const Collider& c = *e.col;
        if (c.center != e.dims.center) return false;
        if constexpr (K == Collider::Kind::Box) {
            return static_cast<const BoxCollider&>(c).size == e.dims.size;
        } else if constexpr (K == Collider::Kind::Sphere) {
            return static_cast<const SphereCollider&>(c).radius == e.dims.size.x;
        } else {
            auto& cap = static_cast<const CapsuleCollider&>(c);
            return cap.radius == e.dims.size.x && cap.height == e.dims.size.y &&
                   static_cast<float>(std::clamp(cap.direction, 0, 2)) == e.dims.size.z;
        }
    }

    template <Collider::Kind K>
    void SyncKind() {
        for (int s : kindSlots[static_cast<int>(K)]) {
            if (s < 0) continue;
            Entry& e = entries[static_cast<size_t>(s)];
            if (e.tf->version() != e.version || !SameDims<K>(e)) Sync(e);
        }
    }

    void SyncAll() {
        SyncKind<Collider::Kind::Box>();
        SyncKind<Collider::Kind::Sphere>();
        SyncKind<Collider::Kind::Capsule>();
    }

    // Flags, per slot, whether the entry's AABB meets [lo, hi] (bounds
    // included): one loop over the packed boxes that the compiler turns
    // into vector code, with no branch to mispredict. The flags run to a
    // multiple of eight, the extra ones clear.
    void MarkOverlaps(const Vec3& lo, const Vec3& hi) {
        const size_t n = entries.size();
        meetScratch.assign((n + 7) & ~size_t{7}, 0);
        OverlapFlags(n, aabbs.lo, aabbs.hi, lo, hi, meetScratch.data());
    }

    // Calls f(slot) for each slot MarkOverlaps flagged, in slot order; f must
    // not add colliders. Eight flags at a time: most are clear.
    template <class F>
    void ForEachMarked(F&& f) const {
        const uint8_t* meet = meetScratch.data();
        for (size_t base = 0; base < meetScratch.size(); base += 8) {
            uint64_t word;
            std::memcpy(&word, meet + base, 8);
            while (word) {
                // The flag's byte in memory order, whichever end the word loads from.
                if constexpr (std::endian::native == std::endian::little) {
                    f(static_cast<int>(base) + std::countr_zero(word) / 8);
                    word &= word - 1;
                } else {
                    const int lead = std::countl_zero(word);
                    f(static_cast<int>(base) + lead / 8);
                    word &= ~(uint64_t{1} << (63 - lead));
                }
            }
        }
    }

    // Calls f(slot) for every entry whose AABB meets [lo, hi] (bounds included).
    template <class F>
    void Query(const Vec3& lo, const Vec3& hi, F&& f) {
        MarkOverlaps(lo, hi);
        hitsScratch.clear();
        ForEachMarked([&](int s) { hitsScratch.push_back(s); });
        // The callback may grow the entry table; it gets its slots afterwards.
        for (int s : hitsScratch) f(s);
    }

};

// -------------------------------------------------------------- components

Rigidbody::Rigidbody() : id_(g_nextPhysicsId++) {}

void Rigidbody::OnEnable() { PhysicsWorld::Get(engine()).BodyChanged(this, true); }

void Rigidbody::OnDisable() {
    if (!registered_) return;
    if (auto* w = engine().GetModule<PhysicsWorld>()) w->BodyChanged(this, false);
    registered_ = false;
}

Collider::Collider() : id_(g_nextPhysicsId++) {}

Collider::~Collider() {
    if (world_) world_->Unregister(this, false);
}

void Collider::OnEnable() { PhysicsWorld::Get(engine()).Register(this); }

void Collider::OnDisable() {
    if (world_) world_->Unregister(this);
}

Rigidbody* Collider::attachedRigidbody() const {
    if (world_ && slot_ >= 0) return world_->impl_->entries[static_cast<size_t>(slot_)].body;
    return PhysicsWorld::Impl::FindBody(this);  // not registered: ask the hierarchy
}

Bounds Collider::bounds() const {
    const WShape s = ComputeShape(*this, DimsOf(*this));
    return Bounds{(s.lo + s.hi) * 0.5f, (s.hi - s.lo) * 0.5f};
}

Vec3 Collider::worldCenter() const { return ComputeShape(*this, DimsOf(*this)).c; }

Vec3 Collider::ClosestPoint(const Vec3& p) const { return phys::ClosestPoint(ComputeShape(*this, DimsOf(*this)), p); }

// ------------------------------------------------------------- the module

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() {
    for (auto& e : impl_->entries) {
        if (!e.col) continue;
        e.col->world_ = nullptr;
        e.col->slot_ = -1;
    }
    for (auto* b : impl_->bodies) b->registered_ = false;
}

PhysicsWorld& PhysicsWorld::Get(Engine& engine) {
    if (auto* w = engine.GetModule<PhysicsWorld>()) return *w;
    return engine.EmplaceModule<PhysicsWorld>(engine);
}

void PhysicsWorld::Register(Collider* c) {
    if (c->world_) return;
    Impl& m = *impl_;
    int slot;
    if (!m.freeSlots.empty()) {
        slot = m.freeSlots.back();
        m.freeSlots.pop_back();
    } else {
        slot = static_cast<int>(m.entries.size());
        m.entries.emplace_back();
        m.aabbs.Grow(m.entries.size());
    }
    Impl::Entry& e = m.entries[static_cast<size_t>(slot)];
    e = Impl::Entry{};
    e.col = c;
    e.tf = &c->transform();
    e.ref = Ref<Collider>(std::weak_ptr<Collider>(std::static_pointer_cast<Collider>(c->shared_from_this())));
    e.id = c->id_;
    e.body = m.FindBody(c);
    e.parent = c->transform().parent();
    e.dims = DimsOf(*c);
    m.AddToKind(e, slot);
    e.shape = ComputeShape(*c, e.dims);
    e.bshape = phys::ConvexSolver::MakeShape(e.shape);
    e.version = c->transform().version();
    m.Mirror(e);
    c->slot_ = slot;
    c->world_ = this;
}

void PhysicsWorld::Unregister(Collider* c, bool notify) {
    if (c->world_ != this || c->slot_ < 0) return;
    Impl& m = *impl_;
    const int slot = c->slot_;
    Impl::Entry& e = m.entries[static_cast<size_t>(slot)];

    // End every pair the collider is part of, as exits delivered right away.
    std::vector<PhysicsEvent> exits;
    for (auto& p : m.pairs) {
        if (p.sa != slot && p.sb != slot) continue;
        exits.push_back(PhysicsEvent{p.trigger ? PhysicsEvent::TriggerExit : PhysicsEvent::CollisionExit,
                                     m.entries[static_cast<size_t>(p.sa)].ref, m.entries[static_cast<size_t>(p.sb)].ref,
                                     p.point, p.normal});
    }
    m.pairs.erase(std::remove_if(m.pairs.begin(), m.pairs.end(),
                                 [slot](const Pair& p) { return p.sa == slot || p.sb == slot; }),
                  m.pairs.end());
    if (m.dispatching) m.departed.push_back({e.id, e.ref});
    m.DropFromKind(e);
    e = Impl::Entry{};
    m.aabbs.Clear(static_cast<size_t>(slot));
    m.freeSlots.push_back(slot);
    c->slot_ = -1;
    c->world_ = nullptr;
    if (notify)
        for (auto& ev : exits) Dispatch(ev);
}

void PhysicsWorld::BodyChanged(Rigidbody* b, bool joined) {
    Impl& m = *impl_;
    m.bodies.erase(std::remove(m.bodies.begin(), m.bodies.end(), b), m.bodies.end());
    b->registered_ = joined;
    if (joined) {
        auto it = std::lower_bound(m.bodies.begin(), m.bodies.end(), b,
                                   [](Rigidbody* x, Rigidbody* y) { return x->id_ < y->id_; });
        m.bodies.insert(it, b);
    }
    // Colliders may now belong to another body (or to none).
    for (auto& e : m.entries) {
        if (!e.col) continue;
        Rigidbody* nb = m.FindBody(e.col);
        if (nb != e.body) e.body = nb;
    }
}

void PhysicsWorld::SceneUnloading(int sceneId) { impl_->unloadingScene = sceneId; }

namespace {

template <PhysicsEvent::Type T>
constexpr uint16_t kHookOf = T == PhysicsEvent::TriggerEnter     ? Component::kHookTriggerEnter
                             : T == PhysicsEvent::TriggerStay    ? Component::kHookTriggerStay
                             : T == PhysicsEvent::TriggerExit    ? Component::kHookTriggerExit
                             : T == PhysicsEvent::CollisionEnter ? Component::kHookCollisionEnter
                                                                 : Component::kHookCollisionExit;

// One event to the listeners of one object. A step sends dozens of these,
// so the kind of event is fixed at compile time: no switch per listener.
template <PhysicsEvent::Type T>
void Send(GameObject& obj, Collider& other, Rigidbody* otherBody, const Vec3& point, const Vec3& normal) {
    // By index: a handler may add components (removal is deferred).
    const std::vector<Component*>& listeners = obj.physicsListeners();
    for (size_t i = 0; i < listeners.size(); ++i) {
        Component* c = listeners[i];
        if (!(c->overriddenHooks() & kHookOf<T>)) continue;
        if constexpr (T == PhysicsEvent::TriggerEnter) {
            c->OnTriggerEnter(other);
        } else if constexpr (T == PhysicsEvent::TriggerStay) {
            c->OnTriggerStay(other);
        } else if constexpr (T == PhysicsEvent::TriggerExit) {
            c->OnTriggerExit(other);
        } else {
            const Collision col{&other, &other.gameObject(), otherBody, point, normal};
            if constexpr (T == PhysicsEvent::CollisionEnter)
                c->OnCollisionEnter(col);
            else
                c->OnCollisionExit(col);
        }
    }
}

}  // namespace

void PhysicsWorld::Dispatch(const PhysicsEvent& ev) {
    Dispatch(ev.type, ev.point, ev.normal, [&] { return ev.a.get(); }, [&] { return ev.b.get(); });
}

template <class GetA, class GetB>
void PhysicsWorld::Dispatch(PhysicsEvent::Type type, const Vec3& point, const Vec3& normal, GetA&& getA,
                            GetB&& getB) {
    switch (type) {
        case PhysicsEvent::TriggerEnter: return DispatchAs<PhysicsEvent::TriggerEnter>(point, normal, getA, getB);
        case PhysicsEvent::TriggerStay: return DispatchAs<PhysicsEvent::TriggerStay>(point, normal, getA, getB);
        case PhysicsEvent::TriggerExit: return DispatchAs<PhysicsEvent::TriggerExit>(point, normal, getA, getB);
        case PhysicsEvent::CollisionEnter: return DispatchAs<PhysicsEvent::CollisionEnter>(point, normal, getA, getB);
        case PhysicsEvent::CollisionExit: return DispatchAs<PhysicsEvent::CollisionExit>(point, normal, getA, getB);
    }
}

// getA/getB find the two colliders again each time they are needed: a
// handler on the first side may have destroyed the second.
template <PhysicsEvent::Type T, class GetA, class GetB>
void PhysicsWorld::DispatchAs(const Vec3& point, const Vec3& normal, GetA& getA, GetB& getB) {
    Collider* a = getA();
    Collider* b = getB();
    if (!a || !b) return;
    constexpr bool exit = T == PhysicsEvent::TriggerExit || T == PhysicsEvent::CollisionExit;
    const int unloading = impl_->unloadingScene;
    auto receives = [unloading](GameObject& o) {
        return o.activeInHierarchy() && !Doomed(o) && o.sceneId() != unloading;
    };
    if constexpr (!exit) {
        // Something earlier in this step may have switched a side off.
        if (!a->world_ || !b->world_ || Doomed(a->gameObject()) || Doomed(b->gameObject())) return;
    }
    // Returns whether a handler ran. Inlined: it runs twice per event, and
    // most events a step sends are stays.
    auto side = [&](Collider& self, Collider& other, const Vec3& n) __attribute__((always_inline)) {
        Rigidbody* body = self.attachedRigidbody();
        GameObject& own = self.gameObject();
        GameObject* bodyObject = body && &body->gameObject() != &own ? &body->gameObject() : nullptr;
        const bool ownHears = own.componentHooks() & kHookOf<T>;
        const bool bodyHears = bodyObject && (bodyObject->componentHooks() & kHookOf<T>);
        if (!ownHears && !bodyHears) return false;  // a wall's side of its events
        // Only a collision tells its handlers the other's body.
        constexpr bool collision = T == PhysicsEvent::CollisionEnter || T == PhysicsEvent::CollisionExit;
        Rigidbody* otherBody = collision ? other.attachedRigidbody() : nullptr;
        Collider* const outer = eventSelf_;
        eventSelf_ = &self;
        if (ownHears && receives(own)) Send<T>(own, other, otherBody, point, n);
        if (bodyHears && receives(*bodyObject)) Send<T>(*bodyObject, other, otherBody, point, n);
        eventSelf_ = outer;
        return true;
    };
    if (!side(*a, *b, normal)) {
        // Nobody heard the first side, so nothing can have changed the second.
        side(*b, *a, -normal);
        return;
    }
    // The first side's handlers may have destroyed nothing (destroys are
    // deferred) but may have switched b off; exits still go out.
    if (Collider* b2 = getB(); b2 && (exit || b2->world_)) {
        if (Collider* a2 = getA()) side(*b2, *a2, -normal);
    }
}

// ------------------------------------------------------------------ the step

void PhysicsWorld::FixedStep(float dt) {
    Impl& m = *impl_;
    m.SyncAll();

    // Move dynamic bodies by velocity and push them out of solid geometry.
    bool moved = false;
    for (size_t bi = 0; bi < m.bodies.size(); ++bi) {
        Rigidbody* body = m.bodies[bi];
        if (body->isKinematic) continue;
        bool free[3];
        for (int i = 0; i < 3; ++i) free[i] = !body->IsPositionFrozen(i);
        Vec3 v = body->velocity_;
        if (body->useGravity) v += gravity * dt;
        for (int i = 0; i < 3; ++i)
            if (!free[i]) v[i] = 0;
        Vec3 move = v * dt;

        m.own.clear();
        for (int s = 0; s < static_cast<int>(m.entries.size()); ++s) {
            auto& e = m.entries[static_cast<size_t>(s)];
            if (e.col && e.body == body && !e.col->isTrigger) m.own.push_back(s);
        }
        if (!m.own.empty() && (free[0] || free[1] || free[2])) {
            Vec3 lo(1e30f), hi(-1e30f);
            for (int s : m.own) {
                auto& e = m.entries[static_cast<size_t>(s)];
                e.shape.Translate(move);
                lo = glm::min(lo, e.shape.lo);
                hi = glm::max(hi, e.shape.hi);
            }
            m.scratch.clear();
            m.Query(lo - Vec3(0.5f), hi + Vec3(0.5f), [&](int s) {
                auto& o = m.entries[static_cast<size_t>(s)];
                if (o.col && o.body != body && !o.col->isTrigger) m.scratch.push_back(s);
            });
            std::sort(m.scratch.begin(), m.scratch.end(),
                      [&](int x, int y) { return m.entries[static_cast<size_t>(x)].id < m.entries[static_cast<size_t>(y)].id; });
            for (int iter = 0; iter < 8 && !m.scratch.empty(); ++iter) {
                phys::Contact deepest;
                deepest.distance = -1e-5f;
                bool found = false;
                for (int s : m.own) {
                    auto& e = m.entries[static_cast<size_t>(s)];
                    for (int o : m.scratch) {
                        auto& oe = m.entries[static_cast<size_t>(o)];
                        phys::Contact ct;
                        if (phys::PairContact(e.shape, e.bshape.get(), oe.shape, oe.bshape.get(), 0.f, m.solver, ct) &&
                            ct.distance < deepest.distance) {
                            deepest = ct;
                            found = true;
                        }
                    }
                }
                if (!found) break;
                const Vec3 n = deepest.normal;
                Vec3 dir = n;
                for (int i = 0; i < 3; ++i)
                    if (!free[i]) dir[i] = 0;
                const float along = glm::dot(dir, n);
                if (along < 0.05f) break;  // the free axes cannot get it out
                const float depth = -deepest.distance + 1e-5f;
                Vec3 corr = dir * (depth / along);
                const float cl = glm::length(corr), maxLen = depth * 4.f + 0.01f;
                if (cl > maxLen) corr *= maxLen / cl;
                move += corr;
                for (int s : m.own) m.entries[static_cast<size_t>(s)].shape.Translate(corr);
                const float vn = glm::dot(v, n);
                if (vn < 0) v -= n * vn;
                for (int i = 0; i < 3; ++i)
                    if (!free[i]) v[i] = 0;
            }
            // Later bodies' queries see where this one went.
            for (int s : m.own) m.Mirror(m.entries[static_cast<size_t>(s)]);
        }
        body->velocity_ = v;
        if (move != Vec3(0)) {
            Transform& t = body->transform();
            t.SetPosition(t.position() + move);
            moved = true;
        }
    }
    // Only the moves above can have changed a transform since the sync.
    if (moved) m.SyncAll();

    // This step's pairs.
    m.newPairs.clear();
    const int n = static_cast<int>(m.entries.size());
    for (int s = 0; s < n; ++s) {
        auto& e = m.entries[static_cast<size_t>(s)];
        if (!e.col || !e.body) continue;
        const Vec3 lo = e.shape.lo - Vec3(contactOffset), hi = e.shape.hi + Vec3(contactOffset);
        // Over the packed boxes, in slot order as a query would give them:
        // nothing in here can add a collider.
        m.MarkOverlaps(lo, hi);
        m.ForEachMarked([&](int o) {
            auto& oe = m.entries[static_cast<size_t>(o)];
            if (!oe.col || oe.body == e.body) return;
            if (oe.body && oe.id < e.id) return;  // found from the other side
            const bool trig = e.col->isTrigger || oe.col->isTrigger;
            if (!trig && e.body->isKinematic && (!oe.body || oe.body->isKinematic)) return;
            // Trigger events carry no contact point or normal: an overlap test does.
            phys::Contact ct;
            if (trig ? !phys::PairOverlaps(e.shape, e.bshape.get(), oe.shape, oe.bshape.get(), m.solver)
                     : !phys::PairContact(e.shape, e.bshape.get(), oe.shape, oe.bshape.get(), contactOffset,
                                          m.solver, ct))
                return;
            // Written in place: a pair built aside and copied in stalls on
            // its own half-written stores, dozens of times a step.
            Pair& p = m.newPairs.emplace_back();
            p.trigger = trig;
            p.point = ct.point;
            if (e.id < oe.id) {
                p.ka = e.id, p.kb = oe.id, p.sa = s, p.sb = o, p.normal = ct.normal;
            } else {
                p.ka = oe.id, p.kb = e.id, p.sa = o, p.sb = s, p.normal = -ct.normal;
            }
        });
    }
    std::sort(m.newPairs.begin(), m.newPairs.end());

    // Compare with the last step: exits, enters, stays. Each list holds one
    // kind of event, so it goes out without a switch per event.
    m.exitScratch.clear(), m.enterScratch.clear(), m.stayScratch.clear();
    m.cexitScratch.clear(), m.centerScratch.clear();
    auto add = [](std::vector<Impl::StepEvent>& list, const Pair& p) {
        Impl::StepEvent& ev = list.emplace_back();
        ev.sa = p.sa, ev.sb = p.sb, ev.ida = p.ka, ev.idb = p.kb, ev.point = p.point, ev.normal = p.normal;
    };
    size_t i = 0, j = 0;
    auto& prev = m.pairs;
    auto& cur = m.newPairs;
    while (i < prev.size() || j < cur.size()) {
        const bool takePrev = j >= cur.size() || (i < prev.size() && prev[i] < cur[j]);
        const bool takeCur = i >= prev.size() || (j < cur.size() && cur[j] < prev[i]);
        if (takePrev) {
            add(prev[i].trigger ? m.exitScratch : m.cexitScratch, prev[i]);
            ++i;
        } else if (takeCur) {
            if (cur[j].trigger) {
                add(m.enterScratch, cur[j]);
                add(m.stayScratch, cur[j]);
            } else {
                add(m.centerScratch, cur[j]);
            }
            ++j;
        } else {
            if (prev[i].trigger != cur[j].trigger) {
                add(prev[i].trigger ? m.exitScratch : m.cexitScratch, prev[i]);
                add(cur[j].trigger ? m.enterScratch : m.centerScratch, cur[j]);
            }
            if (cur[j].trigger) add(m.stayScratch, cur[j]);
            ++i, ++j;
        }
    }
    m.pairs.swap(m.newPairs);

    // Read in place: only the step writes the lists, and a collider switched
    // off by a handler sends its exits straight from Unregister.
    m.dispatching = true;
    auto send = [&]<PhysicsEvent::Type T>(const std::vector<Impl::StepEvent>& list) {
        for (size_t k = 0; k < list.size(); ++k) {
            const Impl::StepEvent& ev = list[k];
            auto getA = [&] { return m.Resolve(ev.sa, ev.ida); };
            auto getB = [&] { return m.Resolve(ev.sb, ev.idb); };
            DispatchAs<T>(ev.point, ev.normal, getA, getB);
        }
    };
    send.operator()<PhysicsEvent::TriggerExit>(m.exitScratch);
    send.operator()<PhysicsEvent::TriggerEnter>(m.enterScratch);
    send.operator()<PhysicsEvent::TriggerStay>(m.stayScratch);
    send.operator()<PhysicsEvent::CollisionExit>(m.cexitScratch);
    send.operator()<PhysicsEvent::CollisionEnter>(m.centerScratch);
    m.dispatching = false;
    m.departed.clear();
}

// ----------------------------------------------------------------- queries

std::optional<RaycastHit> PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                int layerMask) {
    const float len = glm::length(direction);
    if (!(len > 1e-12f) || !(maxDistance > 0)) return std::nullopt;
    const Vec3 d = direction / len;
    Impl& m = *impl_;
    m.SyncAll();
    // Hits beyond 1e5 units do not count; levels are far smaller.
    const float reach = std::min(maxDistance, 1e5f);
    // Every candidate whose AABB (padded against rounding) the segment meets
    // gets the exact test; the nearest hit wins, the lower id on a tie.
    struct {
        float best;
        int hit = -1;
        Vec3 normal{0};
    } cb;
    cb.best = reach;
    Vec3 inv;
    for (int k = 0; k < 3; ++k) inv[k] = d[k] == 0.f ? std::numeric_limits<float>::infinity() : 1.f / d[k];
    constexpr float pad = 1e-4f;
    // The packed AABBs first (a free slot's empty box always misses), so the
    // colliders themselves are only looked at near the ray.
    for (size_t s = 0; s < m.entries.size(); ++s) {
        float t0 = 0.f, t1 = cb.best;
        bool miss = false;
        for (int k = 0; k < 3 && !miss; ++k) {
            const float lo = m.aabbs.lo[k][s] - pad, hi = m.aabbs.hi[k][s] + pad;
            if (d[k] == 0.f) {
                miss = origin[k] < lo || origin[k] > hi;
                continue;
            }
            float a0 = (lo - origin[k]) * inv[k], a1 = (hi - origin[k]) * inv[k];
            if (a0 > a1) std::swap(a0, a1);
            t0 = std::max(t0, a0);
            t1 = std::min(t1, a1);
            miss = t0 > t1 * (1.f + 1e-5f) + pad;
        }
        if (miss) continue;
        auto& e = m.entries[s];
        if (!e.col || e.col->isTrigger || !(layerMask & LayerBit(e.col->gameObject().layer()))) continue;
        float t;
        Vec3 n;
        if (phys::RayShape(e.shape, origin, d, cb.best, t, n) &&
            (t < cb.best || (t == cb.best && cb.hit >= 0 && e.id < m.entries[static_cast<size_t>(cb.hit)].id))) {
            cb.best = t;
            cb.hit = static_cast<int>(s);
            cb.normal = n;
        }
    }
    if (cb.hit < 0) return std::nullopt;
    auto& e = m.entries[static_cast<size_t>(cb.hit)];
    RaycastHit h;
    h.collider = e.col;
    h.gameObject = &e.col->gameObject();
    h.rigidbody = e.body;
    h.distance = cb.best;
    h.point = origin + d * cb.best;
    h.normal = cb.normal;
    return h;
}

void PhysicsWorld::RaycastFan(const RayFan& fan, std::span<float> out) {
    Impl& m = *impl_;
    m.SyncAll();
    const int n = std::min(fan.count, static_cast<int>(out.size()));
    const float reach = fan.maxDistance > 0 ? fan.maxDistance : 0.f;
    phys::FanCaster& f = m.fan;
    f.Begin(fan.origin, fan.startAngle, fan.stepAngle, n, reach, fan.blankMask);
    const Vec3& o = fan.origin;
    // Levels hold a few dozen solids: each is cut by the fan's plane once per
    // fan and tested only on the rays that can meet it. Every ray runs at the
    // origin's height, so the packed boxes rule out most colliders before
    // their objects are looked at.
    const float* ly = m.aabbs.lo[1].data();
    const float* hy = m.aabbs.hi[1].data();
    const float* lx = m.aabbs.lo[0].data();
    const float* hx = m.aabbs.hi[0].data();
    const float* lz = m.aabbs.lo[2].data();
    const float* hz = m.aabbs.hi[2].data();
    for (size_t s = 0; s < m.entries.size(); ++s) {
        if (o.y < ly[s] || o.y > hy[s]) continue;
        // Most solids lie outside a cone's wedge: leave them before their
        // objects are looked at (none of its rays could meet them).
        if (!f.MayMeetBounds(lx[s], lz[s], hx[s], hz[s])) continue;
        const Impl::Entry& e = m.entries[s];
        if (!e.col || e.col->isTrigger) continue;
        const int layer = e.col->gameObject().layer();
        if (!(fan.layerMask & LayerBit(layer))) continue;
        const WShape& w = e.shape;
        if (w.type == WShape::Box) {
            if (std::abs(w.R[1].y) > 0.99999f)
                f.AddUprightBox(w, layer);  // turned about y only: the plane test is exact
            else
                f.AddShape(w, layer);
        } else if (std::abs(w.a.x - w.b.x) < 1e-6f && std::abs(w.a.z - w.b.z) < 1e-6f) {
            // An upright capsule or a ball cut by the fan's plane is a disc.
            const float ylo = std::min(w.a.y, w.b.y), yhi = std::max(w.a.y, w.b.y);
            const float dy = o.y < ylo ? ylo - o.y : o.y > yhi ? o.y - yhi : 0.f;
            if (dy >= w.r) continue;
            f.AddCircle(w.a.x, w.a.z, std::sqrt(w.r * w.r - dy * dy), layer);
        } else {
            f.AddShape(w, layer);
        }
    }
    f.Finish(out);
}

int PhysicsWorld::OverlapSphere(const Vec3& center, float radius, std::vector<Collider*>& out, int layerMask,
                                bool withTriggers) {
    out.clear();
    Impl& m = *impl_;
    m.SyncAll();
    WShape ball;
    ball.type = WShape::Swept;
    ball.a = ball.b = ball.c = center;
    ball.r = radius;
    ball.Finish();
    m.scratch.clear();
    m.Query(ball.lo, ball.hi, [&](int s) { m.scratch.push_back(s); });
    for (int s : m.scratch) {
        auto& e = m.entries[static_cast<size_t>(s)];
        if (!e.col || (e.col->isTrigger && !withTriggers) || !(layerMask & LayerBit(e.col->gameObject().layer())))
            continue;
        phys::Contact ct;
        if (phys::PairContact(ball, nullptr, e.shape, e.bshape.get(), 0.f, m.solver, ct) && ct.distance < 0)
            out.push_back(e.col);
    }
    std::sort(out.begin(), out.end(), [](Collider* a, Collider* b) { return a->id() < b->id(); });
    return static_cast<int>(out.size());
}

}  // namespace vt
