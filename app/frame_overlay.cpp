/*
 * Shows frame rate and mean work time in the top left corner. Toggle builds the label on first use
 * and starts a new measuring span; AddFrame adds frames to that span and rewrites the text when it
 * is long enough.
 */
#include "app/frame_overlay.h"

#include <cstdio>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"

namespace vt::app {

namespace {
constexpr double kRefreshMs = 500.0;
constexpr int kAboveEverything = 32000;  // canvas sorting order
}  // namespace

void FrameOverlay::Build() {
    GameObject* root = engine_.CreateObject("FrameOverlay");
    // Without this the overlay would go away with the scene it was built in.
    engine_.DontDestroyOnLoad(root);
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = kAboveEverything;
    GameObject* label = engine_.CreateObject("FrameOverlayText");
    label->transform().SetParent(&root->transform(), false);
    RectOf(*label).Set({0.f, 1.f}, {0.f, 1.f}, {0.f, 1.f}, {520.f, 60.f}, {16.f, -12.f});
    auto* text = label->AddComponent<Text>();
    text->fontSize = 36;
    text->alignment = TextAnchor::UpperLeft;
    text->wrap = false;
    text->outline = true;
    text->color = Color{1.f, 1.f, 0.6f, 1.f};
    text->SetText("-- fps");
    root_ = Ref<GameObject>(root);
    text_ = Ref<Text>(text);
}

void FrameOverlay::Toggle() {
    shown_ = !shown_;
    if (!root_) Build();
    root_->SetActive(shown_);
    // Starts afresh, so time spent hidden does not count as elapsed and lower the first figure.
    since_ = std::chrono::steady_clock::now();
    sumMs_ = 0.0;
    count_ = 0;
}

void FrameOverlay::AddFrame(double workMs) {
    if (!shown_ || !text_) return;
    sumMs_ += workMs;
    ++count_;
    const auto now = std::chrono::steady_clock::now();
    const double elapsedMs = std::chrono::duration<double, std::milli>(now - since_).count();
    if (elapsedMs < kRefreshMs) return;
    char buf[64];
    // 30 frames in 500 ms with 240 ms of work read "60 fps  8.0 ms". count_ is at least 1 here.
    std::snprintf(buf, sizeof buf, "%.0f fps  %.1f ms", count_ * 1000.0 / elapsedMs, sumMs_ / count_);
    text_->SetText(buf);
    since_ = now;
    sumMs_ = 0.0;
    count_ = 0;
}

}  // namespace vt::app
