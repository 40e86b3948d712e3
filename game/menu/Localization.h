#pragma once
// The current language. One instance lives for the whole run of an engine
// (the first one created; a scene's own copy meets the survivor and destroys itself),
// reads the stored choice when it starts and stores every change.

#include <string>

#include "engine/core/object.h"
#include "engine/core/per_engine.h"

namespace vt {

class Text;

class Localization : public Component {
public:
    enum class LanguageType { Chinese = 0, English = 1, Arabic = 2, Hindi = 3 };

    static PerEngine<Localization> instance;  // the current engine's
    LanguageType thisLanguageType = LanguageType::English;
    Ref<Text> transtionText;   // title on the transition screen
    Ref<GameObject> logoZh, logoEn, logoAr, logoHi;

    void Awake() override;
    void OnDestroy() override;

    // Refreshes the title and stores the current language.
    void LanguageSwitch();
    // Refreshes the title text.
    void UpdateLocalization();
    // Reads the stored language ("languageType"); English when absent.
    void JudgeLanguageType();

    // The language of the live instance, English when there is none
    // (a scene built without one, a unit test).
    static LanguageType Current();
    // The stored text's language: "zh" and "Chinese" Chinese, "ar" and
    // "Arabic" Arabic, "Hindi" Hindi, anything else English.
    static LanguageType Parse(const std::string& stored);
    // The name stored for a language ("Chinese", "English", ...).
    static const char* StoredName(LanguageType t);
};

using LanguageType = Localization::LanguageType;

}  // namespace vt
