#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"

namespace vt {
namespace {

namespace fs = std::filesystem;

struct TempDir {
    std::string path;
    TempDir() {
        std::string t = (fs::temp_directory_path() / "vt_prefs_XXXXXX").string();
        path = mkdtemp(t.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string file(const std::string& name = "prefs.sqlite3") const { return path + "/" + name; }
};

std::string ReadAll(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Files in dir other than the store and its journal.
std::vector<std::string> AsideFiles(const std::string& dir) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir)) {
        const std::string n = e.path().filename().string();
        if (n.find(".unreadable-") != std::string::npos && n.find("-wal") == std::string::npos &&
            n.find("-shm") == std::string::npos)
            out.push_back(e.path().string());
    }
    return out;
}

TEST(Prefs, TypesDefaultsAndHasKey) {
    TempDir dir;
    Prefs p(dir.file());
    EXPECT_FALSE(p.inMemory());
    EXPECT_EQ(p.GetInt("money"), 0);
    EXPECT_EQ(p.GetFloat("rescueTime"), 0.f);
    EXPECT_EQ(p.GetString("playerName"), "");
    EXPECT_EQ(p.GetInt("money", 7), 7);
    EXPECT_FALSE(p.HasKey("money"));

    p.SetInt("money", 1250);
    p.SetFloat("rescueTime", 1.5f);
    p.SetString("playerIdentity", "Seeker");
    EXPECT_EQ(p.GetInt("money"), 1250);
    EXPECT_EQ(p.GetFloat("rescueTime"), 1.5f);
    EXPECT_EQ(p.GetString("playerIdentity"), "Seeker");
    EXPECT_TRUE(p.HasKey("money"));

    // Another type reads the absent default; HasKey does not care.
    EXPECT_EQ(p.GetFloat("money"), 0.f);
    EXPECT_EQ(p.GetString("money", "none"), "none");
    EXPECT_EQ(p.GetInt("playerIdentity"), 0);
    EXPECT_EQ(p.GetInt("rescueTime", -1), -1);
    // A set under a new type replaces the old value.
    p.SetString("money", "lots");
    EXPECT_EQ(p.GetInt("money"), 0);
    EXPECT_EQ(p.GetString("money"), "lots");
    p.DeleteKey("money");
    EXPECT_FALSE(p.HasKey("money"));
}

TEST(Prefs, ValuesSurviveReopenExactly) {
    TempDir dir;
    const std::string odd = std::string("名字 اسم नाम \x01 ' \" ; DROP TABLE prefs; --") + std::string(1, '\0') + "end";
    {
        Prefs p(dir.file());
        p.SetInt("min", std::numeric_limits<int>::min());
        p.SetInt("max", std::numeric_limits<int>::max());
        p.SetFloat("third", 1.f / 3.f);
        p.SetFloat("tiny", 1e-38f);
        p.SetFloat("nan", std::nanf(""));
        p.SetString("name", odd);
        p.SetString("key with 'quotes'", "x");
        p.SetString("empty", "");
        p.SetInt("gone", 1);
        p.DeleteKey("gone");
    }
    Prefs p(dir.file());
    EXPECT_EQ(p.GetInt("min"), std::numeric_limits<int>::min());
    EXPECT_EQ(p.GetInt("max"), std::numeric_limits<int>::max());
    EXPECT_EQ(p.GetFloat("third"), 1.f / 3.f);
    EXPECT_EQ(p.GetFloat("tiny"), 1e-38f);
    EXPECT_TRUE(std::isnan(p.GetFloat("nan")));
    EXPECT_EQ(p.GetString("name"), odd);
    EXPECT_EQ(p.GetString("key with 'quotes'"), "x");
    EXPECT_TRUE(p.HasKey("empty"));
    EXPECT_FALSE(p.HasKey("gone"));
    EXPECT_TRUE(p.movedAsidePath().empty());
}

// A child process writes in a loop and reports every Set that returned; it
// is killed with SIGKILL mid-loop. Every reported Set must be in the store,
// and no key may hold a value that was never written.
TEST(Prefs, EverySetIsDurableAcrossAKilledProcess) {
    TempDir dir;
    const std::string path = dir.file();
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    constexpr int kKeys = 8;
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        Prefs p(path);
        for (int i = 0;; ++i) {
            p.SetInt("k" + std::to_string(i % kKeys), i);
            p.SetString("s" + std::to_string(i % kKeys), "value-" + std::to_string(i) + std::string(200, 'x'));
            if (write(fds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(3);
        }
    }
    close(fds[1]);
    int acked = -1;
    auto drain = [&](int timeoutMs) {
        pollfd pf{fds[0], POLLIN, 0};
        while (poll(&pf, 1, timeoutMs) > 0) {
            int v;
            if (read(fds[0], &v, sizeof v) != static_cast<ssize_t>(sizeof v)) break;
            acked = v;
            if (timeoutMs > 0 && acked >= 60) break;
        }
    };
    drain(20000);  // until 60 acknowledged Sets (or the child is stuck)
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    drain(0);  // whatever it acknowledged before dying
    close(fds[0]);
    ASSERT_GE(acked, kKeys) << "the child made too little progress";
    ASSERT_TRUE(WIFSIGNALED(status));

    Prefs p(path);
    EXPECT_TRUE(p.movedAsidePath().empty()) << "the store reopens cleanly";
    for (int j = 0; j < kKeys; ++j) {
        const int lastAcked = acked - ((acked - j) % kKeys + kKeys) % kKeys;  // last value acked for key j
        const std::string k = "k" + std::to_string(j);
        ASSERT_TRUE(p.HasKey(k));
        const int v = p.GetInt(k, -1);
        EXPECT_EQ(v % kKeys, j);
        EXPECT_GE(v, lastAcked) << k << " lost an acknowledged write";
        EXPECT_LE(v, acked + kKeys) << k << " holds a value never written";
        const std::string s = p.GetString("s" + std::to_string(j));
        ASSERT_EQ(s.size() > 200 ? s.substr(s.size() - 200) : "", std::string(200, 'x')) << "torn string";
        const int sv = std::stoi(s.substr(6));
        EXPECT_EQ(sv % kKeys, j);
        EXPECT_GE(sv, lastAcked) << "s" << j << " lost an acknowledged write";
        EXPECT_LE(sv, acked + kKeys);
    }
}

void MakeForeignDatabase(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

TEST(Prefs, UnreadableFilesAreKeptAsideAndAFreshStoreStarts) {
    struct Case {
        const char* what;
        void (*make)(const std::string& path);
    };
    const Case cases[] = {
        {"garbage bytes",
         [](const std::string& p) { std::ofstream(p, std::ios::binary) << "this is not a database\n" << std::string(5000, '\x7f'); }},
        {"a truncated SQLite header",
         [](const std::string& p) { std::ofstream(p, std::ios::binary) << "SQLite format 3" << '\0' << "\x10\x00\x01\x01"; }},
        {"another program's database",
         [](const std::string& p) { MakeForeignDatabase(p, "CREATE TABLE scores(name TEXT, points INT); INSERT INTO scores VALUES('a', 1);"); }},
        {"a newer schema of ours",
         [](const std::string& p) {
             MakeForeignDatabase(p, "PRAGMA application_id = 1448365906; PRAGMA user_version = 2;"
                                    "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind INT, value, extra);");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.file();
        c.make(path);
        const std::string original = ReadAll(path);
        ::testing::internal::CaptureStderr();
        {
            Prefs p(path);
            const std::string err = ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
            EXPECT_NE(err.find(path), std::string::npos) << err;
            EXPECT_FALSE(p.inMemory());
            ASSERT_FALSE(p.movedAsidePath().empty());
            EXPECT_EQ(ReadAll(p.movedAsidePath()), original) << "the old file is kept as it was";
            EXPECT_EQ(p.GetInt("money"), 0) << "fresh store, defaults";
            p.SetInt("money", 5);
        }
        Prefs again(path);
        EXPECT_EQ(again.GetInt("money"), 5);
        EXPECT_TRUE(again.movedAsidePath().empty());
        EXPECT_EQ(AsideFiles(dir.path).size(), 1u);
    }
}

TEST(Prefs, SecondUnreadableFileGetsItsOwnName) {
    TempDir dir;
    for (int i = 0; i < 2; ++i) {
        std::ofstream(dir.file(), std::ios::binary) << "garbage " << i;
        ::testing::internal::CaptureStderr();
        Prefs p(dir.file());
        ::testing::internal::GetCapturedStderr();
    }
    const auto aside = AsideFiles(dir.path);
    ASSERT_EQ(aside.size(), 2u);
    EXPECT_NE(ReadAll(aside[0]), ReadAll(aside[1]));
}

TEST(Prefs, NoUsableFolderMeansMemoryForThisRun) {
    TempDir dir;
    std::ofstream(dir.file("blocker")) << "a file where a folder should be";
    ::testing::internal::CaptureStderr();
    Prefs p(dir.file("blocker") + "/prefs.sqlite3");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_TRUE(p.inMemory());
    p.SetInt("money", 3);
    EXPECT_EQ(p.GetInt("money"), 3);
    EXPECT_EQ(ReadAll(dir.file("blocker")), "a file where a folder should be") << "nothing moved or lost";

    std::string why;
    EXPECT_FALSE(EnsureDirectory(dir.file("blocker") + "/sub", &why));
    EXPECT_FALSE(why.empty());
    EXPECT_TRUE(EnsureDirectory(dir.path + "/a/b/c"));
    EXPECT_TRUE(fs::is_directory(dir.path + "/a/b/c"));
}

TEST(Prefs, DataDirFollowsXdg) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    const std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";
    setenv("HOME", "/home/tester", 1);
    setenv("XDG_DATA_HOME", "/data/xdg", 1);
    EXPECT_EQ(DefaultDataDir("vantoro"), "/data/xdg/vantoro");
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(DefaultDataDir("vantoro"), "/home/tester/.local/share/vantoro");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(DefaultDataDir("vantoro"), "/home/tester/.local/share/vantoro");
    if (oldXdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1); else unsetenv("XDG_DATA_HOME");
    if (oldHome) setenv("HOME", savedHome.c_str(), 1); else unsetenv("HOME");
}

TEST(Prefs, EngineFindsItsStore) {
    Engine e;
    Prefs& mem = Prefs::Of(e);
    EXPECT_TRUE(mem.inMemory());
    EXPECT_EQ(&Prefs::Of(e), &mem);
}

}  // namespace
}  // namespace vt
