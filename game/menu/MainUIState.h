#pragma once
// The menu's captions in the current language and its four advert buttons'
// ready / waiting look. MainMenu calls SetLocalization after every language
// change, so the whole screen relabels at once without a new scene.

#include <array>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/tween/tween.h"
#include "game/menu/Localization.h"
#include "game/menu/TextTable.h"

namespace vt {

class Text;
class Image;
class Button;

class MainUIState : public Component {
public:
    // A caption and the id of its words in the text table.
    struct Caption {
        Ref<Text> text;
        TextId id;
    };
    // An advert button with its pulsing film mark and its spinning wait mark.
    struct AdvertButton {
        Ref<Button> button;
        Ref<Image> adImg;
        Ref<GameObject> waitImg;
    };

    static MainUIState* instance;
    // Button names, switch labels, watch / unlock faces, the settings title.
    std::vector<Caption> captions;
    Ref<Text> randomBuffText, noBuffText;                     // starting-buff panel
    Ref<Text> addText, noAddText;                             // coins-for-advert panel
    Ref<Text> noEnoughText, noEnoughCloseText;                // not-enough-coins panel
    AdvertButton randomBuffWatchBtn, addWatchBtn, noEnoughWatchBtn, ADBuyBtn;
    Ref<Text> nameInputPlaceholder;                           // hint in the empty name field

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Every caption and text for the current language.
    void SetLocalization();
    // Ready or waiting, by whether a rewarded advert is loaded.
    void UpdateADUI();
    void ADLoaded();
    void ADWait();

    // The hint of the empty name field in a language.
    static std::string PlaceholderText(Engine& engine, LanguageType language);

    // Arabic letters stand smaller and thinner than Latin capitals at the
    // same size: its captions are drawn this much larger, with a stroke of
    // their own colour this wide (canvas units) for the weight.
    static constexpr float kArabicScale = 1.25f;
    static constexpr float kArabicStroke = 1.2f;
    // Gives a text written in Arabic letters that size and weight, and any
    // other text its look as built; call after setting its words.
    void FitScript(const Ref<Text>& t);

private:
    std::array<AdvertButton*, 4> AdvertButtons();
    // A text's look as built, to scale from and come back to.
    struct Look {
        Ref<Text> text;
        int fontSize, bestFitMinSize;
        Vec2 size;
        bool outline;
        float outlineWidth;
        Color outlineColor;
    };
    std::vector<Look> looks_;
};

}  // namespace vt
