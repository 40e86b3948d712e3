#pragma once
// The main menu on "MainCanvas": the name entry, the seeker / hider /
// chance buttons (each stores "playerIdentity" and offers the starting
// buff before a random level), the settings panel with its music, sound and
// vibration switches, the language list, and the shop that slides in from
// the right. Escape closes the topmost panel; on the bare menu it asks
// whether to quit.

#include <array>
#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/tween/tween.h"
#include "game/menu/Localization.h"

namespace vt {

class Texture;
class Text;
class Image;
class InputField;
class AudioManage;

class MainMenu : public Component {
public:
    Ref<InputField> inputName;       // the name entry
    Ref<GameObject> settingBG;       // dimmer behind the settings and starting-buff panels (has an Image)
    Ref<GameObject> settingPanel;    // scales in from 0
    Ref<GameObject> shopBGPanel;     // slides in from the right
    Ref<GameObject> randomBuffPanel; // scales in from 0
    Ref<Text> exName;                // hint shown in the empty name field
    Ref<GameObject> nameInput;       // the object carrying the name entry
    Ref<GameObject> mainCamera;      // carries the starting-buff component
    std::string AudioManagePath = "Prefabs/Audio/AudioManage";
    Ref<AudioManage> audioManage;    // on "AudioManage"
    bool isMusicMute = false;
    bool isAudioMute = false;
    static bool isVibrationOff;      // read by the audio object's vibration
    Ref<GameObject> hideButton, seekButton;
    Ref<Image> musicSwitch, audioSwitch, vibrationSwitch;
    Ref<GameObject> musicOn, musicOff, audioOn, audioOff, vibrationOn, vibrationOff;
    std::array<std::shared_ptr<Texture>, 2> SwitchImg;  // 0 off, 1 on
    Ref<Text> languageImg;           // the language button's caption: the current language's own name
    Ref<GameObject> languageBtnContentTrans;  // the folding list of four language buttons
    Ref<GameObject> EnglishBtn, ChineseBtn, ArabicBtn, HindiBtn;  // child 0: selection mark
    // One stage shows the menu's walking display, or the shop's dancing
    // preview while the shop is open.
    Ref<GameObject> menuDisplay, shopPreview;
    // Fills the shop's window while the shop slides: through a moving window
    // the menu's buttons and the wrong figure would show.
    Ref<GameObject> shopWindowCover;
    Ref<GameObject> ambient;       // the clouds' and bubbles' drifting screen rectangles
    Ref<GameObject> ambientWorld;  // the clouds and bubbles drawn behind the stage, following them
    Ref<GameObject> quitPanel;  // "Quit the game?": scales in from 0 over the dimmer
    // The stage both stand on; kept under the shop's window whatever the
    // screen's shape (stageScreenX: the window's middle, a fraction of the width).
    Ref<GameObject> stage;
    float stageScreenX = 0.18f;  // left to right; a right-to-left layout takes 1 minus it
    // True while the menu and the shop are laid out right to left (Arabic).
    bool isMirrored() const { return mirrored_; }

    void Awake() override;
    void Start() override;
    void Update() override;

    // ---- control handlers ----
    void SeekBtnOnclick();
    void HideBtnOnclick();
    void RandomBtnOnclick();
    void RandomBuffBtnOnclick();
    void NoBuffBtnOnclick();
    void RandomBuffBackBtnOnclick();
    void EditPlayerName();
    void SettingButtonOnclick();
    void SettingCloceButtonOnclick();
    void MusicSwitchButton();
    void AudioSwitchButton();
    void VibrationSwitchButton();
    void RandomMusic();
    void LanguageBtnOnclick();
    void EnglishBtnOnclick();
    void ChineseBtnOnclick();
    void ArabicBtnOnclick();
    void HindiBtnOnclick();
    void ShopButtonOnclick();
    void ShopCloseButtonOnclick();
    void QuitYesBtnOnclick();
    void QuitNoBtnOnclick();

    // Paid by the advert broker for the starting-buff advert.
    void RandomBuff();

    // The back key: closes the topmost open panel; false when none was open.
    bool CloseTopPanel();
    // The back key on the bare menu: asks before the game ends.
    void ShowQuitPanel();

    // The level a match plays: one of the eighteen, drawn from the run's generator.
    static std::string DrawLevel(Engine& e);

private:
    void ShowRandomBuffPanel();
    void ShowNameHint();
    void EnterRandomLevel();
    void UpdateSwitchState();
    void SwitchStateInitialize();
    void UpdateLanguageBtn();
    void ApplyReadingDirection();
    void MirrorLayout();
    void HideSettingBG();
    void ShowDimmer();
    void FadeDimmerOut(bool byInvoke);
    void ChooseLanguage(LanguageType language);
    void StoreRole(const char* role);
    void Click();
    void SlideShop(float screenX, bool instant);
    void SlideEnded();
    void ShowOnStage(bool shop);
    void PlaceStage();
    int placedForWidth_ = 0, placedForHeight_ = 0;
    bool mirrored_ = false;
    bool settingOpen_ = false, buffOpen_ = false, shopOpen_ = false, languagesOpen_ = false, quitOpen_ = false;
    Tween dimmerFade_;
    Tween shopSlide_;
};

}  // namespace vt
