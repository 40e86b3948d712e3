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
#include "game/ads/AdsManager.h"
#include "game/menu/PlayerName.h"
#include "game/menu/Shop.h"
#include "game/loading/SceneLoader.h"
#include "game/menu/TextTable.h"
#include "game/props/StartBuff.h"

namespace vt {

bool MainMenu::isVibrationOff = false;

namespace {

// A missing object, or one without children, is skipped, so a button without a selection mark does
// no harm.
void SetChild0Active(const Ref<GameObject>& o, bool on) {
    if (GameObject* g = o.get(); g && g->transform().childCount() > 0) g->transform().GetChild(0)->gameObject().SetActive(on);
}

TextAnchor MirroredAnchor(TextAnchor a) {
    switch (a) {
        case TextAnchor::UpperLeft: return TextAnchor::UpperRight;
        case TextAnchor::UpperRight: return TextAnchor::UpperLeft;
        case TextAnchor::MiddleLeft: return TextAnchor::MiddleRight;
        case TextAnchor::MiddleRight: return TextAnchor::MiddleLeft;
        case TextAnchor::LowerLeft: return TextAnchor::LowerRight;
        case TextAnchor::LowerRight: return TextAnchor::LowerLeft;
        default: return a;
    }
}

// Mirrors every rectangle below t about its parent's vertical middle: anchors,
// pivots and positions; texts swap their side, arrows their direction. Twice
// is the layout as built.
void MirrorTree(Transform& t, const GameObject* skip) {
    for (int i = 0; i < t.childCount(); ++i) {
        Transform& c = *t.GetChild(i);
        GameObject& o = c.gameObject();
        if (&o == skip) continue;
        if (auto* r = o.GetComponent<RectTransform>()) {
            const Vec2 at = r->anchoredPosition();
            const Vec2 min = r->anchorMin, max = r->anchorMax, pivot = r->pivot;
            r->anchorMin = Vec2(1.f - max.x, min.y);
            r->anchorMax = Vec2(1.f - min.x, max.y);
            r->pivot = Vec2(1.f - pivot.x, pivot.y);
            r->SetAnchoredPosition(Vec2(-at.x, at.y));
        }
        if (auto* text = o.GetComponent<Text>()) text->alignment = MirroredAnchor(text->alignment);
        if (auto* img = o.GetComponent<Image>()) {
            if (img->icon == "arrow_left") img->icon = "arrow_right";
            else if (img->icon == "arrow_right") img->icon = "arrow_left";
            if (img->fillMethod == Image::FillMethod::Horizontal) img->fillOrigin = 1 - img->fillOrigin;
        }
        MirrorTree(c, skip);
    }
}

}  // namespace

void MainMenu::Awake() {
    // The audio object is made once per run, by the menu or the first level,
    // whichever comes first; a second visit finds it alive.
    Engine& e = engine();
    // The name is both the test and the label: the new object must be given the name searched for
    // here, or the next visit would make a second one. Doing this in Awake lets Start find the
    // object by that name.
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
    ApplyReadingDirection();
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
    shopOpen_ = false;
    SlideShop(1.5f, /*instant=*/true);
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
    ShowNameHint();
    Input* in = Input::Of(engine());
    if (!in || !in->backPressed()) return;
    // The advert over the menu owns the back key until it closes.
    if (AdsManager::Busy(engine())) return;
    if (!CloseTopPanel()) ShowQuitPanel();
}

bool MainMenu::CloseTopPanel() {
    if (quitOpen_) {
        QuitNoBtnOnclick();
        return true;
    }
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

// ------------------------------------------------------------ quitting

void MainMenu::ShowQuitPanel() {
    if (!quitPanel) {
        engine().Quit();  // a scene without the question: nothing to ask with
        return;
    }
    ShowDimmer();
    if (GameObject* p = quitPanel.get()) DoScale(p->transform(), 1.f, 0.3f).SetEase(Ease::OutBack);
    quitOpen_ = true;
}

// The store is already on disk: quitting from the menu loses nothing.
void MainMenu::QuitYesBtnOnclick() {
    Click();
    engine().Quit();
}

void MainMenu::QuitNoBtnOnclick() {
    Click();
    FadeDimmerOut(/*byInvoke=*/false);
    if (GameObject* p = quitPanel.get()) DoScale(p->transform(), 0.f, 0.25f).SetEase(Ease::InBack);
    quitOpen_ = false;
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
    // Range(0, 2) yields 0 or 1, so each role has an even chance. The result is stored just as if
    // its own button had been pressed.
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
    AdsManager::Request(engine(), RewardADType::randomBuffStart);
    if (MainUIState* ui = MainUIState::instance) ui->UpdateADUI();
}

// The buff is granted before the level load is requested. Without a camera or a StartBuff on it,
// the level still starts, just with no buff.
void MainMenu::RandomBuff() {
    if (GameObject* cam = mainCamera.get())
        if (auto* buff = cam->GetComponent<StartBuff>()) buff->PlayerGetBuff();
    EnterRandomLevel();
}

void MainMenu::NoBuffBtnOnclick() {
    Click();
    EnterRandomLevel();
}

// Closes the panel without starting a level. The role stored by the earlier button stays stored
// until another role is chosen.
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
    // Written back only when cleaning changed something, and without notifying, so the handler
    // does not call itself again.
    if (clean != field->text()) field->SetTextWithoutNotify(clean);
    // The field shows the cleaned text while the preference gets the sanitized form of it, so the
    // two can differ. An empty result is stored as well, and the hint is then refreshed in the
    // current language.
    const std::string name = player_name::Sanitize(clean);
    Prefs::Of(engine()).SetString(profile::kPlayerName, name);
    if (name.empty())
        if (Text* hint = exName.get()) hint->SetText(MainUIState::PlaceholderText(engine(), Localization::Current()));
}

// The caret of an empty field stands where the hint is drawn: the hint
// gives way while the field is being typed in.
void MainMenu::ShowNameHint() {
    Text* hint = exName.get();
    InputField* field = inputName.get();
    if (!hint || !field) return;
    hint->SetAlpha(field->isFocused() ? 0.f : 1.f);
}

// ------------------------------------------------------------ settings

void MainMenu::ShowDimmer() {
    GameObject* bg = settingBG.get();
    if (!bg) return;
    // A panel opened during another's closing fade keeps the dimmer and its input block.
    CancelInvoke(&MainMenu::HideSettingBG);
    // Ends a fade still running, so that two fades do not pull the same image towards different
    // values.
    dimmerFade_.Kill();
    bg->SetActive(true);
    if (auto* img = bg->GetComponent<Image>()) dimmerFade_ = DoFade(*img, 0.5f, 0.5f);
}

// Fades the dimmer out and then deactivates it, in one of two ways. With byInvoke a timer of the
// same 0.25 seconds as the fade calls HideSettingBG, even if there is no Image. Otherwise the end
// of the fade hides it, and without an Image it is hidden at once.
void MainMenu::FadeDimmerOut(bool byInvoke) {
    GameObject* bg = settingBG.get();
    if (!bg) return;
    dimmerFade_.Kill();
    auto* img = bg->GetComponent<Image>();
    if (byInvoke) {
        if (img) dimmerFade_ = DoFade(*img, 0.f, 0.25f);
        Invoke(&MainMenu::HideSettingBG, 0.25f);
    } else if (img) {
        // The callback holds its own copy of the reference rather than the menu, and checks it
        // again when the fade ends.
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
    // Stored before the audio object is called, because MusicMuteSwitch reads the preference and
    // not this flag.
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
    // Stored before the cue plays: PlaySwitchAudio vibrates according to the stored value, so
    // switching vibration on is felt at once and switching it off is not.
    Prefs::Of(engine()).SetInt(profile::kIsVibrationOff, isVibrationOff ? 1 : 0);
    UpdateSwitchState();
    if (AudioManage* a = audioManage.get()) a->PlaySwitchAudio();
}

void MainMenu::RandomMusic() {
    if (AudioManage* a = audioManage.get()) a->PlayRandomBGM();
}

void MainMenu::SwitchStateInitialize() {
    Prefs& prefs = Prefs::Of(engine());
    // Only a stored 1 means muted or off; other values leave the feature on.
    isMusicMute = prefs.GetInt(profile::kIsMusicMute) == 1;
    isAudioMute = prefs.GetInt(profile::kIsAudioMute) == 1;
    isVibrationOff = prefs.GetInt(profile::kIsVibrationOff) == 1;
}

void MainMenu::UpdateSwitchState() {
    // isOn is the reverse of the mute flags passed in below. With isMusicMute true, isOn is false,
    // so the switch shows SwitchImg[0] and musicOff replaces musicOn.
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
    ApplyReadingDirection();
    if (GameObject* list = languageBtnContentTrans.get()) DoScale(list->transform(), Vec3(1, 0, 1), 0.2f);
    languagesOpen_ = false;
}

void MainMenu::UpdateLanguageBtn() {
    const LanguageType lang = Localization::Current();
    if (Text* t = languageImg.get()) t->SetText(std::string(TextTable::Of(engine()).Get(TextId::LanguageName, lang)));
    if (MainUIState* ui = MainUIState::instance) {
        ui->FitScript(languageImg);
        // Each list button's name (child 1) is in its own script.
        for (const Ref<GameObject>* b : {&ChineseBtn, &EnglishBtn, &ArabicBtn, &HindiBtn})
            if (GameObject* o = b->get(); o && o->transform().childCount() > 1)
                if (auto* name = o->transform().GetChild(1)->gameObject().GetComponent<Text>()) ui->FitScript(name->ref<Text>());
    }
    SetChild0Active(ChineseBtn, lang == LanguageType::Chinese);
    SetChild0Active(EnglishBtn, lang == LanguageType::English);
    SetChild0Active(ArabicBtn, lang == LanguageType::Arabic);
    SetChild0Active(HindiBtn, lang == LanguageType::Hindi);
}

// Keys walk the controls in the language's reading order, and the screens
// are laid out in it.
void MainMenu::ApplyReadingDirection() {
    const bool rtl = Localization::Current() == LanguageType::Arabic;
    UiModule::Of(engine()).readingRightToLeft = rtl;
    if (rtl != mirrored_) MirrorLayout();
}

// A right-to-left phone layout is the left-to-right one in a mirror: the
// role buttons on the left, the stage on the right, the skin row starting
// at the right with its arrows turned, the coin badge at the left. The
// drifting decoration keeps its own way.
void MainMenu::MirrorLayout() {
    mirrored_ = !mirrored_;
    MirrorTree(transform(), ambient.get());
    placedForWidth_ = placedForHeight_ = 0;  // the stage crosses to the other side
    PlaceStage();
}

// ------------------------------------------------------------ shop

void MainMenu::ShopButtonOnclick() {
    Click();
    shopOpen_ = true;
    SlideShop(0.5f, false);
}

void MainMenu::ShopCloseButtonOnclick() {
    Click();
    shopOpen_ = false;
    SlideShop(1.5f, false);
}

// The stage changes figures only once the shop has arrived or gone: the
// walking figure stays until the window is over it, the dancing one until
// the shop is off the screen.
void MainMenu::SlideEnded() {
    SetActiveOf(shopWindowCover, false);
    ShowOnStage(shopOpen_);
}

void MainMenu::ShowOnStage(bool shop) {
    SetActiveOf(menuDisplay, !shop);
    SetActiveOf(shopPreview, shop);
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
    const float across = mirrored_ ? 1.f - stageScreenX : stageScreenX;
    const Vec3 dir = cam->ScreenPointToRay(Vec2(across * map.width, onScreen.y), &origin);
    if (std::abs(dir.z) < 1e-4f) return;
    const float t = (at.z - origin.z) / dir.z;
    if (t <= 0.f) return;
    root->transform().SetPosition(Vec3(origin.x + dir.x * t, at.y, at.z));
}

// Moves the shop to screenX screen widths across (from the reading side), mid-height.
void MainMenu::SlideShop(float screenX, bool instant) {
    GameObject* shop = shopBGPanel.get();
    if (!shop) return;
    UiModule& ui = UiModule::Of(engine());
    // Right to left, the shop comes in from the left.
    const float across = mirrored_ ? 1.f - screenX : screenX;
    const Vec2 target(across * static_cast<float>(ui.screenWidth()), 0.5f * static_cast<float>(ui.screenHeight()));
    shopSlide_.Kill();  // a slide turned back midway must not change the stage over
    auto* rect = shop->GetComponent<RectTransform>();
    if (instant || !rect) {
        const Vec3 p = shop->transform().position();
        shop->transform().SetPosition(Vec3(target.x, target.y, p.z));
        SlideEnded();
        return;
    }
    SetActiveOf(shopWindowCover, true);
    shopSlide_ = DoScreenMove(*rect, target, 0.5f).OnComplete([w = ref<MainMenu>()] {
        if (MainMenu* m = w.get()) m->SlideEnded();
    });
}

void MainMenu::Click() {
    if (AudioManage* a = audioManage.get()) a->PlayClickAudio();
}

}  // namespace vt
