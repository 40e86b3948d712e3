#pragma once
// The buff bar on "GameCanvas": while the player's buff runs it shows the
// buff's icon as a timer that drains clockwise, its name in the current
// language and the whole seconds left. It counts down in scaled game time
// (as the buff's own scheduled end does, so both stop while paused), only
// once catching has begun, and hides when the time is used up or the
// match is over.

#include <array>
#include <memory>
#include <string>

#include "engine/core/object.h"

namespace vt {

class Text;
class GameCountdown;

class Buff : public Component {
public:
    Ref<GameObject> buffSlider;   // the bar (has a Slider); hidden when no buff runs
    float buffTime = 0.f;         // seconds left on the bar
    bool isCatchStart = false;    // the bar counts down only once catching has begun
    bool isPlayerSeeker = false;  // the stored role is "Seeker"
    Ref<GameObject> background;   // has an Image: the dimmed icon
    Ref<GameObject> fill;         // has an Image: the icon, filled by the time left
    // Icon ids in the order "speedUp", "visionUp", "penetrate", "invincible", "counter".
    std::array<std::string, 5> buffIcon = {"speedUp", "visionUp", "penetrate", "invincible", "counter"};
    Ref<Text> buffText;           // the buff's name
    Ref<Text> timeText;           // whole seconds left
    Ref<GameCountdown> gameCountdown;  // found on "GameCountdown" when unset

    void Start() override;
    void Update() override;

    // Shows the bar full at time seconds with the icon of buffType (0-4).
    void BuffStart(float time, int buffType);
    // Delayed: the seeker's catching begins.
    void StartCatch();

private:
    void Show(bool on);
    void Refresh();
};

}  // namespace vt
