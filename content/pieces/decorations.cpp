/*
 * Turns a level's decoration records into scenery assembled from shared primitive meshes. Each
 * public builder is an instance of one template, which unpacks the record, makes and places a root
 * object, then runs a shape function that hangs the coloured parts and, for most kinds, a box
 * collider on that root. Shape functions work in the root's local units with y = 0 at the ground,
 * so the level's scale and yaw apply to the whole piece at once. The shapes keep no state between
 * calls.
 */
#include "content/pieces/decorations.h"

#include <cmath>

#include "content/prefabs/parts.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "game/props/RotateSelf.h"

namespace vt::content {

namespace {

// Trunk-sized collider so actors walk around solid scenery.
void AddFootprint(GameObject* o, const Vec3& size, const Vec3& centre) {
    // Size and centre are in the root's local space, the same units as the parts, so change them
    // together with the shape they stand for.
    auto* c = o->AddComponent<BoxCollider>();
    c->size = size;
    c->center = centre;
}

// The root every decoration hangs from, and its colour picker: the level's
// colour when it gives one, else the kind's own.
struct Decor {
    // Both members are borrowed: the record belongs to the level data, so a Decor must not outlive
    // the Build call that made it.
    GameObject* root;
    const LevelDecoration& d;
    // A level colour replaces every tint asked for through here, so a tree's two crown greens
    // become one colour. Parts coloured with HexColor directly keep theirs.
    Color col(unsigned rgb) const { return d.hasColor ? d.color : HexColor(rgb); }
};

// The shape is a template argument, so each kind becomes a plain function with no captured state.
// The steps around it, placing, turning, scaling and spinning, are the same for all kinds and live
// only here.
template <void (*Shape)(Engine&, const Decor&)>
void Build(Engine& e, const LevelPieceData& piece, int index) {
    // Throws std::bad_variant_access if the piece holds another type, so the kind must have been
    // matched to a decoration entry first.
    const LevelDecoration& d = std::get<LevelDecoration>(piece);
    GameObject* o = e.CreateObject("Decoration" + std::to_string(index) + "_" + d.kind);
    o->transform().SetPosition(d.position);
    o->transform().SetEulerAngles(Vec3(0, d.yaw, 0));
    o->transform().SetLocalScale(Vec3(d.scale));
    Shape(e, Decor{o, d});
    // Still pieces carry no RotateSelf at all. A negative spin passes the test too and goes
    // through unchanged.
    if (d.spin != 0.f) {
        auto* spin = o->AddComponent<RotateSelf>();
        spin->dir = Vec3(0, 1, 0);
        spin->multi = d.spin;
    }
}

// The unit meshes are one unit across, so a part's scale is its size: the trunk is 1 tall centred
// at 0.5 and spans 0 to 1, and the crown, 1.3 wide at 1.45, starts at 0.8 and hides its top. The
// collider is 0.5 wide, so actors can pass under the leaves.
void Tree(Engine& e, const Decor& k) {
    Solid(e, "Trunk", k.root, UnitCylinder(), HexColor(0x8d5a3b), Vec3(0, 0.5f, 0), Vec3(0.25f, 1.f, 0.25f));
    Solid(e, "Crown", k.root, UnitSphere(), k.col(0x4caf50), Vec3(0, 1.45f, 0), Vec3(1.3f));
    Solid(e, "Crown2", k.root, UnitSphere(), k.col(0x66bb6a), Vec3(0.25f, 1.85f, 0.1f), Vec3(0.8f));
    AddFootprint(k.root, Vec3(0.5f, 2.f, 0.5f), Vec3(0, 1.f, 0));
}

void Pine(Engine& e, const Decor& k) {
    Solid(e, "Trunk", k.root, UnitCylinder(), HexColor(0x6d4c41), Vec3(0, 0.3f, 0), Vec3(0.22f, 0.6f, 0.22f));
    // Three cones, each 0.45 higher and 0.3 narrower than the last: y 0.8, 1.25, 1.7 and widths
    // 1.3, 1.0, 0.7. Each is 0.8 tall, so neighbours overlap by 0.35 and show no gap.
    for (int i = 0; i < 3; ++i)
        Solid(e, "Tier", k.root, UnitCone(), k.col(0x2e7d5b), Vec3(0, 0.8f + 0.45f * i, 0),
              Vec3(1.3f - 0.3f * i, 0.8f, 1.3f - 0.3f * i));
    AddFootprint(k.root, Vec3(0.5f, 2.f, 0.5f), Vec3(0, 1.f, 0));
}

// Has no collider, so actors walk straight through it.
void Bush(Engine& e, const Decor& k) {
    Solid(e, "Leaves", k.root, UnitSphere(), k.col(0x7cb342), Vec3(0, 0.3f, 0), Vec3(0.9f, 0.6f, 0.9f));
    Solid(e, "Leaves2", k.root, UnitSphere(), k.col(0x9ccc65), Vec3(0.3f, 0.35f, 0.1f), Vec3(0.5f));
}

void Rock(Engine& e, const Decor& k) {
    // Half the height is 0.325 but the centre is at 0.3, so the stone sinks slightly into the
    // ground and its tilt leaves no gap under it.
    Solid(e, "Stone", k.root, UnitSphere(), k.col(0x9e9e9e), Vec3(0, 0.3f, 0), Vec3(1.f, 0.65f, 0.8f), Vec3(0, 20, 10));
    AddFootprint(k.root, Vec3(0.9f, 0.6f, 0.7f), Vec3(0, 0.3f, 0));
}

// No collider here either; the level colour changes the bloom and leaves the stem and heart alone.
void Flower(Engine& e, const Decor& k) {
    Solid(e, "Stem", k.root, ThinCylinder(), HexColor(0x558b2f), Vec3(0, 0.15f, 0), Vec3(0.04f, 0.3f, 0.04f));
    Solid(e, "Bloom", k.root, UnitSphere(), k.col(0xff6f91), Vec3(0, 0.32f, 0), Vec3(0.2f, 0.1f, 0.2f));
    Solid(e, "Heart", k.root, SmallSphere(), HexColor(0xffeb3b), Vec3(0, 0.36f, 0), Vec3(0.08f));
}

void Lamp(Engine& e, const Decor& k) {
    Solid(e, "Post", k.root, UnitCylinder(), HexColor(0x37474f), Vec3(0, 0.9f, 0), Vec3(0.1f, 1.8f, 0.1f));
    // The unlit shader keeps the bulb at full colour whatever the lighting. It adds no light
    // source to the scene.
    Solid(e, "Light", k.root, UnitSphere(), k.col(0xfff59d), Vec3(0, 1.9f, 0), Vec3(0.35f), Vec3(0), kShaderUnlit);
    AddFootprint(k.root, Vec3(0.2f, 1.8f, 0.2f), Vec3(0, 0.9f, 0));
}

void Snowman(Engine& e, const Decor& k) {
    Solid(e, "Bottom", k.root, UnitSphere(), HexColor(0xffffff), Vec3(0, 0.35f, 0), Vec3(0.7f));
    Solid(e, "Middle", k.root, UnitSphere(), HexColor(0xfafafa), Vec3(0, 0.85f, 0), Vec3(0.5f));
    Solid(e, "Head", k.root, UnitSphere(), HexColor(0xffffff), Vec3(0, 1.22f, 0), Vec3(0.36f));
    // The quarter turn about X lays the cone along Z. Its centre at 0.22 is past the head's radius
    // of 0.18, so the nose sticks out of the face.
    Solid(e, "Nose", k.root, UnitCone(), HexColor(0xff7043), Vec3(0, 1.22f, 0.22f), Vec3(0.07f, 0.2f, 0.07f),
          Vec3(90, 0, 0));
    // The hat is the one part that takes the level's colour.
    Solid(e, "Hat", k.root, UnitCylinder(), k.col(0x263238), Vec3(0, 1.45f, 0), Vec3(0.26f, 0.22f, 0.26f));
    AddFootprint(k.root, Vec3(0.6f, 1.4f, 0.6f), Vec3(0, 0.7f, 0));
}

void Cactus(Engine& e, const Decor& k) {
    Solid(e, "Stem", k.root, UnitCylinder(), k.col(0x43a047), Vec3(0, 0.6f, 0), Vec3(0.35f, 1.2f, 0.35f));
    Solid(e, "ArmL", k.root, UnitCylinder(), k.col(0x43a047), Vec3(-0.3f, 0.75f, 0), Vec3(0.2f, 0.5f, 0.2f));
    Solid(e, "ArmR", k.root, UnitCylinder(), k.col(0x43a047), Vec3(0.28f, 0.55f, 0), Vec3(0.2f, 0.4f, 0.2f));
    // Covers the stem only; the arms stand outside the box.
    AddFootprint(k.root, Vec3(0.4f, 1.2f, 0.4f), Vec3(0, 0.6f, 0));
}

void Toy(Engine& e, const Decor& k) {
    Solid(e, "Block", k.root, UnitBox(), k.col(0xef5350), Vec3(0, 0.25f, 0), Vec3(0.5f));
    Solid(e, "Block2", k.root, UnitBox(), HexColor(0x42a5f5), Vec3(0.05f, 0.7f, 0), Vec3(0.4f), Vec3(0, 25, 0));
    Solid(e, "Ball", k.root, UnitSphere(), HexColor(0xffca28), Vec3(0, 1.05f, 0), Vec3(0.3f));
    AddFootprint(k.root, Vec3(0.5f, 1.2f, 0.5f), Vec3(0, 0.6f, 0));
}

void Balloon(Engine& e, const Decor& k) {
    // The string ends at 1.8, just inside the balloon, whose underside is at 1.725.
    Solid(e, "String", k.root, ThinCylinder(), HexColor(0xeeeeee), Vec3(0, 0.9f, 0), Vec3(0.01f, 1.8f, 0.01f));
    GameObject* b =
        Solid(e, "Balloon", k.root, UnitSphere(), k.col(0xe91e63), Vec3(0, 2.f, 0), Vec3(0.45f, 0.55f, 0.45f));
    // This spin sits on the balloon part, so it comes on top of any spin the level gives the root.
    auto* spin = b->AddComponent<RotateSelf>();
    spin->dir = Vec3(0, 1, 0);
    spin->multi = 20.f;
}

void Crate(Engine& e, const Decor& k) {
    Solid(e, "Box", k.root, UnitBox(), k.col(0xc89b5c), Vec3(0, 0.4f, 0), Vec3(0.8f));
    // Slightly wider than the 0.8 box, so the band stands 0.01 proud on each side; equal widths
    // would make the faces coincide and flicker.
    Solid(e, "Band", k.root, UnitBox(), HexColor(0x8d6e63), Vec3(0, 0.4f, 0), Vec3(0.82f, 0.12f, 0.82f));
    AddFootprint(k.root, Vec3(0.8f), Vec3(0, 0.4f, 0));
}

void Mushroom(Engine& e, const Decor& k) {
    Solid(e, "Stalk", k.root, UnitCylinder(), HexColor(0xfff3e0), Vec3(0, 0.3f, 0), Vec3(0.25f, 0.6f, 0.25f));
    Solid(e, "Cap", k.root, UnitSphere(), k.col(0xe53935), Vec3(0, 0.65f, 0), Vec3(0.8f, 0.45f, 0.8f));
    // Steps of 1.6 radians are close to a quarter turn, which spreads the four spots evenly round
    // the cap at radius 0.25.
    for (int i = 0; i < 4; ++i)
        Solid(e, "Spot", k.root, SmallSphere(), HexColor(0xffffff),
              Vec3(std::sin(i * 1.6f) * 0.25f, 0.8f, std::cos(i * 1.6f) * 0.25f), Vec3(0.1f, 0.05f, 0.1f));
    AddFootprint(k.root, Vec3(0.3f, 0.8f, 0.3f), Vec3(0, 0.4f, 0));
}

}  // namespace

// These wrappers give each instance an ordinary name and the signature of PieceBuilder, so the
// piece table can hold their addresses.
void BuildTree(Engine& e, const LevelPieceData& p, int i) { Build<Tree>(e, p, i); }
void BuildPine(Engine& e, const LevelPieceData& p, int i) { Build<Pine>(e, p, i); }
void BuildBush(Engine& e, const LevelPieceData& p, int i) { Build<Bush>(e, p, i); }
void BuildRock(Engine& e, const LevelPieceData& p, int i) { Build<Rock>(e, p, i); }
void BuildFlower(Engine& e, const LevelPieceData& p, int i) { Build<Flower>(e, p, i); }
void BuildLamp(Engine& e, const LevelPieceData& p, int i) { Build<Lamp>(e, p, i); }
void BuildSnowman(Engine& e, const LevelPieceData& p, int i) { Build<Snowman>(e, p, i); }
void BuildCactus(Engine& e, const LevelPieceData& p, int i) { Build<Cactus>(e, p, i); }
void BuildToy(Engine& e, const LevelPieceData& p, int i) { Build<Toy>(e, p, i); }
void BuildBalloon(Engine& e, const LevelPieceData& p, int i) { Build<Balloon>(e, p, i); }
void BuildCrate(Engine& e, const LevelPieceData& p, int i) { Build<Crate>(e, p, i); }
void BuildMushroom(Engine& e, const LevelPieceData& p, int i) { Build<Mushroom>(e, p, i); }

}  // namespace vt::content
