#pragma once
// Navigation: a tiled navigation mesh built from a level's static geometry,
// path agents that walk it and avoid each other, and box obstacles that
// carve it while they are switched on (closed doors).
//
// Building. `BuildNavMesh(engine, levelName, settings)` collects, at the
// moment it is called, every enabled BoxCollider that
//   - is not a trigger,
//   - has no Rigidbody on its object or an ancestor (actors are not level),
//   - has no NavMeshObstacle on its object or an ancestor (doors carve
//     instead of being baked),
//   - sits on an object active in the hierarchy whose layer is in
//     settings.layerMask,
// plus settings.extraBoxes, and voxelises them: the tops of floors become
// walkable, walls and obstacles block. Call it at the end of a level's scene
// builder (components need not be awake yet). It replaces any earlier mesh;
// it throws std::runtime_error naming the level when the geometry yields no
// walkable surface. The mesh is dropped when its scene unloads.
//
// Agents. A NavMeshAgent drives its object's transform: every frame (in the
// module's Update, after every component's Update, with scaled time) the
// crowd moves and the transform is set to the agent position raised by
// baseOffset, turned toward the direction of travel at angularSpeed.
// Setting the transform's position yourself (a teleport) warps the agent
// there on the next update. A disabled agent leaves the crowd, keeps its
// place and ignores destinations; enabling it again puts it back where its
// transform stands, with no destination. Agents join the crowd once a mesh
// exists, so they may be created before BuildNavMesh.
//
// Obstacles. A NavMeshObstacle with carving on cuts its box (grown by the
// agent radius) out of the mesh while it is enabled and active; tiles are
// rebuilt within the same update and agents re-plan at once. An obstacle
// with carving off does nothing (agents do not steer around it), so an
// open door is simply walked through. Moving a carving obstacle re-carves.
//
// Upright boxes (turned about y only) are voxelised as solid columns, so no
// floor is found inside a thick block; tilted boxes are voxelised by their
// faces.
//
// Access: `NavWorld::Get(engine)` returns the navigation module, creating
// it on first use; the app should add it at start-up
// (`engine.EmplaceModule<NavWorld>(engine)`), after the physics module.

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace vt {

// A box given to the mesh builder directly (world space).
struct NavBox {
    Vec3 center{0};
    Vec3 size{1};
    Quat rotation{1, 0, 0, 0};
};

struct NavMeshSettings {
    float agentRadius = 0.3f;    // units; walls are kept this far from agents
    float agentHeight = 0.9f;    // units of clearance needed
    float agentMaxClimb = 0.25f; // units of step an agent walks up
    float agentMaxSlope = 45.f;  // degrees
    // 0.2 units: walls land within a fifth of a unit, and a level's mesh
    // has about a third fewer polygons than at 1/8, which every agent's
    // corridor walks each frame.
    float cellSize = 0.2f;       // units, horizontal voxel size
    float cellHeight = 0.05f;    // units, vertical voxel size
    int tileSize = 40;           // cells per tile side (8 units); a carve rebuilds whole tiles
    int layerMask = -1;          // layers whose boxes are level geometry
    int maxObstacles = 128;
    std::vector<NavBox> extraBoxes;
};

class NavMeshAgent;
class NavMeshObstacle;

// Builds (or rebuilds) the engine's navigation mesh; see the top of this file.
// Throws std::runtime_error naming levelName when nothing is walkable.
void BuildNavMesh(Engine& engine, const std::string& levelName, const NavMeshSettings& settings = {});

// Walks its object over the navigation mesh.
class NavMeshAgent : public Component {
public:
    NavMeshAgent();
    ~NavMeshAgent() override;

    float speed = 3.5f;            // units per second; 0 stands still and keeps the destination
    float acceleration = 8.f;      // units per second squared
    float angularSpeed = 120.f;    // degrees per second of turning toward the travel direction
    float stoppingDistance = 0.f;  // units; the agent stops this close to its destination
    float radius = 0.3f;           // units, for avoiding other agents
    float height = 0.9f;           // units
    float baseOffset = 0.f;        // units from the mesh surface up to the transform's position
    bool updatePosition = true;    // the transform follows the agent
    bool updateRotation = true;    // the transform turns toward the travel direction
    bool avoidOthers = true;       // steer around other agents

    // Sends the agent toward a world point; a point off the mesh is replaced
    // by the nearest point on it, and an unreachable one by the nearest
    // reachable point. Returns false (and does nothing) while the agent is
    // disabled, inactive or no mesh exists near the point.
    bool SetDestination(const Vec3& worldPoint);
    // The destination on the mesh (the last one set), if any.
    std::optional<Vec3> destination() const;
    // Forgets the destination and stops.
    void ResetPath();
    // Moves the agent to the mesh point nearest worldPoint at once, keeping
    // its destination. Returns false when no mesh is near it.
    bool Warp(const Vec3& worldPoint);

    // Path length in units left to the end of the current path: the
    // destination, or the nearest reachable point when it cannot be reached
    // (0 without a destination; the straight distance while planning).
    float remainingDistance() const;
    // True while the agent follows a planned path.
    bool hasPath() const;
    // True while a path is being planned.
    bool pathPending() const;
    // Current velocity in units per second (world space).
    Vec3 velocity() const;
    // Position on the mesh (world space, without baseOffset).
    Vec3 nextPosition() const;
    // True once the agent stands on the mesh (in the crowd).
    bool isOnNavMesh() const;

    void OnEnable() override;
    void OnDisable() override;

    struct State;

private:
    friend class NavWorld;
    std::unique_ptr<State> state_;
};

// A box that carves the mesh while enabled, active and carving (a closed door).
class NavMeshObstacle : public Component {
public:
    Vec3 center{0};  // local space
    Vec3 size{1};    // local units, scaled with the object
    bool carving = true;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavWorld;
    int slot_ = -1;
};

class NavWorld : public EngineModule {
public:
    explicit NavWorld(Engine& engine);
    ~NavWorld() override;

    // The engine's navigation module, created on first use.
    static NavWorld& Get(Engine& engine);

    // True once a mesh has been built for the current level.
    bool hasMesh() const;
    // The level name the current mesh was built for ("" without a mesh).
    const std::string& levelName() const;
    // Nearest mesh point within maxDistance (units) of a world point.
    std::optional<Vec3> SamplePosition(const Vec3& worldPoint, float maxDistance) const;
    // Length in units of the shortest path between two mesh points, or
    // nullopt when no complete path exists (ignores other agents).
    std::optional<float> PathLength(const Vec3& from, const Vec3& to) const;
    // Number of walkable polygons (for tests and tools).
    int polygonCount() const;

    // Agents move here, once per frame, with scaled time.
    void Update(float dt, float unscaledDt) override;
    void SceneUnloading(int sceneId) override;

    struct Impl;

private:
    friend class NavMeshAgent;
    friend class NavMeshObstacle;
    friend void BuildNavMesh(Engine&, const std::string&, const NavMeshSettings&);
    std::unique_ptr<Impl> impl_;
};

}  // namespace vt
