/*
 * Holds the chosen language for an engine and translates between the enum and the text kept in the
 * preferences. The first instance to wake registers itself, survives scene loads, reads the stored
 * choice and shows the matching logo. Other code reads the language through Current and changes it
 * by setting thisLanguageType and then calling LanguageSwitch.
 */
#include "game/menu/Localization.h"

#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/ui.h"
#include "game/menu/TextTable.h"
#include "game/shared/profile.h"

namespace vt {

PerEngine<Localization> Localization::instance;

void Localization::Awake() {
    Localization* survivor = instance.Of(engine());
    if (survivor && survivor != this) {
        // A scene that brings its own copy meets the one that survived.
        engine().Destroy(&gameObject());
    } else {
        instance.Set(engine(), this);
        engine().DontDestroyOnLoad(&gameObject());
        // The language must be read before the logo is chosen, since the switch below depends on
        // it. English needs no case of its own because logo already points at logoEn.
        JudgeLanguageType();
        Ref<GameObject>* logo = &logoEn;
        switch (thisLanguageType) {
            case LanguageType::Hindi: logo = &logoHi; break;
            case LanguageType::Arabic: logo = &logoAr; break;
            case LanguageType::Chinese: logo = &logoZh; break;
            case LanguageType::English: break;
        }
        if (GameObject* o = logo->get()) o->SetActive(true);
    }
    UpdateLocalization();
}

void Localization::OnDestroy() { instance.Clear(engine(), this); }

// Takes no argument: the caller sets thisLanguageType first, and that value is both shown and
// stored.
void Localization::LanguageSwitch() {
    UpdateLocalization();
    Prefs::Of(engine()).SetString(profile::kLanguageType, StoredName(thisLanguageType));
}

void Localization::UpdateLocalization() {
    if (Text* t = transtionText.get()) t->SetText(std::string(TextTable::Of(engine()).Get(TextId::GameTitle, thisLanguageType)));
}

void Localization::JudgeLanguageType() {
    Prefs& prefs = Prefs::Of(engine());
    thisLanguageType = prefs.HasKey(profile::kLanguageType) ? Parse(prefs.GetString(profile::kLanguageType))
                                                            : LanguageType::English;
}

Localization::LanguageType Localization::Current() {
    return instance ? instance->thisLanguageType : LanguageType::English;
}

// Accepts two short codes besides the names StoredName writes. An empty or unknown text falls
// through to English, which is also how "English" itself is read.
Localization::LanguageType Localization::Parse(const std::string& stored) {
    if (stored == "zh") return LanguageType::Chinese;
    if (stored == "ar") return LanguageType::Arabic;
    if (stored == "Chinese") return LanguageType::Chinese;
    if (stored == "Arabic") return LanguageType::Arabic;
    if (stored == "Hindi") return LanguageType::Hindi;
    return LanguageType::English;
}

// Each name returned here must be one that Parse maps back to the same language, or the choice
// would change at the next start.
const char* Localization::StoredName(LanguageType t) {
    switch (t) {
        case LanguageType::Chinese: return "Chinese";
        case LanguageType::Arabic: return "Arabic";
        case LanguageType::Hindi: return "Hindi";
        case LanguageType::English: break;
    }
    return "English";
}

}  // namespace vt
