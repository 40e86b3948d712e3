/*
 * Checks simulated matches at three depths: the command line and the JSON report line alone,
 * single matches played through PlayMatch in an engine the fixture builds, and whole --simulate
 * runs through Main. The whole runs capture stdout, keep the lines that open with a brace and read
 * them as one object per match followed by a summary. Environment variables and the captured
 * streams belong to the whole process, so each test that changes them puts them back before it
 * checks the results.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/cli.h"
#include "app/simulate.h"
#include "content/content.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"

namespace vt::app {
namespace {

namespace fs = std::filesystem;

// Splits on newlines. A closing newline adds no empty entry, while a last piece without one is
// kept: "a\nb" and "a\nb\n" both give two lines. Blank lines in the middle come back as empty
// strings, which is why callers test for empty before looking at the first character.
std::vector<std::string> CapturedLines(const std::string& out) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < out.size()) {
        const size_t nl = out.find('\n', at);
        // Without a further newline nl is npos, and the huge length that results is cut by substr
        // to the rest of the text.
        lines.push_back(out.substr(at, nl - at));
        if (nl == std::string::npos) break;
        at = nl + 1;
    }
    return lines;
}

TEST(Simulate, CommandLinesParse) {
    const ParseResult r =
        ParseCommandLine({"--simulate", "3", "--role", "random", "--level", "random", "--bot", "idle", "--seed", "7"});
    ASSERT_EQ(r.exitCode, 0) << r.error;
    EXPECT_EQ(r.options.mode, RunMode::Simulate);
    EXPECT_EQ(*r.options.simulate, 3);
    EXPECT_EQ(*r.options.role, "random");
    // A random level is a flag of its own; the numeric level option is checked with the second
    // command line.
    EXPECT_TRUE(r.options.levelRandom);
    EXPECT_EQ(*r.options.bot, "idle");
    const ParseResult k = ParseCommandLine({"--simulate", "1", "--role", "hider", "--level", "4"});
    ASSERT_EQ(k.exitCode, 0) << k.error;
    EXPECT_EQ(*k.options.level, 4);
}

TEST(Simulate, ReportLineCarriesEveryField) {
    MatchReport r;
    r.level = 3;
    r.seeker = false;
    // The largest 64-bit unsigned value: a seed passed through a signed integer or a double on its
    // way to the JSON would come back changed.
    r.seed = 18446744073709551615ull;
    r.outcome = "win";
    r.catchNum = 1;
    r.catchGoal = 4;
    r.catches = 3;
    r.rescues = 2;
    r.coins = 400;
    r.seekerProps = 2;
    r.hiderProps = 5;
    r.buffs = {{"counter", 1}, {"goalDown", 1}};
    r.simSeconds = 50.0166;
    r.frames = 3001;
    r.paid = 400;
    r.money = 1250;
    r.streak = 2;
    r.offers = 1;
    const auto j = nlohmann::json::parse(ReportJson(r));
    EXPECT_EQ(j["level"], 3);
    EXPECT_EQ(j["role"], "hider");
    EXPECT_EQ(j["seed"].get<uint64_t>(), 18446744073709551615ull);
    EXPECT_EQ(j["outcome"], "win");
    EXPECT_EQ(j["catchNum"], 1);
    EXPECT_EQ(j["catchGoal"], 4);
    EXPECT_EQ(j["catches"], 3);
    EXPECT_EQ(j["rescues"], 2);
    EXPECT_EQ(j["coins"], 400);
    EXPECT_EQ(j["props"]["seeker"], 2);
    EXPECT_EQ(j["props"]["hider"], 5);
    // Buffs are written as an object from name to count. A report without any must still give an
    // empty object rather than null, so a reader can treat both alike.
    EXPECT_EQ(j["buffs"], nlohmann::json({{"counter", 1}, {"goalDown", 1}}));
    EXPECT_EQ(nlohmann::json::parse(ReportJson(MatchReport{}))["buffs"], nlohmann::json::object());
    // The tolerance lets the seconds be rounded to three decimals: 50.0166 may be printed as
    // 50.017.
    EXPECT_NEAR(j["sim_seconds"].get<double>(), 50.017, 1e-3);
    EXPECT_EQ(j["frames"], 3001);
    EXPECT_EQ(j["paid"], 400);
    EXPECT_EQ(j["money"], 1250);
    EXPECT_EQ(j["streak"], 2);
    EXPECT_EQ(j["offers"], 1);
}

TEST(Simulate, ABuildWithoutLevelsSaysSo) {
    // No content is registered in this engine, so there is no level to choose, and the run ends
    // with 1 and a message instead of playing.
    Engine e;
    e.EmplaceModule<Prefs>(":memory:");
    Options o;
    o.simulate = 1;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunSimulate(e, o), 1);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("no playing level"), std::string::npos);
}

// The rest plays real levels with the real actors.
class SimulatedMatches : public ::testing::Test {
protected:
    std::unique_ptr<Engine> engine;
    std::vector<int> levels;
    // The levels are read from an engine that already has its content. Level() divides by their
    // count, so an empty list has to fail here, before a test body runs.
    void SetUp() override {
        SetUpFresh();
        levels = AvailableLevels(*engine);
        ASSERT_FALSE(levels.empty());
    }
    // Replaces the engine with a new one, the old being destroyed first so that the two never
    // exist together. The store lives in memory, so coins, streak and choices from earlier matches
    // do not carry over. Tests also call this between matches when each must start from the same
    // state.
    void SetUpFresh() {
        engine.reset();
        engine = std::make_unique<Engine>();
        engine->EmplaceModule<Prefs>(":memory:");
        AddHeadlessModules(*engine);
        content::RegisterContent(*engine);
    }
    // Plays in whatever engine the fixture holds now and does not renew it; a caller that needs a
    // clean start calls SetUpFresh first.
    MatchReport Play(int level, bool seeker, uint64_t seed, bool botAuto = true) {
        MatchSetup s;
        s.level = level;
        s.seeker = seeker;
        s.seed = seed;
        s.botAuto = botAuto;
        return PlayMatch(*engine, s);
    }
    // Wraps round the list, so any index is valid: with 18 levels, Level(18) is the same as
    // Level(0).
    int Level(size_t i) const { return levels[i % levels.size()]; }
};

TEST_F(SimulatedMatches, AWholeMatchEndsAndReplaysTheSameFromItsSeed) {
    const MatchReport a = Play(Level(0), true, 11);
    // The engine is renewed between the two plays, so the seed is what they share and nothing left
    // by the first can alter the second.
    SetUpFresh();
    EXPECT_TRUE(a.outcome == "win" || a.outcome == "lose") << a.outcome;
    EXPECT_GT(a.frames, 0u);
    // Caught every hider, or the clock ran out 50 s in.
    EXPECT_TRUE(a.catchNum == 6 || std::abs(a.simSeconds - 50.0) < 0.2) << ReportJson(a);
    // For a seeker, winning and reaching the catch goal must agree in both directions; a win below
    // the goal fails just as a loss above it does.
    EXPECT_EQ(a.outcome == "win", a.catchNum >= a.catchGoal);
    const MatchReport b = Play(Level(0), true, 11);  // in a fresh engine, as --simulate plays it
    // Comparing the whole report covers the frame count, coins, props and buffs too, so any drift
    // between the two plays shows up.
    EXPECT_EQ(ReportJson(a), ReportJson(b));
}

TEST_F(SimulatedMatches, TheSeekerAutopilotCatchesHiders) {
    int catches = 0;
    for (uint64_t seed = 1; seed <= 4; ++seed) {
        const MatchReport r = Play(Level(seed), true, seed);
        SCOPED_TRACE(ReportJson(r));
        EXPECT_NE(r.outcome, "unfinished");
        // Catches are added up over four seeds on four places in the level list, so one match
        // without a catch does not fail the test.
        catches += r.catches;
        if (r.outcome == "win") {
            // A win brings at least 50 coins for each catch the goal asks for; a goal of 4 means
            // 200 or more.
            EXPECT_GE(r.coins, 50 * r.catchGoal);
        }
    }
    EXPECT_GT(catches, 0);
}

TEST_F(SimulatedMatches, AsHiderTheAISeekerCatchesSomeOfTheTeam) {
    int catches = 0;
    for (uint64_t seed = 1; seed <= 4; ++seed) {
        const MatchReport r = Play(Level(seed), false, seed);
        SCOPED_TRACE(ReportJson(r));
        EXPECT_NE(r.outcome, "unfinished");
        // With the player hiding, the rule turns round: the catches are made by the other side,
        // and reaching the goal is the player's loss.
        EXPECT_EQ(r.outcome == "lose", r.catchNum >= r.catchGoal);
        catches += r.catches;
    }
    EXPECT_GT(catches, 0);
}

// Every one of the eighteen levels loads and plays whole matches to their
// end in both roles, and both sides find its props (over two seeds: one
// match may see no prop taken on a side).
TEST_F(SimulatedMatches, EveryLevelPlaysToItsEndInBothRolesAndBothSidesTakeProps) {
    EXPECT_EQ(levels.size(), 18u);
    for (int level : levels) {
        int seekerSide = 0, hiderSide = 0;
        // Two seeds in two roles give four matches for each level, and the prop counts are summed
        // over all four before they are judged.
        for (uint64_t seed = 1; seed <= 2; ++seed)
            for (bool seeker : {true, false}) {
                // Each match gets its own engine, so a failure belongs to the level, role and seed
                // in its report and not to what was played before.
                SetUpFresh();
                const MatchReport r = Play(level, seeker, seed);
                EXPECT_TRUE(r.outcome == "win" || r.outcome == "lose") << ReportJson(r);
                EXPECT_EQ(r.outcome == (seeker ? "win" : "lose"), r.catchNum >= r.catchGoal) << ReportJson(r);
                seekerSide += r.seekerProps;
                hiderSide += r.hiderProps;
            }
        EXPECT_GT(seekerSide, 0) << "Level" << level;
        EXPECT_GT(hiderSide, 0) << "Level" << level;
    }
}

TEST_F(SimulatedMatches, AnIdlePlayerStaysPut) {
    for (bool seeker : {true, false}) {
        MatchSetup s;
        s.level = Level(2);
        s.seeker = seeker;
        s.seed = 5;
        s.botAuto = false;
        s.maxSeconds = 8.0;  // well into the catch phase
        PlayMatch(*engine, s);
        GameObject* p = engine->Find("Player");
        ASSERT_TRUE(p);
        const Vec3 at = p->transform().position();
        // PlayMatch has stopped at its time limit but the scene is still loaded, so the engine can
        // run on for two seconds. The position is taken before that and compared after it, which
        // leaves out any movement during setup.
        engine->RunFor(2.f);
        EXPECT_NEAR(Distance(p->transform().position(), at), 0.f, 0.05f) << (seeker ? "seeker" : "hider");
    }
}

// Runs --simulate with the arguments given and returns its JSON lines.
std::vector<nlohmann::json> SimulateLines(std::vector<std::string> args, int* rc) {
    // The process id in the name keeps test processes running side by side out of each other's
    // folders.
    const fs::path home = fs::temp_directory_path() / ("vt_sim_lines_" + std::to_string(::getpid()));
    fs::create_directories(home);
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    // The program name goes in before the pointers are taken, because inserting at the front moves
    // the strings and would leave earlier pointers invalid.
    args.insert(args.begin(), "vantoro");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    ::testing::internal::CaptureStdout();
    *rc = Main(static_cast<int>(argv.size()), argv.data());
    const std::string out = ::testing::internal::GetCapturedStdout();
    ::unsetenv("XDG_DATA_HOME");
    fs::remove_all(home);
    std::vector<nlohmann::json> lines;
    // Other output is passed over, but a line that opens with a brace must be valid JSON, or parse
    // throws and the test fails.
    for (const std::string& l : CapturedLines(out))
        if (!l.empty() && l[0] == '{') lines.push_back(nlohmann::json::parse(l));
    return lines;
}

TEST(SimulateMain, TheBotCollectsAndTheBalanceAndStreakGoOnFromMatchToMatch) {
    int rc = 0;
    const std::vector<nlohmann::json> lines =
        SimulateLines({"--simulate", "8", "--seed", "7", "--role", "seeker", "--level", "3", "--bot", "auto"}, &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_GE(lines.size(), 6u);
    int money = 0, streak = 0, seed = 7, bonus = 0;
    // The last line is the summary, not a match, so the loop stops one short. Writing it as i + 1
    // also holds for an empty list, where size() - 1 would wrap round.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        const nlohmann::json& j = lines[i];
        SCOPED_TRACE(j.dump());
        const bool win = j["outcome"] == "win";
        EXPECT_EQ(j["paid"], j["coins"]) << "a win pays what it earned, a loss nothing";
        money += j["paid"].get<int>();
        EXPECT_EQ(j["money"], money);
        if (j["level"] == 0) {
            // The offered bonus level comes straight after the third win, on its seed.
            ++bonus;
            EXPECT_EQ(j["outcome"], "reward");
            // The expected seed has already moved on when the bonus line is reached. Three wins on
            // seeds 7, 8 and 9 leave it at 10, so the bonus level plays on 9 and the next ordinary
            // match on 10.
            EXPECT_EQ(j["seed"], seed - 1);
            EXPECT_EQ(j["streak"], streak) << "the bonus level leaves the streak alone";
            continue;
        }
        EXPECT_EQ(j["seed"], seed++);
        // The streak counts 1, 2 and then back to 0 on the third win, and a loss also sets it to
        // 0. Only the win test below tells these two zeros apart.
        streak = win ? (streak + 1) % 3 : 0;
        EXPECT_EQ(j["streak"], streak);
        if (win && streak == 0) {
            // The line after a third win must be another match and not the summary, which has no
            // level to compare.
            ASSERT_LT(i + 1, lines.size() - 1);
            EXPECT_EQ(lines[i + 1]["level"], 0);
        }
    }
    EXPECT_GE(bonus, 1) << "the autopilot wins three in a row on level 3 in eight matches";
    // Bonus levels count as matches in the summary, so its total is every line but its own.
    EXPECT_EQ(lines.back()["matches"], static_cast<int>(lines.size()) - 1);
}

// Taking offers (adverts paying at once): every win and reward is doubled,
// and a seeker's loss close to its goal plays on with extra time.
TEST(SimulateMain, TakingOffersDoublesEveryWinAndPlaysOnWithExtraTime) {
    int rc = 0;
    const std::vector<nlohmann::json> lines = SimulateLines(
        {"--simulate", "12", "--seed", "3", "--role", "seeker", "--level", "random", "--offers", "take"}, &rc);
    ASSERT_EQ(rc, 0);
    int wins = 0, extra = 0;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        const nlohmann::json& j = lines[i];
        SCOPED_TRACE(j.dump());
        if (j["outcome"] == "win" || j["outcome"] == "reward") {
            ++wins;
            // With the offer taken, a match that earned 200 coins pays 400; coins keeps the amount
            // before doubling.
            EXPECT_EQ(j["paid"], 2 * j["coins"].get<int>());
            EXPECT_GE(j["offers"], 1);
        } else {
            EXPECT_EQ(j["paid"], 0);
            EXPECT_LE(j["offers"], 1) << "extra time once per match";
            if (j["offers"] == 1) ++extra;
            if (j["offers"] == 1) {
                // An ordinary match is over by about 50 seconds, so a loss that lasted longer must
                // have been given more time.
                EXPECT_GT(j["sim_seconds"].get<double>(), 45.0 + 5.0) << "it played on";
            }
        }
    }
    EXPECT_GE(wins, 1);
    const std::vector<nlohmann::json> plain =
        SimulateLines({"--simulate", "12", "--seed", "3", "--role", "seeker", "--level", "random"}, &rc);
    // The same seeds without --offers take must report no offers, which shows that the option is
    // what brings them.
    for (size_t i = 0; i + 1 < plain.size(); ++i) EXPECT_EQ(plain[i]["offers"], 0);
    // The number of matches with extra time is recorded and not checked, as no loss here is
    // required to come close enough to its goal.
    RecordProperty("extraTimeMatches", extra);
}

TEST(SimulateMain, LevelZeroPlaysTheBonusLevel) {
    int rc = 0;
    const std::vector<nlohmann::json> lines = SimulateLines({"--simulate", "1", "--seed", "2", "--level", "0"}, &rc);
    ASSERT_EQ(rc, 0);
    // One line for the match and one for the summary.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["level"], 0);
    EXPECT_EQ(lines[0]["outcome"], "reward");
    // No offer is taken in this run, so the reward is paid as earned, without doubling.
    EXPECT_EQ(lines[0]["paid"], lines[0]["coins"]);
}

TEST(SimulateMain, PrintsALinePerMatchAndASummaryAndLeavesTheProfileAlone) {
    const fs::path home = fs::temp_directory_path() / ("vt_sim_" + std::to_string(::getpid()));
    fs::create_directories(home);
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    // No data folder is named here, so XDG_DATA_HOME decides where a store would be made, and the
    // empty scratch folder shows whether one was.
    std::vector<std::string> args = {"vantoro", "--simulate", "2", "--seed", "3", "--role", "random", "--bot", "auto"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    ::testing::internal::CaptureStdout();
    const int rc = Main(static_cast<int>(argv.size()), argv.data());
    const std::string out = ::testing::internal::GetCapturedStdout();
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(rc, 0) << out;
    std::vector<std::string> lines;
    for (const std::string& l : CapturedLines(out))
        if (!l.empty() && l[0] == '{') lines.push_back(l);
    ASSERT_EQ(lines.size(), 3u) << out;
    for (int i = 0; i < 2; ++i) {
        const auto j = nlohmann::json::parse(lines[i]);
        for (const char* key : {"level", "role", "seed", "outcome", "catchNum", "catchGoal", "catches", "rescues",
                                "coins", "props", "buffs", "sim_seconds", "frames"})
            EXPECT_TRUE(j.contains(key)) << key;
        // Each match takes the next seed: 3, then 4.
        EXPECT_EQ(j["seed"], 3 + i);
    }
    const auto summary = nlohmann::json::parse(lines[2]);
    EXPECT_EQ(summary["matches"], 2);
    EXPECT_GT(summary["sim_seconds"].get<double>(), 0.0);
    EXPECT_TRUE(summary.contains("wall_seconds"));
    // The player's own store was never opened.
    EXPECT_FALSE(fs::exists(home / "vantoro"));
    fs::remove_all(home);
}

// A store that cannot be used is said once per run, not once per match.
TEST(SimulateMain, AStoreProblemIsSaidOncePerRun) {
    const struct {
        const char* what;
        // Puts the obstacle at the data path before the game starts. The lambdas capture nothing,
        // so they convert to plain function pointers.
        void (*make)(const fs::path& dataDir);
    } cases[] = {
        {"the data dir is a file", [](const fs::path& d) { std::ofstream(d.string()) << "x"; }},
        {"a folder where the store goes",
         [](const fs::path& d) { fs::create_directories(d / "prefs.sqlite3"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path home = fs::temp_directory_path() / ("vt_sim_once_" + std::to_string(::getpid()));
        // Both cases use the same folder name, so each starts by clearing it.
        fs::remove_all(home);
        fs::create_directories(home);
        const fs::path data = home / "data";
        c.make(data);
        // Three matches are needed to tell the two apart: a message for each match would give
        // three lines instead of one.
        std::vector<std::string> args = {"vantoro", "--simulate", "3", "--seed", "3", "--level", "1",
                                         "--data-dir", data.string()};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const int rc = Main(static_cast<int>(argv.size()), argv.data());
        const std::string err = ::testing::internal::GetCapturedStderr();
        ::testing::internal::GetCapturedStdout();
        // The run still succeeds, since simulated matches can be played without a usable store.
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        // The message has to name the path, so the player can find what is in the way.
        EXPECT_NE(err.find(data.string()), std::string::npos) << err;
        fs::remove_all(home);
    }
}

}  // namespace
}  // namespace vt::app
