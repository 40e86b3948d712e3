#pragma once
// What the loader cannot see in a level file: whether its places work on the
// ground its walls make. The validator bakes the level's navigation mesh
// from its floor, walls, obstacles and scenery, as the level scene does, and
// checks every place a match uses against it:
//   - the seeker's and hiders' spawns stand on the mesh, on the floor and
//     out of walls and obstacles, and each is reachable from the others;
//   - every area point, prop point and coin can be walked to;
//   - each gate of a pair stands on the mesh, reachable, away from its twin;
//   - a door or timing door spans a passage: walkable under its leaf, with
//     both ends against something solid (a door in the open is walked round);
//   - mucus zones and everything else lie on the floor.
// Each fault names the file, the item and what is wrong, as the loader's
// do: "Level5.json: hiderSpawns[2]: inside walls[4]".

#include <vector>

#include "content/level_data.h"

namespace vt::content {

class LevelValidator {
public:
    explicit LevelValidator(const LevelData& level);

    // Every fault found, in file order; empty for a sound level.
    const std::vector<LevelError>& faults() const { return faults_; }
    bool ok() const { return faults_.empty(); }

private:
    std::vector<LevelError> faults_;
};

}  // namespace vt::content
