#include "content/pieces/devices.h"

#include <cmath>

#include "content/prefabs/parts.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "game/props/RotateSelf.h"
#include "game/shared/profile.h"

namespace vt::content {

namespace {

// A door's box: a trigger while open (actors pass), solid and carving once
// the door behaviour shuts it.
void BuildDoor(Engine& e, const std::string& name, const LevelDoor& d, const Color& open, int layer, const char* shader) {
    GameObject* o = Solid(e, name, nullptr, UnitBox(), open, d.center + Vec3(0, d.size.y * 0.5f, 0), d.size,
                          Vec3(0, d.yaw, 0), shader);
    o->SetLayer(layer);
    auto* box = o->AddComponent<BoxCollider>();
    box->isTrigger = true;
    auto* obstacle = o->AddComponent<NavMeshObstacle>();
    obstacle->carving = false;
}

void BuildGate(Engine& e, const std::string& name, const LevelPoint& p, const Color& c) {
    GameObject* g = e.CreateObject(name);
    g->transform().SetPosition(p.position);
    g->transform().SetEulerAngles(Vec3(0, p.yaw, 0));
    auto* trigger = g->AddComponent<BoxCollider>();
    trigger->isTrigger = true;
    trigger->size = Vec3(0.8f, 1.f, 0.8f);
    trigger->center = Vec3(0, 0.5f, 0);
    Solid(e, "Pad", g, UnitCylinder(), c, Vec3(0, 0.02f, 0), Vec3(1.0f, 0.04f, 1.0f), Vec3(0), kShaderUnlit);
    for (int i = 0; i < 10; ++i) {
        const float a = i * 0.6283185f;
        Solid(e, "Ring", g, UnitSphere(), Color(c.r, c.g, c.b, 0.8f), Vec3(std::sin(a) * 0.5f, 0.1f, std::cos(a) * 0.5f),
              Vec3(0.14f), Vec3(0), kShaderUnlitTransparent);
    }
    auto* spin = g->AddComponent<RotateSelf>();
    spin->dir = Vec3(0, 1, 0);
    spin->multi = 60.f;
}

}  // namespace

void BuildDoorPiece(Engine& e, const LevelPieceData& piece, int index) {
    BuildDoor(e, "Door" + std::to_string(index), std::get<LevelDoor>(piece), Color(0, 0, 1, 50.f / 255.f),
              profile::kLayerDefault, kShaderDiffuse);
}

void BuildTimingDoorPiece(Engine& e, const LevelPieceData& piece, int index) {
    BuildDoor(e, "TimingDoor" + std::to_string(index), std::get<LevelDoor>(piece), Color(0, 175.f / 255.f, 1, 50.f / 255.f),
              profile::kLayerOpenTimingDoor, kShaderDiffuse);
}

void BuildGatePairPiece(Engine& e, const LevelPieceData& piece, int index) {
    const LevelGatePair& pair = std::get<LevelGatePair>(piece);
    const Color c = index % 2 ? HexColor(0xff9800) : HexColor(0x00bcd4);
    BuildGate(e, "TransferGate" + std::to_string(index) + "A", pair.a, c);
    BuildGate(e, "TransferGate" + std::to_string(index) + "B", pair.b, c);
}

void BuildMucusPiece(Engine& e, const LevelPieceData& piece, int index) {
    const LevelZone& z = std::get<LevelZone>(piece);
    GameObject* m = e.CreateObject("Mucus" + std::to_string(index));
    m->SetTag(profile::kTagMucus);
    m->transform().SetPosition(z.center);
    auto* trigger = m->AddComponent<BoxCollider>();
    trigger->isTrigger = true;
    trigger->size = Vec3(z.size.x, 0.6f, z.size.y);
    trigger->center = Vec3(0, 0.3f, 0);
    Solid(e, "Slime", m, UnitCylinder(), Color(0.45f, 0.85f, 0.25f, 0.6f), Vec3(0, 0.015f, 0),
          Vec3(z.size.x, 0.02f, z.size.y), Vec3(0), kShaderTransparent);
}

}  // namespace vt::content
