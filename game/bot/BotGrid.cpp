#include "game/bot/BotGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"
#include "game/shared/profile.h"

namespace vt {

namespace {

// Keeps one grid per scene load, so every query of a match shares it.
struct BotGridCache : EngineModule {
    BotGrid grid;
    int sceneId = -1;
};

constexpr float kSqrt2 = 1.41421356f;
// Levels are 16 to 30 units a side; anything much larger is coarsened so a
// stray far-away collider cannot blow the grid up.
constexpr int kMaxCellsPerSide = 400;

}  // namespace

const BotGrid& BotGrid::ForScene(Engine& engine, float probeY) {
    BotGridCache* cache = engine.GetModule<BotGridCache>();
    if (!cache) cache = &engine.EmplaceModule<BotGridCache>();
    if (cache->sceneId != engine.activeSceneId()) {
        cache->grid.Build(engine, probeY);
        cache->sceneId = engine.activeSceneId();
    }
    return cache->grid;
}

void BotGrid::Build(Engine& engine, float probeY, float cellSize, float actorRadius) {
    std::vector<Collider*> solids;
    bool any = false;
    Vec3 lo(0), hi(0);
    for (Collider* c : engine.FindObjectsOfType<Collider>()) {
        // Level geometry: solid, not carried by a body, and not an open
        // timing door (those are passable).
        if (!c->enabled() || c->isTrigger || c->attachedRigidbody()) continue;
        if (c->gameObject().layer() == profile::kLayerOpenTimingDoor) continue;
        const Bounds b = c->bounds();
        if (!any) { lo = b.min(); hi = b.max(); any = true; }
        lo = glm::min(lo, b.min());
        hi = glm::max(hi, b.max());
        if (b.max().y >= probeY - actorRadius && b.min().y <= probeY + actorRadius) solids.push_back(c);
    }
    nx_ = nz_ = 0;
    free_.clear();
    region_.clear();
    if (!any) return;
    cell_ = std::max(cellSize, std::max(hi.x - lo.x, hi.z - lo.z) / kMaxCellsPerSide);
    minX_ = lo.x;
    minZ_ = lo.z;
    y_ = probeY;
    nx_ = std::max(1, static_cast<int>(std::ceil((hi.x - lo.x) / cell_)));
    nz_ = std::max(1, static_cast<int>(std::ceil((hi.z - lo.z) / cell_)));
    free_.assign(static_cast<size_t>(nx_) * nz_, 1);
    for (Collider* c : solids) {
        const Bounds b = c->bounds();
        int x0, z0, x1, z1;
        CellOf(b.min() - Vec3(actorRadius), x0, z0);
        CellOf(b.max() + Vec3(actorRadius), x1, z1);
        for (int z = std::max(0, z0); z <= std::min(nz_ - 1, z1); ++z)
            for (int x = std::max(0, x0); x <= std::min(nx_ - 1, x1); ++x) {
                if (!free_[Index(x, z)]) continue;
                const Vec3 p = Centre(x, z);
                if (Distance(c->ClosestPoint(p), p) < actorRadius) free_[Index(x, z)] = 0;
            }
    }
    Label();
    const size_t n = free_.size();
    cost_.assign(n, 0.f);
    from_.assign(n, -1);
    stamp_.assign(n, 0);
    search_ = 0;
}

void BotGrid::Label() {
    region_.assign(free_.size(), -1);
    std::vector<int> stack;
    int next = 0;
    for (int start = 0; start < static_cast<int>(free_.size()); ++start) {
        if (!free_[start] || region_[start] >= 0) continue;
        region_[start] = next;
        stack.push_back(start);
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            const int x = i % nx_, z = i / nx_;
            const int nbr[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            for (auto& d : nbr) {
                const int ax = x + d[0], az = z + d[1];
                if (!Free(ax, az) || region_[Index(ax, az)] >= 0) continue;
                region_[Index(ax, az)] = next;
                stack.push_back(Index(ax, az));
            }
        }
        ++next;
    }
}

bool BotGrid::CellOf(const Vec3& p, int& x, int& z) const {
    x = static_cast<int>(std::floor((p.x - minX_) / cell_));
    z = static_cast<int>(std::floor((p.z - minZ_) / cell_));
    return x >= 0 && z >= 0 && x < nx_ && z < nz_;
}

Vec3 BotGrid::Centre(int x, int z) const {
    return Vec3(minX_ + (static_cast<float>(x) + 0.5f) * cell_, y_, minZ_ + (static_cast<float>(z) + 0.5f) * cell_);
}

bool BotGrid::Walkable(const Vec3& p) const {
    int x, z;
    return CellOf(p, x, z) && free_[Index(x, z)];
}

Vec3 BotGrid::NearestWalkable(const Vec3& p) const {
    int cx, cz;
    CellOf(p, cx, cz);
    if (Free(cx, cz)) return Vec3(p.x, y_, p.z);
    for (int r = 1; r <= 8; ++r) {
        float best = 1e30f;
        Vec3 found(0);
        for (int z = cz - r; z <= cz + r; ++z)
            for (int x = cx - r; x <= cx + r; ++x) {
                if (std::max(std::abs(x - cx), std::abs(z - cz)) != r || !Free(x, z)) continue;
                const Vec3 c = Centre(x, z);
                const float d = Distance(Vec3(c.x, 0, c.z), Vec3(p.x, 0, p.z));
                if (d < best) { best = d; found = c; }
            }
        if (best < 1e30f) return found;
    }
    return Vec3(p.x, y_, p.z);
}

bool BotGrid::LineClear(const Vec3& a, const Vec3& b) const {
    const Vec3 d(b.x - a.x, 0, b.z - a.z);
    const float len = Length(d);
    const int steps = std::max(1, static_cast<int>(std::ceil(len / (cell_ * 0.5f))));
    // An actor pressed against a wall stands in a cell the margin marks as
    // blocked; walking out of it is fine, so the blocked cells it starts in
    // (within a cell or two) do not count.
    float leaving = 2.f * cell_;
    for (int i = 0; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        int x, z;
        const bool inside = CellOf(Vec3(a.x + d.x * t, 0, a.z + d.z * t), x, z);
        if (inside && free_[Index(x, z)]) {
            leaving = -1.f;
            continue;
        }
        if (leaving < 0.f || !inside || t * len > leaving) return false;
    }
    return true;
}

bool BotGrid::FindPath(const Vec3& a, const Vec3& b, std::vector<Vec3>& out) const {
    out.clear();
    if (empty()) return false;
    const Vec3 start = NearestWalkable(a), goal = NearestWalkable(b);
    int sx, sz, gx, gz;
    if (!CellOf(start, sx, sz) || !CellOf(goal, gx, gz) || !Free(sx, sz) || !Free(gx, gz)) return false;
    const int s = Index(sx, sz), g = Index(gx, gz);
    if (region_[s] != region_[g]) return false;
    if (LineClear(start, goal)) {
        out.push_back(goal);
        return true;
    }
    // A* with the octile distance; no corner cutting past blocked cells.
    if (++search_ == 0) {
        std::fill(stamp_.begin(), stamp_.end(), 0u);
        search_ = 1;
    }
    // By column and row: a cell's index would cost two divisions per call.
    auto h = [&](int x, int z) {
        const float dx = std::abs(static_cast<float>(x - gx)), dz = std::abs(static_cast<float>(z - gz));
        return (dx + dz + (kSqrt2 - 2.f) * std::min(dx, dz)) * cell_;
    };
    // Ties go to the lower cell: the C++ libraries order a heap's equal
    // entries differently, and the path must not depend on which one built.
    struct Node {
        float f;
        int i;
        bool operator<(const Node& o) const { return f != o.f ? f > o.f : i > o.i; }
    };
    static thread_local std::vector<Node> open;
    open.clear();
    stamp_[s] = search_;
    cost_[s] = 0.f;
    from_[s] = -1;
    open.push_back({h(sx, sz), s});
    bool reached = false;
    while (!open.empty()) {
        std::pop_heap(open.begin(), open.end());
        const Node n = open.back();
        open.pop_back();
        if (n.i == g) { reached = true; break; }
        const int x = n.i % nx_, z = n.i / nx_;
        if (n.f - h(x, z) > cost_[n.i] + 1e-4f) continue;  // stale entry
        for (int dz = -1; dz <= 1; ++dz)
            for (int dx = -1; dx <= 1; ++dx) {
                if (!dx && !dz) continue;
                const int ax = x + dx, az = z + dz;
                if (!Free(ax, az)) continue;
                if (dx && dz && (!Free(x + dx, z) || !Free(x, z + dz))) continue;
                const int j = Index(ax, az);
                const float c = cost_[n.i] + ((dx && dz) ? kSqrt2 : 1.f) * cell_;
                if (stamp_[j] == search_ && cost_[j] <= c) continue;
                stamp_[j] = search_;
                cost_[j] = c;
                from_[j] = n.i;
                open.push_back({c + h(ax, az), j});
                std::push_heap(open.begin(), open.end());
            }
    }
    if (!reached) return false;
    // Walk back, then keep only the corners a straight walk cannot skip.
    static thread_local std::vector<int> cells;
    cells.clear();
    for (int i = g; i >= 0; i = from_[i]) cells.push_back(i);
    std::reverse(cells.begin(), cells.end());
    Vec3 at = start;
    size_t k = 0;
    while (k + 1 < cells.size()) {
        size_t far = k + 1;
        for (size_t m = cells.size() - 1; m > k + 1; --m)
            if (LineClear(at, Centre(cells[m] % nx_, cells[m] / nx_))) { far = m; break; }
        at = Centre(cells[far] % nx_, cells[far] / nx_);
        out.push_back(at);
        k = far;
    }
    if (out.empty() || Distance(out.back(), goal) > 1e-3f) out.push_back(goal);
    return true;
}

Vec3 BotGrid::RandomReachable(const Vec3& from, Random& random) const {
    if (empty()) return from;
    int fx, fz;
    const Vec3 f = NearestWalkable(from);
    if (!CellOf(f, fx, fz) || !Free(fx, fz)) return from;
    const int want = region_[Index(fx, fz)];
    for (int tries = 0; tries < 256; ++tries) {
        const int i = random.Range(0, nx_ * nz_);
        if (free_[i] && region_[i] == want) return Centre(i % nx_, i / nx_);
    }
    return f;
}

int BotGrid::CellIndex(const Vec3& p) const {
    int x, z;
    return !empty() && CellOf(NearestWalkable(p), x, z) ? Index(x, z) : -1;
}

void BotGrid::DistanceField(const Vec3& p, std::vector<float>& out) const {
    out.assign(static_cast<size_t>(nx_ * nz_), std::numeric_limits<float>::infinity());
    int sx, sz;
    if (empty() || !CellOf(NearestWalkable(p), sx, sz) || !Free(sx, sz)) return;
    // Dijkstra over a bucket queue in place of a heap. Buckets are half a
    // cell wide and every step is at least a cell, so no cell can shorten
    // another of its own bucket: each leaves the queue with its final
    // distance, the least sum along any path, the same float a heap gives
    // (that least sum does not depend on the order equal entries leave in).
    // A step spans two to three buckets: four in a ring are enough.
    constexpr int kRing = 4;
    struct Node {
        float d;
        int i;
    };
    static thread_local std::vector<Node> ring[kRing];
    for (auto& b : ring) b.clear();
    const float width = cell_ * 0.5f;
    auto bucket = [width](float d) { return static_cast<long long>(d / width); };
    out[Index(sx, sz)] = 0.f;
    ring[0].push_back({0.f, Index(sx, sz)});
    size_t queued = 1;
    for (long long at = 0; queued > 0; ++at) {
        std::vector<Node>& here = ring[at % kRing];
        // Nothing joins this bucket while it is walked (steps land two or more on).
        for (size_t k = 0; k < here.size(); ++k) {
            const Node n = here[k];
            if (n.d > out[n.i]) continue;  // stale entry
            const int x = n.i % nx_, z = n.i / nx_;
            for (int dz = -1; dz <= 1; ++dz)
                for (int dx = -1; dx <= 1; ++dx) {
                    if (!dx && !dz) continue;
                    const int ax = x + dx, az = z + dz;
                    if (!Free(ax, az) || (dx && dz && (!Free(x + dx, z) || !Free(x, z + dz)))) continue;
                    const int j = Index(ax, az);
                    const float d = n.d + ((dx && dz) ? kSqrt2 : 1.f) * cell_;
                    if (d >= out[j]) continue;
                    out[j] = d;
                    ring[bucket(d) % kRing].push_back({d, j});
                    ++queued;
                }
        }
        queued -= here.size();
        here.clear();
    }
}

}  // namespace vt
