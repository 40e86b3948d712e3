#include "engine/physics/physics.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <tuple>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>
#include <BulletCollision/CollisionShapes/btConvexShape.h>

#include "engine/physics/internal/shapes.h"

namespace vt {

using phys::WShape;

namespace {

std::atomic<uint64_t> g_nextPhysicsId{1};

btVector3 Bt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }

// Dimensions a collider's world shape depends on besides its transform.
struct Dims {
    Collider::Kind kind = Collider::Kind::Box;
    Vec3 center{0};
    Vec3 size{0};  // box size, or (radius, height, direction)
    bool operator==(const Dims&) const = default;
};

Dims DimsOf(const Collider& c) {
    Dims d;
    d.kind = c.kind();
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

WShape ComputeShape(const Collider& col, const Dims& d) {
    const Transform& t = col.transform();
    const Vec3 pos = t.position();
    const Quat rot = t.rotation();
    const Vec3 s = glm::abs(t.lossyScale());
    WShape w;
    w.q = rot;
    w.c = pos + rot * (d.center * t.lossyScale());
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
    return w;
}

// True when the object or an ancestor is waiting for its deferred destroy.
bool Doomed(const GameObject& o) {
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
        Ref<Collider> ref;        // the same, for events that outlive a handler
        uint64_t id = 0;
        uint64_t version = 0;     // transform version the shape was computed at
        Dims dims;
        WShape shape;
        std::unique_ptr<btConvexShape> bshape;
        Rigidbody* body = nullptr;
        Transform* parent = nullptr;  // the transform's parent when body was found
        btBroadphaseProxy* proxy = nullptr;
        int64_t lastMoveStep = -1000;
        bool mobile = false;      // a body-less box that keeps moving: kept out of the ray grid
        bool StaticBox() const { return !body && dims.kind == Collider::Kind::Box; }
    };

    // Grid of the body-less boxes over the XZ plane, for ray fans.
    struct Grid {
        float x0 = 0, z0 = 0, cell = 1;
        int nx = 0, nz = 0;
        std::vector<int> cellStart;  // nx*nz + 1 offsets into items
        std::vector<int> items;      // indices into boxes
        std::vector<int> boxes;      // entry slots
        std::vector<WShape> shapes;  // copies of the boxes' shapes
        // The same boxes reduced to the XZ plane for horizontal rays.
        struct Flat {
            float cx, cz, ux, uz, wx, wz, hx, hz, ylo, yhi;
            bool upright;  // turned about y only, so the plane test is exact
        };
        std::vector<Flat> flats;
        std::vector<uint32_t> stamp; // last ray that tested the box
        std::vector<uint8_t> hittable;
        std::vector<int> others;     // entry slots not in the grid
        std::vector<int> big;        // boxes too large for cells (indices into boxes)
        uint32_t rayId = 0;
    };

    std::vector<Entry> entries;
    std::vector<int> freeSlots;
    std::vector<Rigidbody*> bodies;  // registered, by id
    btNullPairCache pairCache;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    phys::ConvexSolver solver;
    std::vector<Pair> pairs, newPairs;
    std::vector<PhysicsEvent> exitScratch, enterScratch, stayScratch, cexitScratch, centerScratch;
    std::vector<int> scratch, own;
    // A fan's view of a shape outside the grid: upright capsules and balls cut
    // by the fan's plane are exact circles; anything else keeps a bounding
    // circle for rejection and goes to the full test.
    struct FanShape {
        float cx, cz, r;
        bool circle;
        const WShape* shape;
        int layer;
    };
    std::vector<FanShape> fanShapes;
    std::vector<int> fanBig;
    Grid grid;
    bool gridDirty = true;
    int64_t step = 0;
    int unloadingScene = -1;

    Impl() : broadphase(std::make_unique<btDbvtBroadphase>(&pairCache)) {
        // Pairs are found by our own queries; the broadphase only culls.
        broadphase->m_deferedcollide = true;
    }

    Rigidbody* FindBody(Collider* c) {
        for (Transform* t = &c->transform(); t; t = t->parent())
            for (auto& comp : t->gameObject().components())
                if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->registered_) return rb;
        return nullptr;
    }

