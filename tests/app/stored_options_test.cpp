// --lang and --role land in the store exactly as the menu's buttons would
// leave them.

#include <gtest/gtest.h>

#include "app/app.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "game/menu/Localization.h"
#include "game/shared/profile.h"

namespace vt::app {
namespace {

// Reads the value back through the engine's own Prefs, the same route the tests use to plant a
// starting value.
std::string Stored(Engine& e, const char* key) { return Prefs::Of(e).GetString(key); }

// The option is a two-letter code but the store must hold the full English name: "zh" has to
// arrive as "Chinese".
TEST(StoredOptions, LanguageIsStoredByItsFullName) {
    const struct {
        const char* option;
        const char* stored;
        LanguageType type;
    } cases[] = {{"zh", "Chinese", LanguageType::Chinese},
                 {"en", "English", LanguageType::English},
                 {"ar", "Arabic", LanguageType::Arabic},
                 {"hi", "Hindi", LanguageType::Hindi}};
    for (const auto& c : cases) {
        Engine e;
        Options o;
        o.mode = RunMode::HeadlessScene;
        o.lang = c.option;
        ApplyStoredOptions(e, o);
        EXPECT_EQ(Stored(e, profile::kLanguageType), c.stored);
        // Parsing the stored text back shows that the game's own reader accepts this spelling, not
        // just that it matches the table.
        EXPECT_EQ(Localization::Parse(Stored(e, profile::kLanguageType)), c.type);
    }
}

TEST(StoredOptions, RoleIsStoredAsTheRoleButtonsStoreIt) {
    const struct {
        RunMode mode;
        const char* role;        // --role, or nullptr
        const char* before;      // stored before the run, or nullptr
        const char* after;
    } cases[] = {
        {RunMode::Window, "hider", nullptr, "Hider"},
        {RunMode::Window, "seeker", "Hider", "Seeker"},
        // Without --role the player's last choice stays; only a missing or
        // unreadable one is filled in, in a window as in any other run.
        {RunMode::Window, nullptr, "Hider", "Hider"},
        {RunMode::Window, nullptr, "Seeker", "Seeker"},
        {RunMode::Window, nullptr, nullptr, "Seeker"},
        {RunMode::Window, nullptr, "hider", "Seeker"},
        {RunMode::HeadlessScene, nullptr, "Hider", "Hider"},
        {RunMode::HeadlessScene, nullptr, nullptr, "Seeker"},
        {RunMode::HeadlessScene, nullptr, "garbage", "Seeker"},
        {RunMode::Screenshot, "hider", "Seeker", "Hider"},
        {RunMode::Simulate, nullptr, "Hider", "Hider"},  // simulated matches choose their own
    };
    for (const auto& c : cases) {
        Engine e;
        if (c.before) Prefs::Of(e).SetString(profile::kPlayerIdentity, c.before);
        Options o;
        o.mode = c.mode;
        if (c.role) o.role = c.role;
        ApplyStoredOptions(e, o);
        EXPECT_EQ(Stored(e, profile::kPlayerIdentity), c.after)
            << int(c.mode) << " " << (c.role ? c.role : "-") << " " << (c.before ? c.before : "-");
    }
}

}  // namespace
}  // namespace vt::app
