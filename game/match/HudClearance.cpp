#include "game/match/HudClearance.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"

namespace vt {

namespace {

// A screen box as fractions of the screen (origin bottom-left).
struct Box {
    float x0, y0, x1, y1;
    bool Meets(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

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
    // The actors' labels are made with the level; a late one is picked up
    // within a second.
    if (labels_.empty() || e.time().frameCount() - collectedAt_ >= 60) CollectLabels();
    const float dt = e.time().unscaledDeltaTime();
    const float step = fadeTime > 0.f ? dt / fadeTime : 1.f;
    for (const Ref<TextMesh>& ref : labels_) {
        TextMesh* label = ref.get();
        if (!label || !label->gameObject().activeInHierarchy()) continue;
        const float target = UnderHud(*label) ? 0.f : 1.f;
        float& a = label->color.a;
        a = a < target ? std::min(target, a + step) : std::max(target, a - step);
    }
}

bool HudClearance::UnderHud(const TextMesh& label) const {
    Engine& e = engine();
    const Camera* cam = Camera::Main(e);
    const UiModule* ui = e.GetModule<UiModule>();
    if (!cam || !ui || ui->screenWidth() <= 0 || ui->screenHeight() <= 0) return false;
    const Camera::ScreenMapping map = cam->screenMapping();
    const Vec3 at = label.transform().position();
    if (glm::dot(at - cam->transform().position(), cam->transform().forward()) <= 0.f) return false;  // behind the camera
    // The label is a line characterSize high, facing the camera.
    const float em = label.characterSize / 1.3f;
    const Vec3 up = cam->transform().up() * (label.characterSize * 0.65f);
    const Vec3 side = cam->transform().right() * (0.5f * em * WidthInEms(label.text()));
    const Vec3 a = map(at - side - up), b = map(at + side + up);
    const Box box{std::min(a.x, b.x) / map.width, std::min(a.y, b.y) / map.height, std::max(a.x, b.x) / map.width,
                  std::max(a.y, b.y) / map.height};
    const float w = static_cast<float>(ui->screenWidth()), h = static_cast<float>(ui->screenHeight());
    for (const Ref<GameObject>& p : hudPieces) {
        GameObject* piece = p.get();
        if (!piece || !Showing(*piece)) continue;
        const RectTransform* r = piece->GetComponent<RectTransform>();
        if (!r) continue;
        const UiRect s = r->screenRect();
        if (box.Meets(Box{s.x / w, s.y / h, s.xMax() / w, s.yMax() / h})) return true;
    }
    return false;
}

void HudClearance::CollectLabels() {
    labels_.clear();
    for (TextMesh* t : engine().FindObjectsOfType<TextMesh>()) labels_.emplace_back(t);
    collectedAt_ = engine().time().frameCount();
}

}  // namespace vt