    // Brings one entry's shape up to date with its transform and fields.
    void Sync(Entry& e) {
        const uint64_t v = e.col->transform().version();
        const Dims d = DimsOf(*e.col);
        if (v == e.version && d == e.dims) return;
        const bool moved = v != e.version && e.version != 0;
        const bool resized = !(d == e.dims);
        if (moved && e.col->transform().parent() != e.parent) {
            // A re-parent can change the body.
            e.parent = e.col->transform().parent();
            Rigidbody* nb = FindBody(e.col);
            if (nb != e.body) e.body = nb, gridDirty = true;
        }
        e.shape = ComputeShape(*e.col, d);
        if (resized || !e.bshape) e.bshape = phys::ConvexSolver::MakeShape(e.shape);
        e.dims = d;
        e.version = v;
        if (e.proxy) broadphase->setAabb(e.proxy, Bt(e.shape.lo), Bt(e.shape.hi), nullptr);
        if (e.StaticBox()) {
            const bool wasMobile = e.mobile;
            if (moved) {
                // Moved twice within half a second: it animates, keep it out of the grid.
                if (step - e.lastMoveStep < 25) e.mobile = true;
                e.lastMoveStep = step;
            }
            if (!wasMobile) gridDirty = true;
        }
    }

    void SyncAll() {
        for (auto& e : entries)
            if (e.col) Sync(e);
    }

    template <class F>
    void Query(const Vec3& lo, const Vec3& hi, F&& f) {
        struct Cb : btBroadphaseAabbCallback {
            F* fn;
            bool process(const btBroadphaseProxy* p) override {
                (*fn)(static_cast<int>(reinterpret_cast<intptr_t>(p->m_clientObject)));
                return true;
            }
        } cb;
        cb.fn = &f;
        broadphase->aabbTest(Bt(lo), Bt(hi), cb);
    }

