/*
 * Builds a tiled walkable mesh from a level's static boxes and steers agents over it with Detour's
 * crowd. BuildNavMesh turns the boxes into tile cache layers and the layers into mesh tiles, then
 * carves obstacles and lets the registered agents join. Agents and obstacles register when
 * enabled, with or without a mesh, and the lists they register in outlive a dropped mesh. Update
 * carves changed obstacles, passes moved transforms and changed settings to the crowd, steps it,
 * and writes the results back to the transforms. Crowd positions lie on the mesh surface, while
 * transforms sit baseOffset above it.
 */
#include "engine/nav/nav.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>
#include <Recast.h>

#include "engine/physics/physics.h"
#include "engine/core/portable_math.h"

namespace vt {

namespace {

constexpr int kMaxAgents = 32;
// Sizes the tile cache and the mesh and caps the layers stored per grid position, so these places
// must agree.
constexpr int kLayersPerTile = 4;
constexpr unsigned short kWalkFlag = 1;

// Tiles are stored as they are: the levels are small and memory is cheap
// next to the time a real compressor would cost at load.
struct PlainCompressor : dtTileCacheCompressor {
    int maxCompressedSize(const int bufferSize) override { return bufferSize; }
    dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                      const int maxCompressed, int* compressedSize) override {
        // Failing here keeps the copy inside the caller's buffer; the size out parameter is then
        // left unwritten.
        if (bufferSize > maxCompressed) return DT_FAILURE;
        std::memcpy(compressed, buffer, static_cast<size_t>(bufferSize));
        *compressedSize = bufferSize;
        return DT_SUCCESS;
    }
    dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                        const int maxBufferSize, int* bufferSize) override {
        if (compressedSize > maxBufferSize) return DT_FAILURE;
        std::memcpy(buffer, compressed, static_cast<size_t>(compressedSize));
        *bufferSize = compressedSize;
        return DT_SUCCESS;
    }
};

// Every walkable polygon gets the one flag the query filter asks for.
struct MarkWalkable : dtTileCacheMeshProcess {
    void process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override {
        for (int i = 0; i < params->polyCount; ++i) {
            // Area numbers index the query filter's cost table, so walkable ground is moved to
            // area 0 there.
            if (polyAreas[i] == DT_TILECACHE_WALKABLE_AREA) polyAreas[i] = 0;
            polyFlags[i] = kWalkFlag;
        }
    }
};

// Collects the level's boxes in world space. Upright ones are later filled in as columns, tilted
// ones also leave triangles here for Recast to rasterise.
struct Geometry {
    struct Box {
        Vec3 c, half;
        Vec3 u, w;       // the box's x and z axes in world space
        Vec3 lo, hi;     // world AABB
        bool upright;    // turned about y only: rasterised as solid columns
    };
    std::vector<Box> boxes;
    std::vector<float> verts;  // triangles of the boxes that are not upright
    std::vector<int> tris;
    // Runs parallel to boxes, so AddBox must push one entry for each box.
    std::vector<int> firstTri; // per box: index into tris, or -1
    // Starts inside out, so the first box sets both corners through min and max.
    Vec3 lo{1e30f}, hi{-1e30f};

