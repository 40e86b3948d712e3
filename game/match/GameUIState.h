#pragma once
// The result panels' captions in the current language and their four
// advert-backed offer buttons' ready / waiting look (double bonus on the
// win and reward panels, extra time, coins back). The advert broker tells
// it when an advert has loaded or is being shown; the match controller asks
// it to refresh after every advert request.

#include <array>
#include <vector>

#include "engine/core/object.h"
#include "game/menu/TextTable.h"

namespace vt {

class Text;
class Image;
class Button;

class GameUIState : public Component {
public:
    struct Caption {
        Ref<Text> text;
        TextId id;
    };
    // An offer button with its pulsing film mark, its spinning wait mark
    // and its caption (tinted with the mark).
    struct AdvertButton {
        Ref<Button> button;
        Ref<Image> adImg;
        Ref<GameObject> waitImg;
        Ref<Text> textImg;
    };

    static GameUIState* instance;
    std::vector<Caption> captions;  // the panels' fixed captions
    AdvertButton winBonusBtn, loseExtraTimeBtn, rewardBonusBtn, getBackBtn;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Ready when the broker has an advert loaded, else waiting.
    void UpdateADUI();
    void ADLoaded();
    void ADWait();
    // Every caption for the current language.
    void SetLocalization();
    // True when the buttons show the ready look.
    bool ready() const { return ready_; }

    std::array<AdvertButton*, 4> AdvertButtons();

private:
    bool ready_ = false;
};

}  // namespace vt