    void RebuildGrid() {
        gridDirty = false;
        Grid& g = grid;
        g.boxes.clear();
        g.others.clear();
        for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
            const Entry& e = entries[static_cast<size_t>(i)];
            if (!e.col) continue;
            if (e.StaticBox() && !e.mobile)
                g.boxes.push_back(i);
            else
                g.others.push_back(i);
        }
        g.shapes.clear();
        g.flats.clear();
        for (int s : g.boxes) {
            const WShape& w = entries[static_cast<size_t>(s)].shape;
            g.shapes.push_back(w);
            Grid::Flat f;
            f.cx = w.c.x, f.cz = w.c.z;
            f.ux = w.R[0].x, f.uz = w.R[0].z, f.wx = w.R[2].x, f.wz = w.R[2].z;
            f.hx = w.he.x, f.hz = w.he.z;
            f.ylo = w.c.y - w.he.y, f.yhi = w.c.y + w.he.y;
            f.upright = std::abs(w.R[1].y) > 0.99999f;
            g.flats.push_back(f);
        }
        g.stamp.assign(g.boxes.size(), 0);
        g.hittable.assign(g.boxes.size(), 0);
        g.rayId = 0;
        g.nx = g.nz = 0;
        g.cellStart.assign(1, 0);
        g.items.clear();
        if (g.boxes.empty()) return;
        float x0 = 1e30f, z0 = 1e30f, x1 = -1e30f, z1 = -1e30f;
        for (auto& s : g.shapes) {
            x0 = std::min(x0, s.lo.x), z0 = std::min(z0, s.lo.z);
            x1 = std::max(x1, s.hi.x), z1 = std::max(z1, s.hi.z);
        }
        const float w = std::max(x1 - x0, 1e-3f), h = std::max(z1 - z0, 1e-3f);
        // Cells about half a box across (measured best on level-like worlds),
        // within sane limits.
        float cell = std::sqrt(w * h / static_cast<float>(g.boxes.size())) * 0.5f;
        cell = std::clamp(cell, 0.5f, 8.f);
        cell = std::max({cell, w / 256.f, h / 256.f});
        g.cell = cell;
        g.x0 = x0;
        g.z0 = z0;
        g.nx = std::max(1, static_cast<int>(std::ceil(w / cell)));
        g.nz = std::max(1, static_cast<int>(std::ceil(h / cell)));
        const size_t ncell = static_cast<size_t>(g.nx) * static_cast<size_t>(g.nz);
        std::vector<int> count(ncell + 1, 0);
        auto range = [&](const WShape& s, int& ix0, int& ix1, int& iz0, int& iz1) {
            ix0 = std::clamp(static_cast<int>((s.lo.x - g.x0) / cell), 0, g.nx - 1);
            ix1 = std::clamp(static_cast<int>((s.hi.x - g.x0) / cell), 0, g.nx - 1);
            iz0 = std::clamp(static_cast<int>((s.lo.z - g.z0) / cell), 0, g.nz - 1);
            iz1 = std::clamp(static_cast<int>((s.hi.z - g.z0) / cell), 0, g.nz - 1);
        };
        g.big.clear();
        std::vector<uint8_t> inCells(g.shapes.size(), 1);
        const size_t bigCells = std::max<size_t>(16, ncell / 8);
        for (size_t b = 0; b < g.shapes.size(); ++b) {
            int ix0, ix1, iz0, iz1;
            range(g.shapes[b], ix0, ix1, iz0, iz1);
            if (static_cast<size_t>(ix1 - ix0 + 1) * static_cast<size_t>(iz1 - iz0 + 1) > bigCells) {
                g.big.push_back(static_cast<int>(b));
                inCells[b] = 0;
                continue;
            }
            for (int z = iz0; z <= iz1; ++z)
                for (int x = ix0; x <= ix1; ++x) ++count[static_cast<size_t>(z * g.nx + x)];
        }
        g.cellStart.assign(ncell + 1, 0);
        for (size_t i = 0; i < ncell; ++i) g.cellStart[i + 1] = g.cellStart[i] + count[i];
        g.items.assign(static_cast<size_t>(g.cellStart[ncell]), 0);
        std::vector<int> fill(g.cellStart.begin(), g.cellStart.end() - 1);
        for (int b = 0; b < static_cast<int>(g.shapes.size()); ++b) {
            if (!inCells[static_cast<size_t>(b)]) continue;
            int ix0, ix1, iz0, iz1;
            range(g.shapes[static_cast<size_t>(b)], ix0, ix1, iz0, iz1);
            for (int z = iz0; z <= iz1; ++z)
                for (int x = ix0; x <= ix1; ++x) g.items[static_cast<size_t>(fill[static_cast<size_t>(z * g.nx + x)]++)] = b;
        }
    }

    // A horizontal ray against an upright box, in the plane: the same
    // answer as the 3-D slab test with one axis fewer.
    static bool RayFlat(const Grid::Flat& f, const Vec3& o, const Vec3& d, float tmax, float& t) {
        if (o.y < f.ylo || o.y > f.yhi) return false;
        const float rx = o.x - f.cx, rz = o.z - f.cz;
        const float p[2] = {rx * f.ux + rz * f.uz, rx * f.wx + rz * f.wz};
        const float v[2] = {d.x * f.ux + d.z * f.uz, d.x * f.wx + d.z * f.wz};
        const float h[2] = {f.hx, f.hz};
        if (std::abs(p[0]) < h[0] && std::abs(p[1]) < h[1] && o.y > f.ylo && o.y < f.yhi) return false;  // inside
        float tmin = 0.f, tfar = tmax;
        bool entered = false;
        for (int i = 0; i < 2; ++i) {
            if (std::abs(v[i]) < 1e-12f) {
                if (p[i] < -h[i] || p[i] > h[i]) return false;
                continue;
            }
            const float inv = 1.f / v[i];
            float t1 = (-h[i] - p[i]) * inv, t2 = (h[i] - p[i]) * inv;
            if (t1 > t2) std::swap(t1, t2);
            if (t1 > tmin) tmin = t1, entered = true;
            if (t2 < tfar) tfar = t2;
            if (tmin > tfar) return false;
        }
        if (!entered) return false;
        t = tmin;
        return true;
    }

    static bool RayFlatOrFull(const Grid& g, int b, const Vec3& o, const Vec3& d, float tmax, float& t) {
        const Grid::Flat& f = g.flats[static_cast<size_t>(b)];
        if (f.upright) return RayFlat(f, o, d, tmax, t);
        Vec3 n;
        return phys::RayShape(g.shapes[static_cast<size_t>(b)], o, d, tmax, t, n);
    }

    // One horizontal ray through the grid. Returns the distance (or a
    // negative number) and the layer of what it hit.
    float CastGrid(const Vec3& o, const Vec3& d, float best, int& hitLayer) {
        Grid& g = grid;
        if (g.nx == 0) return best;
        if (++g.rayId == 0) {
            std::fill(g.stamp.begin(), g.stamp.end(), 0u);
            g.rayId = 1;
        }
        const float gx1 = g.x0 + g.cell * static_cast<float>(g.nx), gz1 = g.z0 + g.cell * static_cast<float>(g.nz);
        // Clip the ray to the grid's rectangle.
        float tin = 0.f, tout = best;
        const float ox[2] = {o.x, o.z}, dx[2] = {d.x, d.z}, lo[2] = {g.x0, g.z0}, hi[2] = {gx1, gz1};
        for (int i = 0; i < 2; ++i) {
            if (std::abs(dx[i]) < 1e-12f) {
                if (ox[i] < lo[i] || ox[i] > hi[i]) return best;
                continue;
            }
            float t1 = (lo[i] - ox[i]) / dx[i], t2 = (hi[i] - ox[i]) / dx[i];
            if (t1 > t2) std::swap(t1, t2);
            tin = std::max(tin, t1);
            tout = std::min(tout, t2);
        }
        if (tin > tout) return best;
        const Vec3 p = o + d * tin;
        int ix = std::clamp(static_cast<int>((p.x - g.x0) / g.cell), 0, g.nx - 1);
        int iz = std::clamp(static_cast<int>((p.z - g.z0) / g.cell), 0, g.nz - 1);
        const int sx = d.x > 0 ? 1 : -1, sz = d.z > 0 ? 1 : -1;
        const float inf = std::numeric_limits<float>::infinity();
        const float ddx = std::abs(d.x) > 1e-12f ? g.cell / std::abs(d.x) : inf;
        const float ddz = std::abs(d.z) > 1e-12f ? g.cell / std::abs(d.z) : inf;
        float tx = std::abs(d.x) > 1e-12f ? (g.x0 + g.cell * static_cast<float>(ix + (sx > 0)) - o.x) / d.x : inf;
        float tz = std::abs(d.z) > 1e-12f ? (g.z0 + g.cell * static_cast<float>(iz + (sz > 0)) - o.z) / d.z : inf;
        for (;;) {
            const int c = iz * g.nx + ix;
            for (int k = g.cellStart[static_cast<size_t>(c)]; k < g.cellStart[static_cast<size_t>(c) + 1]; ++k) {
                const int b = g.items[static_cast<size_t>(k)];
                if (!g.hittable[static_cast<size_t>(b)] || g.stamp[static_cast<size_t>(b)] == g.rayId) continue;
                g.stamp[static_cast<size_t>(b)] = g.rayId;
                float t;
                if (RayFlatOrFull(g, b, o, d, best, t) && t < best) {
                    best = t;
                    hitLayer = entries[static_cast<size_t>(g.boxes[static_cast<size_t>(b)])].col->gameObject().layer();
                }
            }
            const float exit = std::min(tx, tz);
            if (best <= exit || exit > tout) break;
            if (tx < tz) {
                ix += sx;
                tx += ddx;
                if (ix < 0 || ix >= g.nx) break;
            } else {
                iz += sz;
                tz += ddz;
                if (iz < 0 || iz >= g.nz) break;
            }
        }
        return best;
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
    for (Transform* t = &transform(); t; t = t->parent())
        for (auto& comp : t->gameObject().components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->registered_) return rb;
    return nullptr;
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
        if (e.proxy) impl_->broadphase->destroyProxy(e.proxy, nullptr);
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
    }
    Impl::Entry& e = m.entries[static_cast<size_t>(slot)];
    e = Impl::Entry{};
    e.col = c;
    e.ref = Ref<Collider>(std::weak_ptr<Collider>(std::static_pointer_cast<Collider>(c->shared_from_this())));
    e.id = c->id_;
    e.body = m.FindBody(c);
    e.parent = c->transform().parent();
    e.dims = DimsOf(*c);
    e.shape = ComputeShape(*c, e.dims);
    e.bshape = phys::ConvexSolver::MakeShape(e.shape);
    e.version = c->transform().version();
    e.proxy = m.broadphase->createProxy(Bt(e.shape.lo), Bt(e.shape.hi), 0,
                                        reinterpret_cast<void*>(static_cast<intptr_t>(slot)), 1, -1, nullptr);
    c->slot_ = slot;
    c->world_ = this;
    m.gridDirty = true;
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
    if (e.proxy) m.broadphase->destroyProxy(e.proxy, nullptr);
    e = Impl::Entry{};
    m.freeSlots.push_back(slot);
    m.gridDirty = true;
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
        if (nb != e.body) {
            e.body = nb;
            m.gridDirty = true;
        }
    }
}

