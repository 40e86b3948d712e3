/*
 * Tests a key-value store kept in an SQLite file, mostly by writing through one Prefs object,
 * closing it, and reading through another on the same path. Crash, full-disk and permission cases
 * fork children, because a kill, a changed user or a file size limit must not touch the test
 * runner. Pipes carry acknowledgements, go signals and failure texts between the processes.
 * Several tests build or alter the file with raw SQLite or plain bytes first, then check the
 * values, the lines on stderr and what was set aside. Scopes matter throughout: a closing brace is
 * often what closes the store before the next step looks at the file.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"

namespace vt {
namespace {

namespace fs = std::filesystem;

// A directory of its own for each test, removed with all its contents on destruction. Declare it
// before any Prefs that uses it, so the store closes first. Children leave through _exit or a
// kill, which skip destructors, so they don't delete the directory under the parent.
struct TempDir {
    std::string path;
    TempDir() {
        // mkdtemp overwrites the X characters in place, so it needs this writable string and not a
        // literal.
        std::string t = (fs::temp_directory_path() / "vt_prefs_XXXXXX").string();
        path = mkdtemp(t.data());
    }
    ~TempDir() {
        // The error_code overload keeps a failed cleanup from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string file(const std::string& name = "prefs.sqlite3") const { return path + "/" + name; }
};

// Reads in binary so comparisons are byte for byte. A file that can't be opened gives an empty
// string, not an error.
std::string ReadAll(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Files in dir other than the store and its journal.
std::vector<std::string> AsideFiles(const std::string& dir) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir)) {
        const std::string n = e.path().filename().string();
        // A journal that was moved along with its store is skipped, so one set-aside store counts
        // as one entry.
        if (n.find(".unreadable-") != std::string::npos && n.find("-wal") == std::string::npos &&
            n.find("-shm") == std::string::npos)
            out.push_back(e.path().string());
    }
    return out;
}

// The file that name was moved aside as, or "".
std::string AsideName(const std::string& dir, const std::string& name) {
    // rfind with position 0 is a prefix test: "prefs.sqlite3" finds "prefs.sqlite3.unreadable-..."
    // but not "prefs.sqlite3-wal.unreadable-...".
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind(name + ".unreadable-", 0) == 0) return e.path().string();
    return "";
}

TEST(Prefs, TypesDefaultsAndHasKey) {
    TempDir dir;
    Prefs p(dir.file());
    EXPECT_FALSE(p.inMemory());
    EXPECT_EQ(p.GetInt("money"), 0);
    EXPECT_EQ(p.GetFloat("rescueTime"), 0.f);
    EXPECT_EQ(p.GetString("playerName"), "");
    // The caller's default is handed back but not stored, which the HasKey check on the next line
    // confirms.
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
    // The key exists as an int here, so a string read must give the caller's default and not the
    // text "1250".
    EXPECT_EQ(p.GetString("money", "none"), "none");
    EXPECT_EQ(p.GetInt("playerIdentity"), 0);
    EXPECT_EQ(p.GetInt("rescueTime", -1), -1);
    // A set under a new type replaces the old value.
    p.SetString("money", "lots");
    // Were the old int kept beside the new string, this would still read 1250.
    EXPECT_EQ(p.GetInt("money"), 0);
    EXPECT_EQ(p.GetString("money"), "lots");
    p.DeleteKey("money");
    EXPECT_FALSE(p.HasKey("money"));
}

TEST(Prefs, ValuesSurviveReopenExactly) {
    TempDir dir;
    // The NUL is appended as a separate one-character string because building from a literal stops
    // at the first NUL. The value survives only if it is stored with its length and bound as data,
    // not pasted into SQL.
    const std::string odd = std::string("名字 اسم नाम \x01 ' \" ; DROP TABLE prefs; --") + std::string(1, '\0') + "end";
    {
        Prefs p(dir.file());
        p.SetInt("min", std::numeric_limits<int>::min());
        p.SetInt("max", std::numeric_limits<int>::max());
        // One third has no exact binary form, so the equality after reopening shows that no digits
        // are lost on the way through the file.
        p.SetFloat("third", 1.f / 3.f);
        // Below the smallest normal float (about 1.18e-38), so this also covers a subnormal value.
        p.SetFloat("tiny", 1e-38f);
        // SQLite turns a bound NaN into NULL, so the store has to take care of this value itself
        // to give it back.
        p.SetFloat("nan", std::nanf(""));
        p.SetString("name", odd);
        p.SetString("key with 'quotes'", "x");
        p.SetString("empty", "");
        p.SetInt("gone", 1);
        p.DeleteKey("gone");
    }
    // The first Prefs was destroyed at the brace above, so everything below is read from the file
    // and not from its memory.
    Prefs p(dir.file());
    EXPECT_EQ(p.GetInt("min"), std::numeric_limits<int>::min());
    EXPECT_EQ(p.GetInt("max"), std::numeric_limits<int>::max());
    EXPECT_EQ(p.GetFloat("third"), 1.f / 3.f);
    EXPECT_EQ(p.GetFloat("tiny"), 1e-38f);
    // NaN compares unequal to itself, so EXPECT_EQ could not be used here.
    EXPECT_TRUE(std::isnan(p.GetFloat("nan")));
    EXPECT_EQ(p.GetString("name"), odd);
    EXPECT_EQ(p.GetString("key with 'quotes'"), "x");
    EXPECT_TRUE(p.HasKey("empty"));
    EXPECT_FALSE(p.HasKey("gone"));
    EXPECT_TRUE(p.movedAsidePath().empty());
}

// Runs one writer child until it is killed; returns the last Set it
// acknowledged (-1 for none). The child writes keys k0..k7 and s0..s7 in
// turn and acknowledges each pair through the pipe.
constexpr int kKillKeys = 8;
// Returns -2 if the pipe or the fork fails, apart from the -1 that means killed before the first
// acknowledgement. The child's loop has no normal end: it leaves by SIGKILL, or with _exit(3) if
// an acknowledgement can't be written.
int RunWriterUntilKilled(const std::string& path, int firstValue, int killAfterMicros) {
    int fds[2];
    if (pipe(fds) != 0) return -2;
    const pid_t pid = fork();
    if (pid < 0) return -2;
    if (pid == 0) {
        close(fds[0]);
        Prefs p(path);
        for (int i = firstValue;; ++i) {
            // The value carries its own key number, which lets the reader check that it sits in
            // the right place: 19 goes to k3 and "value-19xxx..." to s3, as 19 % 8 is 3.
            p.SetInt("k" + std::to_string(i % kKillKeys), i);
            p.SetString("s" + std::to_string(i % kKillKeys), "value-" + std::to_string(i) + std::string(200, 'x'));
            // Sent only after both Sets have returned, so an acknowledged number promises that
            // both are durable. Bytes already in the pipe outlive the child.
            if (write(fds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(3);
        }
    }
    // The parent must drop its own write end, or the read loop below would never see end of file
    // once the child is dead.
    close(fds[1]);
    usleep(static_cast<useconds_t>(killAfterMicros));
    kill(pid, SIGKILL);
    int status = 0;
    // Waiting here also makes sure the child is gone, and its file locks with it, before the
    // caller opens the store.
    waitpid(pid, &status, 0);
    int acked = -1, v = 0;
    while (read(fds[0], &v, sizeof v) == static_cast<ssize_t>(sizeof v)) acked = v;
    close(fds[0]);
    return acked;
}

// A writer is killed at random moments (while creating the store, between
// Sets, inside one) many times over; after each kill the store must reopen
// cleanly with every acknowledged Set in it and nothing never written.
TEST(Prefs, EverySetIsDurableAcrossKilledProcesses) {
    TempDir dir;
    const std::string path = dir.file();
    std::mt19937 rng(17);
    // next is the first value the coming writer will use. It only grows, even when the store is
    // deleted, so a value is not used in two rounds.
    int next = 0, rounds = 0, withProgress = 0;
    std::vector<int> lastAcked(kKillKeys, -1);  // per key
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (rounds < 200 && std::chrono::steady_clock::now() < until) {
        SCOPED_TRACE("round " + std::to_string(rounds));
        // Now and then from nothing, so some kills land in the store's creation.
        if (rounds % 10 == 0) {
            // The journal files go together with the store, so that an old journal can't be
            // applied to a new file. The acknowledged values went with them, hence the reset
            // below.
            for (const char* side : {"", "-wal", "-shm"}) fs::remove(path + side);
            std::fill(lastAcked.begin(), lastAcked.end(), -1);
        }
        const int acked = RunWriterUntilKilled(path, next, std::uniform_int_distribution<int>(0, 40000)(rng));
        ASSERT_GE(acked, -1) << "could not start the writer";
        // Acknowledgements come in order, so the last one vouches for all before it. With next =
        // 10 and acked = 12, keys 2, 3 and 4 get 10, 11 and 12. If acked is -1 the loop does
        // nothing.
        for (int i = next; i <= acked; ++i) lastAcked[static_cast<size_t>(i % kKillKeys)] = i;
        withProgress += acked >= next;
        // A loose upper bound: next = 10 and acked = 12 give 20, and with acked = -1 it is 18.
        // Only the Sets for the number after the last acknowledged one can have landed
        // unannounced, so the true highest lies well below.
        const int highest = std::max(acked, next) + kKillKeys;  // a Set may land without its acknowledgement

        ::testing::internal::CaptureStderr();
        Prefs p(path);
        const std::string err = ::testing::internal::GetCapturedStderr();
        // Recovering from a kill must be silent. A line here would mean that the store was
        // reported as damaged or not writable.
        ASSERT_TRUE(err.empty()) << err;
        ASSERT_FALSE(p.inMemory());
        for (int j = 0; j < kKillKeys; ++j) {
            const std::string k = "k" + std::to_string(j), sk = "s" + std::to_string(j);
            if (lastAcked[static_cast<size_t>(j)] >= 0) {
                ASSERT_TRUE(p.HasKey(k) && p.HasKey(sk)) << k;
            }
            // Without an acknowledgement the key may rightly be missing. Keys that were
            // acknowledged have already been asserted present above.
            if (!p.HasKey(k)) continue;
            const int v = p.GetInt(k, -1);
            EXPECT_EQ(v % kKillKeys, j);
            // At least, not equal: a later Set of this key may have reached the file before the
            // kill cut off its acknowledgement.
            EXPECT_GE(v, lastAcked[static_cast<size_t>(j)]) << k << " lost an acknowledged write";
            EXPECT_LE(v, highest) << k << " holds a value never written";
            // The child sets k before s, so a kill between the two can leave a k without its s.
            if (!p.HasKey(sk)) continue;
            const std::string s = p.GetString(sk);
            ASSERT_EQ(s.size() > 200 ? s.substr(s.size() - 200) : "", std::string(200, 'x')) << "torn string";
            // Skips the six characters of "value-"; stoi then stops at the first x, so
            // "value-19xxx..." gives 19.
            const int sv = std::stoi(s.substr(6));
            EXPECT_EQ(sv % kKillKeys, j);
            EXPECT_GE(sv, lastAcked[static_cast<size_t>(j)]) << sk << " lost an acknowledged write";
            EXPECT_LE(sv, highest);
        }
        // Starts above the bound of this round, so an unacknowledged leftover can't be mistaken
        // for a value of the next one.
        next = highest + 1;
        ++rounds;
    }
    // These two guard the test itself: with too few rounds, or writers killed too early, the
    // checks above would pass without having tested much.
    EXPECT_GE(rounds, 20);
    EXPECT_GE(withProgress, rounds / 4) << "most writers were killed before writing anything";
}

// Keys written in one batch land together: a writer killed at random
// moments leaves "coins" and "skin" from the same batch, never one without
// the other; and a batch that throws writes nothing.
TEST(Prefs, BatchLandsWholeOrNotAtAll) {
    TempDir dir;
    const std::string path = dir.file();
    std::mt19937 rng(23);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Prefs p(path);
            // Goes on from the last batch that landed; on a new store coins reads 0, so the first
            // batch writes 1.
            for (int i = p.GetInt("coins") + 1;; ++i)
                p.Batch([&] {
                    p.SetInt("coins", i);
                    // The padding stands between the two compared keys, so a batch cut off partway
                    // would tend to leave coins without skin.
                    p.SetString("pad", std::string(300, 'x'));
                    p.SetInt("skin", i);
                });
        }
        usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(0, 20000)(rng)));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        // Opened anew each round and closed at its end, before the next fork. An SQLite connection
        // must not be carried over into a forked child.
        Prefs p(path);
        // The default -1 makes "both absent" equal, as after a kill before the first batch, while
        // one key without the other still fails.
        ASSERT_EQ(p.GetInt("coins", -1), p.GetInt("skin", -1));
    }
    Prefs p(path);
    const int before = p.GetInt("coins");
    // The exception has to come out of Batch to the caller, and the Set made before it has to be
    // undone.
    EXPECT_THROW(p.Batch([&] {
        p.SetInt("coins", before + 100);
        throw std::runtime_error("midway");
    }),
                 std::runtime_error);
    EXPECT_EQ(p.GetInt("coins"), before);
    // A second Prefs reads what the file holds, while the check above only asks the object that
    // ran the batch.
    EXPECT_EQ(Prefs(path).GetInt("coins"), before) << "a batch that failed midway was kept";
}

// Rows edited by hand into the wrong kind: what converts reads as its value
// and is stored back in its own kind; what does not is kept in prefs_aside
// (never destroyed) and reads as absent. One line each, once.
TEST(Prefs, ValuesOfTheWrongKindAreConvertedOrKeptAside) {
    TempDir dir;
    const std::string path = dir.file();
    { Prefs(path).SetInt("seed", 1); }
    // sqlValue is pasted into the SQL as it stands, so its quotes decide what SQLite stores. A
    // value can be both readable and kept aside: 2147483648 reads as the int limit 2147483647, and
    // since that loses the number, the original is kept too. 500.0 converts without loss and is
    // not kept, while 2.5 has no int value and reads as absent.
    const struct {
        const char* key;
        const char* sqlValue;  // as stored, kind from the next field
        int kind;              // 0 int, 1 float, 2 string, other: unknown
        const char* reads;     // the value read back, through its kind; "" absent
        bool keptAside;
    } cases[] = {
        {"money", "'500'", 0, "500", false},
        {"money2", "500.0", 0, "500", false},
        {"money3", "' 42 '", 0, "42", false},
        {"money4", "2147483648", 0, "2147483647", true},
        {"money5", "-9999999999", 0, "-2147483648", true},
        {"money6", "'lots'", 0, "", true},
        {"money7", "2.5", 0, "", true},
        {"money8", "x'01ff'", 0, "", true},
        {"money9", "NULL", 0, "", true},
        {"rescue", "'2.5'", 1, "2.5", false},
        {"rescue2", "'fast'", 1, "", true},
        {"name", "42", 2, "42", false},
        {"name2", "NULL", 2, "", true},
        {"future", "7", 9, "", true},
    };
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        for (const auto& c : cases) {
            const std::string sql = "INSERT INTO prefs VALUES('" + std::string(c.key) + "', " + std::to_string(c.kind) +
                                    ", " + c.sqlValue + ")";
            ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        }
        sqlite3_close(db);
    }
    // Brings each kind to text for comparison with the table. The defaults -7 and "?" match no
    // expected value, so a key that exists but reads under another type shows up as a failure.
    auto read = [](Prefs& p, const auto& c) -> std::string {
        if (!p.HasKey(c.key)) return "";
        if (c.kind == 0) return std::to_string(p.GetInt(c.key, -7));
        // to_string gives "2.500000" for 2.5, and the first three characters are "2.5".
        if (c.kind == 1) return std::to_string(p.GetFloat(c.key, -7.f)).substr(0, 3);
        return p.GetString(c.key, "?");
    };
    // The first start repairs and reports. The second must say nothing and read the same values,
    // which shows that the repairs were written back to the file.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first start" : "next start");
        ::testing::internal::CaptureStderr();
        Prefs p(path);
        const std::string err = ::testing::internal::GetCapturedStderr();
        // One line for each of the 14 cases on the first start, none on the second. The sound
        // "seed" row must not add one.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), run == 0 ? static_cast<long>(std::size(cases)) : 0) << err;
        EXPECT_FALSE(p.writeFailed());
        EXPECT_TRUE(p.movedAsidePath().empty()) << "the store itself is sound";
        for (const auto& c : cases) {
            SCOPED_TRACE(c.key);
            EXPECT_EQ(read(p, c), c.reads);
            if (run == 0) {
                EXPECT_NE(err.find(std::string("\"") + c.key + "\""), std::string::npos) << err;
            }
        }
        EXPECT_EQ(p.GetInt("seed"), 1);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // IS and not =, because in SQL NULL = NULL is not true and the NULL rows would never be
        // found. A count of exactly 1 also shows that the second start did not put the row aside
        // again.
        const std::string sql = "SELECT count(*) FROM prefs_aside WHERE key = '" + std::string(c.key) + "' AND value IS " +
                                c.sqlValue;
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(st, 0), c.keptAside ? 1 : 0) << "the original, exactly as it was";
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
}

// Runs body in a child process and returns what it reports ("" when all
// went well): for cases that change the process (its user, its limits).
// whileRunning runs in the parent meanwhile.
std::string InChild(const std::function<std::string()>& body, const std::function<void()>& whileRunning = {}) {
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    const pid_t pid = fork();
    if (pid < 0) return "no fork";
    if (pid == 0) {
        close(fds[0]);
        // The body's locals are destroyed when it returns, so a store it opened is closed before
        // the child exits.
        const std::string report = body();
        (void)!write(fds[1], report.data(), report.size());
        // _exit skips the destructors and exit handlers copied from the parent, among them the
        // TempDir that the parent still needs.
        _exit(report.empty() ? 0 : 1);
    }
    close(fds[1]);
    if (whileRunning) whileRunning();
    std::string report;
    char buf[512];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) report.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child that crashed or was killed leaves no text; its exit status keeps that from passing
    // as success.
    if (report.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) report = "child died";
    return report;
}

// Returns from the enclosing function, so it fits only bodies that return std::string. The message
// is evaluated only on failure.
#define CHILD_CHECK(cond, what) \
    if (!(cond)) return std::string(what) + " (line " + std::to_string(__LINE__) + ")"

// A store in a folder this user cannot write: its values show (not an empty
// store in memory), one line names the file and the system's reason, the
// file is left exactly as it was, and once the folder takes writes again
// the retry writes what changed meanwhile.
TEST(Prefs, AStoreThatCannotBeWrittenIsStillReadAndWrittenLater) {
    TempDir dir;
    const std::string path = dir.file();
    {
        Prefs seed(path);
        seed.SetInt("money", 1234);
        seed.SetString("languageType", "Arabic");
        seed.SetInt("deleteMe", 1);
    }
    const std::string original = ReadAll(path);
    // Root writes anywhere: the child then runs as another user.
    const bool root = geteuid() == 0;
    // SQLite needs to create journal files beside the store, so the folder's mode counts as much
    // as the file's. As root the usual modes are enough, since the child becomes another user;
    // otherwise the owner's own write bits have to go.
    fs::permissions(dir.path, fs::perms(root ? 0755 : 0555));
    fs::permissions(path, fs::perms(root ? 0644 : 0444));
    // ready runs from child to parent and go from parent to child. They make sure the permissions
    // change only after the failing retries are done, and before the one that should succeed.
    int go[2], ready[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(ready), 0);
    const std::string report = InChild([&]() -> std::string {
        close(go[1]);
        close(ready[0]);
        // The group has to change first: once the user id is dropped, the process may no longer
        // change its group.
        if (root && (setgid(65534) != 0 || setuid(65534) != 0)) return "cannot drop root";
        std::vector<std::string> notes;
        Prefs p(path, [&](const std::string& l) { notes.push_back(l); });
        CHILD_CHECK(!p.inMemory(), "opened in memory");
        CHILD_CHECK(p.GetInt("money") == 1234 && p.GetString("languageType") == "Arabic", "values not shown");
        CHILD_CHECK(p.notSaved() == Prefs::NotSaved::ReadOnly, "not read-only");
        CHILD_CHECK(p.notSavedDetail().find("ermission denied") != std::string::npos, p.notSavedDetail());
        CHILD_CHECK(notes.size() == 1 && notes[0].find(path) != std::string::npos, notes.empty() ? "" : notes[0]);
        p.Batch([&] {
            p.SetInt("money", 1300);
            p.SetInt("buy6", 1);
        });
        p.DeleteKey("deleteMe");
        CHILD_CHECK(p.GetInt("money") == 1300, "change not kept");
        CHILD_CHECK(!p.RetryWrites(), "retry claims success");
        CHILD_CHECK(p.GetInt("money") == 1300 && p.GetInt("buy6") == 1, "change lost by a failed retry");
        // Neither the waiting changes nor the failed retry may add a second note.
        CHILD_CHECK(notes.size() == 1, notes.back());
        // Five quarter steps come to 1.25 retry intervals. The first argument stays 0, so only the
        // second can make a retry due.
        for (int i = 0; i < 5; ++i) p.Update(0.f, Prefs::kRetrySeconds / 4);  // retries on the way, all failing
        const char c = 'r';
        (void)!write(ready[1], &c, 1);
        char g = 0;
        // Blocks until the parent has opened up the folder. Zero bytes means that the parent
        // closed its end without sending.
        if (read(go[0], &g, 1) != 1) return "no go";
        p.Update(0.f, Prefs::kRetrySeconds);  // the folder takes writes now
        CHILD_CHECK(p.notSaved() == Prefs::NotSaved::No, "the retry did not write");
        CHILD_CHECK(p.GetInt("money") == 1300 && !p.HasKey("deleteMe"), "values after the retry");
        p.SetInt("later", 5);
        CHILD_CHECK(!p.writeFailed(), "write after the retry");
        return "";
    }, [&] {
        // With these ends closed, a child that dies early gives end of file on ready, so the read
        // below fails the check and does not hang.
        close(go[0]);
        close(ready[1]);
        // Once the child has opened the store, the folder becomes writable.
        char c = 0;
        EXPECT_EQ(read(ready[0], &c, 1), 1);
        // The child holds unsaved changes at this moment, so equal bytes show that none of them
        // leaked into the file.
        EXPECT_EQ(ReadAll(path), original) << "a store that cannot be written is left as it was";
        // Open to everyone, because the child may be running as a user who owns neither the folder
        // nor the file.
        fs::permissions(dir.path, fs::perms(0777));
        fs::permissions(path, fs::perms(0666));
        const char g = 'g';
        (void)!write(go[1], &g, 1);
        close(go[1]);
        close(ready[0]);
    });
    EXPECT_EQ(report, "");
    Prefs after(path);
    EXPECT_EQ(after.GetInt("money"), 1300);
    EXPECT_EQ(after.GetInt("buy6"), 1);
    EXPECT_EQ(after.GetString("languageType"), "Arabic");
    EXPECT_FALSE(after.HasKey("deleteMe"));
    EXPECT_EQ(after.GetInt("later"), 5);
}

// A full disk at start (here: a file size limit below what the store's
// journal needs) and a disk that fills during play: the values show, the
// changes wait, and they are written once there is room again.
TEST(Prefs, AFullDiskKeepsChangesUntilThereIsRoom) {
    TempDir dir;
    const std::string path = dir.file();
    {
        Prefs seed(path);
        seed.SetInt("money", 700);
    }
    const std::string report = InChild([&]() -> std::string {
        // Going past the size limit raises SIGXFSZ, which ends a process by default. With the
        // signal ignored, the write fails with "File too large" and the store can react.
        signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered. The hard one stays unlimited, so the child can raise it
        // again later without privileges.
        rlimit full{4096, RLIM_INFINITY};
        if (setrlimit(RLIMIT_FSIZE, &full) != 0) return "no limit";
        std::vector<std::string> notes;
        {
            Prefs p(path, [&](const std::string& l) { notes.push_back(l); });
            CHILD_CHECK(!p.inMemory() && p.GetInt("money") == 700, "values not shown");
            CHILD_CHECK(p.notSaved() == Prefs::NotSaved::DiskFull, "not disk full: " + p.notSavedDetail());
            CHILD_CHECK(notes.size() == 1 && notes[0].find("File too large") != std::string::npos, notes.empty() ? "" : notes[0]);
            p.SetInt("money", 800);
            CHILD_CHECK(!p.RetryWrites(), "retry claims success");
            rlimit room{RLIM_INFINITY, RLIM_INFINITY};
            setrlimit(RLIMIT_FSIZE, &room);
            CHILD_CHECK(p.RetryWrites(), "retry with room failed: " + p.notSavedDetail());
            CHILD_CHECK(p.GetInt("money") == 800, "value after the retry");
        }
        {
            // A second Prefs confirms that the retry reached the file and not just the first
            // object's memory.
            Prefs check(path);
            CHILD_CHECK(check.GetInt("money") == 800, "retry did not reach the file");
        }
        // Filling up during play: the open store's writes fail, then land.
        notes.clear();
        Prefs p(path, [&](const std::string& l) { notes.push_back(l); });
        CHILD_CHECK(p.notSaved() == Prefs::NotSaved::No, "store not writable");
        struct stat wal {};
        stat((path + "-wal").c_str(), &wal);
        // Capping files at the journal's present size leaves the open store usable but lets its
        // journal grow no further. If stat fails, the zeroed struct makes the limit 0.
        rlimit now{static_cast<rlim_t>(std::max<off_t>(wal.st_size, 0)), RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &now);
        p.Batch([&] {
            p.SetInt("money", 2500);
            // Large enough that the batch can't fit without growing the journal.
            p.SetString("pad", std::string(20000, 'x'));
            p.SetInt("buy6", 1);
        });
        CHILD_CHECK(p.notSaved() == Prefs::NotSaved::DiskFull, "no failure seen: " + std::to_string(static_cast<int>(p.notSaved())) + " " + p.notSavedDetail());
        CHILD_CHECK(p.GetInt("money") == 2500 && p.GetInt("buy6") == 1, "values lost");
        rlimit room{RLIM_INFINITY, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &room);
        // Here the timed retry does the writing, where the first half of the test called
        // RetryWrites directly.
        p.Update(0.f, Prefs::kRetrySeconds);
        CHILD_CHECK(p.notSaved() == Prefs::NotSaved::No, "retry failed");
        return "";
    });
    EXPECT_EQ(report, "");
    Prefs after(path);
    EXPECT_EQ(after.GetInt("money"), 2500);
    EXPECT_EQ(after.GetInt("buy6"), 1);
    EXPECT_EQ(after.GetString("pad").size(), 20000u);
}

// Processes that start together on a new folder all end up on one store:
// none falls back to memory, none sets the store aside, none says a word.
TEST(Prefs, ProcessesStartingAtOnceShareOneNewStore) {
    constexpr int kProcesses = 16;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempDir dir;
        const std::string path = dir.file();
        // A starting gate: the children block reading a pipe nobody writes to, and closing it
        // releases them together.
        int gate[2];
        ASSERT_EQ(pipe(gate), 0);
        std::vector<pid_t> children;
        for (int i = 0; i < kProcesses; ++i) {
            const pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                // End of file comes only when every copy of the write end is closed, so a child
                // that kept its own would wait forever.
                close(gate[1]);
                char c;
                (void)!read(gate[0], &c, 1);  // returns when the parent closes the gate
                int notes = 0;
                Prefs p(path, [&](const std::string&) { ++notes; });
                p.SetInt("child" + std::to_string(i), i);
                // _exit skips the Prefs destructor, so the value checked by the parent must have
                // reached the file during SetInt itself. Exit code 0 stands for no notes, no
                // fallback to memory, nothing moved aside and no failed write.
                _exit(notes == 0 && !p.inMemory() && p.movedAsidePath().empty() && !p.writeFailed() ? 0 : 1);
            }
            children.push_back(pid);
        }
        close(gate[0]);
        close(gate[1]);
        int failed = 0;
        for (pid_t pid : children) {
            int status = 0;
            waitpid(pid, &status, 0);
            failed += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        EXPECT_EQ(failed, 0);
        Prefs p(path);
        // Each child wrote a key of its own, so a missing one would mean that its store was
        // replaced by another's.
        for (int i = 0; i < kProcesses; ++i) EXPECT_EQ(p.GetInt("child" + std::to_string(i), -1), i);
        EXPECT_TRUE(AsideFiles(dir.path).empty());
    }
}

// Builds the file through SQLite, so it is a valid database and only its contents are unexpected.
// The ASSERT macros need a void function; on failure they return from here, not from the calling
// test.
void MakeForeignDatabase(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

TEST(Prefs, UnreadableFilesAreKeptAsideAndAFreshStoreStarts) {
    struct Case {
        const char* what;
        // The lambdas below capture nothing, so they convert to this plain function pointer.
        void (*make)(const std::string& path);
        const char* says = "";  // part of the reason given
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
             // Carries the same application_id as the next cases, but user_version 2 and an extra
             // column. It must be set aside and not written to.
             MakeForeignDatabase(p, "PRAGMA application_id = 1448365906; PRAGMA user_version = 2;"
                                    "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind INT, value, extra);");
         }},
        {"a prefs view with the right columns",
         [](const std::string& p) {
             // Id, version and column names all match, so only a look at what kind of object prefs
             // is can tell this apart from a real store.
             MakeForeignDatabase(p, "PRAGMA application_id = 1448365906; PRAGMA user_version = 1;"
                                    "CREATE VIEW prefs AS SELECT 'money' AS key, 0 AS kind, 5 AS value;");
         },
         "prefs is a view"},
        {"our id without the table",
         [](const std::string& p) {
             MakeForeignDatabase(p, "PRAGMA application_id = 1448365906; PRAGMA user_version = 1;"
                                    "CREATE TABLE other(x);");
         },
         "without its prefs table"},
        {"a store of ours with its keys out of order",
         [](const std::string& p) {
             // Sound pages, checksums and all, but a key changed in place: a
             // write would miss the old row and be lost on the next start.
             {
                 // The inner scope closes the store, so that its rows are in the main file before
                 // the bytes are read.
                 Prefs s(p);
                 s.SetInt("money", 1);
                 s.SetString("playerName", "Ann");
                 s.SetFloat("rescueTime", 2.5f);
             }
             std::string bytes = ReadAll(p);
             // Same length, so nothing else in the file shifts. "money" sorts before "playerName"
             // but "zoney" after it, which breaks the key order.
             bytes.replace(bytes.find("money"), 5, "zoney");
             std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
         },
         "damaged"},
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
            EXPECT_NE(err.find(c.says), std::string::npos) << err;
            EXPECT_FALSE(p.inMemory());
            // An assertion that stops the test, since the next line reads the file at this path.
            ASSERT_FALSE(p.movedAsidePath().empty());
            EXPECT_EQ(ReadAll(p.movedAsidePath()), original) << "the old file is kept as it was";
            EXPECT_EQ(p.GetInt("money"), 0) << "fresh store, defaults";
            p.SetInt("money", 5);
        }
        // The replacement has to be accepted as a proper store: value kept, nothing moved this
        // time, and still only one file set aside.
        Prefs again(path);
        EXPECT_EQ(again.GetInt("money"), 5);
        EXPECT_TRUE(again.movedAsidePath().empty());
        EXPECT_EQ(AsideFiles(dir.path).size(), 1u);
    }
}

// What stands in the store's place and can never be opened: a folder is
// left alone and the store goes beside it; a link to nothing is set aside.
// Either way the file is named on stderr and settings are saved again.
TEST(Prefs, FoldersAndDanglingLinksDoNotLeaveTheGameWithoutSaves) {
    const struct {
        const char* what;
        const char* name;  // what is put in the data dir
        bool folder;       // else a link to a missing file
        const char* storeName;
    } cases[] = {
        {"folder as the store", "prefs.sqlite3", true, "prefs-2.sqlite3"},
        {"folder as its journal", "prefs.sqlite3-wal", true, "prefs-2.sqlite3"},
        {"dangling link as the store", "prefs.sqlite3", false, "prefs.sqlite3"},
        {"dangling link as its journal", "prefs.sqlite3-wal", false, "prefs.sqlite3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string blocker = dir.file(c.name);
        if (c.folder) {
            fs::create_directory(blocker);
            std::ofstream(blocker + "/keep.txt") << "someone's file";
        } else {
            // The target's folder doesn't exist either, so opening through the link can't simply
            // create the file.
            fs::create_symlink(dir.path + "/gone/nowhere.sqlite3", blocker);
        }
        ::testing::internal::CaptureStderr();
        {
            Prefs p(dir.file());
            const std::string err = ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
            EXPECT_NE(err.find(blocker), std::string::npos) << err;
            EXPECT_FALSE(p.inMemory());
            // A folder stays where it is, so the store takes another name; a link is moved away,
            // which frees the original name.
            EXPECT_EQ(p.path(), dir.file(c.storeName));
            p.SetInt("money", 9);
        }
        ::testing::internal::CaptureStderr();
        // Given the original path again, not the one the first run ended up with, so the store has
        // to find its way to the same file by itself.
        Prefs again(dir.file());
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(again.GetInt("money"), 9) << "the next run finds the same store";
        if (c.folder) {
            EXPECT_EQ(ReadAll(blocker + "/keep.txt"), "someone's file");
        } else {
            // symlink_status looks at the link itself; following it would only report that the
            // target is missing.
            EXPECT_TRUE(fs::is_symlink(fs::symlink_status(AsideName(dir.path, c.name)))) << "the link is kept aside";
        }
    }
}

TEST(Prefs, SecondUnreadableFileGetsItsOwnName) {
    TempDir dir;
    for (int i = 0; i < 2; ++i) {
        // On the second pass this overwrites the fresh store made by the first. The number makes
        // the two contents differ, so the comparison at the end shows that the second did not
        // replace the first.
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
    // A plain file in the middle of the path stops even root, which removing permissions would
    // not.
    std::ofstream(dir.file("blocker")) << "a file where a folder should be";
    ::testing::internal::CaptureStderr();
    Prefs p(dir.file("blocker") + "/prefs.sqlite3");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_TRUE(p.inMemory());
    EXPECT_EQ(p.notSaved(), Prefs::NotSaved::Failed) << "the player is to be told";
    p.SetInt("money", 3);
    EXPECT_EQ(p.GetInt("money"), 3);
    EXPECT_EQ(ReadAll(dir.file("blocker")), "a file where a folder should be") << "nothing moved or lost";

    std::string why;
    EXPECT_FALSE(EnsureDirectory(dir.file("blocker") + "/sub", &why));
    EXPECT_FALSE(why.empty());
    // Three levels are missing here, so the parents have to be created as well.
    EXPECT_TRUE(EnsureDirectory(dir.path + "/a/b/c"));
    EXPECT_TRUE(fs::is_directory(dir.path + "/a/b/c"));

    // The folder appears later with a store in it: this run's values, which
    // started from nothing, are never written over it.
    fs::remove(dir.file("blocker"));
    fs::create_directory(dir.file("blocker"));
    // The temporary Prefs writes and closes at the end of the statement, so a store with 5000
    // stands there while p still holds 3 in memory.
    Prefs(dir.file("blocker") + "/prefs.sqlite3").SetInt("money", 5000);
    // More than a full interval, so that a retry would be due if the in-memory store made one.
    p.Update(0.f, Prefs::kRetrySeconds + 1.f);
    EXPECT_EQ(Prefs(dir.file("blocker") + "/prefs.sqlite3").GetInt("money"), 5000);
}

TEST(Prefs, DataDirFollowsXdg) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    // Copied before the first setenv, which may invalidate what getenv returned. Afterwards the
    // old pointers serve only to tell whether a variable was set.
    const std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";
    setenv("HOME", "/home/tester", 1);
    setenv("XDG_DATA_HOME", "/data/xdg", 1);
    EXPECT_EQ(DefaultDataDir("vantoro"), "/data/xdg/vantoro");
    // The XDG rules call for absolute paths, so a relative one is ignored and the HOME fallback
    // applies.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(DefaultDataDir("vantoro"), "/home/tester/.local/share/vantoro");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(DefaultDataDir("vantoro"), "/home/tester/.local/share/vantoro");
    // The environment is shared by all tests in this process, so it is put back; a variable that
    // was unset becomes unset again, not empty.
    if (oldXdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1); else unsetenv("XDG_DATA_HOME");
    if (oldHome) setenv("HOME", savedHome.c_str(), 1); else unsetenv("HOME");
}

TEST(Prefs, EngineFindsItsStore) {
    // With nothing but a plain Engine, Of gives a store in memory, and a second call must give the
    // same object, or values set through one would be missing from the other.
    Engine e;
    Prefs& mem = Prefs::Of(e);
    EXPECT_TRUE(mem.inMemory());
    EXPECT_EQ(&Prefs::Of(e), &mem);
}

}  // namespace
}  // namespace vt
