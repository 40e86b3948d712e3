/*
 * Turns the words of the command line into Options with a run mode, or into a message with exit
 * code 2. Parsing takes three steps: each word is looked up in the option table and its value
 * checked on its own, then the mode is chosen and the combination checked, then each given option
 * is tested for availability. The order lets options come in any sequence, since rules that span
 * several options wait until all the words are read. The first failure ends parsing, and its
 * message shows the user's text through an escaping helper. No state outlives a call.
 */
#include "app/cli.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#ifndef VT_VERSION
// Used when the build defines no version. A definition from outside must also be a string literal,
// because VersionText appends it to a std::string.
#define VT_VERSION "0.0.0"
#endif

namespace vt::app {

namespace {

// Every option, whether it takes a value, and whether the code behind it is
// in. Enabling an option that a later change backs is flipping its flag.
struct KnownOption {
    // Spelled with its dashes, as it is compared with the part of the word before any '='.
    const char* name;
    // When true, the value comes from after '=' or from the next word; when false, a value after
    // '=' is an error.
    bool takesValue;
    // Read after every other check, so a misuse of an option is reported before its absence.
    bool available;
};
// Each row needs a branch in ParseCommandLine: a row without one would be accepted and do nothing,
// and a branch without a row is unreachable because the lookup fails first. The order of rows has
// no effect.
constexpr KnownOption kKnownOptions[] = {
    {"--help", false, true},
    {"--version", false, true},
    {"--data-dir", true, true},
    {"--seed", true, true},
    {"--headless", false, true},
    {"--scene", true, true},
    {"--seconds", true, true},
    {"--window", true, true},       // window mode (app/window_mode.cpp)
    {"--fullscreen", false, true},  // window mode
    {"--screenshot", true, true},   // offscreen rendering (app/window_mode.cpp)
    {"--at", true, true},           // with --screenshot
    {"--view", true, true},         // with --screenshot
    {"--lang", true, true},         // stores the language (app/stored_options.cpp)
    {"--role", true, true},         // stores the role (app/stored_options.cpp)
    {"--ads", true, true},          // advert modes (game/ads: the broker, the local network)
    {"--simulate", true, true},     // headless matches played by the autopilot (app/simulate.cpp)
    {"--level", true, true},        // with --simulate
    {"--bot", true, true},          // with --simulate
    {"--offers", true, true},       // with --simulate: the autopilot takes the result offers
};
// The game in a window, the run without a mode option.
constexpr bool kWindowModeAvailable = true;

// Matches the whole name, case included, so abbreviations are not found. The pointer refers to the
// constant table and stays valid for the whole run.
const KnownOption* FindOption(const std::string& name) {
    for (const auto& o : kKnownOptions)
        if (name == o.name) return &o;
    return nullptr;
}

// Accepts digits alone and leaves out untouched on failure. The digit check comes first because
// strtoull itself would skip leading spaces and take a sign, turning "-1" into a huge number.
bool ParseU64(const std::string& s, uint64_t& out) {
    // 20 is the digit count of 18446744073709551615, the largest value. Leading zeros count
    // towards it.
    if (s.empty() || s.size() > 20) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(s.c_str(), &end, 10);
    // Twenty digits can still be too many: 99999999999999999999 passes the length check and is
    // caught here as ERANGE.
    if (errno == ERANGE || *end) return false;
    out = v;
    return true;
}

// Both limits are inclusive. lo must not be negative, since it is compared as unsigned, and hi
// must fit an int for the cast below to keep the value.
bool ParseInt(const std::string& s, long lo, long hi, int& out) {
    uint64_t v = 0;
    if (!ParseU64(s, v) || v < static_cast<uint64_t>(lo) || v > static_cast<uint64_t>(hi)) return false;
    out = static_cast<int>(v);
    return true;
}

// Plain decimal seconds ("2", "0.5", "90.25"): no signs, exponents, hex or "inf".
bool ParseSeconds(const std::string& s, double lo, double hi, double& out) {
    if (s.empty() || s.size() > 32) return false;
    int dots = 0, digits = 0;
    for (char c : s) {
        if (c == '.') ++dots;
        else if (c >= '0' && c <= '9') ++digits;
        else return false;
    }
    // One digit on either side of the dot is enough: "5." and ".5" pass, while "." and "1.2.3" do
    // not.
    if (dots > 1 || digits == 0) return false;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // Both ends of the range are allowed, so 0 seconds is a valid time where lo is 0.
    if (*end || !std::isfinite(v) || v < lo || v > hi) return false;
    out = v;
    return true;
}

// Splits at the first x, so "1280x720x2" leaves "720x2" as the height and fails the digit check. A
// good width is stored before the height is looked at; the caller then fails with a fresh result,
// so the half-written size is dropped.
bool ParseSize(const std::string& s, int& w, int& h) {
    const size_t x = s.find_first_of("xX");
    if (x == std::string::npos) return false;
    // Below 320x240 the menu's buttons and texts no longer fit.
    return ParseInt(s.substr(0, x), 320, 16384, w) && ParseInt(s.substr(x + 1), 240, 16384, h);
}

bool OneOf(const std::string& v, std::initializer_list<const char*> allowed) {
    for (const char* a : allowed)
        if (v == a) return true;
    return false;
}

// Starts from a new ParseResult, so the options read so far do not reach the caller along with the
// error.
ParseResult Fail(std::string message) {
    ParseResult r;
    r.exitCode = 2;
    r.error = std::move(message);
    return r;
}

// Length of the valid UTF-8 sequence at s[i], or 0.
size_t Utf8SequenceAt(std::string_view s, size_t i, char32_t& cp) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // C0 and C1 could only begin overlong forms and 80 to BF are continuation bytes, so they give
    // 0. Bytes from F5 up fall into the 3 case here and are refused on the next line.
    size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    // The length test must come before the loop below, which reads up to s[i + n - 1].
    if (n == 0 || c >= 0xF5 || i + n > s.size()) return 0;
    // Keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes. For C3 A9
    // this gives 3, and the loop makes it (3 << 6) | 0x29 = 0xE9.
    cp = c & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
        const unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (cc & 0x3F);
    }
    // The smallest code point that needs n bytes. E0 80 80 decodes to 0, below 0x800, and is
    // refused as overlong; surrogates and values above 0x10FFFF are refused with it.
    static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return 0;
    return n;
}

