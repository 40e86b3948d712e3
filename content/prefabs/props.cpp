/*
 * Assembles the cage, the particle effects, the pickup gift, the buff bar and the coin from
 * primitive meshes and UI boxes. The cage, effects and gift are registered with the engine as
 * builders under their profile paths. The buff bar and coin are not registered, because they need
 * arguments from the caller, such as a root object or a floor point. Builders that need a
 * behaviour create the child objects first and then hand it references to the ones it drives.
 */
#include "content/prefabs/props.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "content/prefabs/parts.h"
#include "content/ui/kit.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "engine/core/portable_math.h"
#include "game/player/Buff.h"
#include "game/props/Prop.h"
#include "game/props/Reclaim.h"
#include "game/props/RotateSelf.h"
#include "game/shared/profile.h"

namespace vt::content {

namespace {

// Grey-blue bars around a caught actor, standing on the floor: the bars
// and the knob one mesh, the two rings another, so a cage is two draws
// rather than fifteen.
GameObject* BuildCage(Engine& e) {
    GameObject* cage = e.CreateObject("cage");
    const Color metal = HexColor(0x7d8fa6);
    const Color dark = HexColor(0x5f6f86);  // light enough for a black label outline to stand out on it
    // Scales the part about its own centre and then moves it, so the scale does not affect the
    // position. A bar 1.0 tall placed at 0.54 spans 0.04 to 1.04, with its ends inside the two
    // rings.
    auto at = [](const Vec3& pos, const Vec3& scale) {
        return glm::scale(glm::translate(Mat4(1.f), pos), scale);
    };
    // The merged meshes are static, made on the first cage and shared by later ones. A solid has
    // one colour, so the dark rings and the lighter bars need a mesh each.
    static const MeshHandle rings = Mesh::Merged({{UnitCylinder(), at(Vec3(0, 0.03f, 0), Vec3(0.95f, 0.06f, 0.95f))},
                                                  {UnitCylinder(), at(Vec3(0, 1.05f, 0), Vec3(0.95f, 0.06f, 0.95f))}});
    static const MeshHandle bars = [&] {
        std::vector<Mesh::Placed> parts = {{SmallSphere(), at(Vec3(0, 1.12f, 0), Vec3(0.14f))}};
        for (int i = 0; i < 12; ++i) {
            // A twelfth of a full turn, 30 degrees in radians. Bar 3 lands at x = 0.44, z = 0, and
            // the 0.44 circle keeps the bars within the rings' 0.475 radius.
            const float a = i * 0.5235988f;
            parts.push_back({ThinCylinder(), at(Vec3(vt::Sin(a) * 0.44f, 0.54f, vt::Cos(a) * 0.44f), Vec3(0.04f, 1.0f, 0.04f))});
        }
        return Mesh::Merged(parts);
    }();
    Solid(e, "Rings", cage, rings, dark, Vec3(0), Vec3(1));
    Solid(e, "Bars", cage, bars, metal, Vec3(0), Vec3(1));
    return cage;
}

// A burst of particles that goes back to the pool after its time.
GameObject* BuildEffect(Engine& e, const char* name, const Color& start, const Color& end, int count, float speed,
                        float life, float size, float gravity, ParticleShape shape) {
    GameObject* fx = e.CreateObject(name);
    auto* ps = fx->AddComponent<ParticleSystem>();
    ps->burstCount = count;
    ps->startSpeed = speed;
    ps->startLifetime = life;
    ps->startSize = size;
    // Particles shrink to 30% over their life: 0.14 ends at 0.042. The effects registered below
    // also end at alpha 0, so they fade out rather than pop.
    ps->endSize = size * 0.3f;
    ps->startColor = start;
    ps->endColor = end;
    ps->gravity = gravity;
    ps->shape = shape;
    ps->shapeRadius = 0.2f;
    // Leaves room for two full bursts, 48 for a count of 24.
    ps->maxParticles = count * 2;
    fx->AddComponent<Reclaim>();
    return fx;
}

// A card facing the follow camera (which looks down at about 65 degrees
// from behind), so an icon on it reads upright from the player's view.
GameObject* IconCard(Engine& e, GameObject* parent, const Vec3& localPos, float size) {
    static const MeshHandle quad = Mesh::Quad(Vec2(1));
    GameObject* card = e.CreateObject("Icon");
    card->transform().SetParent(&parent->transform(), false);
    card->transform().SetLocalPosition(localPos);
    card->transform().SetLocalEulerAngles(Vec3(65, 0, 0));
    card->transform().SetLocalScale(Vec3(size));
    // The quad is shared, but each card gets its own material, so changing the icon on one card
    // leaves the others alone.
    card->AddComponent<MeshRenderer>(quad, std::make_shared<Material>(Color::White(), kShaderUnlitTransparent));
    return card;
}

// A glowing purple gift that floats and turns where it waits to be picked
// up, with the icons of what it may hold shown in turn above it.
GameObject* BuildProp(Engine& e) {
    GameObject* prop = e.CreateObject("Prop");
    prop->SetTag(profile::kTagProp);
    auto* trigger = prop->AddComponent<SphereCollider>();
    trigger->isTrigger = true;
    trigger->radius = 0.4f;
    // The trigger stays on the root while the visuals hang under the gift, so the look can be
    // moved or hidden without shifting the pickup area.
    GameObject* gift = e.CreateObject("Gift");
    gift->transform().SetParent(&prop->transform(), false);
    gift->transform().SetLocalPosition(Vec3(0, 0.05f, 0));
    GameObject* box = e.CreateObject("Box");
    box->transform().SetParent(&gift->transform(), false);
    // Only the box spins. The icon card and the glow are children of the gift instead, so the card
    // keeps facing the camera.
    auto* spin = box->AddComponent<RotateSelf>();
    spin->dir = Vec3(0, 1, 0);
    spin->multi = 90.f;
    const Color purple = HexColor(0xa24bf2);
    const Color ribbon = HexColor(0xffd54f);
    Solid(e, "Body", box, UnitBox(), purple, Vec3(0), Vec3(0.4f), Vec3(0), kShaderUnlit);
    // The ribbons are 0.42 against the body's 0.4, standing out 0.01 on each side so their faces
    // do not flicker against the body's.
    Solid(e, "RibbonX", box, UnitBox(), ribbon, Vec3(0), Vec3(0.42f, 0.42f, 0.08f));
    Solid(e, "RibbonZ", box, UnitBox(), ribbon, Vec3(0), Vec3(0.08f, 0.42f, 0.42f));
    for (int side = -1; side <= 1; side += 2)
        Solid(e, "Bow", box, SmallSphere(), ribbon, Vec3(0.07f * side, 0.25f, 0), Vec3(0.14f, 0.1f, 0.08f), Vec3(0, 0, 30.f * side));
    GameObject* card = IconCard(e, gift, Vec3(0, 0.62f, 0), 0.42f);
    // A soft halo so it reads as glowing from the camera's height.
    Solid(e, "Glow", gift, UnitSphere(), Color(0.75f, 0.45f, 1.f, 0.25f), Vec3(0), Vec3(0.8f), Vec3(0),
          kShaderUnlitTransparent);
    auto* behaviour = prop->AddComponent<Prop>();
    behaviour->look = gift->ref();
    behaviour->iconCard = card->ref();
    return prop;
}

}  // namespace

// A registered builder takes only the engine. BuildCage and BuildProp already fit that form, while
// the effects are wrapped in lambdas that fill in BuildEffect's colours, counts and speeds.
void RegisterPropPrefabs(Engine& engine) {
    engine.RegisterPrefab(profile::kCagePath, BuildCage);
    engine.RegisterPrefab(profile::kGetPropEffectPath, [](Engine& e) {
        GameObject* fx = BuildEffect(e, "GetProp", Color(0.8f, 0.5f, 1.f, 1), Color(1, 0.9f, 0.4f, 0), 24, 2.5f, 0.7f,
                                     0.14f, 1.f, ParticleShape::Sphere);
        // The pop shows what the touch drew (the prop sets the icon).
        IconCard(e, fx, Vec3(0, 1.25f, 0), 0.5f);
        return fx;
    });
    engine.RegisterPrefab(profile::kCatchSmokePath, [](Engine& e) {
        return BuildEffect(e, "CatchSmoke", Color(0.85f, 0.85f, 0.9f, 0.9f), Color(0.6f, 0.6f, 0.65f, 0), 30, 1.2f, 0.9f,
                           0.35f, -0.6f, ParticleShape::Hemisphere);
    });
    engine.RegisterPrefab(profile::kRescueEffectPath, [](Engine& e) {
        return BuildEffect(e, "Rescue", Color(0.45f, 1.f, 0.55f, 1), Color(1, 1, 0.6f, 0), 26, 2.f, 0.8f, 0.14f, -1.5f,
                           ParticleShape::Cone);
    });
    engine.RegisterPrefab(profile::kGetCoinEffectPath, [](Engine& e) {
        return BuildEffect(e, "GetCoin", Color(1.f, 0.85f, 0.2f, 1), Color(1, 1, 0.7f, 0), 16, 2.f, 0.5f, 0.1f, 2.f,
                           ParticleShape::Sphere);
    });
    engine.RegisterPrefab(profile::kPropPath, BuildProp);
}

// Builds the hidden buff display under the root and returns the Buff that drives it. The images
// and the slider are closed to input, so the bar is purely a readout.
Buff* BuildBuffBar(Engine& e, GameObject* root, LanguageType language) {
    GameObject* bar = UiBox(e, "BuffSlider", root, Vec2(0, 1), Vec2(0, 1), Vec2(520, 120), Vec2(30, -130));
    UiPanel(bar, Color(0.1f, 0.12f, 0.22f, 0.7f), 60, true)->raycastTarget = false;
    auto* slider = bar->AddComponent<Slider>();
    slider->interactable = false;
    GameObject* ring = UiBox(e, "IconRing", bar, Vec2(0, 0.5f), Vec2(0, 0.5f), Vec2(108, 108), Vec2(6, 0));
    UiPanel(ring, HexColor(0xffffff, 0.9f), 54)->raycastTarget = false;
    GameObject* back = UiBox(e, "Background", ring, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), Vec2(96, 96), Vec2(0));
    auto* backImg = back->AddComponent<Image>();
    backImg->color = Color(0.35f, 0.35f, 0.4f, 1.f);  // the used-up part of the timer
    backImg->raycastTarget = false;
    // Same size as the background and created after it, so it draws on top; as the radial fill
    // shrinks, the grey beneath shows through.
    GameObject* fill = UiBox(e, "Fill", ring, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), Vec2(96, 96), Vec2(0));
    auto* fillImg = fill->AddComponent<Image>();
    fillImg->fillMethod = Image::FillMethod::Radial360;
    fillImg->raycastTarget = false;
    // The widths are fitted by hand: the name starts at 126 and ends at 126 + 290 = 416, just
    // where the time label begins, 520 - 14 - 90 = 416. Widening one means narrowing the other.
    GameObject* name = UiBox(e, "BuffText", bar, Vec2(0, 0.5f), Vec2(0, 0.5f), Vec2(290, 100), Vec2(126, 0));
    Text* nameText = UiLabel(e, name, "", 46, Color::White(), FontFor(language), true);
    // One line: a long name ("Penetratable") shrinks rather than breaking mid-word.
    nameText->wrap = false;
    nameText->bestFit = true;
    nameText->bestFitMinSize = 26;
    GameObject* left = UiBox(e, "BuffTime", bar, Vec2(1, 0.5f), Vec2(1, 0.5f), Vec2(90, 100), Vec2(-14, 0));
    Text* leftText = UiLabel(e, left, "", 54, HexColor(0xffe082), FontFor(LanguageType::English), true);
    bar->SetActive(false);

    // Buff sits on the root rather than on the bar, so hiding the bar does not deactivate the
    // object that holds it.
    auto* buff = root->AddComponent<Buff>();
    buff->buffSlider = bar->ref();
    buff->background = back->ref();
    buff->fill = fill->ref();
    buff->buffText = Ref<Text>(nameText);
    buff->timeText = Ref<Text>(leftText);
    return buff;
}

