#include "game/menu/MainMenu.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/shared/RefSteps.h"
#include "game/shared/profile.h"
#include "game/menu/AudioManage.h"
#include "game/menu/Localization.h"
#include "game/menu/MainUIState.h"
#include "game/menu/MenuOffers.h"
#include "game/menu/PlayerName.h"
#include "game/menu/Shop.h"
#include "game/loading/SceneLoader.h"
#include "game/menu/TextTable.h"
#include "game/props/StartBuff.h"

namespace vt {

bool MainMenu::isVibrationOff = false;

namespace {

void SetChild0Active(const Ref<GameObject>& o, bool on) {
    if (GameObject* g = o.get(); g && g->transform().childCount() > 0) g->transform().GetChild(0)->gameObject().SetActive(on);
}

}  // namespace

void MainMenu::Awake() {
    // The audio object is made once per run, by the menu or the first level,
    // whichever comes first; a second visit finds it alive.
    Engine& e = engine();
    if (!e.Find(profile::kAudioManage) && e.HasPrefab(AudioManagePath)) {
        GameObject* audio = e.Instantiate(AudioManagePath);
        audio->SetName(profile::kAudioManage);
        e.DontDestroyOnLoad(audio);
    }
}

void MainMenu::Start() {
    Engine& e = engine();
    e.time().SetTimeScale(1.f);
    if (MainUIState* ui = MainUIState::instance) ui->SetLocalization();
    UpdateLanguageBtn();
    const std::string stored = player_name::Sanitize(Prefs::Of(e).GetString(profile::kPlayerName));
    if (Text* hint = exName.get()) hint->SetText(MainUIState::PlaceholderText(e, Localization::Current()));
    if (InputField* field = inputName.get()) {
        // No cut in the field itself: EditPlayerName cleans first and cuts what is left.
        field->characterLimit = 0;
        field->SetTextWithoutNotify(stored);
        field->onValueChanged.AddListener([this](const std::string&) { EditPlayerName(); });
    }
    if (!audioManage)
        if (GameObject* a = e.Find(profile::kAudioManage))
            if (auto* am = a->GetComponent<AudioManage>()) audioManage = am->ref<AudioManage>();
    PlaceStage();
    SlideShop(1.5f, /*instant=*/true);
    shopOpen_ = false;
    ShowOnStage();
    SwitchStateInitialize();
    UpdateSwitchState();
    if (GameObject* b = hideButton.get()) DoScale(b->transform(), 1.1f, 0.5f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
    if (GameObject* b = seekButton.get()) DoScale(b->transform(), 1.f, 0.5f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
    if (AudioManage* a = audioManage.get()) {
        a->StopBGM();
        a->PlayRandomBGM();
    }
}

void MainMenu::Update() {
    PlaceStage();
    Input* in = Input::Of(engine());
    if (!in || !in->backPressed()) return;
    // The store is already on disk: quitting from the bare menu loses nothing.
    if (!CloseTopPanel()) engine().Quit();
}

bool MainMenu::CloseTopPanel() {
    if (languagesOpen_) {
        if (GameObject* list = languageBtnContentTrans.get()) DoScale(list->transform(), Vec3(1, 0, 1), 0.2f);
        languagesOpen_ = false;
        return true;
    }
    if (buffOpen_) {
        RandomBuffBackBtnOnclick();
        return true;
    }
    if (settingOpen_) {
        SettingCloceButtonOnclick();
        return true;
    }
    if (shopOpen_) {
        Shop* shop = nullptr;
        if (GameObject* s = engine().Find(profile::kShopContent)) shop = s->GetComponent<Shop>();
        if (!shop || !shop->CloseTopPanel()) ShopCloseButtonOnclick();
        return true;
    }
    return false;
}

// ------------------------------------------------------------ role

void MainMenu::StoreRole(const char* role) { Prefs::Of(engine()).SetString(profile::kPlayerIdentity, role); }

void MainMenu::SeekBtnOnclick() {
    Click();
    StoreRole(profile::kSeeker);
    ShowRandomBuffPanel();
}

void MainMenu::HideBtnOnclick() {
    Click();
    StoreRole(profile::kHider);
    ShowRandomBuffPanel();
}

void MainMenu::RandomBtnOnclick() {
    Click();
    StoreRole(engine().random().Range(0, 2) == 0 ? profile::kSeeker : profile::kHider);
    ShowRandomBuffPanel();
}

// ------------------------------------------------------------ starting buff

void MainMenu::ShowRandomBuffPanel() {
    ShowDimmer();
    if (GameObject* p = randomBuffPanel.get()) DoScale(p->transform(), 1.f, 0.5f).SetEase(Ease::OutBack);
    buffOpen_ = true;
}

void MainMenu::RandomBuffBtnOnclick() {
    Click();
    menu_offers::ShowRewardedAd(engine(), RewardADType::randomBuffStart);
    if (MainUIState* ui = MainUIState::instance) ui->UpdateADUI();
}

void MainMenu::RandomBuff() {
    if (GameObject* cam = mainCamera.get())
        if (auto* buff = cam->GetComponent<StartBuff>()) buff->PlayerGetBuff();
    EnterRandomLevel();
}

void MainMenu::NoBuffBtnOnclick() {
    Click();
    EnterRandomLevel();
}

void MainMenu::RandomBuffBackBtnOnclick() {
    FadeDimmerOut(/*byInvoke=*/false);
    if (GameObject* p = randomBuffPanel.get()) DoScale(p->transform(), 0.f, 0.25f).SetEase(Ease::InBack);
    buffOpen_ = false;
}

std::string MainMenu::DrawLevel(Engine& e) {
    return profile::LevelSceneName(e.random().Range(1, profile::kPlayingLevelCount + 1));
}

void MainMenu::EnterRandomLevel() {
    Engine& e = engine();
    const std::string name = DrawLevel(e);
    // Through the loader and its transition; a build without the loader switches at once.
    if (SceneLoader* loader = SceneLoader::Of(e)) loader->LoadScene(name);
    else e.LoadSceneAsync(name);
}

// ------------------------------------------------------------ name

void MainMenu::EditPlayerName() {
    InputField* field = inputName.get();
    if (!field) return;
    // Pasted text can carry what a name must not; the field keeps only what may be stored.
    const std::string clean = player_name::Clean(field->text());
    if (clean != field->text()) field->SetTextWithoutNotify(clean);
    const std::string name = player_name::Sanitize(clean);
    Prefs::Of(engine()).SetString(profile::kPlayerName, name);
    if (name.empty())
        if (Text* hint = exName.get()) hint->SetText(MainUIState::PlaceholderText(engine(), Localization::Current()));
}

// ------------------------------------------------------------ settings

void MainMenu::ShowDimmer() {
    GameObject* bg = settingBG.get();
    if (!bg) return;
    // A panel opened during another's closing fade keeps the dimmer and its input block.
    CancelInvoke(&MainMenu::HideSettingBG);
    dimmerFade_.Kill();
    bg->SetActive(true);
    if (auto* img = bg->GetComponent<Image>()) dimmerFade_ = DoFade(*img, 0.5f, 0.5f);
}

void MainMenu::FadeDimmerOut(bool byInvoke) {
    GameObject* bg = settingBG.get();
    if (!bg) return;
    dimmerFade_.Kill();
    auto* img = bg->GetComponent<Image>();
    if (byInvoke) {
        if (img) dimmerFade_ = DoFade(*img, 0.f, 0.25f);
        Invoke(&MainMenu::HideSettingBG, 0.25f);
    } else if (img) {
        dimmerFade_ = DoFade(*img, 0.f, 0.25f).OnComplete([w = settingBG] {
            if (GameObject* o = w.get()) o->SetActive(false);
        });
    } else {
        bg->SetActive(false);
    }
}

void MainMenu::SettingButtonOnclick() {
    Click();
    UpdateSwitchState();
    ShowDimmer();
    if (GameObject* p = settingPanel.get()) DoScale(p->transform(), 1.f, 0.5f).SetEase(Ease::OutBack);
    settingOpen_ = true;
}

void MainMenu::SettingCloceButtonOnclick() {
    Click();
    FadeDimmerOut(/*byInvoke=*/true);
    if (GameObject* p = settingPanel.get()) DoScale(p->transform(), 0.f, 0.25f).SetEase(Ease::InBack);
    settingOpen_ = false;
}

void MainMenu::HideSettingBG() { SetActiveOf(settingBG, false); }

void MainMenu::MusicSwitchButton() {
    isMusicMute = !isMusicMute;
    Prefs::Of(engine()).SetInt(profile::kIsMusicMute, isMusicMute ? 1 : 0);
    UpdateSwitchState();
    if (AudioManage* a = audioManage.get()) {
        a->PlaySwitchAudio();
        a->MusicMuteSwitch();
    }
}

void MainMenu::AudioSwitchButton() {
    isAudioMute = !isAudioMute;
    Prefs::Of(engine()).SetInt(profile::kIsAudioMute, isAudioMute ? 1 : 0);
    UpdateSwitchState();
    if (AudioManage* a = audioManage.get()) {
        a->PlaySwitchAudio();
        a->AudioMuteSwitch();
    }
}

void MainMenu::VibrationSwitchButton() {
    isVibrationOff = !isVibrationOff;
    Prefs::Of(engine()).SetInt(profile::kIsVibrationOff, isVibrationOff ? 1 : 0);
    UpdateSwitchState();
    if (AudioManage* a = audioManage.get()) a->PlaySwitchAudio();
}

void MainMenu::RandomMusic() {
    if (AudioManage* a = audioManage.get()) a->PlayRandomBGM();
}

void MainMenu::SwitchStateInitialize() {
    Prefs& prefs = Prefs::Of(engine());
    isMusicMute = prefs.GetInt(profile::kIsMusicMute) == 1;
    isAudioMute = prefs.GetInt(profile::kIsAudioMute) == 1;
    isVibrationOff = prefs.GetInt(profile::kIsVibrationOff) == 1;
}

void MainMenu::UpdateSwitchState() {
    auto show = [this](const Ref<Image>& sw, const Ref<GameObject>& on, const Ref<GameObject>& off, bool isOn) {
        if (Image* img = sw.get()) img->texture = SwitchImg[isOn ? 1 : 0];
        SetActiveOf(on, isOn);
        SetActiveOf(off, !isOn);
    };
    show(musicSwitch, musicOn, musicOff, !isMusicMute);
    show(audioSwitch, audioOn, audioOff, !isAudioMute);
    show(vibrationSwitch, vibrationOn, vibrationOff, !isVibrationOff);
}

// ------------------------------------------------------------ language

void MainMenu::LanguageBtnOnclick() {
    Click();
    if (GameObject* list = languageBtnContentTrans.get()) DoScale(list->transform(), 1.f, 0.2f);
    languagesOpen_ = true;
}

void MainMenu::ChineseBtnOnclick() { ChooseLanguage(LanguageType::Chinese); }
void MainMenu::EnglishBtnOnclick() { ChooseLanguage(LanguageType::English); }
void MainMenu::ArabicBtnOnclick() { ChooseLanguage(LanguageType::Arabic); }
void MainMenu::HindiBtnOnclick() { ChooseLanguage(LanguageType::Hindi); }

void MainMenu::ChooseLanguage(LanguageType language) {
    Click();
    if (Localization* l = Localization::instance) {
        l->thisLanguageType = language;
        l->LanguageSwitch();
    } else {
        Prefs::Of(engine()).SetString(profile::kLanguageType, Localization::StoredName(language));
    }
    if (MainUIState* ui = MainUIState::instance) ui->SetLocalization();
    UpdateSwitchState();
    UpdateLanguageBtn();
    if (GameObject* list = languageBtnContentTrans.get()) DoScale(list->transform(), Vec3(1, 0, 1), 0.2f);
    languagesOpen_ = false;
}

void MainMenu::UpdateLanguageBtn() {
    const LanguageType lang = Localization::Current();
    if (Text* t = languageImg.get()) t->SetText(std::string(TextTable::Of(engine()).Get(TextId::LanguageName, lang)));
    SetChild0Active(ChineseBtn, lang == LanguageType::Chinese);
    SetChild0Active(EnglishBtn, lang == LanguageType::English);
    SetChild0Active(ArabicBtn, lang == LanguageType::Arabic);
    SetChild0Active(HindiBtn, lang == LanguageType::Hindi);
}

// ------------------------------------------------------------ shop

void MainMenu::ShopButtonOnclick() {
    Click();
    SlideShop(0.5f, false);
    shopOpen_ = true;
    ShowOnStage();
}

void MainMenu::ShopCloseButtonOnclick() {
    Click();
    SlideShop(1.5f, false);
    shopOpen_ = false;
    ShowOnStage();
}

void MainMenu::ShowOnStage() {
    SetActiveOf(menuDisplay, !shopOpen_);
    SetActiveOf(shopPreview, shopOpen_);
    // The drifting clouds and bubbles lie over the 3-D view: through the
    // shop's window they would float across the dancing preview.
    SetActiveOf(ambient, !shopOpen_);
}

// Slides the stage along its row so that it stands at stageScreenX of the
// screen's width; only when the screen's size has changed.
void MainMenu::PlaceStage() {
    GameObject* root = stage.get();
    const Camera* cam = Camera::Main(engine());
    if (!root || !cam) return;
    // The camera's own target size: the one its screen points are measured in.
    const Camera::ScreenMapping map = cam->screenMapping();
    const int w = static_cast<int>(map.width), h = static_cast<int>(map.height);
    if (w <= 0 || h <= 0 || (w == placedForWidth_ && h == placedForHeight_)) return;
    placedForWidth_ = w;
    placedForHeight_ = h;
    const Vec3 at = root->transform().position();
    const Vec3 onScreen = cam->WorldToScreenPoint(at);
    Vec3 origin;
    const Vec3 dir = cam->ScreenPointToRay(Vec2(stageScreenX * map.width, onScreen.y), &origin);
    if (std::abs(dir.z) < 1e-4f) return;
    const float t = (at.z - origin.z) / dir.z;
    if (t <= 0.f) return;
    root->transform().SetPosition(Vec3(origin.x + dir.x * t, at.y, at.z));
}

// Moves the shop to screenX screen widths across, mid-height.
void MainMenu::SlideShop(float screenX, bool instant) {
    GameObject* shop = shopBGPanel.get();
    if (!shop) return;
    UiModule& ui = UiModule::Of(engine());
    const Vec2 target(screenX * static_cast<float>(ui.screenWidth()), 0.5f * static_cast<float>(ui.screenHeight()));
    if (instant) {
        const Vec3 p = shop->transform().position();
        shop->transform().SetPosition(Vec3(target.x, target.y, p.z));
    } else if (auto* rect = shop->GetComponent<RectTransform>()) {
        DoScreenMove(*rect, target, 0.5f);
    }
}

void MainMenu::Click() {
    if (AudioManage* a = audioManage.get()) a->PlayClickAudio();
}

}  // namespace vt
