#include "app/app.h"

#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "game/menu/Localization.h"
#include "game/shared/profile.h"

namespace vt::app {

// --lang and --role are stored exactly as the menu's language and role
// buttons store them, so the game that follows cannot tell the difference.
void ApplyStoredOptions(Engine& engine, const Options& o) {
    Prefs& prefs = Prefs::Of(engine);
    if (o.lang) {
        const LanguageType t = *o.lang == "zh"   ? LanguageType::Chinese
                               : *o.lang == "ar" ? LanguageType::Arabic
                               : *o.lang == "hi" ? LanguageType::Hindi
                                                 : LanguageType::English;
        prefs.SetString(profile::kLanguageType, Localization::StoredName(t));
        if (Localization::instance) {
            Localization::instance->thisLanguageType = t;
            Localization::instance->LanguageSwitch();
        }
    }
    // With --simulate the role is each match's own choice.
    if (o.mode == RunMode::Simulate) return;
    if (o.role) {
        const bool seeker = *o.role == "seeker" || (*o.role == "random" && engine.random().Range(0, 2) == 0);
        prefs.SetString(profile::kPlayerIdentity, seeker ? profile::kSeeker : profile::kHider);
        return;
    }
    // No role asked for: the role the player last chose stays (only the role
    // buttons change it); a missing or unreadable one becomes seeker.
    const std::string stored = prefs.GetString(profile::kPlayerIdentity);
    const bool valid = stored == profile::kSeeker || stored == profile::kHider;
    if (!valid) prefs.SetString(profile::kPlayerIdentity, profile::kSeeker);
}

}  // namespace vt::app