    void AddBox(const Vec3& c, const Vec3& half, const Quat& q) {
        Box b;
        b.c = c;
        b.half = half;
        const glm::mat3 R = glm::mat3_cast(q);
        b.u = R[0];
        b.w = R[2];
        // R[1].y is the cosine of the tilt, so up to about 0.8 degrees counts as upright. The
        // absolute value lets a box turned upside down count too, as it fills the same columns.
        b.upright = std::abs(R[1].y) > 0.9999f;
        // Half extent of the world box: each local axis adds its length along each world axis.
        // With half.x 2 and half.z 1, a 45 degree yaw gives 0.707 * 2 + 0.707 * 1 = 2.12 along x.
        const Vec3 ext = glm::abs(R[0]) * half.x + glm::abs(R[1]) * half.y + glm::abs(R[2]) * half.z;
        b.lo = c - ext;
        b.hi = c + ext;
        lo = glm::min(lo, b.lo);
        hi = glm::max(hi, b.hi);
        firstTri.push_back(-1);
        if (!b.upright) {
            // An offset in single indices, not in triangles; a tilted box takes 36 of them in a
            // row, which the tile loop in BuildNavMesh relies on.
            firstTri.back() = static_cast<int>(tris.size());
            const int base = static_cast<int>(verts.size() / 3);
            for (int i = 0; i < 8; ++i) {
                // Bits 0, 1 and 2 of i choose the sign of x, y and z, so corner 5 is (+x, -y, +z).
                // The face table depends on this numbering.
                const Vec3 local((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z);
                const Vec3 p = c + q * local;
                verts.insert(verts.end(), {p.x, p.y, p.z});
            }
            // Faces wound so their normals point out of the box (Recast takes
            // counter-clockwise seen from above as facing up).
            static const int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                             {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
            for (auto& f : faces) tris.insert(tris.end(), {base + f[0], base + f[1], base + f[2]});
        }
        boxes.push_back(b);
    }

    // Fills the columns of hf that an upright box overlaps with one solid
    // span from its bottom to its top (walkable on top). Faster than
    // rasterising its faces, and solid inside, so no floor is found within
    // a thick block.
    static void FillBox(rcContext* ctx, rcHeightfield& hf, const Box& b, int climb) {
        const float cs = hf.cs, ch = hf.ch, e = cs * 0.5f;
        // The cell range is cut to the field. A box wholly outside ends up with a range that runs
        // backwards, which the check below turns into a return.
        const int x0 = std::max(0, static_cast<int>(std::floor((b.lo.x - hf.bmin[0]) / cs)));
        const int x1 = std::min(hf.width - 1, static_cast<int>(std::floor((b.hi.x - hf.bmin[0]) / cs)));
        const int z0 = std::max(0, static_cast<int>(std::floor((b.lo.z - hf.bmin[2]) / cs)));
        const int z1 = std::min(hf.height - 1, static_cast<int>(std::floor((b.hi.z - hf.bmin[2]) / cs)));
        if (x0 > x1 || z0 > z1) return;
        const float bottom = b.c.y - b.half.y - hf.bmin[1], top = b.c.y + b.half.y - hf.bmin[1];
        if (top < 0) return;
        // Heights are in cells above the field's floor, with the bottom rounded down and the top
        // up. With ch 0.2, a box from 0.3 to 1.1 fills 1 to 6. The smin + 1 gives even a
        // paper-thin box a span one cell high.
        const int smin = std::clamp(static_cast<int>(std::floor(std::max(0.f, bottom) / ch)), 0, RC_SPAN_MAX_HEIGHT);
        const int smax = std::clamp(static_cast<int>(std::ceil(top / ch)), smin + 1, RC_SPAN_MAX_HEIGHT);
        // Separating axes of a cell and the turned rectangle.
        const float rx = b.half.x * std::abs(b.u.x) + b.half.z * std::abs(b.w.x);
        // rx and rz are the rectangle's half widths along world x and z; eu and ew are the cell's
        // half widths along the box's own axes.
        const float rz = b.half.x * std::abs(b.u.z) + b.half.z * std::abs(b.w.z);
        const float eu = e * (std::abs(b.u.x) + std::abs(b.u.z)), ew = e * (std::abs(b.w.x) + std::abs(b.w.z));
        for (int z = z0; z <= z1; ++z) {
            const float qz = hf.bmin[2] + (static_cast<float>(z) + 0.5f) * cs - b.c.z;
            // The comparisons use >=, so a cell that merely touches the box's edge is not filled.
            if (std::abs(qz) >= e + rz) continue;
            for (int x = x0; x <= x1; ++x) {
                const float qx = hf.bmin[0] + (static_cast<float>(x) + 0.5f) * cs - b.c.x;
                if (std::abs(qx) >= e + rx) continue;
                // The world axes alone would also pass cells in the empty corners around a turned
                // box; projecting the offset on the box's own two axes rejects those.
                if (std::abs(qx * b.u.x + qz * b.u.z) >= b.half.x + eu) continue;
                if (std::abs(qx * b.w.x + qz * b.w.z) >= b.half.z + ew) continue;
                // The climb is the merge threshold: when this span joins one whose top is within
                // that many cells, the merged span keeps the walkable area.
                rcAddSpan(ctx, hf, x, z, static_cast<unsigned short>(smin), static_cast<unsigned short>(smax),
                          RC_WALKABLE_AREA, climb);
            }
        }
    }
};

// The test starts at the object itself and goes up to the root, so a component on o counts as
// well.
bool HasInParents(GameObject& o, bool (*test)(GameObject&)) {
    for (Transform* t = &o.transform(); t; t = t->parent())
        if (test(t->gameObject())) return true;
    return false;
}

Vec3 V(const float* p) { return Vec3(p[0], p[1], p[2]); }

// Turns +z by q and measures its heading in the ground plane from +z toward +x: a quarter turn
// that brings +z onto +x gives 90. Pitch and roll have no angle of their own in the result.
float YawDegrees(const Quat& q) {
    const Vec3 f = q * Vec3(0, 0, 1);
    return vt::Atan2(f.x, f.z) * kRad2Deg;
}

}  // namespace

// -------------------------------------------------------------------- state

struct NavMeshAgent::State {
    // Goes back to -1 whenever the mesh is dropped; Update then tries to join the agent again as
    // soon as there is a crowd.
    int idx = -1;                    // crowd slot, -1 while not in the crowd
    // True while the world's agent list holds this agent. It guards against a second entry and
    // tells the destructor whether there is one to remove.
    bool registered = false;
    std::optional<Vec3> destination; // on the mesh
    // Polygon under the destination. It also serves as the hint for the next Snap, where an
    // outdated reference is noticed and passed over.
    dtPolyRef destRef = 0;
    bool arrived = false;            // stopped within stoppingDistance
    // Together with writtenPos this tells our own writes from a move by other code: Update warps
    // only if the version differs and the position does too.
    uint64_t writtenVersion = 0;     // transform version after our last write
    Vec3 writtenPos{0};
    // What the crowd was last given, so that Update passes on changes and not the same values each
    // frame.
    dtCrowdAgentParams applied{};
    bool lightBoundary = false;      // its wall segments are cut down while it avoids nobody
};

struct NavWorld::Impl {
    // One registered obstacle and what was carved for it. The NavMeshObstacle is not owned, and
    // its slot_ is this entry's index in the list.
    struct Obstacle {
        NavMeshObstacle* o = nullptr;
        // One reference for an axis-aligned box, several for a row of cylinders, and none if the
        // tile cache refused the requests.
        std::vector<dtObstacleRef> refs;
        bool present = false;
        // The box as last carved, already grown by the agent's size, for comparing with the next
        // one.
        Vec3 center{0}, half{0};
        float yaw = 0;
        // What the box was last worked out from: while the transform and
        // the fields stay, so does the box (its yaw costs an arc tangent).
        uint64_t seenVersion = 0;
        Vec3 seenCenter{0}, seenSize{0};
    };

    NavMeshSettings settings;
    std::string level;
    int sceneId = -1;
    // The tile cache keeps pointers to comp, proc and talloc, so they live here beside it; the
    // destructor's Drop frees the cache before these members go.
    PlainCompressor comp;
    MarkWalkable proc;
    dtTileCacheAlloc talloc;
    dtNavMesh* mesh = nullptr;
    dtTileCache* cache = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtCrowd* crowd = nullptr;
    dtQueryFilter filter;
    std::vector<NavMeshAgent*> agents;
    std::vector<Obstacle> obstacles;

    Impl() { filter.setIncludeFlags(kWalkFlag); }
    ~Impl() { Drop(); }

    // Frees the mesh and what was built on it, users before the mesh itself. Agents stay listed
    // and keep their destinations, and obstacles are marked as not carved, so the next build puts
    // both back. It may run with some or all pointers null, as after a failed build, since
    // Detour's free functions accept null.
    void Drop() {
        for (auto* a : agents) a->state_->idx = -1;
        for (auto& o : obstacles) o.present = false, o.refs.clear();
        dtFreeCrowd(crowd);
        dtFreeNavMeshQuery(query);
        dtFreeTileCache(cache);
        dtFreeNavMesh(mesh);
        crowd = nullptr, query = nullptr, cache = nullptr, mesh = nullptr;
        level.clear();
        sceneId = -1;
    }

    bool Nearest(const Vec3& p, const Vec3& half, dtPolyRef& ref, Vec3& out) const {
        if (!query) return false;
        float pt[3];
        ref = 0;
        // Detour reports success with a zero reference when the search box holds no polygon, so
        // the reference has to be tested too.
        if (dtStatusFailed(query->findNearestPoly(&p.x, &half.x, &filter, &ref, pt)) || !ref) return false;
        out = V(pt);
        return true;
    }

    // The mesh point for a world point: close by first, then ever wider.
    bool Snap(const Vec3& p, dtPolyRef& ref, Vec3& out) const {
        // Trying the small box first keeps the common case cheap. The height reaches at least 2
        // units, so the first box is 1 by 2 by 1 in half extents. The call fails when even the box
        // of 64 finds nothing.
        for (float r : {1.f, 4.f, 16.f, 64.f})
            if (Nearest(p, Vec3(r, std::max(2.f, r), r), ref, out)) return true;
        return false;
    }

    // The same, trying a polygon the point was last seen on first: a point
    // over it and within a step of its surface has it for its nearest, so a
    // chase that re-aims every frame skips the search.
    bool Snap(const Vec3& p, dtPolyRef hint, dtPolyRef& ref, Vec3& out) const {
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        // Rebuilding a tile changes the salt in its references, so a hint from before a carve
        // fails here and the full search takes over.
        if (hint && query && dtStatusSucceed(mesh->getTileAndPolyByRef(hint, &tile, &poly))) {
            float pt[3];
            bool over = false;
            // Both tests are needed: over looks at the ground plane alone, and the height test
            // stops a point on another floor from matching. With a climb of 0.4, a point 0.3 above
            // the surface passes and one 0.5 above does not.
            if (dtStatusSucceed(query->closestPointOnPoly(hint, &p.x, pt, &over)) && over &&
                std::abs(pt[1] - p.y) <= tile->header->walkableClimb) {
                ref = hint;
                out = V(pt);
                return true;
            }
        }
        return Snap(p, ref, out);
    }

