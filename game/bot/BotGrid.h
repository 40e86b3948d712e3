#pragma once
// A walkability grid of the current level for the autopilot: what a player
// reads off the screen at a glance (where the walls are), turned into cells
// it can plan a path over. Built from the level's static solid colliders at
// the actor's height, grown by the actor's radius; one grid per scene load,
// shared by whoever asks.

#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace vt {

class Engine;
class Random;

class BotGrid {
public:
    // The grid of the engine's current scene, built on first use at probe
    // height y (the actor's centre) and dropped when the scene unloads.
    static const BotGrid& ForScene(Engine& engine, float probeY);

    // Builds from the static solid colliders of the active objects.
    void Build(Engine& engine, float probeY, float cellSize = 0.3f, float actorRadius = 0.33f);

    int width() const { return nx_; }
    int depth() const { return nz_; }
    float cellSize() const { return cell_; }
    bool empty() const { return nx_ == 0 || nz_ == 0; }

    // True when an actor can stand at this world point (x, z).
    bool Walkable(const Vec3& p) const;
    // The walkable cell centre nearest p (within a few cells), or p itself.
    Vec3 NearestWalkable(const Vec3& p) const;
    // True when a straight walk from a to b crosses no blocked cell.
    bool LineClear(const Vec3& a, const Vec3& b) const;
    // Shortest 8-connected path from a to b, smoothed to the corners that
    // matter; out excludes a and ends at b (snapped to a walkable cell).
    // False when b cannot be reached from a.
    bool FindPath(const Vec3& a, const Vec3& b, std::vector<Vec3>& out) const;
    // A uniformly chosen walkable cell centre reachable from `from`.
    Vec3 RandomReachable(const Vec3& from, Random& random) const;
    // Walking distance in units from p to every cell, by FindPath's moves,
    // indexed as CellCentre; blocked and unreachable cells get infinity.
    void DistanceField(const Vec3& p, std::vector<float>& out) const;
    int cellCount() const { return nx_ * nz_; }
    // The cell of the walkable point nearest p, or -1 off the grid.
    int CellIndex(const Vec3& p) const;
    Vec3 CellCentre(int i) const { return Centre(i % nx_, i / nx_); }

private:
    int Index(int x, int z) const { return z * nx_ + x; }
    bool CellOf(const Vec3& p, int& x, int& z) const;
    Vec3 Centre(int x, int z) const;
    bool Free(int x, int z) const { return x >= 0 && z >= 0 && x < nx_ && z < nz_ && free_[Index(x, z)]; }
    // Region id per cell (flood fill), so reachability is a lookup.
    void Label();

    float cell_ = 0.3f;
    float minX_ = 0.f, minZ_ = 0.f, y_ = 0.f;
    int nx_ = 0, nz_ = 0;
    std::vector<uint8_t> free_;
    std::vector<int> region_;
    // Scratch of path searches, kept to avoid allocating per query.
    mutable std::vector<float> cost_;
    mutable std::vector<int> from_;
    mutable std::vector<uint32_t> stamp_;
    mutable uint32_t search_ = 0;
};

}  // namespace vt
