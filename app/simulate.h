#pragma once
// Whole matches played headless by the player's autopilot: the --simulate
// mode, its tests and the whole-match benchmark share these.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vt {
class Engine;
}

namespace vt::app {

struct MatchSetup {
    int level = 1;              // "Level" followed by this number
    bool seeker = true;         // the player's role
    uint64_t seed = 1;          // the run's generator is seeded with it before the level loads
    bool botAuto = true;        // autopilot, or a player who stands still
    double maxSeconds = 180.0;  // game seconds after which a match that has not ended is given up
    bool collect = true;        // after the end, go through the result screen as a player would
    std::string ads = "instant";  // --ads: adverts pay at once unless the local network is asked for
    bool takeOffers = false;    // --offers take: the result offers a player would take
};

struct MatchReport {
    int level = 0;
    bool seeker = true;
    uint64_t seed = 0;
    bool botAuto = true;
    std::string outcome;    // "win", "lose", "reward", or "unfinished" when it never ended
    int catchNum = 0;       // hiders caged at the end
    int catchGoal = 0;
    int catches = 0;        // catches during the match (the player's included, as seeker or caught hider)
    int rescues = 0;        // rescues completed during the match, by anyone
    int teleports = 0;      // actors sent by transfer gates
    int doors = 0;          // times doors and timing doors were shut by actors
    int coins = 0;          // what the match pays: its earnings on a win or reward, 0 on a loss
    int seekerProps = 0;    // props picked up by the seeker side
    int hiderProps = 0;     // props picked up by the hider side (the player included)
    std::map<std::string, int> buffs;  // effects that took hold, by key
    double simSeconds = 0;  // game time from the level's load to the end
    uint64_t frames = 0;
    // The result screen (when the setup collects): what collect paid, the
    // stored balance and win streak afterwards, and whether the bonus level
    // was offered.
    int paid = 0;
    int money = 0;
    int streak = 0;
    bool bonusOffered = false;
    int offers = 0;              // result offers paid (double bonus, extra time, coins back)
    double loadWallSeconds = 0;  // real time spent loading the level
    double playWallSeconds = 0;  // real time spent playing it out
};

// Adds the headless backends a match needs (physics, navigation, silent
// audio and vibration) to an engine that lacks them.
void AddHeadlessModules(Engine& engine);
// The playing levels (1..18) this build has registered.
std::vector<int> AvailableLevels(const Engine& engine);
// Stores the role, loads the level (K, or the bonus level for 0), hands the
// player to the bot and runs fixed-clock frames until the match ends; then,
// when the setup collects, waits for the result panel's button and presses
// it (collect on a win, decline on a loss). Game time and frames are counted
// to the end of the match only. A match replays exactly from its
// seed in a fresh engine; later matches in the same engine carry its state
// (the fixed-step phase, the survivors) and may differ.
MatchReport PlayMatch(Engine& engine, const MatchSetup& setup);
// One report line: a JSON object, no trailing newline.
std::string ReportJson(const MatchReport& r);

}  // namespace vt::app
