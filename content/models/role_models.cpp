/*
 * Builds the playable figures in code: each skin is a set of proportions, colours and an accessory
 * callback, and a shared builder turns it into a hierarchy of coloured primitives.
 * RegisterRoleModels ties one prefab to each skin name; when a prefab is built, BuildModel creates
 * the figure, its animator and a CharacterRig that holds the joints. From then on LateUpdate reads
 * the animator's current state and poses those joints by formula, so there are no animation clips
 * here. The primitive meshes are shared by all figures and made once, on first use or earlier
 * through MakeModelParts. Figures stand with their feet at the origin and face +z.
 */
#include "content/models/role_models.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/animation/animation.h"
#include "engine/render/render.h"
#include "game/props/GetModel.h"
#include "game/shared/profile.h"

namespace vt::content {

namespace {

// Shared primitives: every part is one of these, scaled.
struct Shapes {
    // The box, spheres and cone are one unit across, so a part's scale is directly its size in
    // actor units.
    MeshHandle box = Mesh::Box();
    MeshHandle sphere = Mesh::Sphere(0.5f, 16, 12);
    // Capsule and cylinder meshes are 2 units tall, unlike the others, which is why Pill and Disc
    // halve size.y before using it as a scale.
    MeshHandle capsule = Mesh::Capsule(0.5f, 2.f, 16);
    // Hands, eyes, buttons, limbs: under half a head across, so half the
    // segments keep the outline within a pixel even in the shop's close-up.
    MeshHandle smallSphere = Mesh::Sphere(0.5f, 12, 8);
    MeshHandle thinCapsule = Mesh::Capsule(0.5f, 2.f, 12);
    MeshHandle cylinder = Mesh::Cylinder(0.5f, 2.f, 20);
    MeshHandle cone = Mesh::Cone(0.5f, 1.f, 20);
};
// The function-local static builds the meshes on the first call and returns the same set
// afterwards, so every figure shares these handles until the program ends.
const Shapes& S() {
    static const Shapes s;
    return s;
}

// Unpacks 0xRRGGBB into an opaque colour with channels from 0 to 1. For 0xf6c9a0 the bytes are
// 246, 201 and 160, giving about 0.965, 0.788 and 0.627.
Color Hex(unsigned rgb) {
    return Color(((rgb >> 16) & 0xff) / 255.f, ((rgb >> 8) & 0xff) / 255.f, (rgb & 0xff) / 255.f, 1.f);
}

// Places parts under a parent in actor units.
struct Kit {
    // Held by reference, so a Kit must not outlive the engine; BuildModel keeps one on the stack
    // for a single build.
    Engine& e;

    // Makes an empty joint. It gets a position but no scale of its own, so parts hung on it keep
    // true actor units and turn about this point without shearing.
    GameObject* Pivot(GameObject* parent, const std::string& name, const Vec3& pos) {
        GameObject* o = e.CreateObject(name);
        o->transform().SetParent(&parent->transform(), false);
        o->transform().SetLocalPosition(pos);
        return o;
    }

    // Makes a visible leaf. The stretch sits on the part itself, so nothing should be parented
    // under it: a child would inherit the uneven scale. Hang accessories on the pivots in Figure
    // instead.
    GameObject* Part(GameObject* parent, const char* name, const MeshHandle& mesh, const Color& c, const Vec3& pos,
                     const Vec3& scale, const Vec3& euler = Vec3(0)) {
        GameObject* o = Pivot(parent, name, pos);
        o->transform().SetLocalScale(scale);
        o->transform().SetLocalEulerAngles(euler);
        // The mesh is shared but the material is new for each part, so recolouring one part leaves
        // the others alone.
        o->AddComponent<MeshRenderer>(mesh, std::make_shared<Material>(c));
        return o;
    }
    // The largest axis decides, and the limit is strict: a 0.12 ball gets the coarse mesh, while
    // one of exactly 0.13 gets the full one.
    static bool IsSmall(const Vec3& size) { return std::max({size.x, size.y, size.z}) < 0.13f; }

