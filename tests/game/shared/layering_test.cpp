// The layers of the tree, checked on the sources' #include lines: the
// engine knows nothing of the game, the game knows nothing of content or
// the executable nor of the libraries behind the engine, and the shared
// actor rules (headers and sources) stand on the engine and on themselves
// alone, so every subsystem may include them: what they act on in other
// subsystems they reach through their own interfaces (game/shared/ActorParts.h).
// The autopilot (game/bot) is a tool of the executable: only the app and its
// simulation drive it, so the game and content cannot come to lean on it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

namespace vt::testing {
namespace {

namespace fs = std::filesystem;

struct Rule {
    const char* folder;                    // below the source root
    std::vector<std::string> forbidden;    // include path prefixes it must not use
    std::vector<std::string> allowedOnly;  // if set: quoted includes must start with one of these
    bool headersOnly = false;
    std::string skip = "";                 // a subfolder left out of the scan
};

// One line per include that breaks the rule: "file:line includes path".
std::vector<std::string> Breaches(const fs::path& root, const Rule& rule) {
    static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<std::string> out;
    const fs::path dir = root / rule.folder;
    if (!fs::exists(dir)) return out;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
        const fs::directory_entry& entry = *it;
        const fs::path& p = entry.path();
        if (!rule.skip.empty() && entry.is_directory() && p == root / rule.skip) {
            it.disable_recursion_pending();
            continue;
        }
        const std::string ext = p.extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && (rule.headersOnly || ext != ".cpp"))) continue;
        std::ifstream in(p);
        std::string line;
        for (int n = 1; std::getline(in, line); ++n) {
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            const std::string path = m[2];
            bool bad = false;
            for (const std::string& f : rule.forbidden) bad = bad || path.rfind(f, 0) == 0;
            if (!rule.allowedOnly.empty() && m[1] == "\"") {
                bool allowed = false;
                for (const std::string& a : rule.allowedOnly) allowed = allowed || path.rfind(a, 0) == 0;
                bad = bad || !allowed;
            }
            if (bad) out.push_back(fs::relative(p, root).string() + ":" + std::to_string(n) + " includes " + path);
        }
    }
    std::sort(out.begin(), out.end());  // the directory walk's order is the file system's
    return out;
}

// The libraries the engine wraps: the game reaches them through engine modules only.
const std::vector<std::string> kEngineLibraries = {"SDL", "GL/", "KHR/", "Bullet", "LinearMath/", "bt",
                                                   "Detour", "Recast", "sqlite3", "fribidi", "fontconfig/"};

std::vector<Rule> TreeRules() {
    std::vector<std::string> notForGame = {"content/", "app/"};
    notForGame.insert(notForGame.end(), kEngineLibraries.begin(), kEngineLibraries.end());
    return {
        {"engine", {"game/", "content/", "app/"}, {}},
        {"game", notForGame, {}},
        {"content", {"app/"}, {}},
        {"game/shared", {}, {"engine/", "game/shared/"}},
        {"game", {"game/bot/"}, {}, false, "game/bot"},
        {"content", {"game/bot/"}, {}},
    };
}

fs::path SourceRoot() { return fs::path(VT_CONTENT_DIR).parent_path(); }

TEST(Layering, EveryIncludeKeepsToItsLayer) {
    const fs::path root = SourceRoot();
    ASSERT_TRUE(fs::exists(root / "engine")) << root;
    for (const Rule& rule : TreeRules())
        for (const std::string& b : Breaches(root, rule)) ADD_FAILURE() << rule.folder << ": " << b;
}

// The scan itself, on a small tree with one include of each kind.
TEST(Layering, ScanFindsEachKindOfBreach) {
    // Per process: the optimised and sanitizer suites may run at once.
    const fs::path root = fs::temp_directory_path() / ("vt_layering_" + std::to_string(getpid()));
    fs::remove_all(root);
    auto write = [&](const std::string& file, const std::string& text) {
        fs::create_directories((root / file).parent_path());
        std::ofstream(root / file) << text;
    };
    write("engine/core/a.cpp",
          "#include \"engine/core/a.h\"\n#include <vector>\n  #  include \"game/match/GameScene.h\"\n");
    write("game/ai/b.cpp", "#include \"game/ai/b.h\"\n#include <SDL.h>\n#include \"content/levels/x.h\"\n");
    write("game/shared/c.h",
          "#include \"engine/core/object.h\"\n#include <string>\n#include \"game/ai/HiderAI.h\"\n");
    write("game/shared/c.cpp", "#include \"game/shared/c.h\"\n#include \"game/props/PoolManage.h\"\n");
    write("game/ai/notes.txt", "#include \"app/x.h\"\n");
    write("game/bot/d.cpp", "#include \"game/bot/d.h\"\n");  // the bot may use its own files
    write("game/match/e.cpp", "#include \"game/bot/d.h\"\n");

    struct Case {
        Rule rule;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{"engine", {"game/"}, {}}, {"engine/core/a.cpp:3 includes game/match/GameScene.h"}},
        {{"game", {"content/", "SDL"}, {}},
         {"game/ai/b.cpp:2 includes SDL.h", "game/ai/b.cpp:3 includes content/levels/x.h"}},
        {{"game/shared", {}, {"engine/", "game/shared/"}},
         {"game/shared/c.cpp:2 includes game/props/PoolManage.h", "game/shared/c.h:3 includes game/ai/HiderAI.h"}},
        {{"game/shared", {}, {"engine/", "game/shared/"}, true}, {"game/shared/c.h:3 includes game/ai/HiderAI.h"}},
        {{"content", {"app/"}, {}}, {}},  // a missing folder has nothing to break
        {{"game", {"game/bot/"}, {}, false, "game/bot"}, {"game/match/e.cpp:1 includes game/bot/d.h"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Breaches(root, c.rule), c.expected) << c.rule.folder;
    fs::remove_all(root);
}

}  // namespace
}  // namespace vt::testing
