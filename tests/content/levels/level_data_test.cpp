// The level file format: what the loader refuses (naming file and field)
// and what every shipped level must give a match.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "content/level_data.h"

namespace vt::content {
namespace {

using nlohmann::json;

// A small valid playing level to break one field at a time.
json ValidLevel() {
    // The floor is 16 by 16 around the origin, so x and z run from -8 to 8, and its top lies at y
    // = -0.25 + 0.25 = 0. The fault cases reach into this document by index, such as
    // hiderSpawns[5] or areaPoints[1], so taking an element out or reordering a list changes what
    // those cases break. The obstacle colour is written as three numbers while the other theme
    // colours are hex strings, which puts both spellings through the parser.
    json j = json::parse(R"({
      "name": "Level7",
      "theme": { "name": "test", "floor": "#ffffff", "wall": "#808080", "obstacle": [0.2, 0.4, 0.6], "sky": "#000000" },
      "floor": { "center": [0, -0.25, 0], "size": [16, 0.5, 16] },
      "walls": [ { "center": [0, 1, 8], "size": [16, 2, 0.5] } ],
      "obstacles": [ { "center": [2, 0.6, 2], "size": [1, 1.2, 1], "rotation": 30, "layer": 12 } ],
      "seekerSpawn": { "position": [0, -6] },
      "hiderSpawns": [ {"position": [1, 1]}, {"position": [2, 2]}, {"position": [3, 3]},
                       {"position": [4, 4]}, {"position": [5, 5]}, {"position": [6, 6], "yaw": 90} ],
      "areaPoints": [[-5, -5], [5, 5]],
      "propPoints": [[0, 0], [1, 0]],
      "coins": [[3, -3]],
      "doors": [ { "position": [0, 3], "size": [0.4, 1.8, 2] } ],
      "transferGates": [ { "a": { "position": [-6, 6] }, "b": { "position": [6, -6] } } ],
      "mucus": [ { "position": [-3, 0], "size": [2, 2] } ],
      "decorations": [ { "kind": "tree", "position": [7, 7] } ]
    })");
    return j;
}

// Reads back values that the loader has to convert or fill in, not just copy. The fault cases in
// the next test start from the same document, so if this test fails their results mean little.
TEST(LevelData, AValidLevelParses) {
    const LevelData d = ParseLevel(ValidLevel().dump(), "Level7.json");
    EXPECT_EQ(d.name, "Level7");
    EXPECT_FALSE(d.bonus);
    EXPECT_EQ(d.hiderSpawns.size(), 6u);
    // The sixth spawn is the one that carries a yaw in the file; the other five leave it out,
    // which must be allowed.
    EXPECT_FLOAT_EQ(d.hiderSpawns[5].yaw, 90.f);
    EXPECT_EQ(d.walls[0].color, d.theme.wall) << "boxes default to the theme's colour";
    // The file gives a box one rotation number, in degrees, and it ends up in the y component of
    // the vector.
    EXPECT_FLOAT_EQ(d.obstacles[0].rotation.y, 30.f);
    EXPECT_EQ(d.obstacles[0].layer, 12);
    // The second number of [0.2, 0.4, 0.6] must arrive as green without being rescaled.
    EXPECT_FLOAT_EQ(d.theme.obstacle.g, 0.4f);
    // A point of two numbers is x and z, not x and y: [3, -3] becomes (3, 0, -3), with the height
    // filled in as 0.
    EXPECT_EQ(d.coins[0], Vec3(3, 0, -3));
    // A transfer gate entry holds two ends, a and b, yet it counts as one device.
    EXPECT_EQ(d.DeviceCount("transferGate"), 1);
    EXPECT_EQ(d.DeviceCount("door"), 1);
    EXPECT_EQ(d.DeviceCount("mucus"), 1);
    // The document has no timingDoors list at all, so this also shows that a missing device list
    // counts as zero and is no error.
    EXPECT_EQ(d.DeviceCount("timingDoor"), 0);
}

// Table-driven: a row makes one change to a valid level and states which field the error must name
// and which words it must contain. A new rule in the loader can be covered by adding a row, as
// long as its change leaves the rest of the document valid.
TEST(LevelData, FaultsNameTheFileAndTheField) {
    const struct {
        const char* what;
        // Edits the document in place. The json it receives is a private copy, so a row may erase
        // or overwrite freely.
        std::function<void(json&)> breakIt;
        // Compared for equality, so it is the full path with indexes counted from 0, such as
        // "walls[0].size". Where a fault could be put down to two fields the row fixes which one
        // is meant: a box moved away is reported at its center, a box too long at its size.
        const char* field;
        // Only looked for inside the message, so the wording around it may change without breaking
        // the row.
        const char* says;
    } cases[] = {
        {"missing name", [](json& j) { j.erase("name"); }, "name", "missing field"},
        {"missing walls", [](json& j) { j.erase("walls"); }, "walls", "missing field"},
        {"missing seeker spawn", [](json& j) { j.erase("seekerSpawn"); }, "seekerSpawn", "missing field"},
        {"missing box size", [](json& j) { j["walls"][0].erase("size"); }, "walls[0].size", "missing field"},
        {"missing theme colour", [](json& j) { j["theme"].erase("sky"); }, "theme.sky", "missing field"},
        {"name not a string", [](json& j) { j["name"] = 3; }, "name", "expected a string"},
        {"walls not an array", [](json& j) { j["walls"] = json::object(); }, "walls", "expected an array"},
        {"size of two numbers", [](json& j) { j["obstacles"][0]["size"] = {1, 2}; }, "obstacles[0].size", "3 numbers"},
        {"text in a vector", [](json& j) { j["floor"]["center"][1] = "low"; }, "floor.center[1]", "expected a number"},
        {"negative size", [](json& j) { j["walls"][0]["size"][2] = -1; }, "walls[0].size", "above 0"},
        {"bad colour", [](json& j) { j["theme"]["wall"] = "grey"; }, "theme.wall", "colour"},
        {"colour out of range", [](json& j) { j["theme"]["obstacle"][0] = 2; }, "theme.obstacle[0]", "0 to 1"},
        {"layer out of range", [](json& j) { j["obstacles"][0]["layer"] = 40; }, "obstacles[0].layer", "0 to 31"},
        {"layer not whole", [](json& j) { j["obstacles"][0]["layer"] = 1.5; }, "obstacles[0].layer", "whole number"},
        {"five hider spawns", [](json& j) { j["hiderSpawns"].erase(5); }, "hiderSpawns", "exactly 6"},
        {"seven hider spawns", [](json& j) { j["hiderSpawns"].push_back({{"position", {0, 0}}}); }, "hiderSpawns", "found 7"},
        {"one area point", [](json& j) { j["areaPoints"].erase(1); }, "areaPoints", "at least two"},
        {"point of one number", [](json& j) { j["areaPoints"][0] = {4}; }, "areaPoints[0]", "point"},
        {"spawn without position", [](json& j) { j["hiderSpawns"][2].erase("position"); }, "hiderSpawns[2].position",
         "missing field"},
        {"unknown decoration", [](json& j) { j["decorations"][0]["kind"] = "volcano"; }, "decorations[0].kind", "volcano"},
        {"timing door without a size", [](json& j) { j["timingDoors"] = json::parse(R"([{"position": [0, 0]}])"); },
         "timingDoors[0].size", "missing field"},
        {"mucus of no width", [](json& j) { j["mucus"][0]["size"] = {0, 2}; }, "mucus[0].size", "above 0"},
        {"device as a decoration", [](json& j) { j["decorations"][0]["kind"] = "door"; }, "decorations[0].kind", "door"},
        {"gates on one spot", [](json& j) { j["transferGates"][0]["b"]["position"] = {-6, 6}; }, "transferGates[0]",
         "apart"},
        {"huge arena", [](json& j) { j["floor"]["size"] = {500, 1, 500}; }, "floor.size", "arena"},
        {"absurd number", [](json& j) { j["coins"][0] = {1e300, 0}; }, "coins[0][0]", "out of range"},
        {"name not a level", [](json& j) { j["name"] = "Garden"; }, "name", "Level"},
        // Numbers checked at full width, before they are narrowed.
        {"layer past 32 bits", [](json& j) { j["obstacles"][0]["layer"] = 4294967299ull; }, "obstacles[0].layer", "0 to 31"},
        {"layer past 63 bits", [](json& j) { j["obstacles"][0]["layer"] = 18446744073709551615ull; }, "obstacles[0].layer",
         "0 to 31"},
        {"negative layer", [](json& j) { j["obstacles"][0]["layer"] = -4294967296ll; }, "obstacles[0].layer", "0 to 31"},
        // Misspelt keys are named with the key meant.
        {"misspelt list", [](json& j) { j["obstacels"] = j["obstacles"]; }, "obstacels", "nearest known: \"obstacles\""},
        {"misspelt box key", [](json& j) { j["obstacles"][0]["rotaton"] = 10; }, "obstacles[0].rotaton",
         "nearest known: \"rotation\""},
        {"misspelt theme key", [](json& j) { j["theme"]["acent"] = "#ffffff"; }, "theme.acent", "\"accent\""},
        {"misspelt camera key", [](json& j) { j["camera"] = {{"fov", 50}}; }, "camera.fov", "unknown key"},
        {"key in a spawn", [](json& j) { j["hiderSpawns"][3]["posiiton"] = {0, 0}; }, "hiderSpawns[3].posiiton",
         "\"position\""},
        {"key in a decoration", [](json& j) { j["decorations"][0]["colour"] = "#ff0000"; }, "decorations[0].colour",
         "\"color\""},
        // Everything stays within reach of the floor.
        {"box far away", [](json& j) { j["obstacles"][0]["center"] = {10000, 0, 10000}; }, "obstacles[0].center",
         "outside the arena"},
        {"box far below", [](json& j) { j["obstacles"][0]["center"][1] = -1000; }, "obstacles[0].center", "outside the arena"},
        {"box too long", [](json& j) { j["obstacles"][0]["size"] = {1, 1, 1000}; }, "obstacles[0].size", "outside the arena"},
        {"wall turned past the edge", [](json& j) { j["walls"][0]["rotation"] = 45; }, "walls[0].size", "outside the arena"},
        {"floor far away", [](json& j) { j["floor"]["center"] = {1000, 0, 0}; }, "floor.center[0]", "60 units"},
        {"floor too thick", [](json& j) { j["floor"]["size"][1] = 1000; }, "floor.size", "outside the arena"},
        {"coin far away", [](json& j) { j["coins"][0] = {30000, 0}; }, "coins[0]", "outside the arena"},
        {"spawn far away", [](json& j) { j["hiderSpawns"][1]["position"] = {0, 1e6}; }, "hiderSpawns[1].position",
         "outside the arena"},
        {"door too wide", [](json& j) { j["doors"][0]["size"][2] = 500; }, "doors[0].size", "outside the arena"},
        {"zone too wide", [](json& j) { j["mucus"][0]["size"] = {2, 900}; }, "mucus[0].size", "outside the arena"},
        {"gate far away", [](json& j) { j["transferGates"][0]["b"]["position"] = {-60, 6}; }, "transferGates[0].b.position",
         "outside the arena"},
        {"decoration far away", [](json& j) { j["decorations"][0]["position"] = {7, 99}; }, "decorations[0].position",
         "outside the arena"},
        {"giant decoration", [](json& j) { j["decorations"][0]["scale"] = 1e5; }, "decorations[0].scale", "to 10"},
    };
    // Worked example, the wall turned by 45 degrees: it is 16 long and 0.5 thick with its centre
    // at z = 8, so after the turn it reaches (8 + 0.25) * 0.707 = 5.83 further, to z = 13.83, well
    // past the floor's edge at 8. Its centre has not moved, which is why the row expects the size
    // to be named.
    for (const auto& c : cases) {
        // Built anew for each row, so one row's damage can't be the fault that the next row
        // reports.
        json j = ValidLevel();
        c.breakIt(j);
        try {
            // The document is turned back into text first, so the row goes through the same text
            // parser as a file. The file name is only a label here; nothing is read from disk.
            ParseLevel(j.dump(), "Level7.json");
            // Reached only when nothing was thrown. It records the failure and lets the loop go
            // on, so one run shows all rows that are wrongly accepted.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const LevelError& e) {
            EXPECT_EQ(e.file(), "Level7.json") << c.what;
            EXPECT_EQ(e.field(), c.field) << c.what << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.what << ": " << e.what();
            // rfind with start position 0 can only match at the very beginning, so this checks
            // that the message starts with the file name and not merely that it contains it.
            EXPECT_EQ(std::string(e.what()).rfind("Level7.json: ", 0), 0u) << e.what();
        }
    }
}

// Every unknown key of an object is named, each shown short and escaped
// whatever bytes the file holds; things just past the floor's edge stay.
TEST(LevelData, UnknownKeysAreAllNamedShortAndEscaped) {
    // Three unknown keys go into the same object at once, because the error must list them
    // together and not stop at the first.
    json j = ValidLevel();
    j["rotaton"] = 1;
    // A key of 100000 characters; printed whole it would break the 600 character limit checked
    // below.
    j[std::string(100000, 'k')] = 1;
    // Holds a control byte and a line break. dump() writes them as JSON escapes and the parser
    // turns them back into raw bytes, so the loader does see them in the key.
    j["bad\x01\nkey"] = 1;
    try {
        ParseLevel(j.dump(), "Level7.json");
        ADD_FAILURE() << "accepted";
    } catch (const LevelError& e) {
        const std::string what = e.what();
        EXPECT_LT(what.size(), 600u);
        EXPECT_NE(what.find("unknown keys"), std::string::npos) << what;
        EXPECT_NE(what.find("\"rotaton\""), std::string::npos) << what;
        // The doubled backslashes stand for single ones in the message: byte 1 must be shown as
        // the four characters \x01 and the line break as \x0a.
        EXPECT_NE(what.find("\"bad\\x01\\x0akey\""), std::string::npos) << what;
        // No raw line break may get through, so that a key in a level file can't split the error
        // over several lines.
        EXPECT_EQ(what.find('\n'), std::string::npos) << what;
    }
    // The other side of the arena rule. The floor ends at 8, so a decoration at 12.5 is 4.5 units
    // beyond it and is still accepted, as is a border wall whose far face lies at -8.25 - 0.25 =
    // -8.5. A stricter limit in the loader would refuse ordinary outer walls and scenery.
    json edge = ValidLevel();
    edge["decorations"][0]["position"] = {12.5, -12.5};
    edge["walls"].push_back({{"center", {0, 1, -8.25}}, {"size", {17, 2, 0.5}}});
    EXPECT_NO_THROW(ParseLevel(edge.dump(), "Level7.json"));
}

// The texts are an empty file, a cut-off object, an array, a bare string, a trailing comma, and a
// number too large for a double. The last two look almost right but must still be refused.
// Whatever the JSON library reports has to arrive as a LevelError, since another exception type
// would not be caught here and would fail the test.
TEST(LevelData, NotJsonAndNotAnObjectAreRefused) {
    for (const char* text : {"", "{", "[1, 2]", "\"Level1\"", "{\"name\": \"Level1\",}", "{\"name\": 1e400}"}) {
        try {
            ParseLevel(text, "LevelX.json");
            ADD_FAILURE() << "accepted: " << text;
        } catch (const LevelError& e) {
            EXPECT_EQ(e.file(), "LevelX.json");
        }
    }
}

// The document holds no bonus flag, yet with the name Level0 it must come out as the bonus level.
// That lifts the need for area points and for exactly six hider spawns, both of which the playing
// level in the fault table is refused for.
TEST(LevelData, TheBonusLevelNeedsNoAreaPointsOrSixSpawns) {
    json j = ValidLevel();
    j["name"] = "Level0";
    j.erase("areaPoints");
    j.erase("propPoints");
    j["hiderSpawns"] = json::array({{{"position", {0, 0}}}});
    const LevelData d = ParseLevel(j.dump(), "Level0.json");
    EXPECT_TRUE(d.bonus);
    // The looser rule still has a lower bound: one spawn is enough, none is refused.
    j["hiderSpawns"] = json::array();
    EXPECT_THROW(ParseLevel(j.dump(), "Level0.json"), LevelError);
}

TEST(LevelData, AMissingFileAndAMismatchedNameAreRefused) {
    try {
        // The path has a folder in front, but the error is expected to carry the bare file name,
        // the same form that ParseLevel is given as its label.
        LoadLevelFile("/nonexistent/Level9.json");
        ADD_FAILURE();
    } catch (const LevelError& e) {
        EXPECT_EQ(e.file(), "Level9.json");
    }
    const std::string path = testing::TempDir() + "/Level5.json";
    {
        json j = ValidLevel();  // says Level7
        // Written under the name Level5.json while the text inside says Level7. ParseLevel accepts
        // this text elsewhere, so the mismatch is the only thing left for LoadLevelFile to refuse.
        FILE* f = std::fopen(path.c_str(), "w");
        // Must stop the test here, because writing to a null stream is undefined.
        ASSERT_NE(f, nullptr);
        std::fputs(j.dump().c_str(), f);
        // Closing flushes the buffered text, so the load below sees the whole file.
        std::fclose(f);
    }
    try {
        LoadLevelFile(path);
        ADD_FAILURE();
    } catch (const LevelError& e) {
        EXPECT_EQ(e.field(), "name");
    }
    // An empty result means the level is fine; otherwise the optional holds the message. Level1
    // here is the shipped file, not one made by this test.
    EXPECT_FALSE(CheckLevel("Level1").has_value());
    // An assertion and not an expectation, because the next line reads the value.
    ASSERT_TRUE(CheckLevel("Level99").has_value());
    EXPECT_NE(CheckLevel("Level99")->find("Level99.json"), std::string::npos);
}

// What a level file holds is bounded: each list has a cap far above any
// level's need, refused by name; a file past 1 MB is refused before it is
// parsed; a key given twice is refused by name, like an unknown one.
TEST(LevelData, ListsSizeAndDuplicateKeysAreBounded) {
    // Built by a lambda that is called on the spot, so the finished document can be const.
    const json atCap = [] {
        json j = ValidLevel();
        j["coins"] = json::array();
        // x cycles through -7 to 6, which stays on the 16 wide floor, so the number of coins is
        // the only unusual thing. The cast comes before the subtraction: i % 14 is unsigned, and
        // taking 7 from 0 there would wrap to a huge number.
        for (size_t i = 0; i < kMaxLevelCoins; ++i) j["coins"].push_back({static_cast<int>(i % 14) - 7, 3});
        return j;
    }();
    // Exactly the cap is accepted; the loop below shows that one more is refused. Together they
    // pin the limit to the element.
    EXPECT_EQ(ParseLevel(atCap.dump(), "Level7.json").coins.size(), kMaxLevelCoins);

    // Each element is valid by itself, so the count is the only fault in a document. Repeats of
    // one element are fine for this purpose, because the loader must refuse the list for its
    // length.
    const struct {
        const char* key;
        size_t cap;
        json element;
    } lists[] = {
        {"coins", kMaxLevelCoins, {3, -3}},
        {"walls", kMaxLevelBoxes, {{"center", {0, 1, 8}}, {"size", {1, 1, 1}}}},
        {"obstacles", kMaxLevelBoxes, {{"center", {0, 1, 2}}, {"size", {1, 1, 1}}}},
        {"decorations", kMaxLevelDecorations, {{"kind", "tree"}, {"position", {7, 7}}}},
        {"doors", kMaxLevelDevices, {{"position", {0, 3}}, {"size", {0.4, 1.8, 2}}}},
        {"mucus", kMaxLevelDevices, {{"position", {-3, 0}}, {"size", {2, 2}}}},
        {"areaPoints", kMaxLevelPoints, {1, 1}},
        {"hiderSpawns", kMaxLevelPoints, {{"position", {1, 1}}}},
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(l.key);
        json j = ValidLevel();
        j[l.key] = json::array();
        // The comparison is <= on purpose: it adds one element more than the cap.
        for (size_t i = 0; i <= l.cap; ++i) j[l.key].push_back(l.element);
        try {
            ParseLevel(j.dump(), "Level7.json");
            ADD_FAILURE() << "accepted";
        } catch (const LevelError& e) {
            // For hiderSpawns the cap has to be checked before the rule of exactly six, otherwise
            // the error would be the other one and the text looked for below would be missing.
            EXPECT_EQ(e.field(), l.key);
            // The message gives the count found and then the limit: with a cap of 10 it would read
            // "too many coins: 11, at most 10".
            EXPECT_NE(std::string(e.what()).find("too many " + std::string(l.key) + ": " + std::to_string(l.cap + 1) +
                                                 ", at most " + std::to_string(l.cap)),
                      std::string::npos)
                << e.what();
        }
    }

    // Spaces after the closing brace are legal JSON, so the text would parse well and only its
    // length can be the reason to refuse it.
    const std::string big = ValidLevel().dump() + std::string(kMaxLevelFileBytes, ' ');
    try {
        ParseLevel(big, "Level7.json");
        ADD_FAILURE() << "accepted";
    } catch (const LevelError& e) {
        EXPECT_NE(std::string(e.what()).find("1 MB"), std::string::npos) << e.what();
    }

    // These are written as raw text because a json object keeps one value per key and could not
    // hold the duplicate. They also lack required fields such as the seeker's spawn, so the
    // duplicate must be reported before any missing field is.
    const struct {
        std::string text;
        // The path must lead to the object that repeats the key, including the index: in the last
        // text the first spawn is fine and the second is named.
        const char* field;
        const char* key;
    } duplicates[] = {
        {R"({"name": "Level7", "walls": [], "walls": []})", "walls", "\"walls\""},
        {R"({"name": "Level7", "theme": {"floor": "#fff", "floor": "#000"}})", "theme.floor", "\"floor\""},
        {R"({"name": "Level7", "coins": [], "hiderSpawns": [{"position": [1, 1]}, {"position": [1, 1], "position": [2, 2]}]})",
         "hiderSpawns[1].position", "\"position\""},
    };
    for (const auto& d : duplicates) {
        SCOPED_TRACE(d.text);
        try {
            ParseLevel(d.text, "Level7.json");
            ADD_FAILURE() << "accepted";
        } catch (const LevelError& e) {
            EXPECT_EQ(e.field(), d.field);
            EXPECT_NE(std::string(e.what()).find(std::string("duplicate key ") + d.key), std::string::npos) << e.what();
        }
    }
    // ValidLevel repeats "position" and "size" in many objects, so keys must be tracked per object
    // and not across the whole file.
    json nested = ValidLevel();  // the same key in two different objects is fine
    EXPECT_NO_THROW(ParseLevel(nested.dump(), "Level7.json"));
}

// Only a regular file is read as a level, through a link or not: a folder,
// a FIFO (which would block start-up), /dev/zero (which never ends) and a
// file past the size bound each get a clear error at once.
TEST(LevelData, OnlyARegularFileOfBoundedSizeIsRead) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test runs at the same time apart, and remove_all clears
    // what an earlier run with the same id may have left.
    const fs::path dir = fs::path(testing::TempDir()) / ("vt_levels_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::create_directory(dir / "Level4.json");
    // Nothing ever writes to this FIFO, so a plain open for reading would wait forever. The loader
    // has to learn the file's kind without such an open, or this test hangs.
    ASSERT_EQ(::mkfifo((dir / "Level5.json").c_str(), 0600), 0);
    // The link is followed and its target judged. Reading this one until the end would never
    // finish.
    fs::create_symlink("/dev/zero", dir / "Level6.json");
    {
        std::FILE* f = std::fopen((dir / "Level7.json").c_str(), "w");
        ASSERT_NE(f, nullptr);
        const std::string text = ValidLevel().dump();
        std::fputs(text.c_str(), f);
        // Pads a valid level with spaces past the bound. With 1048576 bytes the loop runs 1048576
        // / 64 + 1 = 16385 times and writes 1048640 bytes, on top of the level itself.
        for (size_t i = 0; i <= kMaxLevelFileBytes / 64; ++i) std::fputs(std::string(64, ' ').c_str(), f);
        std::fclose(f);
    }
    // A link to a folder must be refused just like the folder itself.
    fs::create_symlink(dir / "Level4.json", dir / "Level8.json");
    const struct {
        const char* file;
        const char* says;
    } cases[] = {{"Level4.json", "is a folder, not a regular level file"},
                 {"Level5.json", "is a FIFO, not a regular level file"},
                 {"Level6.json", "is a device, not a regular level file"},
                 {"Level7.json", "at most 1048576 (1 MB)"},
                 {"Level8.json", "is a folder"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        try {
            LoadLevelFile((dir / c.file).string());
            ADD_FAILURE() << "accepted";
        } catch (const LevelError& e) {
            // The name is the one that was asked for, not the target of a link: Level8.json points
            // at Level4.json but is reported as Level8.json.
            EXPECT_EQ(e.file(), c.file);
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
    fs::remove_all(dir);
}

// Inside the box's footprint on the floor (rotation about y only).
bool InsideBox(const LevelBox& b, const Vec3& p, float margin) {
    // Turning the point by the negative angle brings it into the box's own axes, where the test is
    // a plain comparison with half sizes. With a rotation of 90, a point one unit along +z from
    // the centre gets x = sin(-90) = -1 and z = 0, so it is measured along the box's x size.
    const float a = -b.rotation.y * kDeg2Rad;
    const Vec3 d = p - b.center;
    const float x = d.x * std::cos(a) + d.z * std::sin(a);
    const float z = -d.x * std::sin(a) + d.z * std::cos(a);
    // The margin widens the box on all four sides, and a point exactly on the widened edge is
    // outside. The last condition leaves out boxes whose underside is at 0.9 or higher: a box
    // centred at y = 1.5 and 1 tall starts at 1.0 and does not block the floor below it. The
    // height of p plays no part.
    return std::fabs(x) < b.size.x * 0.5f + margin && std::fabs(z) < b.size.z * 0.5f + margin &&
           b.center.y - b.size.y * 0.5f < 0.9f;
}

// Every shipped level: loads, gives a match what it needs, and keeps its
// points on the floor and out of solid boxes.
TEST(ShippedLevels, EveryLevelFileIsPlayable) {
    // Counted so that an empty or wrong folder can't pass by checking nothing; see the last line
    // of the test.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(LevelsDirectory())) {
        if (entry.path().extension() != ".json") continue;
        ++files;
        const LevelData d = LoadLevelFile(entry.path().string());
        const std::string name = d.name;
        const Vec3 lo = d.floor.center - d.floor.size * 0.5f, hi = d.floor.center + d.floor.size * 0.5f;
        // Points of different kinds go into one list with a label, so the same checks cover them
        // and a failure still says which kind it was.
        std::vector<std::pair<std::string, Vec3>> points;
        points.push_back({"seekerSpawn", d.seekerSpawn.position});
        for (auto& s : d.hiderSpawns) points.push_back({"hiderSpawn", s.position});
        for (auto& p : d.areaPoints) points.push_back({"areaPoint", p});
        for (auto& p : d.propPoints) points.push_back({"propPoint", p});
        for (auto& p : d.coins) points.push_back({"coin", p});
        for (auto& [what, p] : points) {
            // Points must keep 0.3 from the edge: on a floor 16 wide around 0, x has to lie
            // strictly between -7.7 and 7.7.
            EXPECT_TRUE(p.x > lo.x + 0.3f && p.x < hi.x - 0.3f && p.z > lo.z + 0.3f && p.z < hi.z - 0.3f)
                << name << " " << what << " off the floor";
            for (const auto* boxes : {&d.walls, &d.obstacles})
                for (const auto& b : *boxes)
                    EXPECT_FALSE(InsideBox(b, p, 0.3f)) << name << " " << what << " (" << p.x << ", " << p.z << ") in a box";
        }
        EXPECT_GE(d.coins.size(), 1u) << name;
        // The bonus level leaves here, because the counts, spread and size asked for below belong
        // to a match and it needs no area points.
        if (d.bonus) {
            EXPECT_GE(d.coins.size(), 20u) << name << ": the bonus level is for coins";
            continue;
        }
        EXPECT_EQ(d.hiderSpawns.size(), 6u) << name;
        // Stricter than the loader, which refuses fewer than two. Four is also the least that can
        // put one point into each quarter, as checked below.
        EXPECT_GE(d.areaPoints.size(), 4u) << name;
        EXPECT_GE(d.propPoints.size(), 2u) << name;
        EXPECT_LE(d.propPoints.size(), 4u) << name;
        // Spread: the area points reach into every quarter of the arena.
        int quarters = 0;
        // The two bits of q choose a quarter: bit 0 the side in x, bit 1 the side in z. For q = 1
        // a point must have x at or above the floor's centre and z below it. A point on a centre
        // line counts for the upper side, so it belongs to exactly one quarter.
        for (int q = 0; q < 4; ++q) {
            bool any = false;
            for (auto& p : d.areaPoints)
                any |= ((p.x >= d.floor.center.x) == bool(q & 1)) && ((p.z >= d.floor.center.z) == bool(q & 2));
            quarters += any;
        }
        EXPECT_EQ(quarters, 4) << name;
        // Only the longer side is held to the range of 16 to 30, so a narrow arena passes on its
        // length.
        const float side = std::max(d.floor.size.x, d.floor.size.z);
        EXPECT_GE(side, 16.f) << name;
        EXPECT_LE(side, 30.f) << name;
        for (const auto& w : d.walls) EXPECT_GE(w.size.y, 1.5f) << name << ": walls block sight at actor height";
    }
    EXPECT_GE(files, 4);
}

}  // namespace
}  // namespace vt::content