    // Size is the full extent along each axis and pos is the centre, in the parent pivot's space;
    // euler is in degrees.
    GameObject* Box(GameObject* p, const Color& c, const Vec3& pos, const Vec3& size, const Vec3& euler = Vec3(0)) {
        return Part(p, "Box", S().box, c, pos, size, euler);
    }
    GameObject* Ball(GameObject* p, const Color& c, const Vec3& pos, const Vec3& size, const Vec3& euler = Vec3(0)) {
        return Part(p, "Ball", IsSmall(size) ? S().smallSphere : S().sphere, c, pos, size, euler);
    }
    // A capsule `size.y` tall.
    GameObject* Pill(GameObject* p, const Color& c, const Vec3& pos, const Vec3& size, const Vec3& euler = Vec3(0)) {
        // Height is passed as 0 so that thickness alone picks the mesh. A leg 0.11 thick and 0.30
        // tall still counts as small and uses the thin capsule.
        return Part(p, "Pill", IsSmall(Vec3(size.x, 0.f, size.z)) ? S().thinCapsule : S().capsule, c, pos,
                    Vec3(size.x, size.y * 0.5f, size.z), euler);
    }
    // A cylinder `size.y` tall, `size.x` across.
    GameObject* Disc(GameObject* p, const Color& c, const Vec3& pos, const Vec3& size, const Vec3& euler = Vec3(0)) {
        // A size.y of 0.3 becomes a scale of 0.15 on the 2-unit mesh, which is 0.3 tall again. The
        // axis is y, so a disc has to be turned 90 degrees about x to face forward.
        return Part(p, "Disc", S().cylinder, c, pos, Vec3(size.x, size.y * 0.5f, size.z), euler);
    }
    GameObject* Cone(GameObject* p, const Color& c, const Vec3& pos, const Vec3& size, const Vec3& euler = Vec3(0)) {
        return Part(p, "Cone", S().cone, c, pos, size, euler);
    }
};

// The figure's parts that accessories hang on.
struct Figure {
    // These are plain pointers meant for use during the build; anything kept longer goes through
    // ref(), as BuildModel does for the rig.
    GameObject* root = nullptr;  // the model root (feet)
    GameObject* mesh = nullptr;  // the 1/7 node, actor units inside
    GameObject* body = nullptr;  // hip pivot
    GameObject* head = nullptr;  // neck pivot
    GameObject* legL = nullptr;
    GameObject* legR = nullptr;
    GameObject* armL = nullptr;
    GameObject* armR = nullptr;
    // Already multiplied by the look's height, width and headScale, so accessories placed with
    // these follow the proportions of their skin.
    float legLen = 0, bodyH = 0, bodyW = 0, headR = 0, armLen = 0;
};

// The recipe for one skin. The defaults give an ordinary person, and SkinLook overrides just what
// differs.
struct Look {
    Color skin = Hex(0xf6c9a0);
    Color shirt = Hex(0x4a90e2);
    Color pants = Hex(0x2d3e6b);
    Color shoes = Hex(0x3a2a20);
    Color hair = Hex(0x3b2618);
    float height = 1.f;     // vertical stretch
    // Changes the torso's width and the spacing of the legs. Depth stays the same, as does limb
    // thickness.
    float width = 1.f;      // sideways stretch
    float headScale = 1.f;
    // Separate from the hair colour above; turn it off when the extras bring their own hair or a
    // bare head.
    bool hair_ = true;      // a hair cap on the head
    bool face = true;       // eyes and mouth
    // Called at the end of BuildFigure, when all pivots and lengths are set. It may be empty.
    std::function<void(Kit&, Figure&)> extras;
};

// Stacks the figure from the ground up: the hip pivot sits at legLen and the neck pivot bodyH
// above it. With default proportions that is 0.26, then 0.56, and the head ball tops out at 0.56 +
// 1.95 * 0.14 = 0.833 actor units.
Figure BuildFigure(Kit& k, GameObject* root, const Look& look) {
    Figure f;
    f.root = root;
    f.mesh = k.Pivot(root, "Mesh", Vec3(0));
    // Scaling this one node brings the whole figure down to the model root's units, so everything
    // below it can be written in actor units.
    f.mesh->transform().SetLocalScale(Vec3(1.f / 7.f));
    f.legLen = 0.26f * look.height;
    f.bodyH = 0.30f * look.height;
    f.bodyW = 0.34f * look.width;
    f.headR = 0.14f * look.headScale;
    f.armLen = 0.24f * look.height;

    // Side is -1 for left and +1 for right, so left is -x. The pivot is at the hip and the parts
    // hang below it, which makes a rotation swing the leg from its top.
    for (int side = -1; side <= 1; side += 2) {
        GameObject* leg = k.Pivot(f.mesh, side < 0 ? "LegL" : "LegR", Vec3(0.08f * look.width * side, f.legLen, 0));
        k.Pill(leg, look.pants, Vec3(0, -f.legLen * 0.5f, 0), Vec3(0.11f, f.legLen + 0.04f, 0.11f));
        // The shoe is 0.06 high and centred 0.03 above the end of the leg, so its sole lies at y =
        // 0. The shift along z makes the toe stick out forward.
        k.Box(leg, look.shoes, Vec3(0, -f.legLen + 0.03f, 0.025f), Vec3(0.11f, 0.06f, 0.17f));
        (side < 0 ? f.legL : f.legR) = leg;
    }

    // Legs hang on the mesh node but arms and head hang on this pivot, so leaning or bobbing the
    // body carries the upper half along and leaves the hips in place.
    f.body = k.Pivot(f.mesh, "Body", Vec3(0, f.legLen, 0));
    // The extra 0.06 sinks the torso 0.03 past the hip and neck pivots, which hides the seams when
    // the joints turn.
    k.Pill(f.body, look.shirt, Vec3(0, f.bodyH * 0.5f, 0), Vec3(f.bodyW, f.bodyH + 0.06f, 0.24f));

    for (int side = -1; side <= 1; side += 2) {
        // At default width the shoulder is at 0.17 + 0.035 = 0.205. The arm's half thickness of
        // 0.04 then reaches in to 0.165, just inside the torso's edge, so no gap shows.
        GameObject* arm =
            k.Pivot(f.body, side < 0 ? "ArmL" : "ArmR", Vec3((f.bodyW * 0.5f + 0.035f) * side, f.bodyH - 0.03f, 0));
        k.Pill(arm, look.shirt, Vec3(0, -f.armLen * 0.5f, 0), Vec3(0.08f, f.armLen, 0.08f));
        k.Ball(arm, look.skin, Vec3(0, -f.armLen, 0), Vec3(0.085f));
        (side < 0 ? f.armL : f.armR) = arm;
    }

    f.head = k.Pivot(f.body, "Head", Vec3(0, f.bodyH, 0));
    const float r = f.headR;
    k.Ball(f.head, look.skin, Vec3(0, r * 0.95f, 0), Vec3(r * 2.f));
    if (look.face) {
        for (int side = -1; side <= 1; side += 2)
            k.Ball(f.head, Hex(0x1c1c24), Vec3(0.05f * side * look.headScale, r * 1.05f, r * 0.86f), Vec3(0.04f));
        k.Box(f.head, Hex(0xb5483c), Vec3(0, r * 0.62f, r * 0.9f), Vec3(0.06f, 0.015f, 0.02f));
    }
    // Slightly wider than the head so that it covers the skin, and set back a little so that the
    // eyes still stand out in front of it.
    if (look.hair_) k.Ball(f.head, look.hair, Vec3(0, r * 1.3f, -0.015f), Vec3(r * 2.08f, r * 1.35f, r * 2.08f));
    // Must stay last: the callbacks dereference the leg, arm, head and body pivots.
    if (look.extras) look.extras(k, f);
    return f;
}

// Top of the head, in the head pivot's space.
float Crown(const Figure& f) { return f.headR * 1.9f; }

// The eighteen skins, in the player's skin order.
Look SkinLook(int index) {
    // The callbacks capture nothing and take their measurements from the Figure, so a Look can be
    // copied or outlive this call freely.
    Look l;
    switch (index) {
        case 0:  // xiaoxuesheng: a pupil with a yellow cap and a red backpack
            l.shirt = Hex(0xffffff);
            l.pants = Hex(0x24408e);
            l.height = 0.88f;
            l.headScale = 1.12f;
            l.extras = [](Kit& k, Figure& f) {
                // At 2.15 head radii the cap is wider than the 2.08 of the hair below it. A hat
                // made narrower than the hair would let it poke through.
                k.Ball(f.head, Hex(0xffd22e), Vec3(0, Crown(f) * 0.72f, 0), Vec3(f.headR * 2.15f, f.headR * 1.2f, f.headR * 2.15f));
                k.Box(f.head, Hex(0xffd22e), Vec3(0, Crown(f) * 0.62f, f.headR * 1.05f), Vec3(0.2f, 0.02f, 0.14f));
                // The torso's back is at z = -0.12 and the pack spans -0.20 to -0.10, so it is
                // sunk 0.02 into the back and does not float.
                k.Box(f.body, Hex(0xe23b3b), Vec3(0, f.bodyH * 0.55f, -0.15f), Vec3(0.26f, 0.26f, 0.1f));
            };
            break;
        case 1:  // qiufan: a prisoner in stripes with a ball and chain
            l.shirt = Hex(0xf2f2f2);
            l.pants = Hex(0xf2f2f2);
            l.hair = Hex(0x8c8c8c);
            l.extras = [](Kit& k, Figure& f) {
                // Each stripe is a disc slightly larger than the torso, 0.252 deep against 0.24,
                // so a thin band shows all round.
                for (int i = 0; i < 3; ++i)
                    k.Disc(f.body, Hex(0x202020), Vec3(0, 0.06f + i * 0.1f, 0), Vec3(f.bodyW + 0.012f, 0.035f, 0.252f));
                for (GameObject* leg : {f.legL, f.legR})
                    k.Disc(leg, Hex(0x202020), Vec3(0, -f.legLen * 0.45f, 0), Vec3(0.12f, 0.035f, 0.12f));
                // Hung on the mesh node, not on a leg, so it rests on the ground while the legs
                // swing: the centre is at 0.06 and the radius is 0.06.
                k.Ball(f.mesh, Hex(0x30303a), Vec3(0.2f, 0.06f, -0.12f), Vec3(0.12f));
                k.Box(f.mesh, Hex(0x70707a), Vec3(0.14f, 0.03f, -0.06f), Vec3(0.12f, 0.015f, 0.015f), Vec3(0, 40, 0));
            };
            break;
        case 2:  // yongzhuang: a swimmer with goggles, cap and a float ring
            // Copies the skin colour as it stands now, for a bare chest and bare feet. A different
            // skin tone for this case would have to be set above this line.
            l.shirt = l.skin;
            l.pants = Hex(0x1e88e5);
            l.shoes = l.skin;
            l.hair = Hex(0xe53935);
            l.extras = [](Kit& k, Figure& f) {
                for (int side = -1; side <= 1; side += 2)
                    k.Ball(f.head, Hex(0x4dd0e1), Vec3(0.05f * side, f.headR * 1.08f, f.headR * 0.86f), Vec3(0.07f, 0.055f, 0.04f));
                k.Disc(f.head, Hex(0x263238), Vec3(0, f.headR * 1.08f, 0), Vec3(f.headR * 2.05f, 0.02f, f.headR * 2.05f));
                // Ten balls at 0.6283 radians, or 36 degrees, close the ring exactly, and an even
                // count keeps the two colours alternating across the join.
                for (int i = 0; i < 10; ++i) {
                    const float a = i * 0.6283f;
                    k.Ball(f.body, i % 2 ? Hex(0xffffff) : Hex(0xff7043),
                           Vec3(std::sin(a) * 0.22f, 0.04f, std::cos(a) * 0.17f), Vec3(0.1f));
                }
            };
            break;
        case 3:  // maoxianjia: an adventurer with a wide-brimmed hat and a pack
            l.shirt = Hex(0xc8b273);
            l.pants = Hex(0x6d4c2f);
            l.extras = [](Kit& k, Figure& f) {
                k.Disc(f.head, Hex(0x7b5231), Vec3(0, Crown(f) * 0.75f, 0), Vec3(0.46f, 0.02f, 0.46f));
                k.Disc(f.head, Hex(0x7b5231), Vec3(0, Crown(f) * 0.9f, 0), Vec3(0.26f, 0.12f, 0.26f));
                k.Disc(f.head, Hex(0x3e2a18), Vec3(0, Crown(f) * 0.8f, 0), Vec3(0.265f, 0.03f, 0.265f));
                k.Box(f.body, Hex(0x558b2f), Vec3(0, f.bodyH * 0.5f, -0.16f), Vec3(0.28f, 0.3f, 0.12f));
                // Turned 90 degrees about z, the cylinder lies across the back, so its height of
                // 0.3 becomes its width.
                k.Disc(f.body, Hex(0xa1887f), Vec3(0, f.bodyH * 0.95f, -0.16f), Vec3(0.09f, 0.3f, 0.09f), Vec3(0, 0, 90));
            };
            break;
        case 4:  // nongfu: a farmer in overalls under a straw hat
            l.shirt = Hex(0xd84a3a);
            l.pants = Hex(0x3f6fb5);
            l.extras = [](Kit& k, Figure& f) {
                // The bib and straps repeat the trouser colour set above; change them together or
                // the overalls fall into two pieces.
                k.Box(f.body, Hex(0x3f6fb5), Vec3(0, f.bodyH * 0.35f, 0.1f), Vec3(0.26f, 0.22f, 0.06f));
                for (int side = -1; side <= 1; side += 2)
                    k.Box(f.body, Hex(0x3f6fb5), Vec3(0.08f * side, f.bodyH * 0.7f, 0.11f), Vec3(0.04f, 0.2f, 0.03f));
                k.Disc(f.head, Hex(0xe8c76a), Vec3(0, Crown(f) * 0.78f, 0), Vec3(0.52f, 0.02f, 0.52f));
                k.Cone(f.head, Hex(0xe8c76a), Vec3(0, Crown(f) * 0.95f, 0), Vec3(0.3f, 0.14f, 0.3f));
            };
            break;
        case 5:  // gongren: a worker in a hard hat and a hi-vis vest
            l.shirt = Hex(0x78909c);
            l.pants = Hex(0x37474f);
            l.extras = [](Kit& k, Figure& f) {
                // The layers nest by depth: shirt 0.24, vest 0.265, reflective band 0.27. The vest
                // is also shorter than the torso, so the shirt shows above and below it.
                k.Pill(f.body, Hex(0xff8f00), Vec3(0, f.bodyH * 0.5f, 0), Vec3(f.bodyW + 0.03f, f.bodyH * 0.85f, 0.265f));
                k.Disc(f.body, Hex(0xe0e0e0), Vec3(0, f.bodyH * 0.45f, 0), Vec3(f.bodyW + 0.04f, 0.03f, 0.27f));
                k.Ball(f.head, Hex(0xffd600), Vec3(0, Crown(f) * 0.7f, 0), Vec3(f.headR * 2.2f, f.headR * 1.4f, f.headR * 2.2f));
                k.Disc(f.head, Hex(0xffd600), Vec3(0, Crown(f) * 0.6f, 0.02f), Vec3(f.headR * 2.6f, 0.02f, f.headR * 2.7f));
                k.Box(f.body, Hex(0x5d4037), Vec3(0, 0.01f, 0), Vec3(f.bodyW + 0.03f, 0.05f, 0.26f));
            };
            break;
        case 6:  // qingwa: a frog with eyes on top and a wide mouth
            l.skin = Hex(0x5cc24a);
            l.shirt = Hex(0x5cc24a);
            l.pants = Hex(0x43a047);
            l.shoes = Hex(0x2e7d32);
            l.headScale = 1.3f;
            l.width = 1.1f;
            // The stock hair and face are switched off because the extras place eyes near the top
            // of the head, from 1.75 radii up instead of 1.05, and a wider mouth.
            l.hair_ = false;
            l.face = false;
            l.extras = [](Kit& k, Figure& f) {
                const float r = f.headR;
                for (int side = -1; side <= 1; side += 2) {
                    k.Ball(f.head, Hex(0x5cc24a), Vec3(0.09f * side, r * 1.75f, r * 0.35f), Vec3(0.13f));
                    k.Ball(f.head, Hex(0xffffff), Vec3(0.09f * side, r * 1.82f, r * 0.55f), Vec3(0.09f));
                    k.Ball(f.head, Hex(0x111111), Vec3(0.09f * side, r * 1.84f, r * 0.66f), Vec3(0.045f));
                }
                k.Box(f.head, Hex(0xd84343), Vec3(0, r * 0.7f, r * 0.92f), Vec3(0.2f, 0.025f, 0.04f));
                k.Ball(f.body, Hex(0xc5e1a5), Vec3(0, f.bodyH * 0.45f, 0.06f), Vec3(f.bodyW * 0.7f, f.bodyH * 0.8f, 0.16f));
            };
            break;
        case 7:  // yisheng: a doctor in a white coat with a head mirror
            l.shirt = Hex(0xffffff);
            l.pants = Hex(0x26a69a);
            l.extras = [](Kit& k, Figure& f) {
                // The coat's skirt belongs to the body, not the legs, so it leans with the torso
                // while the legs move beneath it.
                k.Box(f.body, Hex(0xf5f5f5), Vec3(0, -0.06f, -0.02f), Vec3(f.bodyW + 0.02f, 0.16f, 0.22f));
                k.Disc(f.head, Hex(0xcfd8dc), Vec3(0, f.headR * 1.55f, f.headR * 0.95f), Vec3(0.09f, 0.015f, 0.09f), Vec3(80, 0, 0));
                k.Disc(f.head, Hex(0x455a64), Vec3(0, f.headR * 1.35f, 0), Vec3(f.headR * 2.1f, 0.02f, f.headR * 2.1f));
                // The torso's front is at z = 0.12, so chest details sit at 0.125 or a little
                // beyond to lie on top of the shirt.
                k.Box(f.body, Hex(0x37474f), Vec3(0, f.bodyH * 0.6f, 0.125f), Vec3(0.02f, 0.16f, 0.015f));
                k.Disc(f.body, Hex(0x90a4ae), Vec3(0, f.bodyH * 0.5f, 0.13f), Vec3(0.05f, 0.015f, 0.05f), Vec3(90, 0, 0));
                k.Box(f.body, Hex(0xe53935), Vec3(-0.09f, f.bodyH * 0.65f, 0.125f), Vec3(0.06f, 0.06f, 0.01f));
            };
            break;
        case 8:  // xuesheng: a student in a blazer with glasses and a book
            l.shirt = Hex(0x1a237e);
            l.pants = Hex(0x424242);
            l.hair = Hex(0x111111);
            l.extras = [](Kit& k, Figure& f) {
                k.Box(f.body, Hex(0xffffff), Vec3(0, f.bodyH * 0.8f, 0.115f), Vec3(0.1f, 0.08f, 0.02f));
                k.Box(f.body, Hex(0xc62828), Vec3(0, f.bodyH * 0.62f, 0.125f), Vec3(0.035f, 0.14f, 0.015f));
                for (int side = -1; side <= 1; side += 2)
                    k.Disc(f.head, Hex(0x212121), Vec3(0.05f * side, f.headR * 1.05f, f.headR * 0.93f), Vec3(0.075f, 0.012f, 0.075f),
                           Vec3(90, 0, 0));
                // Placed at -armLen, where the hand is, and parented to the arm pivot, so the book
                // follows the swing of the arm.
                k.Box(f.armR, Hex(0x1976d2), Vec3(0, -f.armLen, 0.05f), Vec3(0.04f, 0.16f, 0.12f));
            };
            break;
        case 9:  // zhentan: a detective in a trench coat and deerstalker
            l.shirt = Hex(0xb08d57);
            l.pants = Hex(0x5d4037);
            l.extras = [](Kit& k, Figure& f) {
                k.Box(f.body, Hex(0xa07d47), Vec3(0, -0.08f, -0.01f), Vec3(f.bodyW + 0.03f, 0.2f, 0.24f));
                k.Ball(f.head, Hex(0x8d6e63), Vec3(0, Crown(f) * 0.72f, 0), Vec3(f.headR * 2.15f, f.headR * 1.25f, f.headR * 2.15f));
                k.Box(f.head, Hex(0x8d6e63), Vec3(0, Crown(f) * 0.62f, f.headR * 1.05f), Vec3(0.12f, 0.02f, 0.1f), Vec3(-15, 0, 0));
                k.Box(f.head, Hex(0x8d6e63), Vec3(0, Crown(f) * 0.62f, -f.headR * 1.05f), Vec3(0.12f, 0.02f, 0.1f), Vec3(15, 0, 0));
                k.Disc(f.armR, Hex(0xffc107), Vec3(0, -f.armLen - 0.08f, 0.06f), Vec3(0.12f, 0.02f, 0.12f), Vec3(90, 0, 0));
                // The lens is smaller than the amber disc but slightly thicker and further
                // forward. Its face ends at z = 0.0755 against 0.07, which leaves the amber
                // visible as a rim.
                k.Disc(f.armR, Hex(0xb3e5fc), Vec3(0, -f.armLen - 0.08f, 0.065f), Vec3(0.1f, 0.021f, 0.1f), Vec3(90, 0, 0));
            };
            break;
        case 10:  // xizhuang: a sharp black suit with a red tie
            l.shirt = Hex(0x212121);
            l.pants = Hex(0x212121);
            l.shoes = Hex(0x0d0d0d);
            l.hair = Hex(0x1b1b1b);
            l.extras = [](Kit& k, Figure& f) {
                k.Box(f.body, Hex(0xffffff), Vec3(0, f.bodyH * 0.7f, 0.115f), Vec3(0.1f, 0.16f, 0.02f));
                k.Box(f.body, Hex(0xd32f2f), Vec3(0, f.bodyH * 0.62f, 0.127f), Vec3(0.035f, 0.15f, 0.012f));
                for (int side = -1; side <= 1; side += 2)
                    k.Box(f.head, Hex(0x111111), Vec3(0.05f * side, f.headR * 1.07f, f.headR * 0.9f), Vec3(0.08f, 0.04f, 0.02f));
            };
            break;
        case 11:  // baozhatou: an explosion of spiky orange hair
            l.shirt = Hex(0x8e24aa);
            l.pants = Hex(0x4a148c);
            l.hair = Hex(0xff6d00);
            l.extras = [](Kit& k, Figure& f) {
                // Eleven steps of 32.7 degrees come to 359.7, nearly a full turn. The tilt cycles
                // through 35, 53 and 71 degrees so that neighbouring spikes differ. Angles are in
                // degrees here, unlike the radians of the float ring.
                for (int i = 0; i < 11; ++i) {
                    const float a = i * 32.7f;
                    const float tilt = 35.f + (i % 3) * 18.f;
                    k.Cone(f.head, Hex(i % 2 ? 0xff6d00 : 0xffab00), Vec3(0, f.headR * 1.35f, -0.01f), Vec3(0.09f, 0.28f, 0.09f),
                           Vec3(tilt, a, 0));
                }
            };
            break;
        case 12:  // tiaozi: tall and thin, with a long neck
            l.shirt = Hex(0x00897b);
            l.pants = Hex(0x455a64);
            // Legs, torso and arms all stretch: legLen becomes 0.338, bodyH 0.39 and armLen 0.312.
            // The torso narrows to about 0.245, nearly the same as its fixed depth.
            l.height = 1.3f;
            l.width = 0.72f;
            l.headScale = 0.9f;
            l.extras = [](Kit& k, Figure& f) {
                for (int i = 0; i < 3; ++i)
                    k.Disc(f.body, Hex(0xb2dfdb), Vec3(0, 0.1f + i * 0.11f, 0), Vec3(f.bodyW + 0.01f, 0.03f, 0.245f));
                k.Box(f.head, Hex(0x212121), Vec3(0, Crown(f) * 0.8f, 0), Vec3(0.1f, 0.1f, 0.1f), Vec3(0, 45, 0));
            };
            break;
        case 13:  // chuanzhang: a captain's cap, navy jacket and gold buttons
            l.shirt = Hex(0x0d47a1);
            l.pants = Hex(0xfafafa);
            l.hair = Hex(0xe0e0e0);
            l.extras = [](Kit& k, Figure& f) {
                k.Disc(f.head, Hex(0xffffff), Vec3(0, Crown(f) * 0.82f, 0), Vec3(f.headR * 2.3f, 0.08f, f.headR * 2.3f));
                k.Box(f.head, Hex(0x111111), Vec3(0, Crown(f) * 0.66f, f.headR * 1.0f), Vec3(0.18f, 0.02f, 0.1f));
                k.Disc(f.head, Hex(0xffc107), Vec3(0, Crown(f) * 0.82f, f.headR * 1.15f), Vec3(0.05f, 0.01f, 0.05f), Vec3(90, 0, 0));
                k.Ball(f.head, Hex(0xeeeeee), Vec3(0, f.headR * 0.45f, f.headR * 0.6f), Vec3(0.2f, 0.14f, 0.14f));
                for (int i = 0; i < 3; ++i)
                    k.Ball(f.body, Hex(0xffc107), Vec3(0, 0.07f + i * 0.08f, 0.125f), Vec3(0.03f));
            };
            break;
        case 14:  // shengdanlaoren: Santa, round, red, bearded, with a pom-pom hat
            l.shirt = Hex(0xd32f2f);
            l.pants = Hex(0xd32f2f);
            l.shoes = Hex(0x111111);
            l.hair = Hex(0xffffff);
            // Widens the torso from 0.34 to 0.425 and also enlarges the ground shadow, which
            // BuildModel derives from this value.
            l.width = 1.25f;
            l.extras = [](Kit& k, Figure& f) {
                k.Ball(f.head, Hex(0xffffff), Vec3(0, f.headR * 0.45f, f.headR * 0.5f), Vec3(0.24f, 0.22f, 0.16f));
                k.Disc(f.head, Hex(0xffffff), Vec3(0, Crown(f) * 0.7f, 0), Vec3(f.headR * 2.2f, 0.05f, f.headR * 2.2f));
                k.Cone(f.head, Hex(0xd32f2f), Vec3(0, Crown(f) * 0.95f, -0.02f), Vec3(0.26f, 0.24f, 0.26f), Vec3(-15, 0, 0));
                // The pom-pom is a sibling of the cone, placed by hand for its backward tilt, so
                // changing the cone's height or angle means moving this too.
                k.Ball(f.head, Hex(0xffffff), Vec3(0, Crown(f) * 1.3f, -0.07f), Vec3(0.07f));
                k.Box(f.body, Hex(0x111111), Vec3(0, f.bodyH * 0.3f, 0), Vec3(f.bodyW + 0.02f, 0.04f, 0.26f));
                k.Box(f.body, Hex(0xffc107), Vec3(0, f.bodyH * 0.3f, 0.13f), Vec3(0.06f, 0.05f, 0.02f));
            };
            break;
        case 15:  // chushi: a chef with a tall white hat and neckerchief
            l.shirt = Hex(0xffffff);
            l.pants = Hex(0x616161);
            l.extras = [](Kit& k, Figure& f) {
                k.Disc(f.head, Hex(0xffffff), Vec3(0, Crown(f) * 0.95f, 0), Vec3(f.headR * 1.8f, 0.16f, f.headR * 1.8f));
                k.Ball(f.head, Hex(0xffffff), Vec3(0, Crown(f) * 1.25f, 0), Vec3(0.3f, 0.2f, 0.3f));
                k.Box(f.body, Hex(0xe53935), Vec3(0, f.bodyH * 0.9f, 0.09f), Vec3(0.14f, 0.06f, 0.05f));
                for (int i = 0; i < 2; ++i)
                    for (int side = -1; side <= 1; side += 2)
                        k.Ball(f.body, Hex(0x9e9e9e), Vec3(0.05f * side, 0.1f + i * 0.08f, 0.125f), Vec3(0.025f));
            };
            break;
        case 16:  // fashi: a mage in a purple robe and pointed starry hat
            l.shirt = Hex(0x5e35b1);
            l.pants = Hex(0x4527a0);
            l.hair = Hex(0xeeeeee);
            l.extras = [](Kit& k, Figure& f) {
                // The robe's lower half hangs on the mesh node, so it stays upright and hides the
                // legs' swing instead of turning with one of them.
                k.Cone(f.mesh, Hex(0x5e35b1), Vec3(0, f.legLen * 0.5f, 0), Vec3(0.4f, f.legLen + 0.02f, 0.36f));
                k.Disc(f.head, Hex(0x4527a0), Vec3(0, Crown(f) * 0.72f, 0), Vec3(0.4f, 0.02f, 0.4f));
                k.Cone(f.head, Hex(0x4527a0), Vec3(0, Crown(f) * 1.15f, 0), Vec3(0.26f, 0.34f, 0.26f));
                for (int i = 0; i < 3; ++i)
                    k.Ball(f.head, Hex(0xffeb3b), Vec3(0.06f * (i - 1), Crown(f) * (0.95f + 0.12f * i), 0.08f - 0.02f * i), Vec3(0.035f));
                // A half turn about x points the cone downwards, as a beard.
                k.Cone(f.head, Hex(0xeeeeee), Vec3(0, f.headR * 0.2f, f.headR * 0.7f), Vec3(0.16f, 0.2f, 0.1f), Vec3(180, 0, 0));
                k.Disc(f.armR, Hex(0x8d6e63), Vec3(0, -f.armLen, 0.02f), Vec3(0.03f, 0.7f, 0.03f));
                // The staff is 0.7 long and centred on the hand, so it ends 0.35 above it; the orb
                // at 0.36 caps that end. Both follow the right arm.
                k.Ball(f.armR, Hex(0x40c4ff), Vec3(0, -f.armLen + 0.36f, 0.02f), Vec3(0.09f));
            };
            break;
        // Also catches any index outside 0 to 16, so a name added to the profile without its own
        // case here would appear as this skin.
        default:  // 17 xiaochou: a clown with a red nose and rainbow hair
            l.skin = Hex(0xfafafa);
            l.shirt = Hex(0xffeb3b);
            l.pants = Hex(0x43a047);
            l.shoes = Hex(0xe53935);
            l.hair_ = false;
            l.extras = [](Kit& k, Figure& f) {
                k.Ball(f.head, Hex(0xff1744), Vec3(0, f.headR * 0.9f, f.headR * 1.0f), Vec3(0.07f));
                const unsigned puffs[3] = {0xe53935, 0x1e88e5, 0xffb300};
                for (int side = -1; side <= 1; side += 2)
                    for (int i = 0; i < 3; ++i)
                        k.Ball(f.head, Hex(puffs[i]), Vec3(side * (f.headR * 0.95f), f.headR * (1.0f + 0.3f * i), -0.02f),
                               Vec3(0.1f));
                const unsigned dots[3] = {0xe53935, 0x1e88e5, 0x8e24aa};
                for (int i = 0; i < 3; ++i)
                    k.Ball(f.body, Hex(dots[i]), Vec3(0.06f * (i - 1), 0.08f + 0.08f * i, 0.12f), Vec3(0.045f));
                // Large enough to enclose the stock shoes, 0.14 by 0.26 against 0.11 by 0.17, with
                // the sole at the same height. They are on the leg pivots so that they swing with
                // the legs.
                for (GameObject* leg : {f.legL, f.legR})
                    k.Box(leg, Hex(0xe53935), Vec3(0, -f.legLen + 0.03f, 0.06f), Vec3(0.14f, 0.06f, 0.26f));
            };
            break;
    }
    return l;
}

// The index picks both the name and the look and is not range-checked here; RegisterRoleModels
// passes only valid positions in the name list.
GameObject* BuildModel(Engine& e, int index) {
    Kit k{e};
    GameObject* root = e.CreateObject(profile::kRoleModelNames[index]);
    Figure f = BuildFigure(k, root, SkinLook(index));

    auto* anim = root->AddComponent<Animator>();
    anim->AddState("Idle", 2.f);
    // Run is the one state tied to a speed parameter; runSpeed starts at 1 below.
    anim->AddState("Run", 0.5f, true, "runSpeed");
    anim->AddState("Rescue", 0.6f);
    anim->AddState("Dance", 0.8f);
    anim->SetBool("isMove", false);
    anim->SetFloat("runSpeed", 1.f);
    anim->SetBool("isRescue", false);
    anim->SetBool("isDance", false);
    // The dance wins over everything, the rescue over running.
    for (const char* from : {"Idle", "Run", "Rescue"}) anim->AddTransition(from, "Dance", {AnimatorCondition::If("isDance")});
    // Dance and Rescue both end in Idle, even when the figure should be running; with isMove still
    // set, the Idle to Run transition then takes over.
    anim->AddTransition("Dance", "Idle", {AnimatorCondition::IfNot("isDance")});
    for (const char* from : {"Idle", "Run"}) anim->AddTransition(from, "Rescue", {AnimatorCondition::If("isRescue")});
    anim->AddTransition("Rescue", "Idle", {AnimatorCondition::IfNot("isRescue")});
    anim->AddTransition("Idle", "Run", {AnimatorCondition::If("isMove")});
    anim->AddTransition("Run", "Idle", {AnimatorCondition::IfNot("isMove")});

    auto* rig = root->AddComponent<CharacterRig>();
    // The rig keeps references and not raw pointers, and LateUpdate checks each one before use, so
    // a destroyed part is skipped.
    rig->body = f.body->ref();
    rig->head = f.head->ref();
    rig->legL = f.legL->ref();
    rig->legR = f.legR->ref();
    rig->armL = f.armL->ref();
    rig->armR = f.armR->ref();
    // Must equal the height given to the Body pivot in BuildFigure, because LateUpdate rewrites
    // that position from this value; a mismatch would lift or sink the torso.
    rig->bodyBaseY = f.legLen;

    root->AddComponent<GetModel>()->model = f.mesh->ref();
    // On the mesh node, which the actors re-layer: a hidden hider must not
    // give itself away by its shadow.
    auto* shadow = f.mesh->AddComponent<BlobShadow>();
    // The figure does not keep its width factor, so the look is built again just to read it. The
    // widest skin gets 0.36 * 1.25 = 0.45, the thinnest about 0.26.
    shadow->radius = 0.36f * SkinLook(index).width;
    return root;
}

}  // namespace

void CharacterRig::LateUpdate() {
    // The pose is a function of the animator's state alone and nothing but
    // the picture reads it, so a run that draws nothing skips it.
    const Renderer* renderer = engine().GetModule<Renderer>();
    if (!renderer || !renderer->renderEnabled) return;
    Animator* anim = GetComponent<Animator>();
    if (!anim) return;
    const AnimatorStateInfo info = anim->GetCurrentStateInfo();
    // Keeps the fraction of the current cycle, so 2.25 becomes 0.25, where s is at its peak of 1.
    const float n = info.normalizedTime - std::floor(info.normalizedTime);
    const float s = std::sin(n * 6.2831853f);
    // Every pose starts from zero and is written out in full below, so nothing carries over from
    // the previous state or frame.
    float bob = 0.f, lean = 0.f, yaw = 0.f;
    Vec3 poseL(0), poseR(0);
    float leg = 0.f;
    if (info.IsName("Run")) {
        leg = 35.f * s;
        poseL.x = 40.f * s;
        poseR.x = -40.f * s;
        // The absolute value gives two rises per cycle, one for each stride, while the limbs swing
        // once.
        bob = 0.025f * std::fabs(s);
        lean = 10.f;
    } else if (info.IsName("Rescue")) {
        // 12.566371 is 4 pi, so the arms pump twice per cycle, both together, between -95 and -65
        // degrees.
        const float pump = 15.f * std::sin(n * 12.566371f);
        poseL.x = poseR.x = -80.f + pump;
        bob = -0.02f;
        lean = 12.f;
    } else if (info.IsName("Dance")) {
        // A doubled frequency under an absolute value makes four hops per cycle, each up to 0.06
        // high.
        bob = 0.06f * std::fabs(std::sin(n * 12.566371f));
        poseL.z = -150.f + 20.f * s;
        poseR.z = 150.f - 20.f * s;
        leg = 12.f * s;
        yaw = 20.f * s;
    } else {
        // Idle, and also any state without a branch of its own: a faint breathing motion with the
        // arms held 2 to 6 degrees out from the sides.
        bob = 0.008f * s;
        poseL.z = -4.f - 2.f * s;
        poseR.z = 4.f + 2.f * s;
    }
    if (GameObject* b = body.get()) {
        // The bob is added to the fixed base height, not to the current position, so it cannot
        // drift over time.
        b->transform().SetLocalPosition(Vec3(0, bodyBaseY + bob, 0));
        b->transform().SetLocalEulerAngles(Vec3(lean, yaw, 0));
    }
    if (GameObject* a = armL.get()) a->transform().SetLocalEulerAngles(poseL);
    if (GameObject* a = armR.get()) a->transform().SetLocalEulerAngles(poseR);
    // The legs take opposite angles, so one goes forward as the other goes back.
    if (GameObject* l = legL.get()) l->transform().SetLocalEulerAngles(Vec3(leg, 0, 0));
    if (GameObject* l = legR.get()) l->transform().SetLocalEulerAngles(Vec3(-leg, 0, 0));
    // Written in every state so that the head straightens again after a rescue. The 10 degrees
    // come on top of the body's lean of 12, as the head is its child.
    if (GameObject* h = head.get()) h->transform().SetLocalEulerAngles(Vec3(info.IsName("Rescue") ? 10.f : 0.f, 0, 0));
}

// Builds the shared meshes now, so that the first model does not have to. Calling it again does
// nothing more.
void MakeModelParts() { S(); }

// Registers builders without creating any object. The index is captured by value because the
// builder runs after the loop has ended, and that same index links path, name and look, so the
// name list and the cases of SkinLook must keep the same order.
void RegisterRoleModels(Engine& engine) {
    for (int i = 0; i < static_cast<int>(profile::kRoleModelNames.size()); ++i)
        engine.RegisterPrefab(profile::RoleModelPath(i), [i](Engine& e) { return BuildModel(e, i); });
}

}  // namespace vt::content
