// Level files: any bytes are refused with a short, printable message naming
// the field, or accepted as a level whose every part lies in its arena and
// whose scene (objects, colliders, navigation mesh) can be built.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/simulate.h"
#include "content/level_data.h"
#include "content/scenes/level_scene.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"

namespace {

void Require(bool ok, const char* what, const std::string& detail) {
    if (ok) return;
    std::fprintf(stderr, "fuzz_level: %s: %s\n", what, detail.substr(0, 400).c_str());
    std::abort();
}

bool Printable(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

bool Finite(const vt::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    vt::content::LevelData level;
    try {
        level = vt::content::ParseLevel(text, "Level7.json");
    } catch (const vt::content::LevelError& e) {
        const std::string what = e.what();
        Require(what.rfind("Level7.json: ", 0) == 0, "message without the file", what);
        Require(Printable(what), "message with control bytes", what);
        Require(what.size() < 1200, "message too long", what);
        return 0;
    }
    const float side = std::max(level.floor.size.x, level.floor.size.z);
    Require(side >= 8.f && side <= 60.f, "arena size", std::to_string(side));
    for (const auto* boxes : {&level.walls, &level.obstacles})
        for (const auto& b : *boxes) {
            Require(Finite(b.center) && Finite(b.size) && b.size.x > 0 && b.size.y > 0 && b.size.z > 0, "box", "");
            Require(std::fabs(b.center.x - level.floor.center.x) <= side + 10.f, "box far away", "");
            Require(b.layer >= 0 && b.layer <= 31, "layer", std::to_string(b.layer));
        }

    // Accepted: the builder must cope with whatever the loader lets through.
    auto engine = std::make_unique<vt::Engine>();
    engine->EmplaceModule<vt::Prefs>(":memory:");
    vt::app::AddHeadlessModules(*engine);
    engine->RegisterScene("Level7", [&](vt::Engine& e) { vt::content::BuildLevelScene(e, level); });
    try {
        engine->LoadScene("Level7");
    } catch (const std::runtime_error& e) {
        // The navigation build may refuse a layout it cannot walk; that is
        // a message, never a crash or a runaway allocation.
        Require(std::string(e.what()).find("Level7") != std::string::npos, "build error without the level", e.what());
        return 0;
    }
    for (int i = 0; i < 3; ++i) engine->Frame(engine->time().headlessFrameTime);
    return 0;
}
