/*
 * Builds a demo scene in a single pass whenever the engine runs the registered builder: camera and
 * sun, then floor, boxes and actors, then the sight cone, the sparks and the UI canvas. The cone's
 * shape is worked out once, during the build: its finished world transform goes to FillSightDepth,
 * which casts flat rays with RayBoxFlat, and the resulting samples are handed to the cone's
 * material as a float array. The seeker therefore has to exist before the cone. The wall that is
 * drawn and the wall the rays hit share the same showcase constants, so changing those moves both
 * together.
 */
#include "content/showcase/showcase.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "content/prefabs/parts.h"
#include "content/ui/kit.h"
#include "engine/core/engine.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "engine/core/portable_math.h"
#include "game/match/IdentityManage.h"

namespace vt::content {

using namespace showcase;

namespace {

// Distance along a flat ray (x, z) to an axis-aligned box, or infinity.
float RayBoxFlat(Vec2 o, Vec2 d, Vec2 lo, Vec2 hi) {
    // The slab method: t0 and t1 bound the stretch of ray inside the box on the axes tested so
    // far. Starting t0 at 0 rejects a box behind the origin and gives 0 when the origin is inside.
    // The result is a true distance only if d has unit length.
    float t0 = 0.f, t1 = std::numeric_limits<float>::infinity();
    for (int a = 0; a < 2; ++a) {
        // A ray parallel to this axis has no crossing points to divide for: it misses if it starts
        // outside the slab, otherwise this axis sets no limit.
        if (std::fabs(d[a]) < 1e-9f) {
            if (o[a] < lo[a] || o[a] > hi[a]) return std::numeric_limits<float>::infinity();
            continue;
        }
        float n = (lo[a] - o[a]) / d[a], f = (hi[a] - o[a]) / d[a];
        // A negative direction reaches hi before lo. With o.x = -1.8, d.x = -0.707 and the wall's
        // x from -2.725 to -2.475, n is 1.31 and f is 0.95 until they are swapped.
        if (n > f) std::swap(n, f);
        t0 = std::max(t0, n);
        t1 = std::min(t1, f);
        if (t0 > t1) return std::numeric_limits<float>::infinity();
    }
    return t0;
}

// Fills the cone's 256 samples the way the game's cone of sight does, by
// casting its ray directions against the wall (the only obstacle in range).
void FillSightDepth(const Transform& cone, std::vector<float>& out) {
    // -1 marks a direction that meets nothing; only hits are overwritten below.
    out.assign(kSightDepthSamples, -1.f);
    // Divided by the sample count, not the count less one, so the last ray stops one step short of
    // the fan's far edge.
    const float step = kSightAngle / float(kSightDepthSamples);
    const float yaw = cone.eulerAngles().y;
    const Vec3 p = cone.position();
    const Vec2 lo(kWallCentre.x - kWallSize.x * 0.5f, kWallCentre.z - kWallSize.z * 0.5f);
    const Vec2 hi(kWallCentre.x + kWallSize.x * 0.5f, kWallCentre.z + kWallSize.z * 0.5f);
    for (int i = 0; i < kSightDepthSamples; ++i) {
        // Yaw turns from +Z towards +X, while theta runs from +X towards +Z, hence the minus sign.
        // At the cone's yaw of -90, sample 0 looks along 135 degrees (left and ahead), and sample
        // 128 along 90, straight down +Z.
        const float theta = (step * i + (yaw - kSightAngle * 0.5f)) * -kDeg2Rad;
        const Vec2 dir(vt::Cos(theta), vt::Sin(theta));
        const float t = RayBoxFlat(Vec2(p.x, p.z), dir, lo, hi);
        // Distance is stored as a share of the range, scaled so that the full range gives 0.9.
        // Sample 0 meets the wall at about 0.95 units, so it stores 0.95 / 2.5 * 0.9, or about
        // 0.34. There is no clamp: a wall moved beyond the range would give values above 0.9.
        if (std::isfinite(t)) out[i] = t / kSightRange * 0.9f;
    }
}

GameObject* Actor(Engine& e, const std::string& name, const Color& body, const Vec3& pos, const std::string& label,
                  int language, const Color& labelColor) {
    // One mesh, made on the first call and shared by all the actors. At 0.9 tall, it stands on the
    // floor when pos.y is 0.45.
    static MeshHandle capsule = Mesh::Capsule(0.3f, 0.9f);
    GameObject* a = Solid(e, name, nullptr, capsule, body, pos);
    auto* r = a->GetComponent<MeshRenderer>();
    r->blobShadow = true;
    r->blobShadowRadius = 0.42f;
    // Two eyes on the +Z side show which way the actor faces.
    for (float s : {-1.f, 1.f}) Solid(e, name + "Eye", a, UnitSphere(), Color::White(), Vec3(0.11f * s, 0.2f, 0.25f), Vec3(0.14f));
    // The label has no parent, so it is placed in world space and would not follow an actor that
    // moved.
    GameObject* l = NameLabel(e, name + "Name", nullptr, pos + Vec3(0, 0.9f, 0));
    auto* tm = l->GetComponent<TextMesh>();
    tm->SetText(label);
    tm->language = language;
    tm->characterSize = 0.34f;
    // The tint goes through the label's own renderer material, as the game does it.
    l->GetComponent<MeshRenderer>()->material()->SetColor(labelColor);
    return a;
}

// A UI object with its own anchors (the shared UiBox takes one anchor point).
GameObject* UiArea(Engine& e, const std::string& name, GameObject* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
                   Vec2 size, Vec2 pos) {
    // When the two anchors coincide, size is the box's own size. When they span the parent, size
    // is added to the parent's, so a negative value leaves margins.
    GameObject* o = CreateUiObject(e, name, parent);
    RectOf(*o).Set(anchorMin, anchorMax, pivot, size, pos);
    return o;
}

void BuildUi(Engine& e) {
    Canvas* canvas = CreateCanvas(e, "ShowcaseCanvas");
    GameObject* root = &canvas->gameObject();
    const Vec2 c(0.5f, 0.5f);

    // Pinned by its right edge, 48 units in from the canvas's right side. The rows below hang from
    // the panel's top by their own top edges, so each y offset must clear the row above: the title
    // ends at -120 and the coins start at -140.
    GameObject* panel = UiArea(e, "Panel", root, Vec2(1, 0.5f), Vec2(1, 0.5f), Vec2(1, 0.5f), Vec2(560, 820), Vec2(-48, 0));
    Image* p = UiPanel(panel, Color(1, 1, 1, 0.94f), 36, true);
    p->gradient = true;
    p->gradientColor = Color(0.86f, 0.91f, 1.f, 0.94f);

    GameObject* title = UiArea(e, "Title", panel, Vec2(0.5f, 1), Vec2(0.5f, 1), Vec2(0.5f, 1), Vec2(500, 90), Vec2(0, -30));
    UiLabel(e, title, "Vantoro!", 64, Color(0.18f, 0.2f, 0.35f, 1), TextLanguage::English);

    // Coins in Arabic: the words read right to left, "120+" keeps its order.
    GameObject* coins = UiArea(e, "Coins", panel, Vec2(0.5f, 1), Vec2(0.5f, 1), Vec2(0.5f, 1), Vec2(500, 90), Vec2(0, -140));
    UiPanel(coins, Color(0.98f, 0.93f, 0.75f, 1), 24);
    GameObject* coinIcon = UiArea(e, "CoinIcon", coins, Vec2(0, 0.5f), Vec2(0, 0.5f), c, Vec2(64, 64), Vec2(52, 0));
    coinIcon->AddComponent<Image>()->icon = "coin";
    // Stretched over the 500-wide row, less 100 and shifted 40 right, the text runs from 90 to 490
    // and so clears the icon, which ends at 84.
    GameObject* coinText = UiArea(e, "CoinText", coins, Vec2(0, 0), Vec2(1, 1), c, Vec2(-100, 0), Vec2(40, 0));
    Text* coinLabel = UiLabel(e, coinText, std::string("عملات معدنية") + " " + "120" + "+", 44, Color(0.45f, 0.28f, 0.02f, 1), TextLanguage::Arabic);
    coinLabel->wrap = false;

    // A slider with a fill and a knob.
    GameObject* sliderObj = UiArea(e, "Slider", panel, Vec2(0.5f, 1), Vec2(0.5f, 1), Vec2(0.5f, 1), Vec2(440, 36), Vec2(0, -270));
    UiPanel(sliderObj, Color(0.8f, 0.83f, 0.9f, 1), 18);
    GameObject* fill = UiArea(e, "Fill", sliderObj, Vec2(0, 0), Vec2(1, 1), c, Vec2(0, 0), Vec2(0));
    // The fill takes no pointer hits, so that a press on it reaches the slider beneath.
    UiPanel(fill, Color(0.3f, 0.75f, 0.35f, 1), 18)->raycastTarget = false;
    GameObject* handle = UiArea(e, "Handle", sliderObj, Vec2(0, 0.5f), Vec2(0, 0.5f), c, Vec2(56, 56), Vec2(0));
    UiPanel(handle, Color(1, 1, 1, 1), 28, true);
    auto* slider = sliderObj->AddComponent<Slider>();
    // Both rects are assigned before SetValue, so the slider already has them when the value
    // arrives.
    slider->fillRect = Ref<RectTransform>(&RectOf(*fill));
    slider->handleRect = Ref<RectTransform>(&RectOf(*handle));
    slider->SetValue(0.65f);

    // A primary button and a disabled advert button.
    GameObject* ok = UiArea(e, "OkButton", panel, Vec2(0.5f, 1), Vec2(0.5f, 1), Vec2(0.5f, 1), Vec2(440, 110), Vec2(0, -350));
    Image* okImg = UiPanel(ok, Color(0.3f, 0.78f, 0.36f, 1), 30, true);
    okImg->gradient = true;
    okImg->gradientColor = Color(0.2f, 0.62f, 0.28f, 1);
    UiLabel(e, ok, "OK", 56, Color(1, 1, 1, 1), TextLanguage::English)->outline = true;
    ok->AddComponent<Button>();

    GameObject* ad = UiArea(e, "AdButton", panel, Vec2(0.5f, 1), Vec2(0.5f, 1), Vec2(0.5f, 1), Vec2(440, 110), Vec2(0, -490));
    UiPanel(ad, Color(0.98f, 0.65f, 0.15f, 1), 30, true);
    GameObject* film = UiArea(e, "Film", ad, Vec2(0, 0.5f), Vec2(0, 0.5f), c, Vec2(72, 72), Vec2(70, 0));
    film->AddComponent<Image>()->icon = "film";
    GameObject* adText = UiArea(e, "AdText", ad, Vec2(0, 0), Vec2(1, 1), c, Vec2(-120, 0), Vec2(50, 0));
    UiLabel(e, adText, "免费", 52, Color(1, 1, 1, 1), TextLanguage::Chinese);
    ad->AddComponent<Button>()->interactable = false;

    // A text entry with a caret.
    GameObject* field = UiArea(e, "NameField", panel, Vec2(0.5f, 1), Vec2(0.5f, 1), Vec2(0.5f, 1), Vec2(440, 84), Vec2(0, -630));
    UiPanel(field, Color(0.95f, 0.96f, 1.f, 1), 16);
    GameObject* fieldText = UiArea(e, "FieldText", field, Vec2(0, 0), Vec2(1, 1), c, Vec2(-40, 0), Vec2(0));
    Text* ft = UiLabel(e, fieldText, "", 40, Color(0.15f, 0.15f, 0.2f, 1), TextLanguage::Hindi);
    ft->alignment = TextAnchor::MiddleLeft;
    auto* input = field->AddComponent<InputField>();
    // The field needs its text component before SetText has somewhere to show the name; activating
    // it afterwards brings up the caret.
    input->textComponent = Ref<Text>(ft);
    input->SetText("खिलाड़ी");
    input->ActivateInputField();
}

}  // namespace

void RegisterShowcase(Engine& engine) {
    engine.RegisterScene("Showcase", [](Engine& e) {
        e.BeginBuild();
        GameObject* cam = e.CreateObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition(Vec3(-0.8f, 7.5f, -4.2f));
        cam->transform().SetEulerAngles(Vec3(60, 0, 0));
        auto* camera = cam->AddComponent<Camera>();
        camera->fieldOfView = 40.f;
        // -513 is ~(1 << 9), every bit set but the ninth. It is written as a literal, so a change
        // to kHiddenLayer needs a matching change here.
        camera->cullingMask = -513;  // as for a seeker player: hidden hiders (layer 9) are not drawn
        camera->backgroundColor = Color(0.55f, 0.78f, 0.95f, 1);

        GameObject* sun = e.CreateObject("Directional Light");
        sun->transform().SetEulerAngles(Vec3(50, -30, 0));
        sun->AddComponent<Light>()->intensity = 1.f;

        Solid(e, "Floor", nullptr, Mesh::Plane(Vec2(30, 30)), kFloorColor, Vec3(0));
        const MeshHandle& box = UnitBox();
        Solid(e, "Crate", nullptr, box, Color(1.f, 0.6f, 0.2f, 1), Vec3(1.4f, 0.4f, 0.9f), Vec3(0.8f));
        Solid(e, "Crate2", nullptr, box, Color(1.f, 0.85f, 0.25f, 1), Vec3(-4.4f, 0.35f, 3.0f), Vec3(0.7f));
        Solid(e, "Crate3", nullptr, box, Color(0.35f, 0.8f, 0.9f, 1), Vec3(0.0f, 0.3f, 3.9f), Vec3(1.2f, 0.6f, 0.6f));
        Solid(e, "Wall", nullptr, box, Color(0.92f, 0.92f, 0.96f, 1), kWallCentre, kWallSize);
        GameObject* hidden = Solid(e, "HiddenHider", nullptr, box, kHiddenBoxColor, kHiddenBoxPosition, Vec3(0.8f));
        hidden->SetLayer(kHiddenLayer);

        GameObject* seeker = Actor(e, "SeekerAaron", Color(0.95f, 0.22f, 0.2f, 1), kSeekerPosition, "Aaron", 1, kSeekerNameColor);
        Actor(e, "Hider张三", Color(0.2f, 0.45f, 0.95f, 1), Vec3(-3.9f, 0.45f, -0.6f), "张三", 0, kHiderNameColor);
        Actor(e, "HiderSami", Color(0.2f, 0.45f, 0.95f, 1), Vec3(-0.2f, 0.45f, -1.2f), "سامي", 2, kHiderNameColor);
        Actor(e, "HiderArjun", Color(0.2f, 0.45f, 0.95f, 1), Vec3(0.9f, 0.45f, 2.0f), "अर्जुन", 3, kHiderNameColor);

        // The sight cone: a fan at the seeker's feet, centred on its local
        // +X, turned so it opens along the seeker's +Z.
        GameObject* cone = e.CreateObject("ConeOfSight");
        cone->transform().SetParent(&seeker->transform(), false);
        // The seeker's centre is at 0.45, which puts the fan at 0.03, just above the floor, so the
        // two surfaces don't coincide.
        cone->transform().SetLocalPosition(Vec3(0, -0.42f, 0));
        cone->transform().SetLocalEulerAngles(Vec3(0, -90, 0));
        // The fan mesh has radius 1, so scaling x and z makes its reach equal kSightRange.
        cone->transform().SetLocalScale(Vec3(kSightRange, 1, kSightRange));
        auto mat = std::make_shared<Material>(Color(1.f, 0.95f, 0.3f, 0.55f), kShaderSightCone);
        std::vector<float> depth;
        // Reads the cone's world position and yaw, so it must follow the parenting and the local
        // transform above. Moving the seeker or wall later would leave these samples stale.
        FillSightDepth(cone->transform(), depth);
        mat->SetFloatArray(kSightDepthBuffer, depth);
        cone->AddComponent<MeshRenderer>(Mesh::ConeFan(kSightAngle, 1.f), mat);

        // A looping burst of sparks.
        GameObject* fx = e.CreateObject("Sparkles");
        fx->transform().SetPosition(Vec3(0.3f, 0.6f, 0.5f));
        auto* ps = fx->AddComponent<ParticleSystem>();
        ps->burstCount = 40;
        ps->rateOverTime = 15.f;
        ps->loop = true;
        ps->duration = 1.2f;
        // Shorter than the 1.2 second loop, so one burst has died out before the next begins.
        ps->startLifetime = 1.1f;
        ps->startSpeed = 2.2f;
        ps->gravity = 2.f;
        ps->shape = ParticleShape::Hemisphere;
        ps->startSize = 0.24f;
        ps->endSize = 0.06f;
        ps->startColor = Color(1.f, 0.85f, 0.2f, 1);
        ps->endColor = Color(1.f, 0.4f, 0.6f, 0);
        ps->playOnAwake = true;

        BuildUi(e);
        e.EndBuild();
    });
}

}  // namespace vt::content
