/*
 * Switches the four advert offer buttons together between a ready and a waiting look and fills the
 * captions from the text table. Start sets both once; Update only spins the wait marks and never
 * polls the broker, so a later change shows only when UpdateADUI, ADLoaded or ADWait is called.
 */
#include "game/match/GameUIState.h"

#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "game/ads/AdsManager.h"
#include "game/menu/Localization.h"

namespace vt {

GameUIState* GameUIState::instance = nullptr;

void GameUIState::Awake() { instance = this; }

void GameUIState::OnDestroy() {
    // A level loaded over this one may have registered its own already.
    if (instance == this) instance = nullptr;
}

void GameUIState::Start() {
    UpdateADUI();
    SetLocalization();
    // Endless yoyo loops, so they are started once here; the looks change only the mark's tint,
    // not its scale.
    for (AdvertButton* b : AdvertButtons())
        if (Image* mark = b->adImg.get()) DoScale(mark->transform(), 1.2f, 0.5f).SetLoops(-1, LoopType::Yoyo);
}

void GameUIState::Update() {
    // A fixed turn per frame, as the waiting marks always spun.
    for (AdvertButton* b : AdvertButtons())
        if (GameObject* w = b->waitImg.get(); w && w->activeInHierarchy()) {
            // At 5 degrees a frame a full turn takes 72 frames, whatever the frame time.
            Transform& t = w->transform();
            t.SetLocalEulerAngles(t.localEulerAngles() + Vec3(0, 0, -5.f));
        }
}

void GameUIState::UpdateADUI() {
    if (AdsManager::IsLoaded(engine())) ADLoaded();
    else ADWait();
}

void GameUIState::ADLoaded() {
    ready_ = true;
    for (AdvertButton* b : AdvertButtons()) {
        // Each part is checked on its own, so a button lacking one still gets the rest.
        if (Button* btn = b->button.get()) btn->interactable = true;
        if (Image* mark = b->adImg.get()) mark->color = Color(1, 1, 1, 1);
        if (Text* t = b->textImg.get()) t->color = Color(1, 1, 1, 1);
        if (GameObject* w = b->waitImg.get()) w->SetActive(false);
    }
}

void GameUIState::ADWait() {
    ready_ = false;
    const Color grey(0.784f, 0.784f, 0.784f, 0.5f);
    for (AdvertButton* b : AdvertButtons()) {
        if (Button* btn = b->button.get()) btn->interactable = false;
        if (Image* mark = b->adImg.get()) mark->color = grey;
        if (Text* t = b->textImg.get()) t->color = grey;
        if (GameObject* w = b->waitImg.get()) w->SetActive(true);
    }
}

void GameUIState::SetLocalization() {
    const TextTable& table = TextTable::Of(engine());
    const LanguageType lang = Localization::Current();
    // Text is written once per call; after a language change this must run again.
    for (Caption& c : captions)
        if (Text* t = c.text.get()) t->SetText(std::string(table.Get(c.id, lang)));
}

// Points at this component's own members, so the pointers must not outlive it.
std::array<GameUIState::AdvertButton*, 4> GameUIState::AdvertButtons() {
    return {&winBonusBtn, &loseExtraTimeBtn, &rewardBonusBtn, &getBackBtn};
}

}  // namespace vt
