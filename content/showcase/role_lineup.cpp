#include "content/showcase/role_lineup.h"

#include <string>

#include "content/prefabs/parts.h"
#include "engine/animation/animation.h"
#include "engine/core/engine.h"
#include "engine/render/render.h"
#include "game/shared/profile.h"

namespace vt::content {

namespace {

constexpr int kSkins = static_cast<int>(profile::kRoleModelNames.size());

struct Lineup {
    const char* scene;
    Vec3 cameraOffset;  // from the row's middle
    Vec3 cameraEuler;
    float fieldOfView;
    float scale;    // the model's local scale
    float spacing;  // between neighbours, units
    const char* animBool;  // set on every model, or null for idle
    float yaw;             // 180: facing the camera; 0: walking away from it
};

// The level camera: CameraFollow's offset over the actor, the levels' tilt,
// the catch phase's field of view. The menu camera: the main scene's, with
// the preview point's scale.
constexpr Lineup kLineups[] = {
    {"RoleLineup", Vec3(0, 7.5f, -3.5f), Vec3(62, 0, 0), 35.f, 7.f, 1.f, nullptr, 180.f},
    {"RoleLineupRun", Vec3(0, 7.5f, -3.5f), Vec3(62, 0, 0), 35.f, 7.f, 1.f, "isMove", 0.f},
    {"RolePreview", Vec3(0, 1.6f, -6.f), Vec3(8, 0, 0), 40.f, 9.5f, 1.3f, "isDance", 180.f},
};

void BuildLineup(Engine& e, const Lineup& l) {
    e.BeginBuild();
    GameObject* cam = e.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition(l.cameraOffset);
    cam->transform().SetEulerAngles(l.cameraEuler);
    auto* camera = cam->AddComponent<Camera>();
    camera->fieldOfView = l.fieldOfView;
    camera->backgroundColor = HexColor(0x8fd3ff);
    GameObject* sun = e.CreateObject("Directional Light");
    sun->transform().SetEulerAngles(Vec3(52, -35, 0));
    sun->AddComponent<Light>()->intensity = 1.1f;
    Solid(e, "Floor", nullptr, Mesh::Plane(Vec2(60, 30)), HexColor(0xc9e7a7), Vec3(0));
    const float first = -0.5f * l.spacing * (kSkins - 1);
    for (int i = 0; i < kSkins; ++i) {
        const Vec3 at(first + l.spacing * i, 0, 0);
        // Models face +Z, as the camera looks.
        GameObject* m = e.Instantiate(profile::RoleModelPath(i), at, Euler(0, l.yaw, 0));
        m->transform().SetLocalScale(Vec3(l.scale));
        if (l.animBool)
            if (auto* anim = m->GetComponent<Animator>()) anim->SetBool(l.animBool, true);
        // In front of the feet, moved out along the row so that, nearer the
        // camera, it still stands under its model on the screen.
        const Vec3 forward = cam->transform().forward();
        Vec3 under = at + Vec3(0, 0.02f, -0.2f * l.scale / 7.f - 0.35f);
        under.x = at.x * glm::dot(under - l.cameraOffset, forward) / glm::dot(at - l.cameraOffset, forward);
        GameObject* label = NameLabel(e, std::string("Label") + std::to_string(i), nullptr, under);
        auto* tm = label->GetComponent<TextMesh>();
        tm->SetText(std::to_string(i) + " " + profile::kRoleModelNames[static_cast<size_t>(i)]);
        tm->characterSize = 0.12f * l.scale / 7.f;
        tm->language = 1;
    }
    e.EndBuild();
}

}  // namespace

void RegisterRoleLineup(Engine& engine) {
    for (const Lineup& l : kLineups) engine.RegisterScene(l.scene, [&l](Engine& e) { BuildLineup(e, l); });
}

}  // namespace vt::content
