#include "game/match/GetNumManager.h"

#include <cmath>
#include <cstdio>

#include "engine/core/engine.h"

namespace vt {

PerEngine<GetNumManager> GetNumManager::instance;

void GetNumManager::Awake() {
    // The formatter has no state, so whichever copy came first serves every
    // later scene; later copies simply stay with their own scene.
    if (instance.Of(engine())) return;
    instance.Set(engine(), this);
    engine().DontDestroyOnLoad(&gameObject());
}

void GetNumManager::OnDestroy() { instance.Clear(engine(), this); }

std::string GetNumManager::GetNum(float value) {
    char buf[64];
    // The quotients are taken in single precision, as the badge always has.
    if (value > 1000.f && value < 1000000.f) {
        std::snprintf(buf, sizeof buf, "%.2fk", static_cast<double>(value / 1000.f));
    } else if (value >= 1000000.f && value < 1000000000.f) {
        std::snprintf(buf, sizeof buf, "%.2fm", static_cast<double>(value / 1000.f / 1000.f));
    } else if (value > 1000000000.f && std::isfinite(value)) {
        std::snprintf(buf, sizeof buf, "%.2fb", static_cast<double>(value / 1000.f / 1000.f / 1000.f));
    } else {
        if (!std::isfinite(value)) return "0";
        double r = std::round(static_cast<double>(value));
        if (r == 0.0) r = 0.0;  // no "-0" for a tiny negative amount
        std::snprintf(buf, sizeof buf, "%.0f", r);
    }
    return buf;
}

}  // namespace vt
