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

constexpr uint64_t kCollectFrames = 15;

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
    // The actors' labels are made with the level, a rescue's bar shows when
    // it starts: a late one is picked up within a quarter of a second.
    if (!collected_ || e.time().frameCount() - collectedAt_ >= kCollectFrames) Collect();
    const Camera* cam = camera_.get();
    const float dt = e.time().unscaledDeltaTime();
    if (cam) Declutter(*cam, dt);
    const bool any = cam && ShowingPieces();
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

bool HudClearance::BoxOf(const TextMesh& label, const Camera& cam, float lift, Box& box) const {
    const Transform& view = cam.transform();
    const Vec3 at = label.transform().position() + view.up() * lift;
    if (glm::dot(at - view.position(), view.forward()) <= 0.f) return false;  // behind the camera
    const Camera::ScreenMapping map = cam.screenMapping();
    // The label is a line characterSize high, facing the camera.
    const float em = label.characterSize / 1.3f;
    const Vec3 up = view.up() * (label.characterSize * 0.65f);
    const Vec3 side = view.right() * (0.5f * em * WidthInEms(label.text()));
    const Vec3 a = map(at - side - up), b = map(at + side + up);
    box = Box{std::min(a.x, b.x) / map.width, std::min(a.y, b.y) / map.height, std::max(a.x, b.x) / map.width,
              std::max(a.y, b.y) / map.height};
    return true;
}

bool HudClearance::Under(const TextMesh& label, const Camera& cam) const {
    Box box{};
    if (!BoxOf(label, cam, 0.f, box)) return false;
    for (const Box& piece : showing_)
        if (box.Meets(piece)) return true;
    return false;
}

void HudClearance::Declutter(const Camera& cam, float dt) {
    if (lifts_.size() != labels_.size()) lifts_.assign(labels_.size(), Lift{});
    struct Standing {
        size_t index;
        Box box;       // where it stands unlifted
        float height;          // of its box, as a share of the screen's
        float worldPerScreen;  // world units along the camera's up per screen height
        float shownY;  // the bottom of its box where it is drawn now, lifted
    };
    std::vector<Standing> standing;
    standing.reserve(labels_.size());
    for (size_t i = 0; i < labels_.size(); ++i) {
        TextMesh* label = labels_[i].get();
        // Billboards only: a text lying in the level (a sign) stays put.
        if (!label || !label->billboard || !label->gameObject().activeInHierarchy() || label->text().empty()) continue;
        // The actors put their labels over their heads each frame: one
        // that moved since it was lifted stands where its actor put it.
        Lift& lift = lifts_[i];
        if (lift.local != Vec3(0.f) && label->transform().localPosition() != lift.placedAt) lift.local = Vec3(0.f);
        Box box{};
        if (!BoxOf(*label, cam, -LiftNow(lift), box) || box.y1 <= box.y0) continue;
        const float height = box.y1 - box.y0;
        const float worldPerScreen = label->characterSize * 1.3f / height;
        standing.push_back({i, box, height, worldPerScreen, box.y0 + LiftNow(lift) / worldPerScreen});
    }
    if (standing.size() > 1) {
        // The player's label first, then from the bottom of the screen up,
        // as they are drawn now (so two at one spot keep their order instead
        // of trading places): each takes the lowest place clear of those
        // already placed.
        const GameObject* steady = steadyLabel.get();
        std::sort(standing.begin(), standing.end(), [&](const Standing& a, const Standing& b) {
            const bool sa = &labels_[a.index].get()->gameObject() == steady;
            const bool sb = &labels_[b.index].get()->gameObject() == steady;
            if (sa != sb) return sa;
            if (a.shownY != b.shownY) return a.shownY < b.shownY;
            return a.index < b.index;
        });
    }
    std::vector<Box> placed;
    placed.reserve(standing.size() + worldBars_.size());
    const Camera::ScreenMapping map = cam.screenMapping();
    for (const Ref<Canvas>& ref : worldBars_) {
        const Canvas* bar = ref.get();
        if (!bar || !bar->gameObject().activeInHierarchy()) continue;
        const auto* rect = bar->gameObject().GetComponent<RectTransform>();
        if (!rect) continue;
        Vec3 corners[4];
        rect->GetWorldCorners(corners);
        Box box{1e9f, 1e9f, -1e9f, -1e9f};
        for (const Vec3& c : corners) {
            const Vec3 p = map(c);
            box = Box{std::min(box.x0, p.x / map.width), std::min(box.y0, p.y / map.height),
                      std::max(box.x1, p.x / map.width), std::max(box.y1, p.y / map.height)};
        }
        placed.push_back(box);
    }
    for (const Standing& s : standing) {
        Box box = s.box;
        const bool isSteady = &labels_[s.index].get()->gameObject() == steadyLabel.get();
        // Each pass clears one label it met; a label can only meet so many.
        for (size_t pass = 0; !isSteady && pass <= placed.size(); ++pass) {
            const Box* met = nullptr;
            for (const Box& p : placed)
                if (box.Meets(p)) met = &p;
            if (!met) break;
            const float rise = met->y1 + 0.08f * s.height - box.y0;
            box.y0 += rise;
            box.y1 += rise;
        }
        placed.push_back(box);
        Lift& lift = lifts_[s.index];
        const float target = (box.y0 - s.box.y0) * s.worldPerScreen;
        const float step = liftSpeed * dt;
        lift.world = lift.world < target ? std::min(target, lift.world + step) : std::max(target, lift.world - step);
    }
    // Settled labels that no longer stand (hidden, emptied) drop their lift.
    for (size_t i = 0; i < labels_.size(); ++i) {
        TextMesh* label = labels_[i].get();
        if (!label) continue;
        const bool standsNow = std::any_of(standing.begin(), standing.end(), [&](const Standing& s) { return s.index == i; });
        if (!standsNow) lifts_[i].world = 0.f;
        Lift& lift = lifts_[i];
        if (lift.world == 0.f && lift.local == Vec3(0.f)) continue;
        // The lift is along the camera's up in the world; the label is the
        // actor's child, which turns as it walks: re-applied each frame.
        Transform& t = label->transform();
        const Vec3 base = t.localPosition() - lift.local;
        t.SetLocalPosition(base);
        t.SetPosition(t.position() + cam.transform().up() * lift.world);
        lift.local = t.localPosition() - base;
        lift.placedAt = t.localPosition();
    }
}

void HudClearance::Collect() {
    // Lifts follow their labels across a new look-up.
    std::vector<Ref<TextMesh>> was = std::move(labels_);
    std::vector<Lift> wasLifts = std::move(lifts_);
    labels_.clear();
    lifts_.clear();
    worldBars_.clear();
    for (Canvas* c : engine().FindObjectsOfType<Canvas>())
        if (c->renderMode == Canvas::RenderMode::WorldSpace) worldBars_.emplace_back(c);
    for (TextMesh* t : engine().FindObjectsOfType<TextMesh>()) {
        labels_.emplace_back(t);
        Lift lift;
        for (size_t i = 0; i < was.size() && i < wasLifts.size(); ++i)
            if (was[i].get() == t) lift = wasLifts[i];
        lifts_.push_back(lift);
    }
    camera_ = Ref<Camera>(Camera::Main(engine()));
    collectedAt_ = engine().time().frameCount();
    collected_ = true;
}

}  // namespace vt
