#pragma once
// Keeps the name labels over the actors clear of the HUD: a label whose box
// on screen meets a HUD piece that is showing (the top row, the big start
// countdown, a tip, the buff bar, the movement hint) fades out, and fades
// back in once it is clear, so no label slides under the top bar or sits
// beneath a banner. On "GameCanvas"; idle where nothing is drawn.

#include <vector>

#include "engine/core/object.h"

namespace vt {

class Camera;
class TextMesh;

class HudClearance : public Component {
public:
    // The HUD pieces labels keep clear of. Each counts while it is active
    // and scaled up, and, if it holds a text, while that text shows
    // something (the start countdown is empty once it is over).
    std::vector<Ref<GameObject>> hudPieces;
    float fadeTime = 0.15f;  // seconds of unscaled time from shown to gone

    void LateUpdate() override;

    // True when the label's box on screen meets a showing HUD piece.
    bool UnderHud(const TextMesh& label);

private:
    struct Box {
        float x0, y0, x1, y1;  // fractions of the screen, origin bottom-left
        bool Meets(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    };
    // The labels and the camera, looked up again once a second (both walk
    // every object).
    void Collect();
    // The boxes of the pieces showing now; false without a camera or screen.
    bool ShowingPieces();
    bool Under(const TextMesh& label, const Camera& cam) const;

    std::vector<Ref<TextMesh>> labels_;
    Ref<Camera> camera_;
    uint64_t collectedAt_ = 0;
    bool collected_ = false;
    std::vector<Box> showing_;
};

}  // namespace vt
