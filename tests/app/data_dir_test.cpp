// An installed game reads the levels that travel with it, and refuses a run
// on a broken one before the first match.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "content/content.h"
#include "content/level_data.h"
#include "engine/prefs/prefs.h"
#include "game/shared/profile.h"

namespace vt::app {
namespace {

namespace fs = std::filesystem;

struct Scratch {
    fs::path path;
    Scratch() {
        std::string t = (fs::temp_directory_path() / "vt_data_XXXXXX").string();
        path = mkdtemp(t.data());
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Runs a copy of the game; returns its exit status, its stdout and stderr.
int RunCopy(const fs::path& exe, const std::string& args, std::string& out, std::string& err) {
    const fs::path o = exe.parent_path() / "out.txt", e = exe.parent_path() / "err.txt";
    const std::string cmd = "timeout 60 " + exe.string() + " " + args + " >" + o.string() + " 2>" + e.string();
    const int status = std::system(cmd.c_str());
    std::ifstream so(o), se(e);
    out.assign(std::istreambuf_iterator<char>(so), {});
    err.assign(std::istreambuf_iterator<char>(se), {});
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void CopyLevels(const fs::path& to) {
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(content::LevelsDirectory()))
        if (entry.path().extension() == ".json") fs::copy_file(entry.path(), to / entry.path().filename());
}

void Rewrite(const fs::path& file, void (*change)(nlohmann::json&)) {
    std::ifstream in(file);
    nlohmann::json j = nlohmann::json::parse(in);
    change(j);
    std::ofstream(file) << j.dump();
}

TEST(DataDirectory, AnInstalledGameReadsItsOwnLevelsAndRefusesEveryBrokenOneAtOnce) {
    Scratch s;
    const fs::path exe = s.path / "games" / "vantoro";
    fs::create_directories(exe.parent_path());
    fs::copy_file(fs::path(VT_BINARY_DIR) / "app" / "vantoro", exe);
    const fs::path levels = exe.parent_path() / VT_DATA_FROM_BINARY / "levels";
    CopyLevels(levels);
    std::string out, err;
    ASSERT_EQ(RunCopy(exe, "--simulate 1 --level 1 --bot auto --seed 7", out, err), 0) << err;
    EXPECT_NE(out.find("\"level\":1"), std::string::npos) << out;

    // Broken copies beside the game, not in the source tree: a random-level
    // run is refused before its first match, naming both.
    Rewrite(levels / "Level2.json", [](nlohmann::json& j) { j["obstacels"] = j["obstacles"]; });
    Rewrite(levels / "Level3.json", [](nlohmann::json& j) { j["walls"][0]["center"] = {10000, 1, 10000}; });
    // A third that parses but puts a spawn in a wall is refused by the validator.
    Rewrite(levels / "Level4.json", [](nlohmann::json& j) {
        j["hiderSpawns"][0]["position"] = {j["walls"][0]["center"][0], j["walls"][0]["center"][2]};
    });
    EXPECT_EQ(RunCopy(exe, "--simulate 20 --bot auto --seed 7", out, err), 2);
    EXPECT_NE(err.find("Level2.json: obstacels"), std::string::npos) << err;
    EXPECT_NE(err.find("Level3.json: walls[0].center"), std::string::npos) << err;
    EXPECT_NE(err.find("Level4.json: hiderSpawns[0].position"), std::string::npos) << err;
    EXPECT_EQ(out.find("\"level\""), std::string::npos) << "a match ran: " << out;
    // A run on a sound level still goes ahead.
    EXPECT_EQ(RunCopy(exe, "--simulate 1 --level 1 --bot auto --seed 7", out, err), 0) << err;

}

long SumOf(const std::string& lines, const std::string& key) {
    long sum = 0;
    const std::string tag = "\"" + key + "\":";
    for (size_t at = lines.find(tag); at != std::string::npos; at = lines.find(tag, at + 1))
        sum += std::strtol(lines.c_str() + at + tag.size(), nullptr, 10);
    return sum;
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Two copies of the game started at once on one data folder: the first
// holds the folder, the second says so and saves nothing, so the stored
// coins are exactly the start plus what the saving copies paid (before,
// each kept its own balance and the last to write won: 1000 + 2480 and
// 1000 + 4900 left 3480).
TEST(DataDirectory, TwoCopiesOnOneFolderLoseNothing) {
    Scratch s;
    const fs::path exe = fs::path(VT_BINARY_DIR) / "app" / "vantoro";
    const fs::path data = s.path / "data";
    fs::create_directories(data);
    {
        Prefs seed((data / "prefs.sqlite3").string());
        seed.SetInt(profile::kMoney, 1000);
    }
    auto run = [&](const char* copy, int matches, int seed) {
        return "timeout 120 " + exe.string() + " --simulate " + std::to_string(matches) +
               " --role seeker --bot auto --seed " + std::to_string(seed) + " --data-dir " + data.string() + " >" +
               (s.path / copy).string() + ".out 2>" + (s.path / copy).string() + ".err";
    };
    int overlaps = 0;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const long before = Prefs((data / "prefs.sqlite3").string()).GetInt(profile::kMoney);
        fs::remove(data / "vantoro.lock");
        fs::remove(s.path / "a.done");
        // The first copy, and the second once the first holds the folder.
        ASSERT_EQ(std::system(("(" + run("a", 16, round * 10) + "; touch " + (s.path / "a.done").string() + ") &").c_str()), 0);
        for (int i = 0; i < 3000 && ReadFile(data / "vantoro.lock").empty(); ++i) usleep(10000);
        ASSERT_FALSE(ReadFile(data / "vantoro.lock").empty()) << "the first copy never took the folder";
        ASSERT_EQ(std::system(run("b", 6, round * 10 + 1).c_str()), 0);
        const bool overlapped = !fs::exists(s.path / "a.done");
        overlaps += overlapped;
        for (int i = 0; i < 12000 && !fs::exists(s.path / "a.done"); ++i) usleep(10000);
        long saved = 0;
        int withoutSaving = 0;
        for (const char* copy : {"a", "b"}) {
            const std::string out = ReadFile(s.path / (std::string(copy) + ".out"));
            const std::string err = ReadFile(s.path / (std::string(copy) + ".err"));
            ASSERT_NE(out.find("{\"matches\":"), std::string::npos) << copy << " did not finish: " << out << err;
            const bool saving = err.find("another copy of the game") == std::string::npos;
            if (saving) {
                saved += SumOf(out, "paid");
            } else {
                ++withoutSaving;
                EXPECT_STREQ(copy, "b");
                EXPECT_NE(err.find("is using the data dir " + data.string() + "; this one runs without saving"),
                          std::string::npos)
                    << err;
            }
        }
        if (overlapped) {
            EXPECT_EQ(withoutSaving, 1) << "the second copy did not find the first";
        }
        EXPECT_EQ(Prefs((data / "prefs.sqlite3").string()).GetInt(profile::kMoney), before + saved)
            << "coins were lost";
    }
    EXPECT_GE(overlaps, 1) << "the second copy never ran beside the first";
    EXPECT_TRUE(fs::exists(data / "vantoro.lock"));
}

// A link in the lock's place is not followed: the file it points at keeps
// its contents (the holder's pid would be written over them), and the game
// still plays and saves.
TEST(DataDirectory, ALinkInTheLocksPlaceIsNotFollowed) {
    Scratch s;
    const fs::path exe = fs::path(VT_BINARY_DIR) / "app" / "vantoro";
    const fs::path data = s.path / "data", precious = s.path / "precious.txt";
    fs::create_directories(data);
    { std::ofstream(precious) << "a player's own file\n"; }
    fs::create_symlink(precious, data / "vantoro.lock");
    const fs::path err = s.path / "err.txt";
    const std::string cmd = "timeout 60 " + exe.string() + " --simulate 1 --level 1 --seed 3 --data-dir " +
                            data.string() + " >/dev/null 2>" + err.string();
    EXPECT_EQ(std::system(cmd.c_str()), 0) << ReadFile(err);
    EXPECT_EQ(ReadFile(precious), "a player's own file\n");
    EXPECT_TRUE(fs::exists(data / "prefs.sqlite3"));
}

}  // namespace
}  // namespace vt::app