// Characters that would steer a terminal rather than show: C1 controls and
// the bidirectional overrides and isolates.
bool SteersTerminal(char32_t cp) {
    return (cp >= 0x80 && cp <= 0x9F) || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) ||
           cp == 0x2028 || cp == 0x2029;
}

}  // namespace

// Walks the value one character at a time, so neither an escape nor a UTF-8 sequence is cut in
// half.
std::string QuotedExcerpt(std::string_view value) {
    // Enough to recognise a value; an option's value is never longer than
    // a path, and a longer one is not worth a screenful of stderr.
    constexpr size_t kMaxShown = 40;  // bytes shown, escapes included
    std::string out = "\"";
    size_t i = 0;
    char hex[8];
    // The 1 taken off is the opening quote. The limit is tested before each piece, and a piece is
    // at most 4 bytes, so up to 43 bytes can appear.
    while (i < value.size() && out.size() - 1 < kMaxShown) {
        const unsigned char c = static_cast<unsigned char>(value[i]);
        char32_t cp = 0;
        const size_t n = c >= 0x80 ? Utf8SequenceAt(value, i, cp) : 0;
        // Without the escaped backslash, a typed \x1b would look the same as an escaped control
        // byte.
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            ++i;
        } else if (n > 0 && !SteersTerminal(cp)) {
            out.append(value.substr(i, n));
            i += n;
        } else {
            // Escapes one byte and moves on by one. The rest of a refused sequence then fails as a
            // lead byte and is escaped in turn: U+202E comes out as \xe2\x80\xae.
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
            ++i;
        }
    }
    out += '"';
    // Bytes are left over just when the limit stopped the loop; the count is that of the raw
    // value, not of the escaped text.
    if (i < value.size()) out += "... (" + std::to_string(value.size()) + " bytes)";
    return out;
}

bool OptionAvailable(const std::string& name) {
    const KnownOption* o = FindOption(name);
    return o && o->available;
}

std::string VersionText() { return std::string("vantoro ") + VT_VERSION; }

// Written by hand rather than built from the option table, so a new option, choice or limit has to
// be entered here as well.
std::string UsageText() {
    return "Usage: vantoro [options]\n"
           "Vantoro! - a 3D hide-and-seek game.\n"
           "\n"
           "  (no options)                      start the game in a window\n"
           "  --data-dir DIR                    where the preference store lives\n"
           "                                    (default: $XDG_DATA_HOME/vantoro, else ~/.local/share/vantoro)\n"
           "  --seed N                          fix the random generator (0 to 18446744073709551615)\n"
           "  --lang zh|en|ar|hi                choose the language (stored, as the language buttons store it)\n"
           "  --role seeker|hider               store the role before the first level\n"
           "  --window WxH | --fullscreen       window size in pixels, or fullscreen\n"
           "  --ads off|instant|local           no adverts / pay at once / the local advert network (default local)\n"
           "  --headless                        no window, no sound, fixed clock\n"
           "  --scene NAME --seconds S          load a scene, run it for S seconds of game time and print a summary\n"
           "                                    (in a window: frame times and peak memory too)\n"
           "  --simulate N [--role seeker|hider|random] [--level K|random|0] [--bot idle|auto] [--offers take]\n"
           "                                    headless: play N matches; one JSON object per line per match\n"
           "                                    (adverts pay at once unless --ads says otherwise)\n"
           "  --screenshot FILE --scene NAME --at S [--view game|top]\n"
           "                                    render a frame of a scene at game time S to a PNG\n"
           "                                    (top: a level seen from straight above)\n"
           "  --help, --version\n"
           "\n"
           "Exit status: 0 on success, 1 when a run fails, 2 for a usage error.\n";
}