    dtCrowdAgentParams ParamsOf(const NavMeshAgent& a) const {
        dtCrowdAgentParams p{};
        // The lower limit also keeps the two ranges derived from the radius above zero.
        p.radius = std::max(0.01f, a.radius);
        p.height = std::max(0.01f, a.height);
        p.maxAcceleration = std::max(0.f, a.acceleration);
        p.maxSpeed = std::max(0.f, a.speed);
        // Neighbours and walls within eight radii: enough warning at actor
        // speeds in small arenas, and the local boundary Detour rebuilds as
        // an agent walks grows with the square of this range.
        p.collisionQueryRange = p.radius * 8.f;
        p.pathOptimizationRange = p.radius * 30.f;
        p.separationWeight = 2.f;
        // No visibility shortcut (a mesh raycast per agent per frame): the
        // corners are already pulled taut along the corridor, and the
        // topology pass still straightens corridors every half second.
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_TOPO;
        if (a.avoidOthers) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
        // Both indices pick slot 0, the avoidance settings and the filter that BuildNavMesh sets
        // up.
        p.obstacleAvoidanceType = 0;
        p.queryFilterType = 0;
        return p;
    }

    // The crowd gathers the walls within an agent's query range whenever it
    // has walked a quarter of that range, but only obstacle avoidance reads
    // them, and avoidance is on only while others are near. Meanwhile the
    // agent keeps a boundary of the one polygon it stands on, centred where
    // it stands, which the crowd finds valid and near and so leaves alone;
    // when avoidance comes on, the boundary is cleared and the crowd gathers
    // the walls afresh before it steers.
    void KeepBoundaryLight(NavMeshAgent::State& st, const dtCrowdAgentParams& p) {
        // Needs an agent that is in the crowd. Update calls it after choosing the flags and before
        // the crowd steps, so the crowd finds the boundary already in the right state.
        dtCrowdAgent* ag = crowd->getEditableAgent(st.idx);
        const bool avoiding = (p.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE) != 0;
        if (avoiding || ag->state != DT_CROWDAGENT_STATE_WALKING) {
            // A reset boundary has its centre far away, which makes the crowd see it as out of
            // date and collect the walls again.
            if (st.lightBoundary) ag->boundary.reset();
            st.lightBoundary = false;
            return;
        }
        // Half the crowd's own threshold: it never sees the agent far from the centre.
        const float refresh = p.collisionQueryRange * 0.125f;
        if (!st.lightBoundary || dtVdist2DSqr(ag->npos, ag->boundary.getCenter()) > refresh * refresh)
            ag->boundary.update(ag->corridor.getFirstPoly(), ag->npos, 0.f, query, &filter);
        st.lightBoundary = true;
    }

    static bool SameParams(const dtCrowdAgentParams& a, const dtCrowdAgentParams& b) {
        // Covers the fields that can differ between two results of ParamsOf; the ranges follow
        // from the radius and the rest is constant. A new field that depends on the agent must be
        // added here too, or a change to it alone will not reach the crowd.
        return a.radius == b.radius && a.height == b.height && a.maxAcceleration == b.maxAcceleration &&
               a.maxSpeed == b.maxSpeed && a.updateFlags == b.updateFlags;
    }

    void WriteTransform(NavMeshAgent& a, const Vec3& meshPos) {
        auto& st = *a.state_;
        Transform& t = a.transform();
        // With updatePosition off the transform is left alone, but its version and position are
        // still recorded below.
        if (a.updatePosition) t.SetPosition(meshPos + Vec3(0, a.baseOffset, 0));
        st.writtenVersion = t.version();
        st.writtenPos = t.position();
    }

    // Puts an agent into the crowd where its transform stands.
    bool Join(NavMeshAgent& a, const Vec3& worldPos) {
        auto& st = *a.state_;
        if (!crowd) return false;
        dtPolyRef ref;
        Vec3 p;
        // On failure idx stays -1, and Update tries again on later frames.
        if (!Snap(worldPos - Vec3(0, a.baseOffset, 0), ref, p)) return false;
        st.applied = ParamsOf(a);
        // The crowd returns -1 when its kMaxAgents slots are taken.
        st.idx = crowd->addAgent(&p.x, &st.applied);
        if (st.idx < 0) return false;
        WriteTransform(a, p);
        // A newly added agent has no target in the crowd, so a destination kept through a warp or
        // a new mesh is requested again.
        if (st.destination) Request(a);
        return true;
    }

    void JoinAll() {
        for (auto* a : agents)
            if (a->state_->idx < 0) Join(*a, a->transform().position());
    }

    // Leaves the destination in place, which lets a following Join carry on toward it.
    void Leave(NavMeshAgent& a) {
        auto& st = *a.state_;
        if (crowd && st.idx >= 0) crowd->removeAgent(st.idx);
        st.idx = -1;
    }

    void Request(NavMeshAgent& a) {
        auto& st = *a.state_;
        if (!crowd || st.idx < 0 || !st.destination) return;
        // An agent that had stopped short counts as travelling again, so Update checks its arrival
        // anew after each re-plan.
        st.arrived = false;
        crowd->requestMoveTarget(st.idx, st.destRef, &st.destination->x);
    }

    // Runs the tile cache until every pending request is built in.
    void Flush() {
        bool upToDate = false;
        // One update rebuilds at most one tile, hence the loop. The limit of 256 ends it even if
        // the cache does not report being up to date.
        for (int i = 0; i < 256 && !upToDate; ++i) cache->update(0.f, mesh, &upToDate);
    }

    // A request, retried once after a flush when the request queue is full.
    template <class F>
    bool Ask(F&& request) {
        // The request can run twice, so the callable must bear repeating; the calls here capture
        // by reference and overwrite the same ref.
        dtStatus st = request();
        if (dtStatusDetail(st, DT_BUFFER_TOO_SMALL)) {
            Flush();
            st = request();
        }
        return dtStatusSucceed(st);
    }

    void RemoveCarve(Obstacle& ob) {
        // This only queues the removals. The caller has to call Flush before the mesh shows the
        // ground as open again.
        for (dtObstacleRef r : ob.refs) Ask([&] { return cache->removeObstacle(r); });
        ob.refs.clear();
        ob.present = false;
    }