GameObject* BuildCoin(Engine& e, const Vec3& floorPoint) {
    GameObject* coin = e.CreateObject("Coin");
    coin->SetTag(profile::kTagCoin);
    // The given point is on the floor. Raised by 0.35, the 0.25 trigger sphere covers heights 0.10
    // to 0.60.
    coin->transform().SetPosition(floorPoint + Vec3(0, 0.35f, 0));
    auto* trigger = coin->AddComponent<SphereCollider>();
    trigger->isTrigger = true;
    trigger->radius = 0.25f;
    auto* spin = coin->AddComponent<RotateSelf>();
    spin->dir = Vec3(0, 1, 0);
    spin->multi = 120.f;
    // The cylinders are tipped 90 degrees to stand the coin on edge. The tilt is on the parts, not
    // the root, so the spin axis stays vertical. The rim is wider (0.36 against 0.34) but thinner
    // (0.05 against 0.06), so it shows only as a border around the face.
    Solid(e, "Face", coin, UnitCylinder(), HexColor(0xffc83d), Vec3(0), Vec3(0.34f, 0.06f, 0.34f), Vec3(90, 0, 0));
    Solid(e, "Rim", coin, UnitCylinder(), HexColor(0xe0a000), Vec3(0), Vec3(0.36f, 0.05f, 0.36f), Vec3(90, 0, 0));
    return coin;
}

}  // namespace vt::content
