#include "game/menu/MainUIState.h"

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
    if (instance == this) instance = nullptr;
}

void MainUIState::Start() {
    UpdateADUI();
    for (AdvertButton* b : AdvertButtons())
        if (Image* mark = b->adImg.get()) DoScale(mark->transform(), 1.2f, 0.5f).SetLoops(-1, LoopType::Yoyo);
    SetLocalization();
}

void MainUIState::Update() {
    // A fixed turn per frame, as the waiting marks always spun.
    for (AdvertButton* b : AdvertButtons())
        if (GameObject* w = b->waitImg.get(); w && w->activeInHierarchy()) {
            Transform& t = w->transform();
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
    // A stored name keeps the hint as it was; it is hidden behind the name anyway.
    if (Prefs::Of(e).GetString(profile::kPlayerName).empty())
        if (Text* t = nameInputPlaceholder.get()) t->SetText(PlaceholderText(e, lang));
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

void MainUIState::ADWait() {
    for (AdvertButton* b : AdvertButtons()) {
        if (Button* btn = b->button.get()) btn->interactable = false;
        if (Image* mark = b->adImg.get()) mark->color = Color(0.784f, 0.784f, 0.784f, 0.5f);
        if (GameObject* w = b->waitImg.get()) w->SetActive(true);
    }
}

std::array<MainUIState::AdvertButton*, 4> MainUIState::AdvertButtons() {
    return {&randomBuffWatchBtn, &addWatchBtn, &noEnoughWatchBtn, &ADBuyBtn};
}

}  // namespace vt
