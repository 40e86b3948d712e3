// The preference store's file: whatever bytes sit in prefs.sqlite3 (or its
// write-ahead journal), opening never crashes, the game gets a working
// store, and a value written is there when the store is opened again. An
// unreadable file is kept aside, never deleted.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/prefs/prefs.h"
#include "game/shared/profile.h"

namespace fs = std::filesystem;

namespace {

void Require(bool ok, const char* what, const std::string& detail) {
    if (ok) return;
    std::fprintf(stderr, "fuzz_prefs_file: %s: %s\n", what, detail.substr(0, 400).c_str());
    std::abort();
}

const fs::path& Scratch() {
    static const fs::path dir = [] {
        std::string t = (fs::temp_directory_path() / "vt_fuzz_prefs_XXXXXX").string();
        return fs::path(mkdtemp(t.data()));
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path dir = Scratch() / "data";
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    const fs::path store = dir / "prefs.sqlite3";
    // The first byte says where the bytes go: the store, its journal, or both.
    const int where = size ? data[0] % 3 : 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + (size ? 1 : 0), size ? size - 1 : 0);
    if (where != 1) std::ofstream(store, std::ios::binary) << bytes;
    if (where != 0) std::ofstream(dir / "prefs.sqlite3-wal", std::ios::binary) << bytes;

    std::string notes;
    {
        vt::Prefs prefs(store.string(), [&](const std::string& line) { notes += line + "\n"; });
        // Whatever was read, every typed read answers.
        (void)prefs.GetString(vt::profile::kPlayerName);
        (void)prefs.GetInt(vt::profile::kMoney);
        (void)prefs.GetFloat(vt::profile::kRescueTime);
        if (!prefs.movedAsidePath().empty())
            Require(fs::exists(prefs.movedAsidePath()), "file set aside went missing", prefs.movedAsidePath());
        prefs.SetInt(vt::profile::kMoney, 1234);
        prefs.SetString(vt::profile::kPlayerName, "Ann");
        Require(prefs.GetInt(vt::profile::kMoney) == 1234, "value lost in memory", notes);
        if (prefs.inMemory() || prefs.writeFailed()) return 0;
    }
    vt::Prefs again(store.string(), [&](const std::string& line) { notes += line + "\n"; });
    Require(again.movedAsidePath().empty(), "our own store set aside", notes);
    Require(again.GetInt(vt::profile::kMoney) == 1234 && again.GetString(vt::profile::kPlayerName) == "Ann",
            "value lost across a reopen", notes);
    return 0;
}