// Skips argv[0], the program name. A null entry becomes an empty word, which the other overload
// refuses as an unexpected argument.
ParseResult ParseCommandLine(int argc, const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
    return ParseCommandLine(args);
}

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    std::vector<std::string> given;
    bool help = false, version = false;

    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i], value;
        // Tells "--scene=", an empty value, from "--scene", whose value is the next word.
        bool inlineValue = false;
        if (name.rfind("--", 0) == 0) {
            // Cuts at the first '=', so "--data-dir=a=b" names the folder "a=b".
            if (const size_t eq = name.find('='); eq != std::string::npos) {
                value = name.substr(eq + 1);
                name = name.substr(0, eq);
                inlineValue = true;
            }
        }
        const KnownOption* known = FindOption(name);
        if (!known) {
            if (name.rfind("-", 0) == 0) return Fail("unknown option " + QuotedExcerpt(name));
            return Fail("unexpected argument " + QuotedExcerpt(args[i]));
        }
        // Compares names after the cut, so "--seed 1 --seed=2" counts as a repeat.
        for (const auto& g : given)
            if (g == name) return Fail("option " + name + " given twice");
        given.push_back(name);
        if (known->takesValue) {
            if (!inlineValue) {
                if (i + 1 >= args.size()) return Fail("option " + name + " needs a value");
                // Stepping i here keeps the loop from reading the value as an option. The word is
                // taken whatever it looks like, even with leading dashes.
                value = args[++i];
            }
        } else if (inlineValue) {
            return Fail("option " + name + " takes no value");
        }

        if (name == "--help") {
            help = true;
        } else if (name == "--version") {
            version = true;
        } else if (name == "--data-dir") {
            if (value.empty()) return Fail("--data-dir needs a folder");
            o.dataDir = value;
        } else if (name == "--seed") {
            uint64_t v = 0;
            if (!ParseU64(value, v)) return Fail("--seed wants a whole number from 0 to 18446744073709551615, not " + QuotedExcerpt(value));
            o.seed = v;
        } else if (name == "--lang") {
            if (!OneOf(value, {"zh", "en", "ar", "hi"})) return Fail("--lang wants zh, en, ar or hi, not " + QuotedExcerpt(value));
            o.lang = value;
        } else if (name == "--role") {
            // "random" has to pass here because --simulate may still follow; the check after the
            // mode is chosen refuses it without one.
            if (!OneOf(value, {"seeker", "hider", "random"}))
                return Fail("--role wants seeker or hider (or random with --simulate), not " + QuotedExcerpt(value));
            o.role = value;
        } else if (name == "--window") {
            if (!ParseSize(value, o.windowWidth, o.windowHeight))
                return Fail("--window wants WIDTHxHEIGHT in pixels, at least 320x240 and at most 16384 each (e.g. 1280x720), not " + QuotedExcerpt(value));
            // The size has defaults, so the numbers alone cannot show whether the option was
            // given.
            o.windowSizeGiven = true;
        } else if (name == "--fullscreen") {
            o.fullscreen = true;
        } else if (name == "--ads") {
            if (!OneOf(value, {"off", "instant", "local"})) return Fail("--ads wants off, instant or local, not " + QuotedExcerpt(value));
            o.ads = value;
        } else if (name == "--headless") {
            o.headless = true;
        } else if (name == "--scene") {
            if (value.empty()) return Fail("--scene needs a scene name");
            o.scene = value;
        } else if (name == "--seconds") {
            double s = 0;
            if (!ParseSeconds(value, 0.0, 86400.0, s))
                return Fail("--seconds wants a game time from 0 to 86400 seconds, not " + QuotedExcerpt(value));
            o.seconds = s;
        } else if (name == "--simulate") {
            int n = 0;
            if (!ParseInt(value, 1, 100000, n)) return Fail("--simulate wants a number of matches from 1 to 100000, not " + QuotedExcerpt(value));
            o.simulate = n;
        } else if (name == "--level") {
            int k = 0;
            // Leaves level unset, so the later checks test both fields to see whether --level was
            // given.
            if (value == "random") o.levelRandom = true;
            else if (ParseInt(value, 0, 18, k)) o.level = k;
            else return Fail("--level wants a level from 1 to 18, 0 (the bonus level) or random, not " + QuotedExcerpt(value));
        } else if (name == "--bot") {
            if (!OneOf(value, {"idle", "auto"})) return Fail("--bot wants idle or auto, not " + QuotedExcerpt(value));
            o.bot = value;
        } else if (name == "--offers") {
            if (!OneOf(value, {"take", "leave"})) return Fail("--offers wants take or leave, not " + QuotedExcerpt(value));
            o.offers = value;
        } else if (name == "--view") {
            if (!OneOf(value, {"game", "top"})) return Fail("--view wants game or top, not " + QuotedExcerpt(value));
            o.viewFromAbove = value == "top";
            o.viewGiven = true;
        } else if (name == "--screenshot") {
            if (value.empty()) return Fail("--screenshot needs a file name");
            o.screenshot = value;
        } else if (name == "--at") {
            double s = 0;
            if (!ParseSeconds(value, 0.0, 3600.0, s))
                return Fail("--at wants a game time from 0 to 3600 seconds, not " + QuotedExcerpt(value));
            o.at = s;
        }
    }

    // Help wins over version, and both skip the combination and availability checks. Each word was
    // still parsed above, so a bad one beside --help remains an error.
    if (help || version) {
        o.mode = help ? RunMode::Help : RunMode::Version;
        return r;
    }

    // Which mode, and does the rest fit it?
    const bool simulate = o.simulate.has_value();
    const bool shot = o.screenshot.has_value();
    if (simulate && shot) return Fail("--simulate and --screenshot cannot be combined");
    if (shot) {
        if (o.headless) return Fail("--screenshot renders a frame and cannot be combined with --headless");
        // Main dereferences scene and at without a test in this mode, so both must be set from
        // here on.
        if (!o.scene || !o.at) return Fail("--screenshot needs --scene NAME and --at S");
        if (o.seconds) return Fail("--seconds is for --headless runs; --screenshot takes --at");
        if (o.fullscreen) return Fail("--screenshot renders offscreen; use --window WxH for its size");
        o.mode = RunMode::Screenshot;
    } else if (simulate) {
        if (o.scene || o.seconds) return Fail("--simulate plays matches and cannot be combined with --scene/--seconds");
        // Lets the window check below treat these runs like --headless ones; giving --headless as
        // well is therefore harmless.
        o.headless = true;
        o.mode = RunMode::Simulate;
    } else if (o.headless) {
        if (!o.scene || !o.seconds) return Fail("--headless needs --scene NAME --seconds S (or --simulate N)");
        o.mode = RunMode::HeadlessScene;
    } else {
        // A scene without a time is allowed in a window, unlike in a headless run.
        if (o.seconds && !o.scene) return Fail("--seconds needs --scene NAME (in a window, or with --headless)");
        o.mode = RunMode::Window;
    }
    if (o.at && !shot) return Fail("--at needs --screenshot FILE --scene NAME");
    if (o.viewGiven && !shot) return Fail("--view needs --screenshot FILE --scene NAME");
    // A screenshot passes with --window, which sets the size of its picture; its --fullscreen was
    // refused above.
    if ((o.windowSizeGiven || o.fullscreen) && (o.headless || simulate))
        return Fail("--window and --fullscreen need a window; they cannot be combined with --headless or --simulate");
    if (o.windowSizeGiven && o.fullscreen) return Fail("choose --window WxH or --fullscreen, not both");
    if ((o.level || o.levelRandom || o.bot || o.offers) && !simulate)
        return Fail("--level, --bot and --offers go with --simulate N");
    if (o.role && *o.role == "random" && !simulate) return Fail("--role random goes with --simulate; choose seeker or hider");

    // Recognised and consistent; is the code behind each option in?
    for (const auto& g : given) {
        // With --simulate the role is the matches' own choice, not a stored setting.
        if (simulate && g == "--role") continue;
        // Names in given were all found in the table, so false here means the row's flag is off.
        if (!OptionAvailable(g)) return Fail("option " + g + " is not available yet");
    }
    if (o.mode == RunMode::Window && !kWindowModeAvailable)
        return Fail("the game window is not available yet; run a scene with --headless --scene NAME --seconds S");
    return r;
}

}  // namespace vt::app
