#pragma once
// The catalogue of what a prop can grant: one row per effect key, saying
// which side's table starts with it, whether it is a buff (one at a time,
// undone after its duration) or a once-per-level rule change, the icon the
// buff bar shows, and the operation each kind of actor runs for it. Props,
// the starting buff and the actors all read this one table.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "game/menu/TextTable.h"

namespace vt {

class PlayerControler;
class SeekerAI;
class HiderAI;

namespace props {

enum class Side { Seeker, Hider };

// A rule change instead of a buff: applied whatever buff the actor holds.
enum class Rule { None, GoalDown, RescueTimeDown };

struct PropEffect {
    const char* key;        // the effect key stored under "buff" and held in the tables
    bool seekerSide;        // in the seeker's initial table
    bool hiderSide;         // in the hider's initial table
    Rule rule;              // None for the five buffs
    int icon;               // buff-bar icon index, -1 for a rule change
    float duration;         // seconds a buff from a prop lasts; 0 for a rule change
    TextId name;            // the buff's name in the text table; Count for a rule change
    void (PlayerControler::*player)();  // the player's operation (either role), or null
    void (SeekerAI::*seeker)();         // the AI seeker's operation, or null
    void (HiderAI::*hider)();           // the AI hider's operation, or null
};

// Seconds a hider's starting buff lasts (a seeker's lasts a prop buff's 5).
inline constexpr float kHiderStartBuffDuration = 10.f;
// Stored "rescueTime" once the rescue-time prop is taken, by who took it.
inline constexpr float kRescueTimeTakenByPlayer = 1.5f;  // seconds
inline constexpr float kRescueTimeTakenByAI = 1.f;       // seconds

// Every effect, in the order the initial tables list them.
const std::array<PropEffect, 7>& Effects();
// The row of a key, or nullptr for an unknown key.
const PropEffect* FindEffect(std::string_view key);
// The initial prop table of a side.
std::vector<std::string> InitialTable(Side side);
// The buffs of a side's initial table: the starting buffs it may be offered.
std::vector<std::string> SideBuffs(Side side);
// The buff-bar icon ids (procedural icons), indexed by the row's icon.
inline constexpr std::array<const char*, 5> kBuffIconIds = {"speedUp", "visionUp", "penetrate", "invincible",
                                                            "counter"};

}  // namespace props
}  // namespace vt