void PhysicsWorld::SceneUnloading(int sceneId) { impl_->unloadingScene = sceneId; }

namespace {

void Send(GameObject& obj, PhysicsEvent::Type type, Collider& other, Rigidbody* otherBody, const Vec3& point,
          const Vec3& normal) {
    // By index: a handler may add components (removal is deferred).
    for (size_t i = 0; i < obj.components().size(); ++i) {
        Component* c = obj.components()[i].get();
        switch (type) {
            case PhysicsEvent::TriggerEnter: c->OnTriggerEnter(other); break;
            case PhysicsEvent::TriggerStay: c->OnTriggerStay(other); break;
            case PhysicsEvent::TriggerExit: c->OnTriggerExit(other); break;
            case PhysicsEvent::CollisionEnter:
            case PhysicsEvent::CollisionExit: {
                Collision col{&other, &other.gameObject(), otherBody, point, normal};
                if (type == PhysicsEvent::CollisionEnter)
                    c->OnCollisionEnter(col);
                else
                    c->OnCollisionExit(col);
                break;
            }
        }
    }
}

}  // namespace

void PhysicsWorld::Dispatch(const PhysicsEvent& ev) {
    Collider* a = ev.a.get();
    Collider* b = ev.b.get();
    if (!a || !b) return;
    const bool exit = ev.type == PhysicsEvent::TriggerExit || ev.type == PhysicsEvent::CollisionExit;
    const int unloading = impl_->unloadingScene;
    auto receives = [unloading](GameObject& o) {
        return o.activeInHierarchy() && !Doomed(o) && o.sceneId() != unloading;
    };
    if (!exit) {
        // Something earlier in this step may have switched a side off.
        if (!a->world_ || !b->world_ || Doomed(a->gameObject()) || Doomed(b->gameObject())) return;
    }
    auto side = [&](Collider& self, Collider& other, const Vec3& normal) {
        Rigidbody* body = self.attachedRigidbody();
        Rigidbody* otherBody = other.attachedRigidbody();
        GameObject& own = self.gameObject();
        Collider* const outer = eventSelf_;
        eventSelf_ = &self;
        if (receives(own)) Send(own, ev.type, other, otherBody, ev.point, normal);
        if (body && &body->gameObject() != &own && receives(body->gameObject()))
            Send(body->gameObject(), ev.type, other, otherBody, ev.point, normal);
        eventSelf_ = outer;
    };
    side(*a, *b, ev.normal);
    // The first side's handlers may have destroyed nothing (destroys are
    // deferred) but may have switched b off; exits still go out.
    if (Collider* b2 = ev.b.get(); b2 && (exit || b2->world_)) {
        if (Collider* a2 = ev.a.get()) side(*b2, *a2, -ev.normal);
    }
}

