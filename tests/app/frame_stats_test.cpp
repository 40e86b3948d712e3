// A timed window run: the command line takes it, the spread of frame times
// is read right, and the run prints one summary line and exits.

#include "app/frame_stats.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/cli.h"

namespace vt::app {
namespace {

// A nearest-rank percentile is always one of the measured values, never an average of two. For the
// values 1 to 100 the median is therefore 50, not 50.5. With ten values the 95th percentile needs
// rank 9.5, which rounds up to the tenth, so the single 40 ms hitch shows there while the median
// stays at 1. An empty list gives zeros.
TEST(FrameStats, SpreadUsesNearestRanks) {
    struct Case { std::vector<double> values; FrameSpread want; const char* what; };
    std::vector<double> hundred;
    // Descending input shows that SpreadOf does its own ordering and asks nothing of the caller.
    for (int i = 100; i >= 1; --i) hundred.push_back(i);  // unsorted on purpose
    const Case cases[] = {
        {{}, {0, 0, 0, 0}, "no frames"},
        {{7.5}, {7.5, 7.5, 7.5, 7.5}, "one frame"},
        {hundred, {50, 95, 99, 100}, "1..100 ms"},
        {{1, 1, 1, 1, 1, 1, 1, 1, 1, 40}, {1, 40, 40, 40}, "one hitch in ten frames reaches the 95th"},
    };
    for (const Case& c : cases) {
        const FrameSpread s = SpreadOf(c.values);
        EXPECT_DOUBLE_EQ(s.median, c.want.median) << c.what;
        EXPECT_DOUBLE_EQ(s.p95, c.want.p95) << c.what;
        EXPECT_DOUBLE_EQ(s.p99, c.want.p99) << c.what;
        EXPECT_DOUBLE_EQ(s.worst, c.want.worst) << c.what;
    }
}

TEST(FrameStats, AWindowRunTakesSecondsWithAScene) {
    const ParseResult r = ParseCommandLine(std::vector<std::string>{"--scene", "Level1", "--seconds", "4"});
    // A failed parse must stop here, because the seconds are dereferenced below.
    ASSERT_EQ(r.exitCode, 0) << r.error;
    EXPECT_EQ(r.options.mode, RunMode::Window);
    EXPECT_DOUBLE_EQ(*r.options.seconds, 4.0);
    // Seconds without a scene are a usage error, reported as exit code 2.
    EXPECT_EQ(ParseCommandLine(std::vector<std::string>{"--seconds", "4"}).exitCode, 2);
}

TEST(FrameStats, ATimedWindowRunPrintsOneSummaryLineAndExits) {
    // A variable that is set but empty counts as no display, hence the test of its first character
    // as well as of the pointer.
    auto named = [](const char* var) { const char* v = std::getenv(var); return v && *v; };
    if (!named("DISPLAY") && !named("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display";
    char tmpl[] = "/tmp/vt_frames_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::vector<std::string> args{"vantoro", "--scene", "Empty", "--seconds", "0.3", "--window", "320x240",
                                  "--data-dir", tmpl};
    // The pointers lead into the strings of args, so args must not grow or change until Main has
    // returned.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    ::testing::internal::CaptureStdout();
    const int rc = Main(static_cast<int>(args.size()), argv.data());
    const std::string out = ::testing::internal::GetCapturedStdout();
    // The folder goes before the checks, since a failing ASSERT leaves the test at once and would
    // leave it behind.
    std::filesystem::remove_all(tmpl);
    ASSERT_EQ(rc, 0) << out;
    // The first newline being the last character means one finished line and nothing after it.
    EXPECT_EQ(out.find('\n'), out.size() - 1) << out;
    for (const char* key : {"\"scene\":\"Empty\"", "\"wall_ms\":{\"median\":", "\"cpu_ms\":{", "\"p95\":", "\"p99\":",
                            "\"worst\":", "\"peak_rss_mb\":", "\"first_frame_ms\":"})
        EXPECT_NE(out.find(key), std::string::npos) << key << " in " << out;
}

// A window asked larger than the display (16384 x 16384 would be 1 GB of
// frame buffers and half a second a frame) is opened at the usable area,
// with a note on stderr; the run goes on as usual.
TEST(FrameStats, AWindowLargerThanTheDisplayIsFittedToIt) {
    auto named = [](const char* var) { const char* v = std::getenv(var); return v && *v; };
    if (!named("DISPLAY") && !named("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display";
    char tmpl[] = "/tmp/vt_frames_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::vector<std::string> args{"vantoro", "--scene", "Empty", "--seconds", "0.2", "--window", "16384x16384",
                                  "--data-dir", tmpl};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int rc = Main(static_cast<int>(args.size()), argv.data());
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Both streams are collected before any check, so a failure can show the two together.
    const std::string out = ::testing::internal::GetCapturedStdout();
    std::filesystem::remove_all(tmpl);
    ASSERT_EQ(rc, 0) << out << err;
    EXPECT_NE(err.find("a 16384x16384 window is larger than the display's usable area; opened it at "), std::string::npos)
        << err;
    // The note must give the size really opened; repeating the requested width would mean nothing
    // was fitted.
    EXPECT_EQ(err.find("opened it at 16384"), std::string::npos) << err;
}

}  // namespace
}  // namespace vt::app
