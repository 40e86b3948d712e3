/*
 * Turns level data for doors, timing doors, transfer gates and mucus into scene objects. A public
 * builder unpacks the one data type it expects from the piece, names its objects from the index,
 * and leaves the shared shapes and colliders to the helpers. It then attaches the behaviour that
 * runs the device, except for mucus, which is just a tagged trigger with scenery. Doors are built
 * in their open state, and the two gates of a pair are linked only after both exist.
 */
#include "content/pieces/devices.h"

#include <algorithm>
#include <cmath>

#include "content/prefabs/parts.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/core/portable_math.h"
#include "game/props/Door.h"
#include "game/props/RotateSelf.h"
#include "game/props/TimingDoor.h"
#include "game/props/TransferGate.h"
#include "game/shared/profile.h"

namespace vt::content {

namespace {

// Posts and a lintel around a door's leaf, so it reads as a doorway whether
// the leaf is see-through (open) or solid (shut). Scenery only: no collider.
void BuildFrame(Engine& e, const std::string& name, const LevelDoor& d, const Color& wood, const Color& lamp) {
    GameObject* f = e.CreateObject(name);
    f->transform().SetPosition(d.center);
    f->transform().SetEulerAngles(Vec3(0, d.yaw, 0));
    // The longer horizontal side is taken as the door's width, a tie counting as along x. For size
    // (2, 1, 0.1), half is 1 and thick is max(0.1, 0.2) + 0.1 = 0.3, so the frame stands out past
    // even a thin leaf on both faces.
    const bool alongX = d.size.x >= d.size.z;
    const float half = (alongX ? d.size.x : d.size.z) * 0.5f;
    const float thick = std::max(alongX ? d.size.z : d.size.x, 0.2f) + 0.1f;
    const Vec3 post = alongX ? Vec3(0.16f, d.size.y + 0.12f, thick) : Vec3(thick, d.size.y + 0.12f, 0.16f);
    for (float s : {-1.f, 1.f}) {
        // Adding half the post's 0.16 width puts its inner face flush with the leaf's edge. With
        // half = 1 the posts sit at 1.08 either side and reach 1.16, which matches the 2.32 long
        // lintel.
        const Vec3 at = alongX ? Vec3(s * (half + 0.08f), post.y * 0.5f, 0) : Vec3(0, post.y * 0.5f, s * (half + 0.08f));
        Solid(e, "Post", f, UnitBox(), wood, at, post);
    }
    const Vec3 lintel = alongX ? Vec3(2 * half + 0.32f, 0.14f, thick) : Vec3(thick, 0.14f, 2 * half + 0.32f);
    Solid(e, "Lintel", f, UnitBox(), wood, Vec3(0, d.size.y + 0.12f, 0), lintel);
    Solid(e, "Lamp", f, UnitSphere(), lamp, Vec3(0, d.size.y + 0.3f, 0), Vec3(0.22f), Vec3(0), kShaderUnlit);
}

// A door's leaf: a trigger while open (actors pass), solid and carving
// once its behaviour shuts it.
GameObject* BuildLeaf(Engine& e, const std::string& name, const LevelDoor& d, const Color& open, int layer) {
    // The centre is a floor point, so the leaf is raised by half its height. The leaf is scaled to
    // the door's size, so a frame parented to it would be stretched; the frame is a root of its
    // own instead.
    GameObject* o = Solid(e, name, nullptr, UnitBox(), open, d.center + Vec3(0, d.size.y * 0.5f, 0), d.size,
                          Vec3(0, d.yaw, 0), kShaderDiffuse);
    o->SetLayer(layer);
    auto* box = o->AddComponent<BoxCollider>();
    box->isTrigger = true;
    auto* obstacle = o->AddComponent<NavMeshObstacle>();
    // Starts off to match the open leaf, leaving the navigation mesh uncut.
    obstacle->carving = false;
    return o;
}

// A pad with an upright ring of glowing beads over it, turning slowly.
GameObject* BuildGate(Engine& e, const std::string& name, const LevelPoint& p, const Color& c) {
    GameObject* g = e.CreateObject(name);
    g->transform().SetPosition(p.position);
    g->transform().SetEulerAngles(Vec3(0, p.yaw, 0));
    auto* trigger = g->AddComponent<BoxCollider>();
    trigger->isTrigger = true;
    trigger->size = Vec3(0.8f, 1.f, 0.8f);
    trigger->center = Vec3(0, 0.5f, 0);
    Solid(e, "Pad", g, UnitCylinder(), c, Vec3(0, 0.02f, 0), Vec3(1.0f, 0.04f, 1.0f), Vec3(0), kShaderUnlit);
    Solid(e, "Glow", g, UnitCylinder(), Color(1, 1, 1, 0.55f), Vec3(0, 0.045f, 0), Vec3(0.6f, 0.01f, 0.6f), Vec3(0),
          kShaderUnlitTransparent);
    for (int i = 0; i < 10; ++i) {
        const float a = i * 0.6283185f;
        Solid(e, "Ring", g, SmallSphere(), Color(c.r, c.g, c.b, 0.8f), Vec3(vt::Sin(a) * 0.5f, 0.1f, vt::Cos(a) * 0.5f),
              Vec3(0.14f), Vec3(0), kShaderUnlitTransparent);
    }
    // The upright ring: a portal an actor steps through.
    for (int i = 0; i < 16; ++i) {
        // A sixteenth of a full turn in radians. Bead 0 is the top at 0.62 + 0.5 = 1.12 and bead 8
        // the bottom at 0.12, so the 0.12 wide beads clear the pad, whose top is at 0.04.
        const float a = i * 0.3926991f;
        Solid(e, "Arch", g, SmallSphere(), Color(std::min(1.f, c.r + 0.3f), std::min(1.f, c.g + 0.3f), std::min(1.f, c.b + 0.3f), 0.9f),
              Vec3(vt::Sin(a) * 0.45f, 0.62f + vt::Cos(a) * 0.5f, 0), Vec3(0.12f), Vec3(0), kShaderUnlit);
    }
    // The spin is on the root, so the trigger turns along with the beads, and the level's yaw only
    // sets the starting angle.
    auto* spin = g->AddComponent<RotateSelf>();
    spin->dir = Vec3(0, 1, 0);
    spin->multi = 60.f;
    return g;
}

}  // namespace

void BuildDoorPiece(Engine& e, const LevelPieceData& piece, int index) {
    const LevelDoor& d = std::get<LevelDoor>(piece);
    const std::string name = "Door" + std::to_string(index);
    GameObject* leaf = BuildLeaf(e, name, d, Door::kOpenColor, profile::kLayerDefault);
    leaf->AddComponent<Door>();
    BuildFrame(e, name + "Frame", d, HexColor(0x5d4037), HexColor(0x64b5f6));
}

void BuildTimingDoorPiece(Engine& e, const LevelPieceData& piece, int index) {
    const LevelDoor& d = std::get<LevelDoor>(piece);
    const std::string name = "TimingDoor" + std::to_string(index);
    GameObject* leaf = BuildLeaf(e, name, d, TimingDoor::kOpenColor, profile::kLayerOpenTimingDoor);
    // Its obstacle is on only while it is shut.
    leaf->GetComponent<NavMeshObstacle>()->SetEnabled(false);
    auto* door = leaf->AddComponent<TimingDoor>();
    door->standard = kShaderStandard;
    door->diffuse = kShaderDiffuse;
    BuildFrame(e, name + "Frame", d, HexColor(0x37474f), HexColor(0xffd54f));
}

void BuildGatePairPiece(Engine& e, const LevelPieceData& piece, int index) {
    const LevelGatePair& pair = std::get<LevelGatePair>(piece);
    // The index counts within the kind, so pairs alternate: 0 and 2 are cyan, 1 and 3 orange. Both
    // ends share the colour, which shows which gates belong together.
    const Color c = index % 2 ? HexColor(0xff9800) : HexColor(0x00bcd4);
    GameObject* a = BuildGate(e, "TransferGate" + std::to_string(index) + "A", pair.a, c);
    GameObject* b = BuildGate(e, "TransferGate" + std::to_string(index) + "B", pair.b, c);
    // Each gate refers to the other, so neither link can be made until both are built.
    a->AddComponent<TransferGate>()->anotherGate = b->ref();
    b->AddComponent<TransferGate>()->anotherGate = a->ref();
}

void BuildMucusPiece(Engine& e, const LevelPieceData& piece, int index) {
    const LevelZone& z = std::get<LevelZone>(piece);
    GameObject* m = e.CreateObject("Mucus" + std::to_string(index));
    m->SetTag(profile::kTagMucus);
    m->transform().SetPosition(z.center);
    auto* trigger = m->AddComponent<BoxCollider>();
    trigger->isTrigger = true;
    // The zone's size is two-dimensional: its y is the extent along z.
    trigger->size = Vec3(z.size.x, 0.6f, z.size.y);
    trigger->center = Vec3(0, 0.3f, 0);
    Solid(e, "Slime", m, UnitCylinder(), Color(0.45f, 0.85f, 0.25f, 0.6f), Vec3(0, 0.015f, 0),
          Vec3(z.size.x, 0.02f, z.size.y), Vec3(0), kShaderTransparent);
    // A glossy look: a darker rim and light catching on a few wet blobs.
    Solid(e, "Rim", m, UnitCylinder(), Color(0.25f, 0.6f, 0.15f, 0.7f), Vec3(0, 0.01f, 0),
          Vec3(z.size.x + 0.25f, 0.012f, z.size.y + 0.25f), Vec3(0), kShaderTransparent);
    const Vec2 blobs[] = {{-0.25f, -0.2f}, {0.2f, 0.15f}, {0.05f, -0.3f}, {-0.1f, 0.28f}};
    for (int i = 0; i < 4; ++i) {
        const Vec3 at(blobs[i].x * z.size.x, 0.03f, blobs[i].y * z.size.y);
        // Positions are fractions of the zone, but the blob's width follows the shorter side so it
        // stays round. In a 3 by 2 zone blob 0 sits at (-0.75, -0.4) and is 0.36 across; odd blobs
        // are 0.7 of that, about 0.25.
        const float r = 0.18f * std::min(z.size.x, z.size.y) * (i % 2 ? 0.7f : 1.f);
        Solid(e, "Blob", m, UnitSphere(), Color(0.6f, 0.95f, 0.4f, 0.75f), at, Vec3(r, 0.05f, r), Vec3(0),
              kShaderTransparent);
        Solid(e, "Shine", m, UnitSphere(), Color(1, 1, 1, 0.6f), at + Vec3(-r * 0.2f, 0.02f, r * 0.15f),
              Vec3(r * 0.35f, 0.02f, r * 0.2f), Vec3(0), kShaderUnlitTransparent);
    }
}

}  // namespace vt::content