// ------------------------------------------------------------------ the step

void PhysicsWorld::FixedStep(float dt) {
    Impl& m = *impl_;
    ++m.step;
    m.SyncAll();

    // Move dynamic bodies by velocity and push them out of solid geometry.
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
        }
        body->velocity_ = v;
        if (move != Vec3(0)) {
            Transform& t = body->transform();
            t.SetPosition(t.position() + move);
        }
    }
    m.SyncAll();

    // This step's pairs.
    m.newPairs.clear();
    for (int s = 0; s < static_cast<int>(m.entries.size()); ++s) {
        auto& e = m.entries[static_cast<size_t>(s)];
        if (!e.col || !e.body) continue;
        m.scratch.clear();
        const Vec3 off(contactOffset);
        m.Query(e.shape.lo - off, e.shape.hi + off, [&](int o) { m.scratch.push_back(o); });
        for (int o : m.scratch) {
            auto& oe = m.entries[static_cast<size_t>(o)];
            if (!oe.col || oe.body == e.body) continue;
            if (oe.body && oe.id < e.id) continue;  // found from the other side
            const bool trig = e.col->isTrigger || oe.col->isTrigger;
            if (!trig && e.body->isKinematic && (!oe.body || oe.body->isKinematic)) continue;
            phys::Contact ct;
            if (!phys::PairContact(e.shape, e.bshape.get(), oe.shape, oe.bshape.get(), trig ? 0.f : contactOffset,
                                   m.solver, ct))
                continue;
            if (trig && ct.distance >= 0) continue;
            Pair p;
            p.trigger = trig;
            p.point = ct.point;
            if (e.id < oe.id) {
                p.ka = e.id, p.kb = oe.id, p.sa = s, p.sb = o, p.normal = ct.normal;
            } else {
                p.ka = oe.id, p.kb = e.id, p.sa = o, p.sb = s, p.normal = -ct.normal;
            }
            m.newPairs.push_back(p);
        }
    }
    std::sort(m.newPairs.begin(), m.newPairs.end());

    // Compare with the last step: exits, enters, stays.
    m.exitScratch.clear(), m.enterScratch.clear(), m.stayScratch.clear();
    m.cexitScratch.clear(), m.centerScratch.clear();
    auto make = [&](PhysicsEvent::Type t, const Pair& p) {
        return PhysicsEvent{t, m.entries[static_cast<size_t>(p.sa)].ref, m.entries[static_cast<size_t>(p.sb)].ref,
                            p.point, p.normal};
    };
    size_t i = 0, j = 0;
    auto& prev = m.pairs;
    auto& cur = m.newPairs;
    while (i < prev.size() || j < cur.size()) {
        const bool takePrev = j >= cur.size() || (i < prev.size() && prev[i] < cur[j]);
        const bool takeCur = i >= prev.size() || (j < cur.size() && cur[j] < prev[i]);
        if (takePrev) {
            (prev[i].trigger ? m.exitScratch : m.cexitScratch)
                .push_back(make(prev[i].trigger ? PhysicsEvent::TriggerExit : PhysicsEvent::CollisionExit, prev[i]));
            ++i;
        } else if (takeCur) {
            if (cur[j].trigger) {
                m.enterScratch.push_back(make(PhysicsEvent::TriggerEnter, cur[j]));
                m.stayScratch.push_back(make(PhysicsEvent::TriggerStay, cur[j]));
            } else {
                m.centerScratch.push_back(make(PhysicsEvent::CollisionEnter, cur[j]));
            }
            ++j;
        } else {
            if (prev[i].trigger != cur[j].trigger) {
                (prev[i].trigger ? m.exitScratch : m.cexitScratch)
                    .push_back(make(prev[i].trigger ? PhysicsEvent::TriggerExit : PhysicsEvent::CollisionExit, prev[i]));
                if (cur[j].trigger)
                    m.enterScratch.push_back(make(PhysicsEvent::TriggerEnter, cur[j]));
                else
                    m.centerScratch.push_back(make(PhysicsEvent::CollisionEnter, cur[j]));
            }
            if (cur[j].trigger) m.stayScratch.push_back(make(PhysicsEvent::TriggerStay, cur[j]));
            ++i, ++j;
        }
    }
    m.pairs.swap(m.newPairs);

    events_.clear();
    for (auto* list : {&m.exitScratch, &m.enterScratch, &m.stayScratch, &m.cexitScratch, &m.centerScratch})
        events_.insert(events_.end(), list->begin(), list->end());
    for (size_t k = 0; k < events_.size(); ++k) {
        const PhysicsEvent ev = events_[k];  // a handler's synchronous exits must not move it
        Dispatch(ev);
    }
}

