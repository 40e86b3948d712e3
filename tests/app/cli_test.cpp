/*
 * Tests the command line at three depths: the parser alone, Main called inside the test process,
 * and the built binary started through a shell. Exit code 0 means the request was carried out, 2
 * that the line or the scene name was refused, and 1 that no display could be used. The in-process
 * and binary runs work in a temporary data directory, so they can check whether the preference
 * store was created. Separate processes are used where the environment has to differ between runs.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/cli.h"

namespace vt::app {
namespace {

namespace fs = std::filesystem;

ParseResult Parse(std::vector<std::string> args) { return ParseCommandLine(args); }

// Each case pairs a bad line with text its error must contain, usually the option at fault.
// Several sit just past a limit: 319x240 is one pixel too narrow and 320x239 one too low, while
// level 19 is one above the eighteen playing levels. Others break a dependency, such as --seconds
// without --headless.
TEST(CommandLine, UsageErrorsExitWithTwo) {
    struct Case { std::vector<std::string> args; const char* mentions; };
    const Case cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"-x"}, "-x"},
        {{"stray"}, "stray"},
        {{"--seed"}, "needs a value"},
        {{"--seed", "-1"}, "--seed"},
        {{"--seed", "12abc"}, "--seed"},
        {{"--seed", "99999999999999999999999"}, "--seed"},
        {{"--seed", "1", "--seed", "2"}, "twice"},
        {{"--headless"}, "--scene"},
        {{"--headless", "--scene", "Empty"}, "--seconds"},
        {{"--headless", "--scene", "Empty", "--seconds", "-1"}, "--seconds"},
        {{"--headless", "--scene", "Empty", "--seconds", "nan"}, "--seconds"},
        {{"--headless", "--scene", "Empty", "--seconds", "1e9"}, "--seconds"},
        {{"--headless", "--scene", "Empty", "--seconds", "99999"}, "--seconds"},
        {{"--seconds", "3"}, "--headless"},
        {{"--headless=yes"}, "takes no value"},
        {{"--data-dir", ""}, "--data-dir"},
        {{"--window", "big"}, "--window"},
        {{"--window", "10x10"}, "--window"},
        {{"--window", "319x240"}, "at least 320x240"},
        {{"--window", "320x239"}, "at least 320x240"},
        {{"--window", "16385x720"}, "--window"},
        {{"--window", "1280x720", "--fullscreen"}, "not both"},
        {{"--headless", "--scene", "Empty", "--seconds", "1", "--window", "800x600"}, "--window"},
        {{"--lang", "fr"}, "--lang"},
        {{"--role", "ghost"}, "--role"},
        {{"--role", "random"}, "--simulate"},
        {{"--ads", "maybe"}, "--ads"},
        {{"--simulate", "0"}, "--simulate"},
        {{"--simulate", "3", "--level", "19"}, "--level"},
        {{"--level", "3"}, "--simulate"},
        {{"--bot", "auto"}, "--simulate"},
        {{"--simulate", "3", "--bot", "smart"}, "--bot"},
        {{"--simulate", "3", "--offers", "all"}, "--offers"},
        {{"--offers", "take"}, "--simulate"},
        {{"--screenshot", "a.png"}, "--scene"},
        {{"--screenshot", "a.png", "--scene", "Empty", "--at", "2", "--headless"}, "--headless"},
        {{"--at", "2"}, "--screenshot"},
        {{"--view", "top"}, "--screenshot"},
        {{"--screenshot", "a.png", "--scene", "Level1", "--at", "2", "--view", "side"}, "--view"},
    };
    for (const Case& c : cases) {
        std::string joined;
        // The cases have no names, so the joined arguments identify a failing one.
        for (auto& a : c.args) joined += a + " ";
        const ParseResult r = Parse(c.args);
        EXPECT_EQ(r.exitCode, 2) << joined;
        // Only a substring is compared, so the rest of the message can be reworded without
        // touching the table.
        EXPECT_NE(r.error.find(c.mentions), std::string::npos) << joined << "-> " << r.error;
    }
}

// A bad value is echoed short and escaped: never a screenful, never raw
// bytes that steer the terminal.
TEST(CommandLine, BadValuesAreEchoedAsShortEscapedExcerpts) {
    // The expected text includes the surrounding quotes. In the long case 100000 sevens shrink to
    // 40, followed by the closing quote, dots and the full byte count. The bidi override is valid
    // UTF-8 but still becomes three escapes, one for each of its bytes e2, 80 and ae, while é
    // passes through.
    const struct {
        const char* what;
        std::string value;
        std::string quoted;
    } cases[] = {
        {"plain", "fr", "\"fr\""},
        {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
        {"control bytes", "a\nb\x1b[2J", "\"a\\x0ab\\x1b[2J\""},
        {"not UTF-8", "\xff\xc3(", "\"\\xff\\xc3(\""},
        {"readable UTF-8 stays", "名字 é", "\"名字 é\""},
        {"a bidi override is escaped", "a\u202Eb", "\"a\\xe2\\x80\\xaeb\""},
        {"long", std::string(100000, '7'), "\"" + std::string(40, '7') + "\"... (100000 bytes)"},
    };
    for (const auto& c : cases) EXPECT_EQ(QuotedExcerpt(c.value), c.quoted) << c.what;

    // Puts oversized text in four places: a numeric value, a word value, an option name and a
    // stray argument. Each takes its own path to an error message, and none may echo the input
    // whole.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--seed", std::string(100000, '9')}, {"--lang", std::string(5000, '\xff')},
          {std::string("--") + std::string(100000, 'x')}, {std::string(100000, 's')}}) {
        const ParseResult r = Parse(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_LT(r.error.size(), 200u) << r.error.substr(0, 300);
        // Accepts printable ASCII only, so a newline fails too. Where char is signed, bytes from
        // 0x80 up are negative and fail the lower bound; where it is unsigned they fail the upper
        // one.
        for (char ch : r.error) EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << "raw byte in: " << r.error.substr(0, 80);
    }
}

// Refusal is checked only for options that OptionAvailable does not yet report, so the loop checks
// less as options become backed. The two checks after it hold regardless.
TEST(CommandLine, OptionsNotBackedYetSayNotAvailable) {
    for (const char* opt : {"--lang", "--role", "--ads", "--simulate"}) {
        const std::string name = opt;
        if (OptionAvailable(name)) continue;  // backed by now: nothing to refuse
        std::vector<std::string> args;
        // Each line is otherwise complete, with scene and seconds given where a headless run needs
        // them, so no other usage error can be reported in place of the expected one.
        if (name == "--simulate") args = {"--simulate", "2"};
        else if (name == "--lang") args = {"--lang", "ar", "--headless", "--scene", "Empty", "--seconds", "1"};
        else if (name == "--role") args = {"--role", "hider", "--headless", "--scene", "Empty", "--seconds", "1"};
        else args = {"--ads", "off", "--headless", "--scene", "Empty", "--seconds", "1"};
        const ParseResult r = Parse(args);
        EXPECT_EQ(r.exitCode, 2) << name;
        EXPECT_EQ(r.error, "option " + name + " is not available yet");
    }
    EXPECT_FALSE(OptionAvailable("--nope"));
    EXPECT_TRUE(OptionAvailable("--seed"));
}

TEST(CommandLine, GoodLinesParse) {
    ParseResult r = Parse({"--headless", "--scene", "Empty", "--seconds", "2.5", "--seed=42", "--data-dir", "/tmp/x"});
    // Stops the test on failure, because the lines below dereference values that a failed parse
    // may leave unset.
    ASSERT_EQ(r.exitCode, 0) << r.error;
    EXPECT_EQ(r.options.mode, RunMode::HeadlessScene);
    EXPECT_EQ(*r.options.scene, "Empty");
    EXPECT_DOUBLE_EQ(*r.options.seconds, 2.5);
    EXPECT_EQ(*r.options.seed, 42u);
    EXPECT_EQ(*r.options.dataDir, "/tmp/x");

    // The seed is 2^64 - 1, the largest unsigned 64-bit value, and must be accepted. The unknown
    // option after --help must still be refused, so help does not end the parsing early.
    r = Parse({"--seed", "18446744073709551615", "--help", "--bogus-after-help-is-still-checked"});
    EXPECT_EQ(r.exitCode, 2);
    r = Parse({"--seed", "18446744073709551615", "--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.options.mode, RunMode::Help);
    EXPECT_EQ(Parse({"--version"}).options.mode, RunMode::Version);
    EXPECT_EQ(Parse({}).options.mode, RunMode::Window);
    r = Parse({"--screenshot", "out.png", "--scene", "Empty", "--at", "1.5", "--window", "640x360"});
    ASSERT_EQ(r.exitCode, 0) << r.error;
    EXPECT_EQ(r.options.mode, RunMode::Screenshot);
    EXPECT_EQ(r.options.windowWidth, 640);
    EXPECT_FALSE(r.options.viewFromAbove);
    EXPECT_TRUE(Parse({"--screenshot", "t.png", "--scene", "Level2", "--at", "1", "--view", "top"}).options.viewFromAbove);
}

// Owns a fresh directory for one test and removes it with its contents when the scope ends, also
// after a failed assertion.
struct TempDir {
    std::string path;
    TempDir() {
        std::string t = (fs::temp_directory_path() / "vt_cli_XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer. Its
        // result points into t and is copied to path before t is destroyed.
        path = mkdtemp(t.data());
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code form reports a failed removal in ec instead of throwing from the
        // destructor.
        fs::remove_all(path, ec);
    }
};

// Calls Main as the system would. The pointers refer into args, so the program name is inserted
// before they are taken, and args lives until Main returns. The closing null is not counted in the
// argument count.
int RunMain(std::vector<std::string> args) {
    args.insert(args.begin(), "vantoro");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return Main(static_cast<int>(args.size()), argv.data());
}

TEST(CommandLine, MainRunsAHeadlessSceneAndOpensTheStore) {
    TempDir dir;
    const std::string data = dir.path + "/nested/data";  // made if missing
    ::testing::internal::CaptureStdout();
    const int rc = RunMain({"--headless", "--scene", "Empty", "--seconds", "0.5", "--data-dir", data, "--seed", "7"});
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, 0);
    // Half a simulated second gives 30 frames, a step of 1/60 second.
    EXPECT_NE(out.find("\"frames\":30"), std::string::npos) << out;
    EXPECT_TRUE(fs::exists(data + "/prefs.sqlite3")) << "the store opens in every run mode";

    ::testing::internal::CaptureStderr();
    // The scene name is well formed, so this is refused only when it is looked up, yet with the
    // same code as a usage error.
    EXPECT_EQ(RunMain({"--headless", "--scene", "NoSuchScene", "--seconds", "1", "--data-dir", data}), 2);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("NoSuchScene"), std::string::npos) << err;

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunMain({"--frobnicate"}), 2);
    ::testing::internal::GetCapturedStderr();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(RunMain({"--help"}), 0);
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("--simulate"), std::string::npos);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(RunMain({"--version"}), 0);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(::testing::internal::GetCapturedStdout().rfind("vantoro ", 0), 0u);
}

// Runs the built game as its own process (SDL's video state is per process)
// with extra environment; returns its exit status and fills err.
int RunGame(const std::string& env, const std::vector<std::string>& args, std::string& err) {
    // Bounded: a game that wrongly runs on unseen must not hang the suite.
    std::string cmd = "timeout 30 " + env + " " + std::string(VT_BINARY_DIR) + "/app/vantoro";
    // Single quotes keep the shell from splitting or expanding an argument, so an argument must
    // not contain one itself.
    for (const auto& a : args) cmd += " '" + a + "'";
    // The process id keeps test processes running side by side from sharing an error file.
    const std::string errFile = fs::temp_directory_path() / ("vt_cli_err_" + std::to_string(::getpid()));
    cmd += " >/dev/null 2>" + errFile;
    const int status = std::system(cmd.c_str());
    std::ifstream in(errFile);
    err.assign(std::istreambuf_iterator<char>(in), {});
    fs::remove(errFile);
    // A run cut off by timeout yields 124 and an abnormal end yields -1. Neither matches an
    // expected code, so both fail the test.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What cannot run is refused before the store is opened or written and
// before any device starts: the data dir stays untouched.
TEST(CommandLine, RunsThatCannotGoAheadStopBeforeTheStore) {
    // The env text goes in front of the binary. Its -u switches drop display variables inherited
    // from the tester's session, so the outcome does not depend on the desktop; plain env changes
    // nothing.
    const struct {
        const char* what;
        const char* env;
        std::vector<std::string> args;
        int code;
        const char* says;
    } cases[] = {
        {"no display for the window", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", {}, 1, "no display"},
        {"a display nobody answers", "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:9999", {"--lang", "ar"}, 1,
         "DISPLAY=:9999"},
        {"unknown scene in a window", "env", {"--scene", "Nowhere"}, 2, "\"Nowhere\""},
        {"unknown scene for a screenshot", "env", {"--screenshot", "/tmp/x.png", "--scene", "Nowhere", "--at", "1"}, 2,
         "unknown scene"},
        {"unknown scene headless", "env", {"--headless", "--scene", "Nowhere", "--seconds", "1", "--lang", "hi"}, 2,
         "unknown scene"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // Only the parent directory exists at this point, so finding this path after the run shows
        // that the game created it.
        const std::string data = dir.path + "/data";
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--data-dir", data});
        std::string err;
        EXPECT_EQ(RunGame(c.env, args, err), c.code) << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_FALSE(fs::exists(data)) << "the store was opened";
    }
}

}  // namespace
}  // namespace vt::app