    // Axis-aligned boxes carve as boxes. Turned ones become a row of
    // overlapping cylinders along their long side: the tile cache's own
    // turned boxes mark the wrong cells in this Detour version.
    void AddCarve(Obstacle& ob, const Vec3& c, Vec3 half, float yaw) {
        ob.present = true;
        // Saved before half is swapped below, because ApplyObstacles compares it with an unswapped
        // box.
        ob.center = c, ob.half = half, ob.yaw = yaw;
        const float quarter = static_cast<float>(M_PI) * 0.5f;
        // Yaw in quarter turns. Within 0.01 of a whole number, or 0.9 degrees, the box counts as
        // aligned: 90.5 degrees does, 91 does not.
        const float turns = yaw / quarter;
        const float nearest = std::round(turns);
        dtObstacleRef ref = 0;
        if (std::abs(turns - nearest) < 0.01f) {
            // An odd number of quarter turns exchanges the box's width and depth. The sign is
            // dropped first, as -1 % 2 is -1 in C++ and would miss the test.
            if (static_cast<int>(std::abs(nearest)) % 2 == 1) std::swap(half.x, half.z);
            const Vec3 lo = c - half, hi = c + half;
            if (Ask([&] { return cache->addBoxObstacle(&lo.x, &hi.x, &ref); })) ob.refs.push_back(ref);
            return;
        }
        const bool longX = half.x >= half.z;
        // L is half the long side. S is half the short one and becomes the cylinders' radius, kept
        // from zero because it divides below.
        const float L = longX ? half.x : half.z, S = std::max(0.05f, longX ? half.z : half.x);
        // The long side in world space: yaw turns +z toward +x.
        const Vec3 axis = longX ? Vec3(vt::Cos(yaw), 0, -vt::Sin(yaw)) : Vec3(vt::Sin(yaw), 0, vt::Cos(yaw));
        // How far the outermost centres lie from the middle: the radius is taken off so the end
        // cylinders stop at the box's ends.
        const float span = std::max(0.f, L - S);
        // Centres are at most half a radius apart, so the row's sides stay nearly straight. With L
        // 2 and S 0.5, span is 1.5 and 3 / 0.25 gives 12 gaps, so 13 cylinders.
        const int n = std::max(1, static_cast<int>(std::ceil(2.f * span / (S * 0.5f))) + 1);
        for (int i = 0; i < n; ++i) {
            const float t = n == 1 ? 0.f : -span + 2.f * span * static_cast<float>(i) / static_cast<float>(n - 1);
            // Detour places a cylinder by the centre of its base, so the box's half height is
            // taken off.
            const Vec3 base = c + axis * t - Vec3(0, half.y, 0);
            if (Ask([&] { return cache->addObstacle(&base.x, S, 2.f * half.y, &ref); })) ob.refs.push_back(ref);
        }
    }

