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

}  // namespace
}  // namespace vt::app
