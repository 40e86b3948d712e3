#include "content/level_validator.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

#include "content/pieces/registry.h"
#include "engine/core/engine.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"

namespace vt::content {

namespace {

// An actor's footprint: a place closer than this to a solid box is inside it.
constexpr float kActorRadius = 0.3f;
// Boxes lower than this are stepped over or seen past, not stood in.
constexpr float kActorHeight = 0.9f;
// How far from the navigation mesh a spawn may stand (a spawn is warped to
// the mesh, so it must start on it), and any other place (walked up to).
constexpr float kSpawnSlack = 0.35f;
constexpr float kPlaceSlack = 0.6f;
// Gates closer than this send an actor to where it stands.
constexpr float kGateSpacing = 2.f;
// Past a door's end, a point this close to the mesh means open floor.
constexpr float kDoorEndProbe = 0.15f;
constexpr float kDoorEndSlack = 0.25f;
// Under a door's leaf the mesh must be closer than a wall's half thickness
// plus its margin, or the "doorway" is the inside of a wall.
constexpr float kDoorMiddleSlack = 0.3f;

std::string At(const Vec3& p) {
    char text[64];
    std::snprintf(text, sizeof text, "(%.1f, %.1f)", p.x, p.z);
    return text;
}

std::string Field(const std::string& list, size_t i) { return list + "[" + std::to_string(i) + "]"; }

float Flat(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The level's solid ground in a private engine, baked as the level scene
// bakes it: floor, walls and obstacles, and scenery through its builders
// (their footprints block walking). Devices add nothing solid while open.
class Ground {
public:
    explicit Ground(const LevelData& d) {
        engine_.EmplaceModule<PhysicsWorld>(engine_);
        nav_ = &engine_.EmplaceModule<NavWorld>(engine_);
        engine_.BeginBuild();
        Solid(d.floor);
        for (const LevelBox& b : d.walls) Solid(b);
        for (const LevelBox& b : d.obstacles) Solid(b);
        for (size_t i = 0; i < d.decorations.size(); ++i)
            if (const PieceKind* k = FindPieceKind(d.decorations[i].kind)) k->build(engine_, d.decorations[i], static_cast<int>(i));
        try {
            BuildNavMesh(engine_, d.name, NavMeshSettings{});
        } catch (const std::runtime_error&) {
            // No walkable ground: every place is then off the mesh, which says so.
        }
        engine_.EndBuild();
        floorTop_ = d.floor.center.y + d.floor.size.y * 0.5f;
    }

    // The mesh point under p within slack (horizontally), if any.
    std::optional<Vec3> OnMesh(const Vec3& p, float slack) const {
        if (!nav_->hasMesh()) return std::nullopt;
        const Vec3 probe(p.x, floorTop_, p.z);
        std::optional<Vec3> q = nav_->SamplePosition(probe, slack + 0.5f);
        if (!q || Flat(*q, probe) > slack) return std::nullopt;
        return q;
    }

    bool Connected(const Vec3& a, const Vec3& b) const { return nav_->PathLength(a, b).has_value(); }

private:
    void Solid(const LevelBox& b) {
        GameObject* o = engine_.CreateObject("Solid");
        o->SetLayer(b.layer);
        o->transform().SetPosition(b.center);
        o->transform().SetEulerAngles(b.rotation);
        o->transform().SetLocalScale(b.size);
        o->AddComponent<BoxCollider>();
    }

    Engine engine_;
    NavWorld* nav_ = nullptr;
    float floorTop_ = 0.f;
};

class Checker {
public:
    Checker(const LevelData& d, std::vector<LevelError>& faults) : d_(d), faults_(faults), ground_(d) {}

    void Run() {
        // Reachability is measured from the seeker's spawn: every path of the
        // match starts there or at a place joined to it.
        const std::optional<Vec3> seeker = Spawn(d_.seekerSpawn.position, "seekerSpawn.position");
        if (seeker) from_ = *seeker;
        for (size_t i = 0; i < d_.hiderSpawns.size(); ++i)
            Reach(Spawn(d_.hiderSpawns[i].position, Field("hiderSpawns", i) + ".position"),
                  Field("hiderSpawns", i) + ".position", "cannot be reached from the seeker's spawn");
        Places(d_.areaPoints, "areaPoints");
        Places(d_.propPoints, "propPoints");
        Places(d_.coins, "coins");
        std::map<std::string, size_t> ranks;
        for (const LevelDevice& dev : d_.devices) {
            const PieceKind* kind = FindPieceKind(dev.kind);
            const std::string key = kind ? std::string(kind->listKey) : dev.kind;
            const std::string f = Field(key, ranks[key]++);
            std::visit(
                [&](const auto& piece) {
                    using T = std::decay_t<decltype(piece)>;
                    if constexpr (std::is_same_v<T, LevelDoor>) Door(piece, f);
                    else if constexpr (std::is_same_v<T, LevelGatePair>) Gates(piece, f);
                    else if constexpr (std::is_same_v<T, LevelZone>) Zone(piece, f);
                },
                dev.data);
        }
    }

private:
    void Fail(const std::string& field, const std::string& problem) { faults_.emplace_back(d_.file, field, problem); }

    bool OnFloor(const Vec3& p, float margin = 0.f) const {
        const Vec3 lo = d_.floor.center - d_.floor.size * 0.5f, hi = d_.floor.center + d_.floor.size * 0.5f;
        return p.x - margin >= lo.x && p.x + margin <= hi.x && p.z - margin >= lo.z && p.z + margin <= hi.z;
    }

    // The wall or obstacle whose footprint, at actor height, holds p.
    std::optional<std::string> SolidAt(const Vec3& p) const {
        auto inside = [&](const LevelBox& b) {
            if (b.center.y - b.size.y * 0.5f >= kActorHeight) return false;  // overhead
            if (b.center.y + b.size.y * 0.5f <= d_.floor.center.y + d_.floor.size.y * 0.5f + 0.05f) return false;
            const Vec3 local = glm::inverse(Euler(b.rotation)) * (Vec3(p.x, b.center.y, p.z) - b.center);
            return std::fabs(local.x) < b.size.x * 0.5f + kActorRadius && std::fabs(local.z) < b.size.z * 0.5f + kActorRadius;
        };
        for (size_t i = 0; i < d_.walls.size(); ++i)
            if (inside(d_.walls[i])) return Field("walls", i);
        for (size_t i = 0; i < d_.obstacles.size(); ++i)
            if (inside(d_.obstacles[i])) return Field("obstacles", i);
        return std::nullopt;
    }

    // A place actors stand on or walk to: on the floor, out of solid boxes,
    // on the mesh. Returns its mesh point, or nothing after naming the fault.
    std::optional<Vec3> Place(const Vec3& p, const std::string& field, float slack) {
        if (!OnFloor(p)) {
            Fail(field, At(p) + " lies outside the floor");
            return std::nullopt;
        }
        if (std::optional<std::string> solid = SolidAt(p)) {
            Fail(field, At(p) + " is inside " + *solid);
            return std::nullopt;
        }
        std::optional<Vec3> q = ground_.OnMesh(p, slack);
        if (!q) Fail(field, At(p) + " is off the navigation mesh (no walkable ground there)");
        return q;
    }

    std::optional<Vec3> Spawn(const Vec3& p, const std::string& field) { return Place(p, field, kSpawnSlack); }

    void Reach(const std::optional<Vec3>& q, const std::string& field, const char* problem) {
        if (q && from_ && !ground_.Connected(*from_, *q)) Fail(field, At(*q) + " " + problem);
    }

    void Places(const std::vector<Vec3>& list, const char* key) {
        for (size_t i = 0; i < list.size(); ++i)
            Reach(Place(list[i], Field(key, i), kPlaceSlack), Field(key, i), "cannot be reached from the seeker's spawn");
    }

    void Gates(const LevelGatePair& g, const std::string& f) {
        Reach(Place(g.a.position, f + ".a.position", kPlaceSlack), f + ".a.position", "cannot be reached from the seeker's spawn");
        Reach(Place(g.b.position, f + ".b.position", kPlaceSlack), f + ".b.position", "cannot be reached from the seeker's spawn");
        if (Flat(g.a.position, g.b.position) < kGateSpacing)
            Fail(f, "the two gates stand " + std::to_string(Flat(g.a.position, g.b.position)).substr(0, 4) +
                        " units apart; a pair needs at least 2");
    }

    // A door works only across a passage: its doorway walkable while open,
    // and both its ends against something solid, so a shut leaf blocks the
    // way instead of standing in the open to be walked round.
    void Door(const LevelDoor& door, const std::string& f) {
        const std::string field = f + ".position";
        if (!OnFloor(door.center)) {
            Fail(field, At(door.center) + " lies outside the floor");
            return;
        }
        const std::optional<Vec3> middle = ground_.OnMesh(door.center, kDoorMiddleSlack);
        if (!middle) {
            Fail(field, At(door.center) + ": nothing to walk through under the door (off the navigation mesh)");
            return;
        }
        Reach(middle, field, "cannot be reached from the seeker's spawn");
        const bool alongX = door.size.x >= door.size.z;
        const Vec3 axis = Euler(Vec3(0.f, door.yaw, 0.f)) * (alongX ? Vec3(1, 0, 0) : Vec3(0, 0, 1));
        const float half = (alongX ? door.size.x : door.size.z) * 0.5f;
        for (float side : {-1.f, 1.f}) {
            const Vec3 end = door.center + axis * (side * (half + kDoorEndProbe));
            if (OnFloor(end) && ground_.OnMesh(end, kDoorEndSlack)) {
                Fail(f, "stands across no passage: open floor at its end " + At(end) +
                            ", so actors walk round it (its ends must meet walls or obstacles)");
                return;
            }
        }
    }

    void Zone(const LevelZone& z, const std::string& f) {
        const Vec3 corner(z.size.x * 0.5f, 0.f, z.size.y * 0.5f);
        if (!OnFloor(z.center - corner) || !OnFloor(z.center + corner)) {
            Fail(f + ".size", "the zone around " + At(z.center) + " reaches outside the floor");
            return;
        }
        Reach(Place(z.center, f + ".position", kPlaceSlack), f + ".position", "cannot be reached from the seeker's spawn");
    }

    const LevelData& d_;
    std::vector<LevelError>& faults_;
    Ground ground_;
    std::optional<Vec3> from_;
};

}  // namespace

LevelValidator::LevelValidator(const LevelData& level) { Checker(level, faults_).Run(); }

}  // namespace vt::content
