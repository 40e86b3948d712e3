// The level validator: every shipped level passes it, and each kind of
// fault a level file can hide from the loader is found and named.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <nlohmann/json.hpp>

#include "content/level_data.h"
#include "content/level_validator.h"

namespace vt::content {
namespace {

using nlohmann::json;

// Puts each message on its own line, starting with a line break so that the list stands below the
// assertion's text. Without faults the result is empty.
std::string Faults(const LevelValidator& v) {
    std::string out;
    for (const LevelError& e : v.faults()) out += std::string("\n  ") + e.what();
    return out;
}

// A 16 × 16 room split by a wall with one doorway at x = 0, its door in it.
json Room() {
    // The two inner walls cover x from -8 to -1 and from 1 to 8 at z = 0, which leaves a gap of 2
    // that the door fills exactly. The outer walls' inner faces lie at 8.25 - 0.25 = 8, flush with
    // the floor's edge. The cases name items by index, walls[4] being the left inner wall, so the
    // order of the lists matters.
    return json::parse(R"({
      "name": "Level7",
      "theme": { "name": "test", "floor": "#ffffff", "wall": "#808080", "obstacle": "#406080", "sky": "#000000" },
      "floor": { "center": [0, -0.25, 0], "size": [16, 0.5, 16] },
      "walls": [
        { "center": [0, 1, 8.25], "size": [17, 2, 0.5] }, { "center": [0, 1, -8.25], "size": [17, 2, 0.5] },
        { "center": [8.25, 1, 0], "size": [0.5, 2, 17] }, { "center": [-8.25, 1, 0], "size": [0.5, 2, 17] },
        { "center": [-4.5, 1, 0], "size": [7, 2, 0.5] }, { "center": [4.5, 1, 0], "size": [7, 2, 0.5] }
      ],
      "obstacles": [ { "center": [4, 0.7, 4], "size": [2, 1.4, 2], "rotation": 30 } ],
      "seekerSpawn": { "position": [0, -6] },
      "hiderSpawns": [ {"position": [-6, 6]}, {"position": [6, 6]}, {"position": [-6, 2]},
                       {"position": [6, 2]}, {"position": [-2, 6]}, {"position": [0, -3]} ],
      "areaPoints": [[-5, -5], [5, 5], [-5, 5], [5, -5]],
      "propPoints": [[0, 3], [-3, -3]],
      "coins": [[3, -3], [-6, 4]],
      "doors": [ { "position": [0, 0], "size": [2, 1.8, 0.4] } ],
      "transferGates": [ { "a": { "position": [-6, -6] }, "b": { "position": [6, -6] } } ],
      "mucus": [ { "position": [-3, 3], "size": [2, 2] } ],
      "decorations": [ { "kind": "tree", "position": [2, -5] } ]
    })");
}

// The text goes through the loader first, which throws on a format fault. A broken room must
// therefore still be a well-formed level, or the test ends in an exception before the validator
// has run.
LevelValidator Validate(const json& j) { return LevelValidator(ParseLevel(j.dump(), "Level7.json")); }

TEST(LevelValidator, EveryShippedLevelPasses) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(LevelsDirectory())) {
        if (entry.path().extension() != ".json") continue;
        ++files;
        const LevelValidator v(LoadLevelFile(entry.path().string()));
        EXPECT_TRUE(v.ok()) << entry.path().filename() << Faults(v);
    }
    // Guards against a folder without levels, where the loop would pass without having checked
    // one.
    EXPECT_GE(files, 4);
}

TEST(LevelValidator, BrokenLevelsAreRefusedNamingTheItem) {
    // The unbroken room must have no faults of its own, since a fault already there could be the
    // first one that the cases below look at.
    const LevelValidator sound = Validate(Room());
    ASSERT_TRUE(sound.ok()) << Faults(sound);

    // These faults get past the loader. It refuses gate ends on one spot, for example, while the
    // pair here stands at x = -6 and -4.5, 1.5 apart, which only the validator finds too close.
    // Likewise the mucus zone 2 wide at x = -7.5 reaches to -8.5, half a unit past the floor, and
    // still parses.
    const struct {
        const char* what;
        std::function<void(json&)> breakIt;
        const char* field;
        const char* problem;
    } cases[] = {
        {"a spawn inside a wall", [](json& j) { j["hiderSpawns"][2]["position"] = {-4, 0.1}; },
         "hiderSpawns[2].position", "is inside walls[4]"},
        {"a spawn inside a turned obstacle", [](json& j) { j["seekerSpawn"]["position"] = {4.8, 4.8}; },
         "seekerSpawn.position", "is inside obstacles[0]"},
        {"an area point in a sealed pen",
         [](json& j) {
             // Together with the next wall this closes off the corner: one runs from x = -8 to -4
             // at z = -4, the other from z = -8.2 to -3.8 at x = -4, so they overlap where they
             // meet.
             j["walls"].push_back({{"center", {-6, 1, -4}}, {"size", {4, 2, 0.3}}});
             j["walls"].push_back({{"center", {-4, 1, -6}}, {"size", {0.3, 2, 4.4}}});
             j["areaPoints"][0] = {-6.5, -6.5};
             // The gate's first end stood at (-6, -6), inside the new pen. It is moved out so that
             // the area point is the item cut off and no gate leads in.
             j["transferGates"][0]["a"]["position"] = {-2, -6};
         },
         "areaPoints[0]", "cannot be reached from the seeker's spawn"},
        {"a coin off the floor", [](json& j) { j["coins"][1] = {-9, 4}; }, "coins[1]", "lies outside the floor"},
        {"a gate end in a tree's trunk", [](json& j) { j["transferGates"][0]["b"]["position"] = {2, -5}; },
         "transferGates[0].b.position", "is off the navigation mesh"},
        {"gates side by side", [](json& j) { j["transferGates"][0]["b"]["position"] = {-4.5, -6}; },
         "transferGates[0]", "a pair needs at least 2"},
        {"a door across nothing", [](json& j) { j["doors"][0]["position"] = {-3, 4}; }, "doors[0]",
         "stands across no passage"},
        {"a timing door wider than its doorway is fine, one in the open is not",
         [](json& j) { j["timingDoors"] = {{{"position", {3, -4}}, {"size", {0.4, 1.8, 2}}}}; }, "timingDoors[0]",
         "stands across no passage"},
        {"a door inside a wall", [](json& j) { j["doors"][0]["position"] = {-4, 0}; }, "doors[0].position",
         "nothing to walk through under the door"},
        {"a mucus zone over the edge", [](json& j) { j["mucus"][0]["position"] = {-7.5, 3}; }, "mucus[0].size",
         "reaches outside the floor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        json j = Room();
        c.breakIt(j);
        const LevelValidator v = Validate(j);
        // Must stop this test when there are no faults, because front() on an empty list is
        // undefined.
        ASSERT_FALSE(v.ok());
        // One change may lead to several faults, and only the first is compared. The order in
        // which the validator runs its checks is therefore part of what this test fixes; a failure
        // prints the full list.
        const LevelError& first = v.faults().front();
        EXPECT_EQ(first.file(), "Level7.json");
        EXPECT_EQ(first.field(), c.field) << Faults(v);
        EXPECT_NE(std::string(first.what()).find(c.problem), std::string::npos) << Faults(v);
    }
}

// The start-up check refuses a level the validator refuses, with its message.
TEST(LevelValidator, CheckLevelRunsIt) {
    // Tries the accepting side on a shipped level: no value means there is no message to show.
    EXPECT_FALSE(CheckLevel("Level1").has_value());
}

}  // namespace
}  // namespace vt::content
