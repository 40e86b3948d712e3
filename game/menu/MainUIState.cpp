#include "game/menu/MainUIState.h"

#include "engine/prefs/prefs.h"
#include "engine/ui/ui.h"
#include "game/shared/profile.h"
#include "game/menu/Localization.h"
#include "game/menu/MenuOffers.h"

namespace vt {

MainUIState* MainUIState::instance = nullptr;

namespace {

const char* const kNoThanks[4] = {"不用，谢谢", "NO,THANKS", "لا شكرا", "नहीं, धन्यवाद"};

void Set(const Ref<Text>& t, const char* const (&texts)[4], int lang) {
    if (Text* text = t.get()) text->SetText(texts[lang]);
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
    const int lang = static_cast<int>(Localization::Current());
    for (Caption& c : captions)
        if (Text* t = c.text.get()) t->SetText(c.byLanguage[static_cast<size_t>(lang)]);
    static const char* const kRandomBuff[4] = {
        "是否要观看视频，获取随机buff开始游戏？", "Would you want to watch an video and start with random buff?",
        "مشاهدة إعلان لتبدأ برتقالي عشوائي؟",
        "क्या आप एक वीडियो देखना चाहते हैं और यादृच्छिक शौकीन के साथ शुरुआत करना चाहते हैं?"};
    static const char* const kAdd[4] = {"是否要观看视频，获取500个金币？",
                                        "Would you want to watch an video and get 500 coins?",
                                        "مشاهدة إعلان للحصول على 500 قطعة نقدية؟",
                                        "क्या आप एक वीडियो देखना चाहेंगे और 500 सिक्के प्राप्त करना चाहेंगे?"};
    static const char* const kNoEnough[4] = {
        "你的金币不够了，是否要观看视频，获取500个金币？",
        "You have no enough goal coins,would you want watch an video and get 500 coins",
        "مشاهدة إعلان للحصول على 500 قطعة نقدية؟",
        "आपके पास पर्याप्त गोल सिक्के नहीं हैं, क्या आप एक वीडियो देखना चाहते हैं और 500 सिक्के प्राप्त करना चाहते हैं?"};
    Set(randomBuffText, kRandomBuff, lang);
    Set(noBuffText, kNoThanks, lang);
    Set(addText, kAdd, lang);
    Set(noAddText, kNoThanks, lang);
    Set(noEnoughText, kNoEnough, lang);
    Set(noEnoughCloseText, kNoThanks, lang);
    // A stored name keeps the hint as it was; it is hidden behind the name anyway.
    if (Prefs::Of(engine()).GetString(profile::kPlayerName).empty())
        if (Text* t = nameInputPlaceholder.get()) t->SetText(PlaceholderText(lang));
}

std::string MainUIState::PlaceholderText(int language) {
    static const char* const kHint[4] = {"输入你的名字", "Enter your name", "أدخل أسمك", "अपना नाम दर्ज करें"};
    return kHint[language >= 0 && language < 4 ? language : 1];
}

void MainUIState::UpdateADUI() {
    if (menu_offers::RewardIsLoaded(engine())) ADLoaded();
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
