#pragma once
// The command line of the vantoro executable: parsing into Options, and
// the usage and version texts.
//
// Every option of the game's command line is recognised. An option whose
// backing code is not in yet is refused with "option X is not available yet"
// (exit 2); each one's availability is one entry of the table in cli.cpp.
// An unknown option, a missing or bad value, a repeated option or a
// combination that makes no sense is a usage error (exit 2). Nothing is
// silently ignored. Values may follow as the next word or after '='.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vt::app {

// What a run does.
enum class RunMode {
    Window,         // the game in a window (no mode option)
    HeadlessScene,  // --headless --scene NAME --seconds S
    Simulate,       // --simulate N
    Screenshot,     // --screenshot FILE --scene NAME --at S
    Help,           // --help
    Version,        // --version
};

struct Options {
    RunMode mode = RunMode::Window;
    std::optional<std::string> dataDir;     // --data-dir; default DefaultDataDir("vantoro")
    std::optional<uint64_t> seed;           // --seed
    std::optional<std::string> lang;        // --lang: "zh", "en", "ar" or "hi"
    std::optional<std::string> role;        // --role: "seeker", "hider" (or "random" with --simulate)
    int windowWidth = 1280, windowHeight = 720;  // --window WxH
    bool windowSizeGiven = false;
    bool fullscreen = false;                // --fullscreen
    std::optional<std::string> ads;         // --ads: "off", "instant" or "local" (default local)
    bool headless = false;                  // --headless
    std::optional<std::string> scene;       // --scene
    std::optional<double> seconds;          // --seconds: game time to run
    std::optional<int> simulate;            // --simulate: matches to play
    std::optional<int> level;               // --level K (1..18); unset with "random"
    bool levelRandom = false;               // --level random
    std::optional<std::string> bot;         // --bot: "idle" or "auto"
    std::optional<std::string> offers;      // --offers: "take" or "leave" (default leave)
    std::optional<std::string> screenshot;  // --screenshot FILE
    std::optional<double> at;               // --at: game time of the screenshot
    bool viewFromAbove = false;             // --view top: the screenshot looks straight down on the level
    bool viewGiven = false;
};

struct ParseResult {
    Options options;
    int exitCode = 0;     // 0: run options.mode; 2: usage error or not available
    std::string error;    // the message for stderr when exitCode != 0
};

// Parses argv[1..argc-1].
ParseResult ParseCommandLine(int argc, const char* const* argv);
ParseResult ParseCommandLine(const std::vector<std::string>& args);

// The --help text.
std::string UsageText();
// The --version line.
std::string VersionText();

// value in double quotes for a message: control characters, bytes that are
// not UTF-8 and characters that steer a terminal escaped as \xNN, cut after
// about 40 bytes with its full length in bytes after it.
std::string QuotedExcerpt(std::string_view value);

// Whether an option (e.g. "--window") is backed in this build; false for
// names that are not options.
bool OptionAvailable(const std::string& name);

}  // namespace vt::app
