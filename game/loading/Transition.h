#pragma once
// The animation that covers a scene switch: "Start" plays the covering
// clip, "End" the uncovering one. The clips are scene data; this component
// only sets the triggers and says whether a clip has played through. It
// runs on real time, so it plays while the game's time scale is 0.

#include <string>

#include "engine/core/object.h"

namespace vt {

class Animator;

class Transition : public Component {
public:
    Ref<Animator> animator;                // the state machine on this object
    // The states "Start" and "End" lead to (scene data).
    std::string coverState = "Cover";
    std::string uncoverState = "Uncover";

    void Awake() override;

    void StartTrans();
    void EndTrans();
    // True when the current state has played through once.
    bool IsAnimationDone() const;
    // True when the named state is the current one and has played through.
    // A switch asks this rather than IsAnimationDone: one frame after
    // "Start" the machine may still sit in the previous clip, long past its
    // end, and the old scene would be swapped out uncovered.
    bool HasPlayed(const std::string& state) const;
    bool IsCovered() const { return HasPlayed(coverState); }
    bool IsUncovered() const { return HasPlayed(uncoverState); }
};

}  // namespace vt
