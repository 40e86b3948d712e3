/*
 * Runs two timers side by side in Update: the start countdown, which only feeds a text, and the
 * catch clock, which begins when the delayed StartCatch sets isCatchStart. The clock is clamped to
 * exactly zero, and the following frame sets isGameEnd and asks GameScene for the result.
 * GameScene can also set isGameEnd itself when every hider is caught, which stops the clock here
 * without a second result.
 */
#include "game/match/GameCountdown.h"

#include <cmath>
#include <cstdio>

#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/ui.h"
#include "game/match/GameScene.h"
#include "game/menu/AudioManage.h"
#include "game/menu/Localization.h"
#include "game/shared/profile.h"

namespace vt {

void GameCountdown::Start() {
    Invoke(&GameCountdown::StartCatch, 5.f);
    if (Text* t = countdownText.get()) {
        t->SetText("01:00");
        t->gameObject().SetActive(false);
    }
    // Clock and bar stay hidden through the hide phase; StartCatch shows them.
    if (GameObject* bar = countdownSlider.get()) bar->SetActive(false);

    const bool bonus = engine().activeSceneName() == profile::kSceneBonusLevel;
    countdownTime = bonus ? 15.f : 45.f;
    if (GameObject* bar = countdownSlider.get()) {
        if (Slider* s = bar->GetComponent<Slider>()) {
            // The maximum is set before the value so that a full 45 is not cut down to an older,
            // smaller maximum.
            s->SetMaxValue(countdownTime);
            s->SetValue(countdownTime);
        }
    }

    if (GameObject* canvas = engine().Find(profile::kGameCanvas)) gameScene = Ref<GameScene>(canvas->GetComponent<GameScene>());
    // The role has to be known before the tip is chosen on the next line.
    isPlayerSeeker = Prefs::Of(engine()).GetString(profile::kPlayerIdentity) == profile::kSeeker;
    countdownTip = TextTable::Of(engine()).Get(TipFor(bonus, isPlayerSeeker), Localization::Current());
    if (!audioManage) {
        if (GameObject* a = engine().Find(profile::kAudioManage)) audioManage = Ref<AudioManage>(a->GetComponent<AudioManage>());
    }
}

void GameCountdown::Update() {
    const float dt = engine().time().deltaTime();

    if (isCatchStart && countdownTime > 0.f && !isGameEnd) {
        countdownTime -= dt;
        if (countdownTime < 0.f) {
            // Clamping to exactly 0 is what lets the branch below compare a float with ==.
            countdownTime = 0.f;
        } else {
            const bool bonus = engine().activeSceneName() == profile::kSceneBonusLevel;
            // The last 10 s turn red in a normal match, the last 5 s in the shorter bonus level.
            if ((!bonus && countdownTime < 10.f) || (bonus && countdownTime < 5.f)) SetWarningColour(Color::Red());
        }
        RefreshClock();
    } else if (isCatchStart && countdownTime == 0.f && !isGameEnd) {
        // One frame after the clock first shows zero.
        isGameEnd = true;
        if (GameScene* scene = gameScene.get()) scene->ShowGameResult();
    }

    if (catchCoutdownTime > 0.f) {
        catchCoutdownTime -= dt;
        catchCoutdown = static_cast<int>(catchCoutdownTime);  // truncates toward zero
        // The text changes once a second, not every frame.
        Text* t = catchCountdownText.get();
        if (t && catchCoutdown != shownStart_) {
            // Adding one to the truncated value makes the number count down to 1 and not 0: with
            // 3.4 s left the whole part is 3 and the text says 4.
            t->SetText(countdownTip + std::to_string(catchCoutdown + 1));
            shownStart_ = catchCoutdown;
        }
    }
    // As with the match clock, the clamp makes the == 0 test below reliable; from then on the text
    // is kept hidden.
    if (catchCoutdownTime < 0.f) catchCoutdownTime = 0.f;
    if (catchCoutdownTime == 0.f) {
        if (Text* t = catchCountdownText.get()) t->gameObject().SetActive(false);
    }
}

void GameCountdown::StartCatch() {
    isCatchStart = true;
    if (Text* t = countdownText.get()) t->gameObject().SetActive(true);
    if (GameObject* bar = countdownSlider.get()) bar->SetActive(true);
    if (AudioManage* a = audioManage.get()) a->PlayStartAudio();
}

// Puts the colours back to normal and clears isGameEnd. As isCatchStart is still true, Update goes
// on counting from 15 at the next frame. The bar keeps its maximum, so in a 45 s match it restarts
// one third full.
void GameCountdown::ExtraTime() {
    if (GameObject* fill = countdownSliderFill.get()) {
        if (Image* img = fill->GetComponent<Image>()) img->color = Color::White();
    }
    if (Text* t = countdownText.get()) t->color = Color::Black();
    countdownTime = 15.f;
    isGameEnd = false;
}

// Fractions are cut off, not rounded: 75.9 s gives 1 minute and 15 s, "01:15", and 0.4 s gives
// "00:00" while the clock is still running.
std::string GameCountdown::ClockText(float seconds) {
    const int minutes = static_cast<int>(seconds / 60.f);
    const int secs = static_cast<int>(std::fmod(seconds, 60.f));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d", minutes, secs);
    return buf;
}

// The bonus level has its own tip whatever the role; elsewhere the role decides.
TextId GameCountdown::TipFor(bool bonusLevel, bool playerSeeker) {
    if (bonusLevel) return TextId::StartPickTip;
    return playerSeeker ? TextId::StartCatchTip : TextId::StartHideTip;
}

void GameCountdown::RefreshClock() {
    countdownMinute = static_cast<int>(countdownTime / 60.f);
    countdownSeconds = static_cast<int>(std::fmod(countdownTime, 60.f));
    // The text changes once a second; the bar every frame.
    if (Text* t = countdownText.get()) {
        const int shown = countdownMinute * 60 + countdownSeconds;
        // The text object is compared as well as the number, so a newly assigned countdownText is
        // written at once and does not wait for the next second.
        if (shown != shownClock_ || t != shownOn_) {
            t->SetText(ClockText(countdownTime));
            shownClock_ = shown;
            shownOn_ = t;
        }
    }
    if (GameObject* bar = countdownSlider.get()) {
        if (Slider* s = bar->GetComponent<Slider>()) s->SetValue(countdownTime);
    }
}

void GameCountdown::SetWarningColour(const Color& c) {
    if (GameObject* fill = countdownSliderFill.get()) {
        if (Image* img = fill->GetComponent<Image>()) img->color = c;
    }
    if (Text* t = countdownText.get()) t->color = c;
}

}  // namespace vt
