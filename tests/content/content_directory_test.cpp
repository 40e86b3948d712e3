// The installed game finds its data next to its own executable; a game run
// from its build tree (or an install missing its data) uses the source tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "content/content.h"

namespace fs = std::filesystem;

TEST(ContentDirectory, FoundUnderThePrefixOfTheExecutableElseTheFallback) {
    const fs::path root = fs::temp_directory_path() / ("vt_content_dir_" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path prefix = root / "some prefix";
    fs::create_directories(prefix / "games");
    const std::string exe = (prefix / "games" / "vantoro").string();

    // No data installed: the fallback.
    EXPECT_EQ(vt::content::ContentDirectoryFor(exe, "/fallback"), "/fallback");
    EXPECT_EQ(vt::content::ContentDirectoryFor("", "/fallback"), "/fallback");

    // A data folder without levels is not taken either.
    fs::create_directories(prefix / "share" / "games" / "vantoro");
    EXPECT_EQ(vt::content::ContentDirectoryFor(exe, "/fallback"), "/fallback");

    fs::create_directories(prefix / "share" / "games" / "vantoro" / "levels");
    const fs::path found = vt::content::ContentDirectoryFor(exe, "/fallback");
    EXPECT_TRUE(fs::equivalent(found, prefix / "share" / "games" / "vantoro")) << found;
    EXPECT_EQ(found.lexically_normal(), found) << "no ../ left in the path";

    // The whole prefix moved elsewhere still finds its own data.
    const fs::path moved = root / "moved";
    fs::rename(prefix, moved);
    EXPECT_TRUE(fs::equivalent(vt::content::ContentDirectoryFor((moved / "games" / "vantoro").string(), "/fallback"),
                               moved / "share" / "games" / "vantoro"));
    fs::remove_all(root);
}

TEST(ContentDirectory, TheBuildTreeFindsTheSourceLevels) {
    EXPECT_TRUE(fs::exists(fs::path(vt::content::ContentDirectory()) / "levels" / "Level1.json"))
        << vt::content::ContentDirectory();
}
