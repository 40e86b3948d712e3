// Values in the preference store: whatever a store holds under the game's
// keys (wrong types, absurd numbers, long or broken text), the menu or a
// level loads and runs a few frames, and the name shown is fit to show.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/simulate.h"
#include "content/content.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "game/menu/PlayerName.h"
#include "game/shared/profile.h"

namespace {

void Require(bool ok, const char* what, const std::string& detail) {
    if (ok) return;
    std::fprintf(stderr, "fuzz_stored_values: %s: %s\n", what, detail.substr(0, 400).c_str());
    std::abort();
}

const char* const kKeys[] = {
    vt::profile::kPlayerIdentity, vt::profile::kPlayerName,   vt::profile::kLanguageType, vt::profile::kMoney,
    vt::profile::kWinStreaks,     vt::profile::kRescueTime,   vt::profile::kBuff,         vt::profile::kPlayerModel,
    vt::profile::kLastAddTime,    vt::profile::kIsMusicMute,  vt::profile::kIsAudioMute,  vt::profile::kIsVibrationOff,
    "buy1",                       "buy17",
};

// Records of [key][type][length][bytes...] until the input runs out.
void Store(vt::Prefs& prefs, const uint8_t* data, size_t size) {
    size_t at = 0;
    while (at + 3 <= size) {
        const std::string key = kKeys[data[at] % (sizeof kKeys / sizeof kKeys[0])];
        const int type = data[at + 1] % 3;
        const size_t len = std::min<size_t>(data[at + 2], size - at - 3);
        const uint8_t* value = data + at + 3;
        at += 3 + len;
        if (type == 0) {
            int32_t n = 0;
            std::memcpy(&n, value, std::min<size_t>(len, sizeof n));
            prefs.SetInt(key, n);
        } else if (type == 1) {
            float f = 0;
            std::memcpy(&f, value, std::min<size_t>(len, sizeof f));
            prefs.SetFloat(key, f);
        } else {
            // A long text now and then: one byte of the value repeated.
            std::string s(reinterpret_cast<const char*>(value), len);
            if (len == 1) s.assign(100000, s[0]);
            prefs.SetString(key, s);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto engine = std::make_unique<vt::Engine>();
    vt::Prefs& prefs = engine->EmplaceModule<vt::Prefs>(":memory:");
    Store(prefs, data, size);

    const std::string shown = vt::player_name::Sanitize(prefs.GetString(vt::profile::kPlayerName));
    Require(shown.size() <= vt::player_name::kMaxLength * 4, "shown name too long", shown);
    for (unsigned char c : shown) Require(c >= 0x20 && c != 0x7f, "control byte in the shown name", shown);

    // The first byte picks the scene that reads them: the menu (name, coins,
    // skins, offers) or a level (role, name label, buffs, rescue time).
    const std::string scene = size && data[0] % 2 ? "Main" : "Level1";
    vt::app::Options o;
    o.mode = vt::app::RunMode::HeadlessScene;
    o.scene = scene;
    o.seconds = 0.1;
    vt::app::ApplyStoredOptions(*engine, o);
    vt::content::RegisterContent(*engine);
    vt::app::AddHeadlessModules(*engine);
    engine->LoadScene(scene);
    for (int i = 0; i < 6; ++i) engine->Frame(engine->time().headlessFrameTime);
    return 0;
}
