#pragma once
// The match clock: a 5 s hide phase with a big start countdown and the
// role's tip, then the catch phase's clock (45 s, 15 s in "Level0") with a
// time bar that turns red in the last seconds. When the clock reaches zero
// it declares the match over (isGameEnd, polled by every actor) and asks
// the match controller for the result.

#include <string>

#include "engine/core/object.h"
#include "game/menu/TextTable.h"

namespace vt {

class GameScene;
class Text;
class AudioManage;

class GameCountdown : public Component {
public:
    Ref<GameScene> gameScene;          // found on "GameCanvas"
    int countdownMinute = 1;           // display: whole minutes left
    int countdownSeconds = 0;          // display: whole seconds within the minute
    float countdownTime = 45.f;        // seconds of the catch phase left, scaled time
    bool isCatchStart = false;
    float catchCoutdownTime = 5.1f;    // seconds of the start countdown left
    int catchCoutdown = 0;             // whole part of catchCoutdownTime
    bool isGameEnd = false;            // the match is over: read by everyone every frame
    Ref<Text> countdownText;           // "mm:ss"
    Ref<GameObject> countdownSlider;   // carries the time bar's Slider
    Ref<GameObject> countdownSliderFill;  // carries the bar fill's Image
    Ref<Text> catchCountdownText;      // the start countdown
    bool isPlayerSeeker = false;       // stored role is "Seeker"
    std::string countdownTip;          // prefix of the start countdown
    Ref<AudioManage> audioManage;      // "AudioManage" when the scene leaves it empty

    void Start() override;
    void Update() override;

    // Scheduled 5 s after the first frame: starts and shows the clock.
    void StartCatch();
    // An extra-time reward: 15 s more, in black on a white bar.
    void ExtraTime();

    // "mm:ss" of a remaining time (both fields at least two digits).
    static std::string ClockText(float seconds);
    // The start countdown's prefix for a kind of level and a role.
    static TextId TipFor(bool bonusLevel, bool playerSeeker);

private:
    void RefreshClock();
    void SetWarningColour(const Color& c);

    int shownClock_ = -1;           // minute * 60 + second last written to the text
    const Text* shownOn_ = nullptr; // the text it was written to
    int shownStart_ = -1;           // start-countdown number last written
};

}  // namespace vt