// ----------------------------------------------------------------- queries

std::optional<RaycastHit> PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                int layerMask) {
    const float len = glm::length(direction);
    if (!(len > 1e-12f) || !(maxDistance > 0)) return std::nullopt;
    const Vec3 d = direction / len;
    Impl& m = *impl_;
    m.SyncAll();
    // Bullet's tree wants a finite segment; levels are far smaller than this.
    const float reach = std::min(maxDistance, 1e5f);
    struct Cb : btBroadphaseRayCallback {
        Impl* m;
        Vec3 o, d;
        float best;
        int mask;
        int hit = -1;
        Vec3 normal{0};
        bool process(const btBroadphaseProxy* p) override {
            const int s = static_cast<int>(reinterpret_cast<intptr_t>(p->m_clientObject));
            auto& e = m->entries[static_cast<size_t>(s)];
            if (!e.col || e.col->isTrigger || !(mask & LayerBit(e.col->gameObject().layer()))) return true;
            float t;
            Vec3 n;
            if (phys::RayShape(e.shape, o, d, best, t, n) &&
                (t < best || (t == best && hit >= 0 && e.id < m->entries[static_cast<size_t>(hit)].id))) {
                best = t;
                hit = s;
                normal = n;
            }
            return true;
        }
    } cb;
    cb.m = &m;
    cb.o = origin;
    cb.d = d;
    cb.best = reach;
    cb.mask = layerMask;
    for (int i = 0; i < 3; ++i) {
        cb.m_rayDirectionInverse[i] = d[i] == 0.f ? BT_LARGE_FLOAT : 1.f / d[i];
        cb.m_signs[i] = cb.m_rayDirectionInverse[i] < 0.f;
    }
    cb.m_lambda_max = reach;
    m.broadphase->rayTest(Bt(origin), Bt(origin + d * reach), cb);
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
    if (m.gridDirty) m.RebuildGrid();
    auto& g = m.grid;
    for (size_t b = 0; b < g.boxes.size(); ++b) {
        const Collider* c = m.entries[static_cast<size_t>(g.boxes[b])].col;
        const WShape& w = g.shapes[b];
        // Rays of a fan all run at the origin's height.
        g.hittable[b] = !c->isTrigger && (fan.layerMask & LayerBit(c->gameObject().layer())) &&
                        fan.origin.y >= w.lo.y && fan.origin.y <= w.hi.y;
    }
    m.fanShapes.clear();
    const Vec3& o = fan.origin;
    for (int s : g.others) {
        auto& e = m.entries[static_cast<size_t>(s)];
        if (!e.col || e.col->isTrigger) continue;
        const int layer = e.col->gameObject().layer();
        if (!(fan.layerMask & LayerBit(layer))) continue;
        const WShape& w = e.shape;
        if (o.y < w.lo.y || o.y > w.hi.y) continue;
        Impl::FanShape f{};
        f.shape = &w;
        f.layer = layer;
        if (w.type == WShape::Swept && std::abs(w.a.x - w.b.x) < 1e-6f && std::abs(w.a.z - w.b.z) < 1e-6f) {
            const float ylo = std::min(w.a.y, w.b.y), yhi = std::max(w.a.y, w.b.y);
            const float dy = o.y < ylo ? ylo - o.y : o.y > yhi ? o.y - yhi : 0.f;
            if (dy >= w.r) continue;
            f.circle = true;
            f.cx = w.a.x, f.cz = w.a.z;
            f.r = std::sqrt(w.r * w.r - dy * dy);
            const float ox = o.x - f.cx, oz = o.z - f.cz;
            if (ox * ox + oz * oz < f.r * f.r) continue;  // the fan starts inside it
        } else {
            const float hx = (w.hi.x - w.lo.x) * 0.5f, hz = (w.hi.z - w.lo.z) * 0.5f;
            f.cx = (w.lo.x + w.hi.x) * 0.5f, f.cz = (w.lo.z + w.hi.z) * 0.5f;
            f.r = std::sqrt(hx * hx + hz * hz);
        }
        m.fanShapes.push_back(f);
    }
    // Big boxes (a floor) sit in most cells: test them once per ray instead.
    m.fanBig.clear();
    for (int b : g.big)
        if (g.hittable[static_cast<size_t>(b)]) m.fanBig.push_back(b);
    const int n = std::min(fan.count, static_cast<int>(out.size()));
    const float reach = fan.maxDistance > 0 ? fan.maxDistance : 0.f;
    // Directions by rotating the previous one (in double, so 256 steps stay
    // within a float's rounding of cos/sin of each angle).
    double c = std::cos(static_cast<double>(fan.startAngle)), sn = std::sin(static_cast<double>(fan.startAngle));
    const double cs = std::cos(static_cast<double>(fan.stepAngle)), ss = std::sin(static_cast<double>(fan.stepAngle));
    for (int i = 0; i < n; ++i, std::tie(c, sn) = std::make_pair(c * cs - sn * ss, sn * cs + c * ss)) {
        const Vec3 d(static_cast<float>(c), 0.f, static_cast<float>(sn));
        float best = reach;
        int layer = -1;
        for (const Impl::FanShape& f : m.fanShapes) {
            const float vx = f.cx - o.x, vz = f.cz - o.z;
            const float along = vx * d.x + vz * d.z;
            if (along + f.r < 0.f || along - f.r > best) continue;
            if (f.circle) {
                const float disc = along * along - (vx * vx + vz * vz - f.r * f.r);
                if (disc < 0.f) continue;
                const float t = along - std::sqrt(disc);
                if (t >= 0.f && t < best) best = t, layer = f.layer;
                continue;
            }
            if (std::abs(vx * d.z - vz * d.x) > f.r) continue;
            float t;
            Vec3 nn;
            if (phys::RayShape(*f.shape, o, d, best, t, nn) && t < best) best = t, layer = f.layer;
        }
        for (int b : m.fanBig) {
            float t;
            if (Impl::RayFlatOrFull(g, b, o, d, best, t) && t < best)
                best = t, layer = m.entries[static_cast<size_t>(g.boxes[static_cast<size_t>(b)])].col->gameObject().layer();
        }
        best = m.CastGrid(fan.origin, d, best, layer);
        if (layer < 0 || (fan.blankMask & LayerBit(layer)))
            out[static_cast<size_t>(i)] = -1.f;
        else
            out[static_cast<size_t>(i)] = best;
    }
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
