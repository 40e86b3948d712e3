#pragma once
// Keeps the name labels over the actors clear of the HUD: a label whose box
// on screen meets a HUD piece that is showing (the top row, the big start
// countdown, a tip, the buff bar, the movement hint) fades out, and fades
// back in once it is clear, so no label slides under the top bar or sits
// beneath a banner. Labels that meet each other on screen (a rescuer at a
// cage, two hiders side by side) are lifted apart, the lowest on screen
// staying put. On "GameCanvas"; idle where nothing is drawn.

#include <vector>

#include "engine/core/object.h"

namespace vt {

class Camera;
class Canvas;
class TextMesh;

class HudClearance : public Component {
public:
    // The HUD pieces labels keep clear of. Each counts while it is active
    // and scaled up, and, if it holds a text, while that text shows
    // something (the start countdown is empty once it is over).
    std::vector<Ref<GameObject>> hudPieces;
    float fadeTime = 0.15f;  // seconds of unscaled time from shown to gone
    // The player's own label: never lifted, the others make room for it.
    Ref<GameObject> steadyLabel;
    float liftSpeed = 6.f;  // world units per second a label rises or settles

    void LateUpdate() override;

    // True when the label's box on screen meets a showing HUD piece.
    bool UnderHud(const TextMesh& label);

private:
    struct Box {
        float x0, y0, x1, y1;  // fractions of the screen, origin bottom-left
        bool Meets(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    };
    // The labels, the bars and the camera, looked up again four times a
    // second (each walks every object).
    void Collect();
    // The boxes of the pieces showing now; false without a camera or screen.
    bool ShowingPieces();
    bool Under(const TextMesh& label, const Camera& cam) const;
    // The label's box on screen, as if it stood lifted by `lift` along the
    // camera's up; false when it is behind the camera.
    bool BoxOf(const TextMesh& label, const Camera& cam, float lift, Box& box) const;
    // Lifts labels that meet each other apart, easing toward the lift each needs.
    void Declutter(const Camera& cam, float dt);

    struct Lift {
        float world = 0.f;  // along the camera's up, eased toward what is needed
        Vec3 local{0.f};    // what was added to the label's local position for it
        Vec3 placedAt{0.f}; // the local position it was left at
    };
    // How far the label stands lifted now (0 once its actor has moved it).
    static float LiftNow(const Lift& l) { return l.local == Vec3(0.f) ? 0.f : l.world; }
    std::vector<Ref<TextMesh>> labels_;
    std::vector<Lift> lifts_;  // one per label
    std::vector<Ref<Canvas>> worldBars_;  // the bars over actors and cages, which labels keep off too
    Ref<Camera> camera_;
    uint64_t collectedAt_ = 0;
    bool collected_ = false;
    std::vector<Box> showing_;
};

}  // namespace vt
