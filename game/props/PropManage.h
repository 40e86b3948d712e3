#pragma once
// The level's prop tables, on "Main Camera": which effects a seeker's and a
// hider's touch may draw. The two rule changes leave their table after the
// first grant, so the catch goal falls and the rescue time shortens at most
// once per level. Every prop draws from these very tables (never a copy
// made earlier), and the tables start afresh with each level's scene.
// It also keeps the level's tally of what props granted.

#include <map>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "game/props/PropEffects.h"

namespace vt {

class PropManage : public Component {
public:
    std::vector<std::string> SeekerProps = props::InitialTable(props::Side::Seeker);
    std::vector<std::string> HiderProps = props::InitialTable(props::Side::Hider);
    // What this level's props gave: pickups per side, and effects that took
    // hold by key (a buff refused because another one ran is not counted).
    int seekerPickups = 0;
    int hiderPickups = 0;
    std::map<std::string, int> granted;

    // The side's table, live.
    std::vector<std::string>& Table(props::Side side) { return side == props::Side::Seeker ? SeekerProps : HiderProps; }
    // A uniformly random key of the side's table; empty when the table is.
    std::string Draw(props::Side side);
    // "goalDown" has been granted: it leaves the seeker's table for good.
    void ReplaceSeekerProps();
    // "rescueTimeDown" has been granted: it leaves the hider's table for good.
    void ReplaceHiderProps();
};

}  // namespace vt
