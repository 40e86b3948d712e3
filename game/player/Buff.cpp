/*
 * Runs the timer bar of the player's buff. BuffStart fills the bar and sets its icon, Update takes
 * time off buffTime, and Refresh copies what is left to the slider, the fill and the text. A
 * seeker's countdown waits for StartCatch, which Start schedules; for other roles it may run at
 * once.
 */
#include "game/player/Buff.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/ui.h"
#include "game/match/GameCountdown.h"
#include "game/shared/RefSteps.h"
#include "game/shared/profile.h"

namespace vt {

namespace {

// CameraFollow waits the same 5 seconds before it widens the seeker's view, so change both
// together.
constexpr float kCatchDelay = 5.f;  // seconds: the seeker's hide phase

}  // namespace

void Buff::Start() {
    if (Prefs::Of(engine()).GetString(profile::kPlayerIdentity) == profile::kSeeker) {
        isPlayerSeeker = true;
        Invoke(&Buff::StartCatch, kCatchDelay);
    } else {
        isCatchStart = true;
    }
    if (!gameCountdown)
        if (GameObject* o = engine().Find(profile::kGameCountdown)) gameCountdown = o->GetComponent<GameCountdown>();
}

void Buff::Update() {
    const GameCountdown* clock = gameCountdown.get();
    if (clock && clock->isGameEnd) {
        // Whatever was left of the buff is of no use once the match is over.
        buffTime = 0.f;
        Show(false);
    } else if (buffTime > 0.f && isCatchStart) {
        // While catching has not begun, a running buff matches no branch and its bar stays full.
        // The last step may go below zero; the next Update resets it and hides the bar.
        buffTime -= engine().time().deltaTime();
    } else if (buffTime <= 0.f) {
        buffTime = 0.f;
        Show(false);
    }
    Refresh();
}

void Buff::BuffStart(float time, int buffType) {
    // An unknown type is dropped before anything changes, so a running buff keeps its bar.
    if (buffType < 0 || buffType >= static_cast<int>(buffIcon.size())) return;
    Show(true);
    buffTime = time;
    if (Slider* s = ComponentOn<Slider>(buffSlider)) {
        s->SetMaxValue(time);
        s->SetValue(time);
    }
    if (Image* img = ComponentOn<Image>(background)) img->icon = buffIcon[static_cast<size_t>(buffType)];
    if (Image* img = ComponentOn<Image>(fill)) img->icon = buffIcon[static_cast<size_t>(buffType)];
    Refresh();
}

void Buff::StartCatch() { isCatchStart = true; }

void Buff::Show(bool on) {
    if (GameObject* bar = buffSlider.get(); bar && bar->activeSelf() != on) bar->SetActive(on);
}

void Buff::Refresh() {
    float fraction = 0.f;
    if (Slider* s = ComponentOn<Slider>(buffSlider)) {
        s->SetValue(buffTime);
        fraction = s->normalizedValue();
    }
    if (Image* img = ComponentOn<Image>(fill)) img->fillAmount = fraction;
    if (Text* t = timeText.get()) {
        // Rounded up, so 4.2 seconds shows 5 and 0 appears only once the time is used up.
        const std::string left = std::to_string(static_cast<int>(std::ceil(std::max(buffTime, 0.f))));
        if (t->text() != left) t->SetText(left);
    }
}

}  // namespace vt
