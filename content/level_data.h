#pragma once
// Level layouts as data: the format of content/levels/LevelN.json, its
// validating loader, and the plain structures the level builder reads.
//
// Every fault names the file and the field ("Level3.json: walls[2].size:
// expected an array of 3 numbers"), so a broken level is refused with a
// message instead of being half built.

#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/math.h"

namespace vt::content {

// A refused level file.
class LevelError : public std::runtime_error {
public:
    LevelError(std::string file, std::string field, const std::string& problem);
    const std::string& file() const { return file_; }
    const std::string& field() const { return field_; }

private:
    std::string file_, field_;
};

// A solid box: floor slab, wall or obstacle.
struct LevelBox {
    Vec3 center{0};    // world space
    Vec3 size{1};      // units
    Vec3 rotation{0};  // Euler degrees
    Color color;
    int layer = 0;
};

// A place with a facing.
struct LevelPoint {
    Vec3 position{0};  // world space, on the floor
    float yaw = 0.f;   // degrees
};

// A door or timing door: a box the actors pass while it is open.
struct LevelDoor {
    Vec3 center{0};
    Vec3 size{1};
    float yaw = 0.f;
};

// Two transfer gates, each sending actors to the other.
struct LevelGatePair {
    LevelPoint a, b;
};

// A slowing zone on the floor.
struct LevelZone {
    Vec3 center{0};
    Vec2 size{1};      // x and z extent, units
};

// Scenery with no rules: trees, rocks, lamps, toys...
struct LevelDecoration {
    std::string kind;  // a decoration kind of the piece registry (content/pieces/registry.h)
    Vec3 position{0};
    float yaw = 0.f;
    float scale = 1.f;
    Color color;
    bool hasColor = false;
    float spin = 0.f;  // degrees per second about the vertical axis (0: still)
};

// What a level piece is built from.
using LevelPieceData = std::variant<LevelDecoration, LevelDoor, LevelGatePair, LevelZone>;

// A device placed by the level: its kind names a registry entry.
struct LevelDevice {
    std::string kind;
    LevelPieceData data;
};

struct LevelTheme {
    std::string name;
    Color floor{0.9f, 0.9f, 0.85f, 1};
    Color wall{0.95f, 0.6f, 0.4f, 1};
    Color obstacle{0.4f, 0.7f, 0.9f, 1};
    Color sky{0.55f, 0.78f, 0.95f, 1};
    Color accent{1.f, 0.85f, 0.3f, 1};
};

struct LevelData {
    std::string file;          // the file name, for messages
    std::string name;          // scene name, "Level0".."Level18"
    bool bonus = false;        // "Level0": coins only, no AI actors
    LevelTheme theme;
    LevelBox floor;
    std::vector<LevelBox> walls;
    std::vector<LevelBox> obstacles;
    LevelPoint seekerSpawn;
    std::vector<LevelPoint> hiderSpawns;
    std::vector<Vec3> areaPoints;
    std::vector<Vec3> propPoints;
    std::vector<Vec3> coins;
    std::vector<LevelDecoration> decorations;
    // Doors, timing doors, gate pairs, mucus zones: grouped by kind in the
    // registry's order, each kind in file order.
    std::vector<LevelDevice> devices;
    Vec3 cameraRotation{62.f, 0.f, 0.f};  // Euler degrees of the main camera
    float cameraFieldOfView = 60.f;

    // How many devices of a kind the level places.
    int DeviceCount(const std::string& kind) const;
};

// Hider spawns a playing level must have: the match counts six hiders.
inline constexpr int kHiderSpawnCount = 6;

// Bounds on what a level file may hold, far above what any level needs: a
// file past them is a mistake or an attack, refused before it costs memory
// or frame time.
inline constexpr size_t kMaxLevelFileBytes = 1 << 20;  // 1 MB
inline constexpr size_t kMaxLevelCoins = 5000;
inline constexpr size_t kMaxLevelBoxes = 2000;        // walls, and obstacles apart
inline constexpr size_t kMaxLevelDecorations = 5000;
inline constexpr size_t kMaxLevelDevices = 200;       // of each kind
inline constexpr size_t kMaxLevelPoints = 1000;       // spawns, area and prop points, each list

// Parses and validates a level; fileName is used in messages and decides
// nothing else. Throws LevelError.
LevelData ParseLevel(const std::string& jsonText, const std::string& fileName);
// Reads and parses a file; a missing or unreadable file is a LevelError too,
// and so is anything but a regular file (a folder, a FIFO, a device, also
// through a link) and a file over kMaxLevelFileBytes.
LevelData LoadLevelFile(const std::string& path);
// Where a scene's level file lives: <levels dir>/<sceneName>.json.
std::string LevelFilePath(const std::string& sceneName);
// The folder of the level files (the source tree's content/levels).
std::string LevelsDirectory();
// Loads a scene's level file, checks its places on the ground it makes
// (content/level_validator.h) and returns the message of its first fault, if any.
std::optional<std::string> CheckLevel(const std::string& sceneName);

}  // namespace vt::content