    // Brings the carved boxes in line with the obstacles' present state. Removals and additions
    // are collected over the whole list and flushed once.
    void ApplyObstacles() {
        if (!cache) return;
        bool changed = false;
        for (auto& ob : obstacles) {
            NavMeshObstacle& o = *ob.o;
            // Disabled, inactive and non-carving obstacles all count as unwanted, and any carve of
            // theirs is removed below.
            const bool want = o.carving && o.isActiveAndEnabled();
            if (want && ob.present && o.transform().version() == ob.seenVersion && o.center == ob.seenCenter &&
                o.size == ob.seenSize)
                continue;
            Vec3 c(0), half(0);
            float yaw = 0;
            if (want) {
                const Transform& t = o.transform();
                ob.seenVersion = t.version();
                ob.seenCenter = o.center;
                ob.seenSize = o.size;
                const Vec3 s = glm::abs(t.lossyScale());
                // The offset uses the signed scale, so a mirrored object mirrors its centre; the
                // size uses the absolute one, so half stays positive.
                c = t.position() + t.rotation() * (o.center * t.lossyScale());
                // Grown by the agent radius, as the baked walls are.
                half = glm::abs(o.size) * s * 0.5f + Vec3(settings.agentRadius, 0, settings.agentRadius);
                // A door of 2 by 2 by 0.2 with agent radius 0.5 and height 2 gets half extents of
                // 1.5, 3 and 0.6.
                half.y += settings.agentHeight;  // reach the walkable layer whatever the door's height
                yaw = YawDegrees(t.rotation()) * kDeg2Rad;
            }
            // The version can change without the box doing so; these tolerances keep tiny
            // differences from costing a tile rebuild.
            const bool moved = ob.present && (Distance(c, ob.center) > 1e-3f || Distance(half, ob.half) > 1e-3f ||
                                              std::abs(yaw - ob.yaw) > 1e-3f);
            // Removal comes first and clears present, so a moved obstacle falls into the next
            // branch and is carved at its new place.
            if (ob.present && (!want || moved)) {
                RemoveCarve(ob);
                changed = true;
            }
            if (want && !ob.present) {
                AddCarve(ob, c, half, yaw);
                changed = true;
            }
        }
        if (!changed) return;
        // Rebuild every touched tile now, so agents re-plan this very frame.
        Flush();
        for (auto* a : agents) Request(*a);
    }
};

// --------------------------------------------------------------- building

namespace {

// Refuses geometry the tile grid cannot hold before anything is sized from
// it: one stray box far away would otherwise multiply into millions of
// tiles (or past int) and as many allocations.
void CheckGridSize(const std::string& where, const Vec3& bmin, const Vec3& bmax, float cs, float ch, int ts) {
    const Vec3 span = bmax - bmin;
    // Infinite or NaN spans have to be caught first, since the comparison below is false for NaN
    // and would let them through.
    if (!std::isfinite(span.x) || !std::isfinite(span.y) || !std::isfinite(span.z))
        throw std::runtime_error(where + ": level geometry is not finite");
    // Tile references keep 14 bits for the tile (see tileBits below).
    constexpr double kMaxTiles = 1 << 14;
    // Kept as doubles, so a huge count is compared without overflowing. With cells of 0.2 and
    // tiles of 48, a tile is 9.6 units wide; a level 614 units square needs 64 x 64 x 4 = 16384
    // tiles, which just fits.
    const double tilesX = std::ceil(span.x / cs / ts), tilesZ = std::ceil(span.z / cs / ts);
    const double cellsY = std::ceil(span.y / ch);
    if (tilesX * tilesZ * kLayersPerTile > kMaxTiles || cellsY > 65535.0) {
        char what[160];
        std::snprintf(what, sizeof what, ": level geometry spans %.0f x %.0f x %.0f units, more than one mesh covers",
                      span.x, span.y, span.z);
        throw std::runtime_error(where + what);
    }
}

}  // namespace

// Replaces the current mesh. The old one goes before anything is checked, so after an error from
// here the world has no mesh, while agents and obstacles stay registered. Allocations made before
// a failure are released by Drop.
void BuildNavMesh(Engine& engine, const std::string& levelName, const NavMeshSettings& settings) {
    NavWorld& world = NavWorld::Get(engine);
    NavWorld::Impl& m = *world.impl_;
    m.Drop();
    m.settings = settings;

    Geometry geo;
    for (auto& obj : engine.objects()) {
        if (!obj->activeInHierarchy() || !(settings.layerMask & LayerBit(obj->layer()))) continue;
        for (auto& comp : obj->components()) {
            auto* box = dynamic_cast<BoxCollider*>(comp.get());
            if (!box || !box->enabled() || box->isTrigger) continue;
            // A box under a rigidbody can move, so it is not baked in.
            if (HasInParents(*obj, [](GameObject& g) { return g.GetComponent<Rigidbody>() != nullptr; })) continue;
            // Obstacles are carved out of the finished mesh; baking them too would leave no floor
            // to give back once they open.
            if (HasInParents(*obj, [](GameObject& g) { return g.GetComponent<NavMeshObstacle>() != nullptr; })) continue;
            const Transform& t = obj->transform();
            const Vec3 s = glm::abs(t.lossyScale());
            geo.AddBox(t.position() + t.rotation() * (box->center * t.lossyScale()), glm::abs(box->size) * s * 0.5f,
                       t.rotation());
        }
    }
    // These skip the layer mask and the collider checks above.
    for (const NavBox& b : settings.extraBoxes) geo.AddBox(b.center, glm::abs(b.size) * 0.5f, b.rotation);
    const std::string where = "navigation mesh for level \"" + levelName + "\"";
    if (geo.boxes.empty()) throw std::runtime_error(where + ": no level geometry (no solid static boxes)");

    // Cell sizes are divisors below, so zero and negative settings are raised.
    const float cs = std::max(0.01f, settings.cellSize), ch = std::max(0.01f, settings.cellHeight);
    // The upper limit keeps a layer's width and height within the single bytes the tile header
    // stores them in.
    const int ts = std::clamp(settings.tileSize, 8, 240);
    // Roundings go against the agent: height and radius up, climb down. With both cell sizes 0.2,
    // a height of 1.9 takes 10 cells, a climb of 0.5 takes 2 and a radius of 0.5 takes 3.
    const int walkableHeight = static_cast<int>(std::ceil(settings.agentHeight / ch));
    const int walkableClimb = static_cast<int>(std::floor(settings.agentMaxClimb / ch));
    const int walkableRadius = static_cast<int>(std::ceil(settings.agentRadius / cs));
    // Extra cells around each tile let the filters and the erosion see what lies across the seam;
    // without them, tile edges would be treated as the edge of the world. A radius of 3 cells
    // gives a border of 6.
    const int border = walkableRadius + 3;
    Vec3 bmin = geo.lo, bmax = geo.hi;
    // Leaves headroom for an agent standing on the highest box.
    bmax.y += settings.agentHeight;
    CheckGridSize(where, bmin, bmax, cs, ch, ts);
    int gw = 0, gh = 0;
    rcCalcGridSize(&bmin.x, &bmax.x, cs, &gw, &gh);
    // Rounds up, so a partly filled last tile is counted: 100 cells at 48 a tile make 3.
    const int tw = (gw + ts - 1) / ts, th = (gh + ts - 1) / ts;

    dtTileCacheParams tcp{};
    dtVcopy(tcp.orig, &bmin.x);
    tcp.cs = cs;
    tcp.ch = ch;
    tcp.width = ts;
    tcp.height = ts;
    // The tile cache takes these three in world units, while the Recast calls below use the
    // versions in cells.
    tcp.walkableHeight = settings.agentHeight;
    tcp.walkableRadius = settings.agentRadius;
    tcp.walkableClimb = settings.agentMaxClimb;
    tcp.maxSimplificationError = 1.3f;
    tcp.maxTiles = tw * th * kLayersPerTile;
    tcp.maxObstacles = std::max(1, settings.maxObstacles);
    m.cache = dtAllocTileCache();
    if (!m.cache || dtStatusFailed(m.cache->init(&tcp, &m.talloc, &m.comp, &m.proc))) {
        m.Drop();
        throw std::runtime_error(where + ": tile cache init failed");
    }

    // Tile and polygon numbers share 22 bits of a reference. A grid of 100 positions needs 400
    // tiles, so 9 bits, which leaves 13 bits or 8192 polygons per tile.
    int tileBits = 1;
    while ((1 << tileBits) < tw * th * kLayersPerTile) ++tileBits;
    tileBits = std::min(tileBits, 14);
    dtNavMeshParams nmp{};
    dtVcopy(nmp.orig, &bmin.x);
    nmp.tileWidth = static_cast<float>(ts) * cs;
    nmp.tileHeight = static_cast<float>(ts) * cs;
    nmp.maxTiles = 1 << tileBits;
    nmp.maxPolys = 1 << (22 - tileBits);
    m.mesh = dtAllocNavMesh();
    if (!m.mesh || dtStatusFailed(m.mesh->init(&nmp))) {
        m.Drop();
        throw std::runtime_error(where + ": navigation mesh init failed");
    }

    rcContext ctx(false);
    std::vector<unsigned char> areas;
    std::vector<int> tileTris;
    for (int ty = 0; ty < th; ++ty) {
        for (int tx = 0; tx < tw; ++tx) {
            Vec3 tmin = bmin, tmax = bmax;
            // With tiles of 48 and a border of 6, tile 1 covers cells 42 to 102, which are the 60
            // cells of size below.
            tmin.x = bmin.x + static_cast<float>(tx * ts - border) * cs;
            tmin.z = bmin.z + static_cast<float>(ty * ts - border) * cs;
            tmax.x = bmin.x + static_cast<float>((tx + 1) * ts + border) * cs;
            tmax.z = bmin.z + static_cast<float>((ty + 1) * ts + border) * cs;
            tileTris.clear();
            bool any = false;
            for (size_t b = 0; b < geo.boxes.size(); ++b) {
                const auto& box = geo.boxes[b];
                if (box.lo.x > tmax.x || box.hi.x < tmin.x || box.lo.z > tmax.z || box.hi.z < tmin.z) continue;
                any = true;
                if (geo.firstTri[b] >= 0)
                    for (int k = 0; k < 36; ++k) tileTris.push_back(geo.tris[static_cast<size_t>(geo.firstTri[b] + k)]);
            }
            // A tile without boxes adds no layers, and building the mesh at its position later
            // yields nothing.
            if (!any) continue;
            const int nt = static_cast<int>(tileTris.size() / 3);
            // The count of the shared vertex array, since the triangle indices refer to all boxes'
            // vertices and not to this tile's.
            const int nv = static_cast<int>(geo.verts.size() / 3);

            const int size = ts + border * 2;
            rcHeightfield* hf = rcAllocHeightfield();
            rcCompactHeightfield* chf = rcAllocCompactHeightfield();
            rcHeightfieldLayerSet* lset = rcAllocHeightfieldLayerSet();
            // Frees the Recast buffers. Steps below report through ok instead of throwing, so one
            // call after them serves both success and failure.
            auto cleanup = [&] {
                rcFreeHeightField(hf);
                rcFreeCompactHeightfield(chf);
                rcFreeHeightfieldLayerSet(lset);
            };
            bool ok = hf && chf && lset && rcCreateHeightfield(&ctx, *hf, size, size, &tmin.x, &tmax.x, cs, ch);
            if (ok) {
                for (const auto& box : geo.boxes)
                    if (box.upright && !(box.lo.x > tmax.x || box.hi.x < tmin.x || box.lo.z > tmax.z || box.hi.z < tmin.z))
                        Geometry::FillBox(&ctx, *hf, box, walkableClimb);
            }
            if (ok && nt > 0) {
                // Recast marks the walkable triangles and leaves the others as they are, so the
                // reused buffer has to be zeroed for each tile.
                areas.assign(static_cast<size_t>(nt), 0);
                rcMarkWalkableTriangles(&ctx, settings.agentMaxSlope, geo.verts.data(), nv, tileTris.data(), nt,
                                        areas.data());
                ok = rcRasterizeTriangles(&ctx, geo.verts.data(), nv, tileTris.data(), areas.data(), nt, *hf,
                                          walkableClimb);
            }
            if (ok) {
                // The order matters: this filter makes low steps walkable, and the ledge filter
                // must come after it, or steps at a drop would become walkable again.
                rcFilterLowHangingWalkableObstacles(&ctx, walkableClimb, *hf);
                rcFilterLedgeSpans(&ctx, walkableHeight, walkableClimb, *hf);
                rcFilterWalkableLowHeightSpans(&ctx, walkableHeight, *hf);
                // Erosion takes the agent's radius off the edges, so paths can treat the agent as
                // a point. It has to come before the split into layers, which copies the areas.
                ok = rcBuildCompactHeightfield(&ctx, walkableHeight, walkableClimb, *hf, *chf) &&
                     rcErodeWalkableArea(&ctx, walkableRadius, *chf) &&
                     rcBuildHeightfieldLayers(&ctx, *chf, border, walkableHeight, *lset);
            }
            if (ok) {
                // Layers beyond kLayersPerTile are left out, in keeping with the tile count both
                // stores were sized for.
                for (int i = 0; i < std::min(lset->nlayers, kLayersPerTile); ++i) {
                    const rcHeightfieldLayer& layer = lset->layers[i];
                    dtTileCacheLayerHeader header{};
                    header.magic = DT_TILECACHE_MAGIC;
                    header.version = DT_TILECACHE_VERSION;
                    header.tx = tx;
                    header.ty = ty;
                    header.tlayer = i;
                    dtVcopy(header.bmin, layer.bmin);
                    dtVcopy(header.bmax, layer.bmax);
                    header.width = static_cast<unsigned char>(layer.width);
                    header.height = static_cast<unsigned char>(layer.height);
                    header.minx = static_cast<unsigned char>(layer.minx);
                    header.maxx = static_cast<unsigned char>(layer.maxx);
                    header.miny = static_cast<unsigned char>(layer.miny);
                    header.maxy = static_cast<unsigned char>(layer.maxy);
                    header.hmin = static_cast<unsigned short>(layer.hmin);
                    header.hmax = static_cast<unsigned short>(layer.hmax);
                    unsigned char* data = nullptr;
                    int dataSize = 0;
                    // With the free-data flag the cache owns the buffer once addTile succeeds. On
                    // failure it is still ours to free, or null if the layer was not built.
                    if (dtStatusFailed(dtBuildTileCacheLayer(&m.comp, &header, layer.heights, layer.areas, layer.cons,
                                                             &data, &dataSize)) ||
                        dtStatusFailed(m.cache->addTile(data, dataSize, DT_COMPRESSEDTILE_FREE_DATA, nullptr))) {
                        dtFree(data);
                        ok = false;
                        break;
                    }
                }
            }
            cleanup();
            if (!ok) {
                m.Drop();
                throw std::runtime_error(where + ": building tile (" + std::to_string(tx) + ", " + std::to_string(ty) +
                                         ") failed");
            }
        }
    }
    // Runs before any obstacle is carved, so the polygon count checked below is that of the bare
    // level, and closed doors cannot make it fail.
    for (int ty = 0; ty < th; ++ty)
        for (int tx = 0; tx < tw; ++tx) m.cache->buildNavMeshTilesAt(tx, ty, m.mesh);

    m.level = levelName;
    m.sceneId = engine.activeSceneId();
    if (world.polygonCount() == 0) {
        m.Drop();
        throw std::runtime_error(where + ": the geometry has no walkable surface");
    }
    m.query = dtAllocNavMeshQuery();
    m.crowd = dtAllocCrowd();
    if (!m.query || dtStatusFailed(m.query->init(m.mesh, 2048)) || !m.crowd ||
        !m.crowd->init(kMaxAgents, std::max(settings.agentRadius, 0.5f), m.mesh)) {
        m.Drop();
        throw std::runtime_error(where + ": query or crowd init failed");
    }
    // The crowd has its own filters, separate from the one in Impl. Both need the walk flag, or
    // agents and queries would disagree about the ground.
    m.crowd->getEditableFilter(0)->setIncludeFlags(kWalkFlag);
    // Starts from Detour's defaults and changes the sampling alone.
    dtObstacleAvoidanceParams oap = *m.crowd->getObstacleAvoidanceParams(0);
    // Cheap adaptive sampling: a handful of actors in small arenas.
    oap.velBias = 0.5f;
    oap.adaptiveDivs = 5;
    oap.adaptiveRings = 2;
    oap.adaptiveDepth = 1;
    m.crowd->setObstacleAvoidanceParams(0, &oap);

    // Carving comes before joining, so agents are placed on ground that is still open; with no
    // agent in the crowd yet, the re-plan requests in here do nothing.
    m.ApplyObstacles();
    m.JoinAll();
}

// ----------------------------------------------------------------- module

NavWorld::NavWorld(Engine&) : impl_(std::make_unique<Impl>()) {}

// Marks the agents and obstacles as unregistered, so their later disabling or destruction does not
// look for an entry here. Impl's own destructor walks the agent list again, so the listed objects
// must still be alive.
NavWorld::~NavWorld() {
    for (auto* a : impl_->agents) a->state_->registered = false, a->state_->idx = -1;
    for (auto& o : impl_->obstacles) o.o->slot_ = -1;
}

// Creates the module on first use. Code that must not bring it into being calls GetModule instead
// and copes with null.
NavWorld& NavWorld::Get(Engine& engine) {
    if (auto* w = engine.GetModule<NavWorld>()) return *w;
    return engine.EmplaceModule<NavWorld>(engine);
}

// The crowd is the last part BuildNavMesh creates, so having it means the mesh, cache and query
// are there as well.
bool NavWorld::hasMesh() const { return impl_->crowd != nullptr; }
const std::string& NavWorld::levelName() const { return impl_->level; }

int NavWorld::polygonCount() const {
    // The const pointer picks Detour's public getTile; unused slots in the tile array have a null
    // header.
    const dtNavMesh* mesh = impl_->mesh;
    if (!mesh) return 0;
    int n = 0;
    for (int i = 0; i < mesh->getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh->getTile(i);
        if (tile && tile->header) n += tile->header->polyCount;
    }
    return n;
}

std::optional<Vec3> NavWorld::SamplePosition(const Vec3& p, float maxDistance) const {
    dtPolyRef ref;
    Vec3 out;
    // The search covers a cube, so its corners need the extra distance test. With maxDistance 2, a
    // point off by 1.5 in x and z is inside the cube but 2.12 away and is refused.
    if (!impl_->Nearest(p, Vec3(maxDistance), ref, out) || Distance(out, p) > maxDistance) return std::nullopt;
    return out;
}

std::optional<float> NavWorld::PathLength(const Vec3& from, const Vec3& to) const {
    const Impl& m = *impl_;
    dtPolyRef a, b;
    Vec3 pa, pb;
    if (!m.Snap(from, a, pa) || !m.Snap(to, b, pb)) return std::nullopt;
    dtPolyRef path[256];
    int n = 0;
    // Detour also succeeds with a partial path toward an unreachable goal or when its 256 entries
    // run out, so the last polygon must be the goal's.
    if (dtStatusFailed(m.query->findPath(a, b, &pa.x, &pb.x, &m.filter, path, &n, 256)) || n == 0 ||
        path[n - 1] != b)
        return std::nullopt;
    float pts[256 * 3];
    int np = 0;
    if (dtStatusFailed(m.query->findStraightPath(&pa.x, &pb.x, path, n, pts, nullptr, nullptr, &np, 256))) return std::nullopt;
    float len = 0;
    // Measured between the snapped ends; the gaps from the caller's points to the mesh are not
    // included.
    for (int i = 1; i < np; ++i) len += Distance(V(&pts[(i - 1) * 3]), V(&pts[i * 3]));
    return len;
}

void NavWorld::SceneUnloading(int sceneId) {
    // The mesh belongs to the scene that was active when it was built; other scenes may unload
    // without touching it.
    if (impl_->sceneId == sceneId) impl_->Drop();
}

void NavWorld::Update(float dt, float /*unscaledDt*/) {
    Impl& m = *impl_;
    if (!m.crowd) return;
    // Comes before the agents, so those that join or warp below are placed on the mesh as carved
    // this frame.
    m.ApplyObstacles();
    for (auto* a : m.agents) {
        auto& st = *a->state_;
        if (st.idx < 0) {
            m.Join(*a, a->transform().position());
            continue;
        }
        // Someone moved the actor (a transfer gate): follow it.
        Transform& t = a->transform();
        // If Warp finds no mesh near the new place, the agent stays where it was and its old
        // position is written back after the step.
        if (a->updatePosition && t.version() != st.writtenVersion && Distance(t.position(), st.writtenPos) > 1e-4f)
            a->Warp(t.position());
        dtCrowdAgentParams p = m.ParamsOf(*a);
        // Steer around others only while others are near: the mesh already
        // keeps agents off walls, and Detour's sampling against wall edges
        // would stop them a radius short of a goal by a wall.
        if (m.crowd->getAgent(st.idx)->nneis == 0) p.updateFlags &= ~DT_CROWD_OBSTACLE_AVOIDANCE;
        if (!Impl::SameParams(p, st.applied)) {
            st.applied = p;
            m.crowd->updateAgentParameters(st.idx, &p);
        }
        m.KeepBoundaryLight(st, p);
    }
    // With time stopped, carving, joining, warping and settings still take effect; agents do not
    // walk.
    if (dt <= 0.f) return;
    m.crowd->update(dt, nullptr);
    for (auto* a : m.agents) {
        auto& st = *a->state_;
        if (st.idx < 0) continue;
        dtCrowdAgent* ag = m.crowd->getEditableAgent(st.idx);
        const Vec3 pos = V(ag->npos);
        // Arrival within the stopping distance: stand, keep the destination.
        if (st.destination && !st.arrived && a->stoppingDistance > 0.f &&
            ag->targetState == DT_CROWDAGENT_TARGET_VALID && !ag->partial &&
            a->remainingDistance() <= a->stoppingDistance) {
            m.crowd->resetMoveTarget(st.idx);
            // Stops the agent at once instead of letting it coast. It must precede the velocity
            // read below, so an arrived agent does not turn either.
            dtVset(ag->vel, 0, 0, 0);
            st.arrived = true;
        }
        m.WriteTransform(*a, pos);
        const Vec3 vel = V(ag->vel);
        // The limit is on the squared speed, so below 0.01 units a second the heading is too
        // unreliable to turn by.
        if (a->updateRotation && vel.x * vel.x + vel.z * vel.z > 1e-4f) {
            Transform& t = a->transform();
            const Quat want = Euler(0, vt::Atan2(vel.x, vel.z) * kRad2Deg, 0);
            t.SetRotation(RotateTowards(t.rotation(), want, a->angularSpeed * dt));
            // Recorded again because the turn came after WriteTransform; otherwise the next frame
            // would see a version it does not know as ours.
            st.writtenVersion = t.version();
        }
    }
}

// ----------------------------------------------------------------- agents

NavMeshAgent::NavMeshAgent() : state_(std::make_unique<State>()) {}

NavMeshAgent::~NavMeshAgent() {
    // Covers destruction without a prior OnDisable. Once disabled, or after the world is gone,
    // registered is false and there is nothing to undo.
    if (state_->registered)
        if (auto* w = engine().GetModule<NavWorld>()) {
            auto& v = w->impl_->agents;
            w->impl_->Leave(*this);
            v.erase(std::remove(v.begin(), v.end(), this), v.end());
        }
}

void NavMeshAgent::OnEnable() {
    NavWorld& w = NavWorld::Get(engine());
    if (state_->registered) return;
    state_->registered = true;
    // A destination from before the agent was disabled is not resumed.
    state_->destination.reset();
    w.impl_->agents.push_back(this);
    // Without a mesh this fails quietly, and the agent joins when BuildNavMesh or Update next
    // comes by.
    w.impl_->Join(*this, transform().position());
}

void NavMeshAgent::OnDisable() {
    if (!state_->registered) return;
    if (auto* w = engine().GetModule<NavWorld>()) {
        w->impl_->Leave(*this);
        auto& v = w->impl_->agents;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    state_->registered = false;
    state_->destination.reset();
}

bool NavMeshAgent::SetDestination(const Vec3& p) {
    if (!state_->registered || !isActiveAndEnabled()) return false;
    auto* w = engine().GetModule<NavWorld>();
    if (!w || !w->impl_->crowd) return false;
    NavWorld::Impl& m = *w->impl_;
    auto& st = *state_;
    // An agent not yet in the crowd gets another try here, without waiting for the next Update.
    if (st.idx < 0 && !m.Join(*this, transform().position())) return false;
    dtPolyRef ref;
    Vec3 q;
    if (!m.Snap(p, st.destination ? st.destRef : 0, ref, q)) return false;
    // Asking again for the same point, to within a millimetre of a unit, would only restart the
    // planning. An arrived agent is let through, since its target in the crowd was cleared.
    if (st.destination && Distance(*st.destination, q) < 1e-3f && !st.arrived) return true;  // already on its way
    // Chasing a moving target: slide the corridor's end instead of planning
    // again while the target stays close to where it was.
    dtCrowdAgent* ag = m.crowd->getEditableAgent(st.idx);
    // Sliding needs a finished, complete path that ends in the target's polygon. The slide can
    // stop at a wall, so its end must come within 0.01 of the new point; otherwise the code goes
    // on to a full request.
    if (st.destination && !st.arrived && ag->targetState == DT_CROWDAGENT_TARGET_VALID && !ag->partial &&
        ag->corridor.getLastPoly() == ag->targetRef && Distance(*st.destination, q) < 0.5f &&
        ag->corridor.moveTargetPosition(&q.x, m.query, &m.filter) && Distance(V(ag->corridor.getTarget()), q) < 1e-2f) {
        // The crowd's own record of the target is updated as well, or its next re-plan would head
        // for the old point.
        ag->targetRef = ag->corridor.getLastPoly();
        dtVcopy(ag->targetPos, ag->corridor.getTarget());
        st.destination = V(ag->targetPos);
        st.destRef = ag->targetRef;
        return true;
    }
    st.destination = q;
    st.destRef = ref;
    m.Request(*this);
    return true;
}

std::optional<Vec3> NavMeshAgent::destination() const { return state_->destination; }

void NavMeshAgent::ResetPath() {
    auto& st = *state_;
    st.destination.reset();
    st.arrived = false;
    if (auto* w = engine().GetModule<NavWorld>(); w && w->impl_->crowd && st.idx >= 0) {
        w->impl_->crowd->resetMoveTarget(st.idx);
        // Clearing the target alone would let the agent slow down gradually; this stops it at
        // once.
        dtVset(w->impl_->crowd->getEditableAgent(st.idx)->vel, 0, 0, 0);
    }
}

bool NavMeshAgent::Warp(const Vec3& p) {
    auto* w = engine().GetModule<NavWorld>();
    if (!state_->registered || !w || !w->impl_->crowd) return false;
    NavWorld::Impl& m = *w->impl_;
    dtPolyRef ref;
    Vec3 q;
    // Finding the new place comes before leaving the crowd, so a failed warp leaves the agent as
    // it was.
    if (!m.Snap(p - Vec3(0, baseOffset, 0), ref, q)) return false;
    // Leaving and joining again discards the old corridor and velocity. The destination survives,
    // and Join requests a path to it from the new place.
    m.Leave(*this);
    return m.Join(*this, q + Vec3(0, baseOffset, 0));
}

// Also returns 0 with no destination or no place in the crowd, so a caller cannot take 0 alone as
// arrival.
float NavMeshAgent::remainingDistance() const {
    auto& st = *state_;
    if (!st.destination) return 0.f;
    auto* w = engine().GetModule<NavWorld>();
    if (!w || !w->impl_->crowd || st.idx < 0) return 0.f;
    const dtCrowdAgent* ag = w->impl_->crowd->getAgent(st.idx);
    const Vec3 pos = V(ag->npos);
    // Until a path is ready the straight line stands in, which is never longer than the real way.
    if (st.arrived || ag->targetState != DT_CROWDAGENT_TARGET_VALID) return Distance(pos, *st.destination);
    // The path's end: the destination, or the nearest reachable point to it.
    const Vec3 end = V(ag->corridor.getTarget());
    float d = 0.f;
    Vec3 prev = pos;
    // The crowd keeps just the next few corners. From the last one the rest is added as a straight
    // line, so on a long winding path the result is a lower bound.
    for (int i = 0; i < ag->ncorners; ++i) {
        const Vec3 c = V(&ag->cornerVerts[i * 3]);
        d += Distance(prev, c);
        prev = c;
    }
    // Corners (3,0,0) and (3,0,4) seen from the origin make 7. If the second is flagged as the
    // end, that is the result; if not, and the path ends at (3,0,10), 6 more make 13.
    if (ag->ncorners == 0 || !(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) d += Distance(prev, end);
    return d;
}

bool NavMeshAgent::hasPath() const {
    auto& st = *state_;
    auto* w = engine().GetModule<NavWorld>();
    if (!st.destination || !w || !w->impl_->crowd || st.idx < 0) return false;
    // Arrival clears the crowd's target, so it is tested separately to keep an agent standing at
    // its goal from seeming to have no path.
    return w->impl_->crowd->getAgent(st.idx)->targetState == DT_CROWDAGENT_TARGET_VALID || st.arrived;
}

bool NavMeshAgent::pathPending() const {
    auto& st = *state_;
    auto* w = engine().GetModule<NavWorld>();
    if (!st.destination || st.arrived || !w || !w->impl_->crowd || st.idx < 0) return false;
    const unsigned char s = w->impl_->crowd->getAgent(st.idx)->targetState;
    return s == DT_CROWDAGENT_TARGET_REQUESTING || s == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           s == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

Vec3 NavMeshAgent::velocity() const {
    auto* w = engine().GetModule<NavWorld>();
    if (!w || !w->impl_->crowd || state_->idx < 0) return Vec3(0);
    return V(w->impl_->crowd->getAgent(state_->idx)->vel);
}

Vec3 NavMeshAgent::nextPosition() const {
    auto* w = engine().GetModule<NavWorld>();
    // Both returns give the point on the ground, so outside the crowd baseOffset is taken off the
    // transform to match.
    if (!w || !w->impl_->crowd || state_->idx < 0) return transform().position() - Vec3(0, baseOffset, 0);
    return V(w->impl_->crowd->getAgent(state_->idx)->npos);
}

bool NavMeshAgent::isOnNavMesh() const { return state_->idx >= 0; }

// -------------------------------------------------------------- obstacles

void NavMeshObstacle::OnEnable() {
    NavWorld& w = NavWorld::Get(engine());
    // A slot already held means the obstacle is listed, and a second entry would carve it twice.
    if (slot_ >= 0) return;
    auto& v = w.impl_->obstacles;
    slot_ = static_cast<int>(v.size());
    NavWorld::Impl::Obstacle ob;
    ob.o = this;
    v.push_back(std::move(ob));
    // Carves at once if there is a mesh. If not, nothing happens yet, and BuildNavMesh carves it
    // after its tiles are built.
    w.impl_->ApplyObstacles();
}

void NavMeshObstacle::OnDisable() {
    auto* w = engine().GetModule<NavWorld>();
    if (!w || slot_ < 0) return;
    auto& v = w->impl_->obstacles;
    auto& ob = v[static_cast<size_t>(slot_)];
    if (ob.present && w->impl_->cache) {
        w->impl_->RemoveCarve(ob);
        // Rebuilds the tiles now, so the requests that follow plan over the ground just opened.
        w->impl_->Flush();
        for (auto* a : w->impl_->agents) w->impl_->Request(*a);
    }
    // Keep slots dense: the last one takes this place.
    v[static_cast<size_t>(slot_)] = v.back();
    // The moved entry's obstacle must learn its new index. When the removed entry is itself the
    // last, this writes its own slot back, so slot_ is set to -1 only after the pop.
    v[static_cast<size_t>(slot_)].o->slot_ = slot_;
    v.pop_back();
    slot_ = -1;
}

}  // namespace vt
