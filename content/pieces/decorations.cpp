/*
 * Builds level scenery out of primitive meshes. Each public function at the end instantiates the
 * Build template with one shape function; Build makes the root object, places it from the level's
 * data and lets the shape hang its coloured parts on it. Shapes are laid out about the root with
 * the ground at y = 0, and those meant to block actors also put a box collider on the root. The
 * level may override a shape's main colour, while its other parts keep fixed ones.
 */
#include "content/pieces/decorations.h"

#include <cmath>

#include "content/prefabs/parts.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/core/portable_math.h"
#include "game/props/RotateSelf.h"

namespace vt::content {

namespace {

// Trunk-sized collider so actors walk around solid scenery.
void AddFootprint(GameObject* o, const Vec3& size, const Vec3& centre) {
    // A centre at half the height stands the box on the ground: a height of 2 centred at 1 runs
    // from 0 to 2.
    auto* c = o->AddComponent<BoxCollider>();
    c->size = size;
    c->center = centre;
}

// The root every decoration hangs from, and its colour picker: the level's
// colour when it gives one, else the kind's own.
struct Decor {
    // Passed to a shape for the length of one call. It refers to the level's data rather than
    // copying it, so a shape must not keep it.
    GameObject* root;
    const LevelDecoration& d;
    // Parts that go through col() all take the same level colour, so default shades that differ
    // between them merge into one.
    Color col(unsigned rgb) const { return d.hasColor ? d.color : HexColor(rgb); }
};

// The shape is a template argument, so each instantiation is a plain function with no state.
// d.kind is used only for the object's name: the shape built depends on the instantiation, not on
// that text.
template <void (*Shape)(Engine&, const Decor&)>
void Build(Engine& e, const LevelPieceData& piece, int index) {
    // Throws std::bad_variant_access if the piece holds another type of data.
    const LevelDecoration& d = std::get<LevelDecoration>(piece);
    GameObject* o = e.CreateObject("Decoration" + std::to_string(index) + "_" + d.kind);
    o->transform().SetPosition(d.position);
    // Only yaw is taken from the level, so scenery stays upright, and the scale is the same on all
    // axes.
    o->transform().SetEulerAngles(Vec3(0, d.yaw, 0));
    o->transform().SetLocalScale(Vec3(d.scale));
    Shape(e, Decor{o, d});
    // Turns the whole decoration about its vertical axis; a spin of zero adds no component.
    if (d.spin != 0.f) {
        auto* spin = o->AddComponent<RotateSelf>();
        spin->dir = Vec3(0, 1, 0);
        spin->multi = d.spin;
    }
}

// The crown is 1.3 wide but the footprint only 0.5, so actors can walk in under the leaves. The
// two crowns differ in shade only while the level gives no colour.
void Tree(Engine& e, const Decor& k) {
    Solid(e, "Trunk", k.root, UnitCylinder(), HexColor(0x8d5a3b), Vec3(0, 0.5f, 0), Vec3(0.25f, 1.f, 0.25f));
    Solid(e, "Crown", k.root, UnitSphere(), k.col(0x4caf50), Vec3(0, 1.45f, 0), Vec3(1.3f));
    Solid(e, "Crown2", k.root, UnitSphere(), k.col(0x66bb6a), Vec3(0.25f, 1.85f, 0.1f), Vec3(0.8f));
    AddFootprint(k.root, Vec3(0.5f, 2.f, 0.5f), Vec3(0, 1.f, 0));
}

void Pine(Engine& e, const Decor& k) {
    Solid(e, "Trunk", k.root, UnitCylinder(), HexColor(0x6d4c41), Vec3(0, 0.3f, 0), Vec3(0.22f, 0.6f, 0.22f));
    // Tiers sit at 0.8, 1.25 and 1.7 with widths 1.3, 1.0 and 0.7. The step of 0.45 is less than
    // their height of 0.8, so they overlap and leave no gaps.
    for (int i = 0; i < 3; ++i)
        Solid(e, "Tier", k.root, UnitCone(), k.col(0x2e7d5b), Vec3(0, 0.8f + 0.45f * i, 0),
              Vec3(1.3f - 0.3f * i, 0.8f, 1.3f - 0.3f * i));
    AddFootprint(k.root, Vec3(0.5f, 2.f, 0.5f), Vec3(0, 1.f, 0));
}

// No footprint is added, so the bush gets no blocking box here.
void Bush(Engine& e, const Decor& k) {
    Solid(e, "Leaves", k.root, UnitSphere(), k.col(0x7cb342), Vec3(0, 0.3f, 0), Vec3(0.9f, 0.6f, 0.9f));
    Solid(e, "Leaves2", k.root, UnitSphere(), k.col(0x9ccc65), Vec3(0.3f, 0.35f, 0.1f), Vec3(0.5f));
}

// The stone is turned and tilted while its box stays square to the root, slightly narrower than
// the stone. The stone dips a little below the ground, which hides its rounded underside.
void Rock(Engine& e, const Decor& k) {
    Solid(e, "Stone", k.root, UnitSphere(), k.col(0x9e9e9e), Vec3(0, 0.3f, 0), Vec3(1.f, 0.65f, 0.8f), Vec3(0, 20, 10));
    AddFootprint(k.root, Vec3(0.9f, 0.6f, 0.7f), Vec3(0, 0.3f, 0));
}

// Only the bloom follows the level's colour. The heart tops out at 0.40 against the bloom's 0.37,
// so it shows from above.
void Flower(Engine& e, const Decor& k) {
    Solid(e, "Stem", k.root, ThinCylinder(), HexColor(0x558b2f), Vec3(0, 0.15f, 0), Vec3(0.04f, 0.3f, 0.04f));
    Solid(e, "Bloom", k.root, UnitSphere(), k.col(0xff6f91), Vec3(0, 0.32f, 0), Vec3(0.2f, 0.1f, 0.2f));
    Solid(e, "Heart", k.root, SmallSphere(), HexColor(0xffeb3b), Vec3(0, 0.36f, 0), Vec3(0.08f));
}

void Lamp(Engine& e, const Decor& k) {
    Solid(e, "Post", k.root, UnitCylinder(), HexColor(0x37474f), Vec3(0, 0.9f, 0), Vec3(0.1f, 1.8f, 0.1f));
    // The zero rotation is passed only to reach the shader argument after it.
    Solid(e, "Light", k.root, UnitSphere(), k.col(0xfff59d), Vec3(0, 1.9f, 0), Vec3(0.35f), Vec3(0), kShaderUnlit);
    AddFootprint(k.root, Vec3(0.2f, 1.8f, 0.2f), Vec3(0, 0.9f, 0));
}

// The level's colour goes to the hat alone; the snow stays white.
void Snowman(Engine& e, const Decor& k) {
    Solid(e, "Bottom", k.root, UnitSphere(), HexColor(0xffffff), Vec3(0, 0.35f, 0), Vec3(0.7f));
    Solid(e, "Middle", k.root, UnitSphere(), HexColor(0xfafafa), Vec3(0, 0.85f, 0), Vec3(0.5f));
    Solid(e, "Head", k.root, UnitSphere(), HexColor(0xffffff), Vec3(0, 1.22f, 0), Vec3(0.36f));
    // Turned 90 degrees about X so the cone's upward tip points along +Z, the way the face looks.
    // Its centre lies at 0.22, just beyond the head's radius of 0.18.
    Solid(e, "Nose", k.root, UnitCone(), HexColor(0xff7043), Vec3(0, 1.22f, 0.22f), Vec3(0.07f, 0.2f, 0.07f),
          Vec3(90, 0, 0));
    Solid(e, "Hat", k.root, UnitCylinder(), k.col(0x263238), Vec3(0, 1.45f, 0), Vec3(0.26f, 0.22f, 0.26f));
    AddFootprint(k.root, Vec3(0.6f, 1.4f, 0.6f), Vec3(0, 0.7f, 0));
}

// Stem and arms share one default, so the cactus is a single colour with or without the level's.
void Cactus(Engine& e, const Decor& k) {
    Solid(e, "Stem", k.root, UnitCylinder(), k.col(0x43a047), Vec3(0, 0.6f, 0), Vec3(0.35f, 1.2f, 0.35f));
    Solid(e, "ArmL", k.root, UnitCylinder(), k.col(0x43a047), Vec3(-0.3f, 0.75f, 0), Vec3(0.2f, 0.5f, 0.2f));
    Solid(e, "ArmR", k.root, UnitCylinder(), k.col(0x43a047), Vec3(0.28f, 0.55f, 0), Vec3(0.2f, 0.4f, 0.2f));
    AddFootprint(k.root, Vec3(0.4f, 1.2f, 0.4f), Vec3(0, 0.6f, 0));
}

// Each piece rests on the one below: the blocks end at 0.5 and 0.9 and the ball at 1.2, which is
// also the collider's height.
void Toy(Engine& e, const Decor& k) {
    Solid(e, "Block", k.root, UnitBox(), k.col(0xef5350), Vec3(0, 0.25f, 0), Vec3(0.5f));
    Solid(e, "Block2", k.root, UnitBox(), HexColor(0x42a5f5), Vec3(0.05f, 0.7f, 0), Vec3(0.4f), Vec3(0, 25, 0));
    Solid(e, "Ball", k.root, UnitSphere(), HexColor(0xffca28), Vec3(0, 1.05f, 0), Vec3(0.3f));
    AddFootprint(k.root, Vec3(0.5f, 1.2f, 0.5f), Vec3(0, 0.6f, 0));
}

void Balloon(Engine& e, const Decor& k) {
    Solid(e, "String", k.root, ThinCylinder(), HexColor(0xeeeeee), Vec3(0, 0.9f, 0), Vec3(0.01f, 1.8f, 0.01f));
    GameObject* b =
        Solid(e, "Balloon", k.root, UnitSphere(), k.col(0xe91e63), Vec3(0, 2.f, 0), Vec3(0.45f, 0.55f, 0.45f));
    // This spin sits on the balloon itself, apart from the one Build may put on the root. With
    // both present the two turns add up, and the string follows only the root's.
    auto* spin = b->AddComponent<RotateSelf>();
    spin->dir = Vec3(0, 1, 0);
    spin->multi = 20.f;
}

void Crate(Engine& e, const Decor& k) {
    Solid(e, "Box", k.root, UnitBox(), k.col(0xc89b5c), Vec3(0, 0.4f, 0), Vec3(0.8f));
    // Wider than the box by 0.01 on each side; faces at the same depth would flicker.
    Solid(e, "Band", k.root, UnitBox(), HexColor(0x8d6e63), Vec3(0, 0.4f, 0), Vec3(0.82f, 0.12f, 0.82f));
    AddFootprint(k.root, Vec3(0.8f), Vec3(0, 0.4f, 0));
}

void Mushroom(Engine& e, const Decor& k) {
    Solid(e, "Stalk", k.root, UnitCylinder(), HexColor(0xfff3e0), Vec3(0, 0.3f, 0), Vec3(0.25f, 0.6f, 0.25f));
    Solid(e, "Cap", k.root, UnitSphere(), k.col(0xe53935), Vec3(0, 0.65f, 0), Vec3(0.8f, 0.45f, 0.8f));
    // Steps of 1.6 radians are close to a quarter turn, so four spots go almost evenly round the
    // cap.
    for (int i = 0; i < 4; ++i)
        Solid(e, "Spot", k.root, SmallSphere(), HexColor(0xffffff),
              Vec3(vt::Sin(i * 1.6f) * 0.25f, 0.8f, vt::Cos(i * 1.6f) * 0.25f), Vec3(0.1f, 0.05f, 0.1f));
    AddFootprint(k.root, Vec3(0.3f, 0.8f, 0.3f), Vec3(0, 0.4f, 0));
}


void Umbrella(Engine& e, const Decor& k) {
    Solid(e, "Pole", k.root, ThinCylinder(), HexColor(0xeeeeee), Vec3(0, 0.9f, 0), Vec3(0.06f, 1.8f, 0.06f));
    Solid(e, "Canopy", k.root, UnitCone(), k.col(0xff7043), Vec3(0, 1.85f, 0), Vec3(1.8f, 0.45f, 1.8f));
    Solid(e, "Stripe", k.root, UnitCone(), HexColor(0xffffff), Vec3(0, 1.9f, 0), Vec3(1.1f, 0.36f, 1.1f));
    // Covers the pole only, leaving the space under the 1.8 wide canopy open.
    AddFootprint(k.root, Vec3(0.15f, 1.8f, 0.15f), Vec3(0, 0.9f, 0));
}

// The level's colour reaches the cone alone; base and band stay fixed.
void TrafficCone(Engine& e, const Decor& k) {
    Solid(e, "Base", k.root, UnitBox(), HexColor(0x37474f), Vec3(0, 0.03f, 0), Vec3(0.5f, 0.06f, 0.5f));
    Solid(e, "Cone", k.root, UnitCone(), k.col(0xff6d00), Vec3(0, 0.36f, 0), Vec3(0.38f, 0.66f, 0.38f));
    Solid(e, "Band", k.root, ThinCylinder(), HexColor(0xffffff), Vec3(0, 0.38f, 0), Vec3(0.24f, 0.1f, 0.24f));
    AddFootprint(k.root, Vec3(0.4f, 0.7f, 0.4f), Vec3(0, 0.35f, 0));
}

void Barrel(Engine& e, const Decor& k) {
    Solid(e, "Staves", k.root, UnitCylinder(), k.col(0x8d6e63), Vec3(0, 0.45f, 0), Vec3(0.7f, 0.9f, 0.7f));
    // Both hoops lie 0.27 from the barrel's middle at 0.45, and stand out 0.02 from the staves.
    for (float y : {0.18f, 0.72f})
        Solid(e, "Hoop", k.root, UnitCylinder(), HexColor(0x455a64), Vec3(0, y, 0), Vec3(0.74f, 0.07f, 0.74f));
    AddFootprint(k.root, Vec3(0.7f, 0.9f, 0.7f), Vec3(0, 0.45f, 0));
}

void Books(Engine& e, const Decor& k) {
    const unsigned spines[] = {0xc62828, 0x1565c0, 0x2e7d32, 0xf9a825};
    // Books 0.15 thick are stacked every 0.16, each 0.06 shorter than the last and turned 12
    // degrees further: -15, -3, 9 and 21. Only the bottom one takes the level's colour.
    for (int i = 0; i < 4; ++i)
        Solid(e, "Book", k.root, UnitBox(), i == 0 ? k.col(spines[0]) : HexColor(spines[i]), Vec3(0.02f * i, 0.08f + 0.16f * i, 0),
              Vec3(0.7f - 0.06f * i, 0.15f, 0.5f), Vec3(0, 12.f * i - 15.f, 0));
    AddFootprint(k.root, Vec3(0.7f, 0.65f, 0.5f), Vec3(0, 0.32f, 0));
}

void PlantPot(Engine& e, const Decor& k) {
    Solid(e, "Pot", k.root, UnitCylinder(), HexColor(0xd84315), Vec3(0, 0.25f, 0), Vec3(0.55f, 0.5f, 0.55f));
    // Its top is at 0.515, just above the pot's 0.5, or the pot's own lid would hide it. Being
    // narrower, it leaves a rim showing.
    Solid(e, "Soil", k.root, UnitCylinder(), HexColor(0x4e342e), Vec3(0, 0.5f, 0), Vec3(0.48f, 0.03f, 0.48f));
    Solid(e, "Leaves", k.root, UnitSphere(), k.col(0x43a047), Vec3(0, 0.8f, 0), Vec3(0.7f, 0.6f, 0.7f));
    Solid(e, "Leaf", k.root, UnitSphere(), HexColor(0x66bb6a), Vec3(0.18f, 1.0f, 0.05f), Vec3(0.35f));
    AddFootprint(k.root, Vec3(0.55f, 1.f, 0.55f), Vec3(0, 0.5f, 0));
}

void Lantern(Engine& e, const Decor& k) {
    Solid(e, "Post", k.root, ThinCylinder(), HexColor(0x3e2723), Vec3(0, 0.6f, 0), Vec3(0.06f, 1.2f, 0.06f));
    // Reaches from -0.02, inside the post, to 0.32, so it covers the light's centre at 0.3. The
    // light's top meets the arm's underside at 1.16; move them together.
    Solid(e, "Arm", k.root, UnitBox(), HexColor(0x3e2723), Vec3(0.15f, 1.18f, 0), Vec3(0.34f, 0.04f, 0.04f));
    Solid(e, "Glow", k.root, UnitSphere(), k.col(0xffb74d), Vec3(0.3f, 1.0f, 0), Vec3(0.26f, 0.32f, 0.26f), Vec3(0),
          kShaderUnlit);
    AddFootprint(k.root, Vec3(0.15f, 1.2f, 0.15f), Vec3(0, 0.6f, 0));
}

void Shell(Engine& e, const Decor& k) {
    Solid(e, "Shell", k.root, UnitSphere(), k.col(0xffccbc), Vec3(0, 0.1f, 0), Vec3(0.5f, 0.22f, 0.42f));
    // The ribs sit at x = -0.12, 0 and 0.12, turned -18, 0 and 18 degrees, so they fan out.
    for (int i = -1; i <= 1; ++i)
        Solid(e, "Rib", k.root, UnitBox(), HexColor(0xffab91), Vec3(0.12f * i, 0.18f, 0), Vec3(0.04f, 0.06f, 0.38f),
              Vec3(0, 18.f * i, 0));
}

// A ring of eight boxes, the even ones in the level's colour and the odd ones white. An even count
// is needed for the colours to alternate all the way round.
void Lifebuoy(Engine& e, const Decor& k) {
    for (int i = 0; i < 8; ++i) {
        // An eighth of a turn in radians, matching the 45 degrees used for the yaw below.
        const float a = i * 0.785398f;
        // The yaw lays each box's long side along the ring: box 0 at +X is turned 90 degrees to
        // run along Z, box 2 at +Z is not turned. The minus sign is there because yaw runs
        // opposite to the angle a. Each box is 0.26 long against an arc of about 0.251, so
        // neighbours overlap slightly. Changing the count or radius means adjusting these numbers
        // too.
        Solid(e, "Ring", k.root, UnitBox(), i % 2 ? HexColor(0xffffff) : k.col(0xe53935),
              Vec3(vt::Cos(a) * 0.32f, 0.06f, vt::Sin(a) * 0.32f), Vec3(0.26f, 0.12f, 0.14f), Vec3(0, -45.f * i + 90.f, 0));
    }
}

}  // namespace

// These give the shapes, which are private to this file, outside names with one common signature.
// A new decoration needs a shape above, a line here and a declaration in the header.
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
void BuildUmbrella(Engine& e, const LevelPieceData& p, int i) { Build<Umbrella>(e, p, i); }
void BuildTrafficCone(Engine& e, const LevelPieceData& p, int i) { Build<TrafficCone>(e, p, i); }
void BuildBarrel(Engine& e, const LevelPieceData& p, int i) { Build<Barrel>(e, p, i); }
void BuildBooks(Engine& e, const LevelPieceData& p, int i) { Build<Books>(e, p, i); }
void BuildPlantPot(Engine& e, const LevelPieceData& p, int i) { Build<PlantPot>(e, p, i); }
void BuildLantern(Engine& e, const LevelPieceData& p, int i) { Build<Lantern>(e, p, i); }
void BuildShell(Engine& e, const LevelPieceData& p, int i) { Build<Shell>(e, p, i); }
void BuildLifebuoy(Engine& e, const LevelPieceData& p, int i) { Build<Lifebuoy>(e, p, i); }

}  // namespace vt::content
