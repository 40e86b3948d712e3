#pragma once
// A short line at the top of the screen, shown once per run, when progress
// cannot reach the save file: another copy of the game holds it, its folder
// is read-only, the disk is full. The store keeps the changes and retries;
// the line only tells the player. It fades after a few seconds.

#include "engine/core/object.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"

namespace vt {

class SaveNotice : public Component {
public:
    Ref<GameObject> panel;  // shown while the notice is up
    Ref<Text> text;
    float showSeconds = 6.f;

    void Start() override;
    void Update() override;

    // True once this engine has shown the notice.
    static bool Shown(Engine& engine);

private:
    void ShowIfNotSaving();
};

}  // namespace vt
