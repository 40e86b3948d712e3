#include "game/menu/MainUIState.h"

#include <algorithm>
#include <cmath>

#include "engine/prefs/prefs.h"
#include "engine/ui/ui.h"
#include "game/shared/profile.h"
#include "game/menu/Localization.h"
#include "game/ads/AdsManager.h"

namespace vt {

MainUIState* MainUIState::instance = nullptr;

namespace {

void Set(Engine& e, const Ref<Text>& t, TextId id, LanguageType lang) {
    if (Text* text = t.get()) text->SetText(std::string(TextTable::Of(e).Get(id, lang)));
}

}  // namespace

void MainUIState::Awake() { instance = this; }

void MainUIState::OnDestroy() {
    // Clears the pointer only if it still refers to this object, so a newer one that has already
    // taken over stays registered.
    if (instance == this) instance = nullptr;
}

void MainUIState::Start() {
    UpdateADUI();
    // The pulse is started once and loops on its own; later state changes only recolour the mark.
    for (AdvertButton* b : AdvertButtons())
        if (Image* mark = b->adImg.get()) DoScale(mark->transform(), 1.2f, 0.5f).SetLoops(-1, LoopType::Yoyo);
    SetLocalization();
}

void MainUIState::Update() {
    // A fixed turn per frame, as the waiting marks always spun.
    for (AdvertButton* b : AdvertButtons())
        if (GameObject* w = b->waitImg.get(); w && w->activeInHierarchy()) {
            Transform& t = w->transform();
            // At 5 degrees a frame, a full turn takes 72 frames. Marks that are not showing are
            // skipped.
            t.SetLocalEulerAngles(t.localEulerAngles() + Vec3(0, 0, -5.f));
        }
}

void MainUIState::SetLocalization() {
    Engine& e = engine();
    const LanguageType lang = Localization::Current();
    for (Caption& c : captions) Set(e, c.text, c.id, lang);
    Set(e, randomBuffText, TextId::MenuRandomBuffOffer, lang);
    Set(e, noBuffText, TextId::MenuNoThanks, lang);
    Set(e, addText, TextId::MenuAddCoinsOffer, lang);
    Set(e, noAddText, TextId::MenuNoThanks, lang);
    Set(e, noEnoughText, TextId::MenuNotEnoughCoins, lang);
    Set(e, noEnoughCloseText, TextId::MenuNoThanks, lang);
    for (Caption& c : captions) FitScript(c.text);
    for (const Ref<Text>* t : {&randomBuffText, &noBuffText, &addText, &noAddText, &noEnoughText, &noEnoughCloseText,
                               &nameInputPlaceholder})
        FitScript(*t);
    // A stored name keeps the hint as it was; it is hidden behind the name anyway.
    if (Prefs::Of(e).GetString(profile::kPlayerName).empty())
        if (Text* t = nameInputPlaceholder.get()) t->SetText(PlaceholderText(e, lang));
}

// Arabic letters, U+0600 to U+06FF: their UTF-8 lead bytes are 0xD8 to 0xDB.
static bool HasArabicLetters(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b >= 0xD8 && b <= 0xDB;
    });
}

// By the letters, not the language: the title and the cooldown tip stay
// Latin in Arabic, and the language list names Arabic in every language.
void MainUIState::FitScript(const Ref<Text>& ref) {
    Text* t = ref.get();
    if (!t) return;
    auto* rect = t->GetComponent<RectTransform>();
    auto it = std::find_if(looks_.begin(), looks_.end(), [t](const Look& l) { return l.text.get() == t; });
    if (it == looks_.end()) {
        looks_.push_back({ref, t->fontSize, t->bestFitMinSize, rect ? rect->sizeDelta.value() : Vec2(0), t->outline,
                          t->outlineWidth, t->outlineColor});
        it = looks_.end() - 1;
    }
    const Look& l = *it;
    const bool arabic = HasArabicLetters(t->text());
    const float k = arabic ? kArabicScale : 1.f;
    t->fontSize = static_cast<int>(std::lround(static_cast<float>(l.fontSize) * k));
    t->bestFitMinSize = static_cast<int>(std::lround(static_cast<float>(l.bestFitMinSize) * k));
    // The taller lines of the Arabic face need the height, or the fit shrinks them back.
    if (rect) rect->sizeDelta = Vec2(l.size.x, l.size.y * (arabic ? kArabicScale + 0.1f : 1.f));
    if (arabic && !l.outline) {
        t->outline = true;
        t->outlineColor = Color(1, 1, 1, 1);  // tinted by the text's colour as its letters are: the same colour
        t->outlineWidth = kArabicStroke;
    } else {
        t->outline = l.outline;
        t->outlineColor = l.outlineColor;
        t->outlineWidth = l.outlineWidth;
    }
}

std::string MainUIState::PlaceholderText(Engine& engine, LanguageType language) {
    return std::string(TextTable::Of(engine).Get(TextId::MenuNamePlaceholder, language));
}

void MainUIState::UpdateADUI() {
    if (AdsManager::IsLoaded(engine())) ADLoaded();
    else ADWait();
}

void MainUIState::ADLoaded() {
    for (AdvertButton* b : AdvertButtons()) {
        if (Button* btn = b->button.get()) btn->interactable = true;
        if (Image* mark = b->adImg.get()) mark->color = Color(1, 1, 1, 1);
        if (GameObject* w = b->waitImg.get()) w->SetActive(false);
    }
}

// The counterpart of ADLoaded: it sets the same three things the other way, so switching back and
// forth leaves nothing behind.
void MainUIState::ADWait() {
    for (AdvertButton* b : AdvertButtons()) {
        if (Button* btn = b->button.get()) btn->interactable = false;
        if (Image* mark = b->adImg.get()) mark->color = Color(0.784f, 0.784f, 0.784f, 0.5f);
        if (GameObject* w = b->waitImg.get()) w->SetActive(true);
    }
}

// Returns pointers to the members themselves, so changes made through them reach the real buttons.
// A new advert button must be added here to get the pulse, the spin and both states.
std::array<MainUIState::AdvertButton*, 4> MainUIState::AdvertButtons() {
    return {&randomBuffWatchBtn, &addWatchBtn, &noEnoughWatchBtn, &ADBuyBtn};
}

}  // namespace vt
