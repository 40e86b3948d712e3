#include "game/match/HudClearance.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"

namespace vt {

namespace {

// Rough width of a line in ems: wide characters (Chinese) take a whole em,
// the rest about 0.6. Generous on purpose: a label half under a piece is
// under it.
float WidthInEms(const std::string& utf8) {
    float ems = 0.f;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if ((c & 0xC0) == 0x80) continue;  // a continuation byte
        ems += c >= 0xE3 && c <= 0xEF ? 1.f : 0.62f;
    }
    return std::max(ems, 1.f);
}

bool Showing(GameObject& piece) {
    if (!piece.activeInHierarchy()) return false;
    const Vec3 s = piece.transform().lossyScale();
    if (s.x <= 0.01f || s.y <= 0.01f) return false;
    if (Text* t = piece.GetComponentInChildren<Text>()) return t->gameObject().activeInHierarchy() && !t->text().empty();
    return true;
}

}  // namespace

void HudClearance::LateUpdate() {
    Engine& e = engine();
    // Nothing drawn (a simulated match, a headless run): nothing to keep clear.
    if (const Renderer* r = e.GetModule<Renderer>(); !r || r->headless()) return;
    // The actors' labels are made with the level; a late one is picked up
    // within a second.
    if (!collected_ || e.time().frameCount() - collectedAt_ >= 60) Collect();
    const Camera* cam = camera_.get();
    const bool any = cam && ShowingPieces();
    const float dt = e.time().unscaledDeltaTime();
    const float step = fadeTime > 0.f ? dt / fadeTime : 1.f;
    for (const Ref<TextMesh>& ref : labels_) {
        TextMesh* label = ref.get();
        if (!label || !label->gameObject().activeInHierarchy()) continue;
        const float target = any && Under(*label, *cam) ? 0.f : 1.f;
        float& a = label->color.a;
        if (a != target) a = a < target ? std::min(target, a + step) : std::max(target, a - step);
    }
}

bool HudClearance::UnderHud(const TextMesh& label) {
    if (!camera_) Collect();
    return camera_ && ShowingPieces() && Under(label, *camera_.get());
}

bool HudClearance::ShowingPieces() {
    showing_.clear();
    const UiModule* ui = engine().GetModule<UiModule>();
    if (!ui || ui->screenWidth() <= 0 || ui->screenHeight() <= 0) return false;
    const float w = static_cast<float>(ui->screenWidth()), h = static_cast<float>(ui->screenHeight());
    for (const Ref<GameObject>& p : hudPieces) {
        GameObject* piece = p.get();
        if (!piece || !Showing(*piece)) continue;
        const RectTransform* r = piece->GetComponent<RectTransform>();
        if (!r) continue;
        const UiRect s = r->screenRect();
        showing_.push_back(Box{s.x / w, s.y / h, s.xMax() / w, s.yMax() / h});
    }
    return !showing_.empty();
}

bool HudClearance::Under(const TextMesh& label, const Camera& cam) const {
    const Vec3 at = label.transform().position();
    const Transform& view = cam.transform();
    if (glm::dot(at - view.position(), view.forward()) <= 0.f) return false;  // behind the camera
    const Camera::ScreenMapping map = cam.screenMapping();
    // The label is a line characterSize high, facing the camera.
    const float em = label.characterSize / 1.3f;
    const Vec3 up = view.up() * (label.characterSize * 0.65f);
    const Vec3 side = view.right() * (0.5f * em * WidthInEms(label.text()));
    const Vec3 a = map(at - side - up), b = map(at + side + up);
    const Box box{std::min(a.x, b.x) / map.width, std::min(a.y, b.y) / map.height, std::max(a.x, b.x) / map.width,
                  std::max(a.y, b.y) / map.height};
    for (const Box& piece : showing_)
        if (box.Meets(piece)) return true;
    return false;
}

void HudClearance::Collect() {
    labels_.clear();
    for (TextMesh* t : engine().FindObjectsOfType<TextMesh>()) labels_.emplace_back(t);
    camera_ = Ref<Camera>(Camera::Main(engine()));
    collectedAt_ = engine().time().frameCount();
    collected_ = true;
}

}  // namespace vt
