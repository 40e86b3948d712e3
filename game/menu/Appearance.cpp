/*
 * Keeps one skin number from 0 to 17 in step across the stored preference, the caption and the
 * slider. Start loads it, and the buttons and the slider change it and then go through Store,
 * which indexes the names with it, so it must be in range by then.
 */
#include "game/menu/Appearance.h"

#include "engine/prefs/prefs.h"
#include "engine/ui/ui.h"
#include "game/shared/profile.h"

namespace vt {

void Appearance::Start() {
    const int stored = Prefs::Of(engine()).GetInt(profile::kPlayerModel);
    modelNum = stored >= 0 && stored < 18 ? stored : 0;
    if (Text* t = text.get()) t->SetText(modelName[static_cast<size_t>(modelNum)]);
    if (Slider* s = slider.get()) s->SetValueWithoutNotify(static_cast<float>(modelNum));
}

void Appearance::PreviousButtonOnclick() {
    // Steps wrap round: 0 goes back to 17, and 17 goes on to 0.
    modelNum = modelNum <= 0 ? 17 : modelNum - 1;
    Store(true);
}

void Appearance::NextButtonOnclick() {
    modelNum = modelNum >= 17 ? 0 : modelNum + 1;
    Store(true);
}

void Appearance::SliderDrag() {
    // The cast drops the fraction, so 4.9 picks 4. Store(false) then leaves the handle where the
    // player holds it.
    if (Slider* s = slider.get()) modelNum = static_cast<int>(s->value());
    if (modelNum < 0 || modelNum > 17) modelNum = 0;
    Store(false);
}

void Appearance::Store(bool setSlider) {
    Prefs::Of(engine()).SetInt(profile::kPlayerModel, modelNum);
    if (Text* t = text.get()) t->SetText(modelName[static_cast<size_t>(modelNum)]);
    if (setSlider)
        if (Slider* s = slider.get()) s->SetValueWithoutNotify(static_cast<float>(modelNum));
}

}  // namespace vt
