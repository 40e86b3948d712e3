#include "content/models/role_models.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>
#include <string>

#include "engine/animation/animation.h"
#include "engine/render/render.h"
#include "engine/core/portable_math.h"
#include "game/props/GetModel.h"
#include "game/shared/profile.h"

namespace vt::content {

namespace {

// A ring lying in the XZ plane, 1 across at its outer edge, its tube `tube`
// thick (radius, as a fraction of that unit). With `halves`, only every
// other eighth of it: the same mesh turned by 45 degrees fills the gaps, so
// a two-coloured ring costs two meshes, not sixteen.
MeshHandle MakeRing(float tube, bool halves) {
    constexpr int kArcs = 8, kSteps = 3, kSides = 8;
    auto m = std::make_shared<Mesh>();
    const float R = 0.5f - tube;
    auto at = [&](float a, float b, Vec3& n) {
        const Vec3 centre(R * vt::Cos(a), 0.f, R * vt::Sin(a));
        n = Vec3(vt::Cos(a) * vt::Cos(b), vt::Sin(b), vt::Sin(a) * vt::Cos(b));
        return centre + n * tube;
    };
    for (int arc = 0; arc < kArcs; ++arc) {
        if (halves && arc % 2) continue;
        const uint32_t base = static_cast<uint32_t>(m->vertices.size());
        for (int s = 0; s <= kSteps; ++s) {
            const float a = (arc * kSteps + s) * 6.2831853f / (kArcs * kSteps);
            for (int k = 0; k < kSides; ++k) {
                Vec3 n;
                const Vec3 p = at(a, k * 6.2831853f / kSides, n);
                m->vertices.push_back({p, n, Vec2(0)});
            }
        }
        auto tri = [&](uint32_t a, uint32_t b, uint32_t c) {
            const Vertex &va = m->vertices[a], &vb = m->vertices[b], &vc = m->vertices[c];
            const bool out = glm::dot(glm::cross(vb.position - va.position, vc.position - va.position),
                                      va.normal + vb.normal + vc.normal) > 0.f;
            m->indices.insert(m->indices.end(), {a, out ? b : c, out ? c : b});
        };
        for (int s = 0; s < kSteps; ++s)
            for (int k = 0; k < kSides; ++k) {
                const uint32_t i0 = base + s * kSides + k, i1 = base + s * kSides + (k + 1) % kSides;
                const uint32_t j0 = i0 + kSides, j1 = i1 + kSides;
                tri(i0, j0, j1);
                tri(i0, j1, i1);
            }
    }
    m->MarkChanged();
    return m;
}

// Two small spheres side by side, 1 across and 2.5 apart centre to centre:
// a pair of eyes in one mesh.
MeshHandle MakeEyes() {
    auto m = std::make_shared<Mesh>();
    for (float x : {-1.25f, 1.25f}) {
        const MeshHandle eye = Mesh::Sphere(0.5f, 12, 8);
        const uint32_t base = static_cast<uint32_t>(m->vertices.size());
        for (Vertex v : eye->vertices) {
            v.position.x += x;
            m->vertices.push_back(v);
        }
        for (uint32_t i : eye->indices) m->indices.push_back(base + i);
    }
    m->MarkChanged();
    return m;
}

// Shared primitives: every part is one of these, scaled.
struct Shapes {
    MeshHandle box = Mesh::Box();
    MeshHandle sphere = Mesh::Sphere(0.5f, 16, 12);
    MeshHandle capsule = Mesh::Capsule(0.5f, 2.f, 16);
    // Hands, eyes, buttons, limbs: under half a head across, so half the
    // segments keep the outline within a pixel even in the shop's close-up.
    MeshHandle smallSphere = Mesh::Sphere(0.5f, 12, 8);
    MeshHandle thinCapsule = Mesh::Capsule(0.5f, 2.f, 12);
    MeshHandle cylinder = Mesh::Cylinder(0.5f, 2.f, 20);
    MeshHandle cone = Mesh::Cone(0.5f, 1.f, 20);
    // Handles, poles, tines and spikes: a few pixels across in the game.
    MeshHandle rod = Mesh::Cylinder(0.5f, 2.f, 8);
    MeshHandle spike = Mesh::Cone(0.5f, 1.f, 8);
    MeshHandle ring = MakeRing(0.11f, false);
    MeshHandle halfRing = MakeRing(0.11f, true);
    MeshHandle eyes = MakeEyes();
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

// One mesh from scaled, turned and moved copies of others.
MeshHandle MergeMeshes(const std::vector<std::pair<MeshHandle, Mat4>>& pieces) {
    auto m = std::make_shared<Mesh>();
    for (const auto& [mesh, place] : pieces) {
        const glm::mat3 normals = glm::transpose(glm::inverse(glm::mat3(place)));
        const uint32_t base = static_cast<uint32_t>(m->vertices.size());
        for (const Vertex& v : mesh->vertices)
            m->vertices.push_back({Vec3(place * Vec4(v.position, 1.f)), glm::normalize(normals * v.normal), v.uv});
        for (uint32_t i : mesh->indices) m->indices.push_back(base + i);
    }
    m->MarkChanged();
    return m;
}

// Places parts under a parent in actor units. Parts of one colour on one
// pivot are drawn as one mesh (made once per skin): stripes, buttons, a
// pair of lenses, the prongs of a fork cost a draw between them.
struct Kit {
    Engine& e;
    int skin = 0;

    struct Pending {
        GameObject* parent;
        const char* name;
        MeshHandle mesh;
        Color colour;
        Vec3 pos, scale, euler;
        Mat4 place;
    };
    std::vector<Pending> pending;

    // Makes an empty joint. It gets a position but no scale of its own, so parts hung on it keep
    // true actor units and turn about this point without shearing.
    GameObject* Pivot(GameObject* parent, const std::string& name, const Vec3& pos) {
        GameObject* o = e.CreateObject(name);
        o->transform().SetParent(&parent->transform(), false);
        o->transform().SetLocalPosition(pos);
        return o;
    }

    void Part(GameObject* parent, const char* name, const MeshHandle& mesh, const Color& c, const Vec3& pos,
              const Vec3& scale, const Vec3& euler = Vec3(0)) {
        const Mat4 place = glm::translate(Mat4(1.f), pos) * glm::mat4_cast(Euler(euler)) * glm::scale(Mat4(1.f), scale);
        pending.push_back({parent, name, mesh, c, pos, scale, euler, place});
    }

    // Makes the parts: one object per pivot and colour, in the order first given.
    void Finish() {
        static std::vector<std::vector<MeshHandle>> merged(profile::kRoleModelNames.size());  // per skin, per group
        std::vector<bool> done(pending.size(), false);
        size_t group = 0;
        for (size_t i = 0; i < pending.size(); ++i) {
            if (done[i]) continue;
            const Pending& first = pending[i];
            std::vector<size_t> members;
            for (size_t j = i; j < pending.size(); ++j)
                if (!done[j] && pending[j].parent == first.parent && pending[j].colour == first.colour) {
                    members.push_back(j);
                    done[j] = true;
                }
            GameObject* o = e.CreateObject(first.name);
            o->transform().SetParent(&first.parent->transform(), false);
            MeshHandle mesh;
            if (members.size() == 1) {
                // Alone: the shared primitive, placed by the object.
                o->transform().SetLocalPosition(first.pos);
                o->transform().SetLocalEulerAngles(first.euler);
                o->transform().SetLocalScale(first.scale);
                mesh = first.mesh;
            } else {
                std::vector<MeshHandle>& mine = merged[static_cast<size_t>(skin)];
                if (group >= mine.size()) mine.resize(group + 1);
                if (!mine[group]) {
                    std::vector<std::pair<MeshHandle, Mat4>> pieces;
                    for (size_t j : members) pieces.emplace_back(pending[j].mesh, pending[j].place);
                    mine[group] = MergeMeshes(pieces);
                }
                mesh = mine[group];
            }
            ++group;
            o->AddComponent<MeshRenderer>(mesh, std::make_shared<Material>(first.colour));
        }
        pending.clear();
    }
    static bool IsSmall(const Vec3& size) { return std::max({size.x, size.y, size.z}) < 0.13f; }

    void Box(GameObject* p, const Color& c, const Vec3& pos, const Vec3& size, const Vec3& euler = Vec3(0)) {
        return Part(p, "Box", S().box, c, pos, size, euler);
    }
    void Ball(GameObject* p, const Color& c, const Vec3& pos, const Vec3& size, const Vec3& euler = Vec3(0)) {
        return Part(p, "Ball", IsSmall(size) ? S().smallSphere : S().sphere, c, pos, size, euler);
    }
    // A capsule `size.y` tall.
    void Pill(GameObject* p, const Color& c, const Vec3& pos, const Vec3& size, const Vec3& euler = Vec3(0)) {
        return Part(p, "Pill", IsSmall(Vec3(size.x, 0.f, size.z)) ? S().thinCapsule : S().capsule, c, pos,
                    Vec3(size.x, size.y * 0.5f, size.z), euler);
    }
    // A cylinder `size.y` tall, `size.x` across.
    void Disc(GameObject* p, const Color& c, const Vec3& pos, const Vec3& size, const Vec3& euler = Vec3(0)) {
        return Part(p, "Disc", S().cylinder, c, pos, Vec3(size.x, size.y * 0.5f, size.z), euler);
    }
    // A thin cylinder (handle, pole) `size.y` long.
    void Rod(GameObject* p, const Color& c, const Vec3& pos, const Vec3& size, const Vec3& euler = Vec3(0)) {
        return Part(p, "Rod", S().rod, c, pos, Vec3(size.x, size.y * 0.5f, size.z), euler);
    }
    void Cone(GameObject* p, const Color& c, const Vec3& pos, const Vec3& size, const Vec3& euler = Vec3(0)) {
        return Part(p, "Cone", IsSmall(Vec3(size.x, 0.f, size.z)) ? S().spike : S().cone, c, pos, size, euler);
    }
    // A ring `size.x` by `size.z` across; `size.y` scales the tube's height.
    void Ring(GameObject* p, const Color& c, const Vec3& pos, const Vec3& size, const Vec3& euler = Vec3(0)) {
        return Part(p, "Ring", S().ring, c, pos, size, euler);
    }
    // The same ring in two colours, alternating by eighths.
    void StripedRing(GameObject* p, const Color& a, const Color& b, const Vec3& pos, const Vec3& size) {
        Part(p, "Ring", S().halfRing, a, pos, size);
        Part(p, "Ring", S().halfRing, b, pos, size, Vec3(0, 45, 0));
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

struct Look {
    Color skin = Hex(0xf6c9a0);
    Color shirt = Hex(0x4a90e2);
    Color pants = Hex(0x2d3e6b);
    Color shoes = Hex(0x3a2a20);
    Color hair = Hex(0x3b2618);
    float height = 1.f;     // vertical stretch
    float width = 1.f;      // sideways stretch
    float headScale = 1.f;
    float legs = 1.f;       // leg length on top of the vertical stretch
    bool hair_ = true;      // a hair cap on the head
    bool hatted = false;    // the hair sits low, under a hat
    bool face = true;       // eyes and mouth
    Vec3 shoeSize{0.11f, 0.06f, 0.17f};
    float shoeForward = 0.025f;
    std::function<void(Kit&, Figure&)> extras;
};

Figure BuildFigure(Kit& k, GameObject* root, const Look& look) {
    Figure f;
    f.root = root;
    f.mesh = k.Pivot(root, "Mesh", Vec3(0));
    f.mesh->transform().SetLocalScale(Vec3(1.f / 7.f));
    f.legLen = 0.24f * look.height * look.legs;
    f.bodyH = 0.29f * look.height;
    f.bodyW = 0.34f * look.width;
    f.headR = 0.145f * look.headScale;
    f.armLen = 0.23f * look.height;

    for (int side = -1; side <= 1; side += 2) {
        GameObject* leg = k.Pivot(f.mesh, side < 0 ? "LegL" : "LegR", Vec3(0.08f * look.width * side, f.legLen, 0));
        // From the hip to the sole: the shoe's bottom is the model's lowest point.
        k.Pill(leg, look.pants, Vec3(0, -f.legLen * 0.5f + 0.01f, 0), Vec3(0.11f, f.legLen + 0.02f, 0.11f));
        k.Box(leg, look.shoes, Vec3(0, -f.legLen + look.shoeSize.y * 0.5f, look.shoeForward), look.shoeSize);
        (side < 0 ? f.legL : f.legR) = leg;
    }

    f.body = k.Pivot(f.mesh, "Body", Vec3(0, f.legLen, 0));
    k.Pill(f.body, look.shirt, Vec3(0, f.bodyH * 0.5f, 0), Vec3(f.bodyW, f.bodyH + 0.06f, 0.24f));

    for (int side = -1; side <= 1; side += 2) {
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
        k.Part(f.head, "Eyes", S().eyes, Hex(0x1c1c24), Vec3(0, r * 1.05f, r * 0.86f), Vec3(0.04f * look.headScale, 0.04f, 0.04f));
        k.Box(f.head, Hex(0xb5483c), Vec3(0, r * 0.62f, r * 0.9f), Vec3(0.06f, 0.015f, 0.02f));
    }
    if (look.hair_) {
        if (look.hatted)  // low and close, showing at the sides and the back under the hat
            k.Ball(f.head, look.hair, Vec3(0, r * 1.12f, -0.02f), Vec3(r * 2.08f, r * 1.2f, r * 2.1f));
        else
            k.Ball(f.head, look.hair, Vec3(0, r * 1.3f, -0.015f), Vec3(r * 2.08f, r * 1.35f, r * 2.08f));
    }
    if (look.extras) look.extras(k, f);
    return f;
}

// Heights on the head, in the head pivot's space, in head radii.
float HeadY(const Figure& f, float radii) { return f.headR * radii; }
// The hand, in its arm's space, with an offset.
Vec3 Hand(const Figure& f, float down = 0.f, float forward = 0.f) { return Vec3(0, -f.armLen - down, forward); }
// The right hand at rest, in the body's space: long things (a pitchfork, a
// staff) stand there and stay upright whatever the arm does.
Vec3 RestingRightHand(const Figure& f, float down = 0.f, float forward = 0.f) {
    return Vec3(f.bodyW * 0.5f + 0.035f, f.bodyH - 0.03f - f.armLen - down, forward);
}

// The eighteen skins, in the player's skin order. Each has one or two
// things that name it from above and behind, where the level camera sees
// an actor: a hat or hair, a tool in the hand, something on the back.
Look SkinLook(int index) {
    Look l;
    switch (index) {
        case 0:  // xiaoxuesheng: a small pupil, yellow cap, red scarf, a big red satchel
            l.shirt = Hex(0xffffff);
            l.pants = Hex(0x2452a8);
            l.height = 0.86f;
            l.headScale = 1.15f;
            l.hatted = true;
            l.extras = [](Kit& k, Figure& f) {
                const Color yellow = Hex(0xffd22e), red = Hex(0xe02b2b);
                k.Ball(f.head, yellow, Vec3(0, HeadY(f, 1.42f), -0.005f), Vec3(f.headR * 2.18f, f.headR * 1.25f, f.headR * 2.18f));
                k.Box(f.head, yellow, Vec3(0, HeadY(f, 1.32f), f.headR * 1.02f), Vec3(0.2f, 0.02f, 0.12f));
                k.Cone(f.body, red, Vec3(0, f.bodyH * 0.8f, 0.125f), Vec3(0.14f, 0.12f, 0.04f), Vec3(180, 0, 0));
                k.Box(f.body, Hex(0xd32f2f), Vec3(0, f.bodyH * 0.52f, -0.175f), Vec3(0.28f, 0.3f, 0.13f));
                k.Box(f.body, Hex(0xffc107), Vec3(0, f.bodyH * 0.36f, -0.245f), Vec3(0.18f, 0.1f, 0.02f));
            };
            break;
        case 1:  // qiufan: a prisoner in black and white stripes, striped cap, ball and chain
            l.shirt = Hex(0xf2f2f2);
            l.pants = Hex(0xf2f2f2);
            l.hair = Hex(0x777777);
            l.hatted = true;
            l.extras = [](Kit& k, Figure& f) {
                const Color black = Hex(0x1e1e1e);
                for (int i = 0; i < 3; ++i)
                    k.Disc(f.body, black, Vec3(0, 0.05f + i * 0.095f, 0), Vec3(f.bodyW + 0.012f, 0.035f, 0.252f));
                for (GameObject* leg : {f.legL, f.legR})
                    k.Disc(leg, black, Vec3(0, -f.legLen * 0.45f, 0), Vec3(0.12f, 0.035f, 0.12f));
                for (GameObject* arm : {f.armL, f.armR})
                    k.Disc(arm, black, Vec3(0, -f.armLen * 0.5f, 0), Vec3(0.09f, 0.035f, 0.09f));
                k.Disc(f.head, Hex(0xf2f2f2), Vec3(0, HeadY(f, 1.7f), 0), Vec3(f.headR * 2.f, 0.1f, f.headR * 2.f));
                k.Disc(f.head, black, Vec3(0, HeadY(f, 1.7f), 0), Vec3(f.headR * 2.03f, 0.035f, f.headR * 2.03f));
                k.Ball(f.mesh, Hex(0x2b2b33), Vec3(0.22f, 0.08f, -0.16f), Vec3(0.16f));
                k.Box(f.mesh, Hex(0x8a8a94), Vec3(0.15f, 0.025f, -0.08f), Vec3(0.16f, 0.02f, 0.02f), Vec3(0, 45, 0));
            };
            break;
        case 2:  // yongzhuang: a swimmer in trunks, red cap and goggles, a float ring and flippers
            l.shirt = l.skin;
            l.pants = Hex(0x1e88e5);
            l.shoes = Hex(0x00bcd4);
            l.shoeSize = Vec3(0.15f, 0.03f, 0.27f);
            l.shoeForward = 0.07f;
            l.hair = Hex(0xe53935);
            l.extras = [](Kit& k, Figure& f) {
                for (int side = -1; side <= 1; side += 2)
                    k.Ball(f.head, Hex(0x4dd0e1), Vec3(0.05f * side, HeadY(f, 1.08f), f.headR * 0.86f), Vec3(0.075f, 0.06f, 0.045f));
                k.Disc(f.head, Hex(0x263238), Vec3(0, HeadY(f, 1.08f), 0), Vec3(f.headR * 2.05f, 0.02f, f.headR * 2.05f));
                k.StripedRing(f.body, Hex(0xff7043), Hex(0xffffff), Vec3(0, 0.05f, 0), Vec3(0.62f, 0.65f, 0.52f));
            };
            break;
        case 3:  // maoxianjia: an adventurer, fedora, a big pack with a bedroll, a coil of rope
            l.shirt = Hex(0xc8b273);
            l.pants = Hex(0x7a5533);
            l.shoes = Hex(0x4e342e);
            l.hatted = true;
            l.extras = [](Kit& k, Figure& f) {
                const Color hat = Hex(0x6d4426);
                k.Disc(f.head, hat, Vec3(0, HeadY(f, 1.5f), 0), Vec3(0.4f, 0.02f, 0.4f));
                k.Disc(f.head, hat, Vec3(0, HeadY(f, 1.78f), 0), Vec3(0.25f, 0.11f, 0.24f));
                k.Disc(f.head, Hex(0x2b1b0e), Vec3(0, HeadY(f, 1.63f), 0), Vec3(0.255f, 0.03f, 0.245f));
                k.Box(f.body, Hex(0x5a7d2a), Vec3(0, f.bodyH * 0.5f, -0.17f), Vec3(0.28f, 0.3f, 0.13f));
                k.Disc(f.body, Hex(0xa1522f), Vec3(0, f.bodyH + 0.03f, -0.17f), Vec3(0.09f, 0.3f, 0.09f), Vec3(0, 0, 90));
                k.Ring(f.body, Hex(0xd7b57a), Vec3(f.bodyW * 0.5f + 0.02f, 0.06f, 0.02f), Vec3(0.16f, 0.45f, 0.16f), Vec3(0, 0, 90));
            };
            break;
        case 4:  // nongfu: a farmer in overalls under a straw hat, a pitchfork in hand
            l.shirt = Hex(0xd84a3a);
            l.pants = Hex(0x3f6fb5);
            l.hatted = true;
            l.extras = [](Kit& k, Figure& f) {
                const Color denim = Hex(0x3f6fb5), straw = Hex(0xe8c76a), steel = Hex(0xb0b0b8);
                k.Box(f.body, denim, Vec3(0, f.bodyH * 0.35f, 0.1f), Vec3(0.26f, 0.22f, 0.06f));
                for (int side = -1; side <= 1; side += 2)
                    k.Box(f.body, denim, Vec3(0.08f * side, f.bodyH * 0.7f, 0.11f), Vec3(0.04f, 0.2f, 0.03f));
                k.Disc(f.head, straw, Vec3(0, HeadY(f, 1.45f), 0), Vec3(0.5f, 0.02f, 0.5f));
                k.Cone(f.head, straw, Vec3(0, HeadY(f, 1.45f) + 0.08f, 0), Vec3(0.34f, 0.16f, 0.34f));
                k.Rod(f.body, Hex(0x9c6b3e), RestingRightHand(f, -0.2f, 0.05f), Vec3(0.025f, 0.72f, 0.025f));
                k.Box(f.body, steel, RestingRightHand(f, -0.5f, 0.05f), Vec3(0.14f, 0.02f, 0.02f));
                for (int side = -1; side <= 1; side += 2)
                    k.Rod(f.body, steel, RestingRightHand(f, -0.55f, 0.05f) + Vec3(0.06f * side, 0, 0), Vec3(0.018f, 0.1f, 0.018f));
            };
            break;
        case 5:  // gongren: a worker, orange hard hat, hi-vis vest, tool belt and hammer
            l.shirt = Hex(0x546e7a);
            l.pants = Hex(0x2f3e8f);
            l.hatted = true;
            l.extras = [](Kit& k, Figure& f) {
                const Color hat = Hex(0xff8f00);
                k.Pill(f.body, Hex(0xc6e83a), Vec3(0, f.bodyH * 0.52f, 0), Vec3(f.bodyW + 0.03f, f.bodyH * 0.85f, 0.265f));
                k.Disc(f.body, Hex(0xeeeeee), Vec3(0, f.bodyH * 0.45f, 0), Vec3(f.bodyW + 0.04f, 0.035f, 0.275f));
                k.Box(f.body, Hex(0x5d4037), Vec3(0, 0.01f, 0), Vec3(f.bodyW + 0.035f, 0.05f, 0.27f));
                k.Ball(f.head, hat, Vec3(0, HeadY(f, 1.45f), 0), Vec3(f.headR * 2.2f, f.headR * 1.35f, f.headR * 2.2f));
                k.Disc(f.head, hat, Vec3(0, HeadY(f, 1.33f), 0.02f), Vec3(f.headR * 2.6f, 0.02f, f.headR * 2.75f));
                k.Box(f.head, Hex(0xef6c00), Vec3(0, HeadY(f, 2.08f), 0), Vec3(0.03f, 0.03f, f.headR * 1.9f));
                k.Box(f.armR, Hex(0x8d6e63), Hand(f, 0.f, 0.1f), Vec3(0.03f, 0.03f, 0.2f));
                k.Box(f.armR, Hex(0x455a64), Hand(f, -0.02f, 0.2f), Vec3(0.05f, 0.13f, 0.05f));
            };
            break;
        case 6:  // qingwa: a frog, eyes on top of a wide head, a pale belly, webbed feet
            l.skin = Hex(0x5cc24a);
            l.shirt = Hex(0x5cc24a);
            l.pants = Hex(0x43a047);
            l.shoes = Hex(0x2e7d32);
            l.shoeSize = Vec3(0.16f, 0.035f, 0.2f);
            l.shoeForward = 0.04f;
            l.headScale = 1.25f;
            l.width = 1.1f;
            l.hair_ = false;
            l.face = false;
            l.extras = [](Kit& k, Figure& f) {
                const float r = f.headR;
                for (int side = -1; side <= 1; side += 2) {
                    k.Ball(f.head, Hex(0x5cc24a), Vec3(0.09f * side, r * 1.62f, r * 0.35f), Vec3(0.13f));
                    k.Ball(f.head, Hex(0xffffff), Vec3(0.09f * side, r * 1.68f, r * 0.55f), Vec3(0.09f));
                    k.Ball(f.head, Hex(0x111111), Vec3(0.09f * side, r * 1.7f, r * 0.68f), Vec3(0.045f));
                }
                k.Ring(f.head, Hex(0xb23a3a), Vec3(0, r * 0.62f, 0.01f), Vec3(r * 1.95f, 0.25f, r * 1.95f));
                k.Ball(f.body, Hex(0xdcedc8), Vec3(0, f.bodyH * 0.45f, 0.06f), Vec3(f.bodyW * 0.7f, f.bodyH * 0.8f, 0.16f));
            };
            break;
        case 7:  // yisheng: a doctor in a long white coat, head mirror, stethoscope, a black bag
            l.shirt = Hex(0xffffff);
            l.pants = Hex(0x26a69a);
            l.extras = [](Kit& k, Figure& f) {
                const Color red = Hex(0xe53935);
                k.Box(f.body, Hex(0xf5f5f5), Vec3(0, -0.075f, -0.005f), Vec3(f.bodyW + 0.03f, 0.17f, 0.25f));
                k.Disc(f.head, Hex(0x455a64), Vec3(0, HeadY(f, 1.38f), 0), Vec3(f.headR * 2.12f, 0.025f, f.headR * 2.12f));
                k.Disc(f.head, Hex(0xe0f0f8), Vec3(0, HeadY(f, 1.55f), f.headR * 0.98f), Vec3(0.12f, 0.02f, 0.12f), Vec3(70, 0, 0));
                k.Ring(f.body, Hex(0x37474f), Vec3(0, f.bodyH - 0.01f, 0.02f), Vec3(0.22f, 0.35f, 0.2f), Vec3(-20, 0, 0));
                k.Disc(f.body, Hex(0x90a4ae), Vec3(0.04f, f.bodyH * 0.45f, 0.13f), Vec3(0.05f, 0.015f, 0.05f), Vec3(90, 0, 0));
                k.Box(f.armL, Hex(0x212121), Hand(f, 0.07f), Vec3(0.07f, 0.12f, 0.17f));
                k.Box(f.armL, red, Hand(f, 0.07f) + Vec3(-0.036f, 0, 0), Vec3(0.005f, 0.07f, 0.022f));
                k.Box(f.armL, red, Hand(f, 0.07f) + Vec3(-0.036f, 0, 0), Vec3(0.005f, 0.022f, 0.07f));
            };
            break;
        case 8:  // xuesheng: a student, mortarboard with a tassel, glasses, books under the arm
            l.shirt = Hex(0x2f5fc4);
            l.pants = Hex(0x424242);
            l.hair = Hex(0x111111);
            l.hatted = true;
            l.extras = [](Kit& k, Figure& f) {
                const Color black = Hex(0x161616), gold = Hex(0xffc107);
                k.Disc(f.head, black, Vec3(0, HeadY(f, 1.6f), 0), Vec3(f.headR * 2.05f, 0.1f, f.headR * 2.05f));
                k.Box(f.head, black, Vec3(0, HeadY(f, 1.6f) + 0.055f, 0), Vec3(0.36f, 0.02f, 0.36f), Vec3(0, 45, 0));
                k.Ball(f.head, gold, Vec3(0, HeadY(f, 1.6f) + 0.07f, 0), Vec3(0.035f));
                k.Rod(f.head, gold, Vec3(0.2f, HeadY(f, 1.6f) + 0.005f, 0.f), Vec3(0.018f, 0.1f, 0.018f));
                for (int side = -1; side <= 1; side += 2)
                    k.Disc(f.head, Hex(0x212121), Vec3(0.05f * side, HeadY(f, 1.05f), f.headR * 0.93f), Vec3(0.075f, 0.012f, 0.075f),
                           Vec3(90, 0, 0));
                k.Box(f.body, Hex(0xc62828), Vec3(0, f.bodyH * 0.62f, 0.125f), Vec3(0.035f, 0.14f, 0.015f));
                k.Box(f.armL, Hex(0xc62828), Hand(f, 0.f, 0.05f), Vec3(0.05f, 0.17f, 0.13f));
                k.Box(f.armL, Hex(0x43a047), Hand(f, 0.f, 0.05f) + Vec3(0.045f, 0, 0), Vec3(0.04f, 0.15f, 0.12f));
            };
            break;
        case 9:  // zhentan: a detective in a belted trench coat and deerstalker, magnifier and pipe
            l.shirt = Hex(0xb08d57);
            l.pants = Hex(0x5d4037);
            l.hatted = true;
            l.extras = [](Kit& k, Figure& f) {
                const Color hat = Hex(0x8a6a48);
                k.Box(f.body, Hex(0xa07d47), Vec3(0, -0.08f, -0.005f), Vec3(f.bodyW + 0.04f, 0.2f, 0.26f));
                k.Box(f.body, Hex(0x4e342e), Vec3(0, 0.03f, 0), Vec3(f.bodyW + 0.035f, 0.04f, 0.255f));
                k.Ball(f.head, hat, Vec3(0, HeadY(f, 1.42f), 0), Vec3(f.headR * 2.15f, f.headR * 1.25f, f.headR * 2.15f));
                k.Box(f.head, hat, Vec3(0, HeadY(f, 1.32f), f.headR * 1.05f), Vec3(0.12f, 0.02f, 0.1f), Vec3(-15, 0, 0));
                k.Box(f.head, hat, Vec3(0, HeadY(f, 1.32f), -f.headR * 1.05f), Vec3(0.12f, 0.02f, 0.1f), Vec3(15, 0, 0));
                k.Rod(f.armR, Hex(0x3e2723), Hand(f, 0.03f, 0.05f), Vec3(0.025f, 0.1f, 0.025f), Vec3(60, 0, 0));
                k.Ring(f.armR, Hex(0xffc107), Hand(f, 0.08f, 0.16f), Vec3(0.17f, 0.3f, 0.17f), Vec3(-30, 0, 0));
                k.Disc(f.armR, Hex(0xb3e5fc), Hand(f, 0.08f, 0.16f), Vec3(0.14f, 0.008f, 0.14f), Vec3(-30, 0, 0));
                k.Box(f.head, Hex(0x5d4037), Vec3(0.07f, HeadY(f, 0.55f), f.headR * 0.95f), Vec3(0.02f, 0.02f, 0.09f), Vec3(0, 25, 0));
                k.Disc(f.head, Hex(0x5d4037), Vec3(0.1f, HeadY(f, 0.66f), f.headR * 1.25f), Vec3(0.05f, 0.06f, 0.05f));
            };
            break;
        case 10:  // xizhuang: a sharp black suit, red tie, dark glasses and a briefcase
            l.shirt = Hex(0x212121);
            l.pants = Hex(0x212121);
            l.shoes = Hex(0x0d0d0d);
            l.hair = Hex(0x1b1b1b);
            l.extras = [](Kit& k, Figure& f) {
                k.Box(f.body, Hex(0xffffff), Vec3(0, f.bodyH * 0.7f, 0.115f), Vec3(0.1f, 0.16f, 0.02f));
                k.Box(f.body, Hex(0xd32f2f), Vec3(0, f.bodyH * 0.62f, 0.127f), Vec3(0.035f, 0.15f, 0.012f));
                for (int side = -1; side <= 1; side += 2)
                    k.Box(f.head, Hex(0x111111), Vec3(0.05f * side, HeadY(f, 1.07f), f.headR * 0.9f), Vec3(0.08f, 0.04f, 0.02f));
                k.Box(f.armR, Hex(0x8d5a2b), Hand(f, 0.09f), Vec3(0.06f, 0.15f, 0.22f));
                k.Box(f.armR, Hex(0xffc107), Hand(f, 0.09f) + Vec3(0.032f, 0.04f, 0), Vec3(0.006f, 0.02f, 0.05f));
            };
            break;
        case 11:  // baozhatou: an explosion of spiky orange hair standing out all round
            l.shirt = Hex(0x8e24aa);
            l.pants = Hex(0x4a148c);
            l.hair = Hex(0xff6d00);
            l.extras = [](Kit& k, Figure& f) {
                const float r = f.headR;
                const Vec3 centre(0, r * 1.1f, -0.01f);
                auto spike = [&](float tilt, float yaw, float len, unsigned colour) {
                    const float t = glm::radians(tilt), y = glm::radians(yaw);
                    const Vec3 dir(vt::Sin(t) * vt::Sin(y), vt::Cos(t), vt::Sin(t) * vt::Cos(y));
                    k.Cone(f.head, Hex(colour), centre + dir * (r * 0.75f + len * 0.5f), Vec3(0.1f, len, 0.1f), Vec3(tilt, yaw, 0));
                };
                for (int i = 0; i < 6; ++i) spike(45.f, 60.f * i + 30.f, 0.22f, i % 2 ? 0xff6d00 : 0xffab00);
                for (int i = 0; i < 6; ++i) spike(82.f, 60.f * i, 0.2f, i % 2 ? 0xffab00 : 0xff6d00);
                spike(0.f, 0.f, 0.1f, 0xffab00);
            };
            break;
        case 12:  // tiaozi: tall and thin, long limbs, a striped jersey, a basketball
            l.shirt = Hex(0x00897b);
            l.pants = Hex(0xeceff1);
            l.height = 1.15f;
            l.legs = 1.35f;
            l.width = 0.62f;
            l.headScale = 0.76f;
            l.extras = [](Kit& k, Figure& f) {
                for (int i = 0; i < 3; ++i)
                    k.Disc(f.body, Hex(0xb2dfdb), Vec3(0, 0.1f + i * 0.11f, 0), Vec3(f.bodyW + 0.01f, 0.03f, 0.245f));
                k.Disc(f.head, Hex(0xffffff), Vec3(0, HeadY(f, 1.35f), 0), Vec3(f.headR * 2.1f, 0.03f, f.headR * 2.1f));
                k.Ball(f.armL, Hex(0xef6c00), Hand(f, 0.07f), Vec3(0.16f));
            };
            break;
        case 13:  // chuanzhang: a captain's cap, navy jacket, gold epaulettes and buttons, a telescope
            l.shirt = Hex(0x0d2a6b);
            l.pants = Hex(0xfafafa);
            l.hair = Hex(0xe0e0e0);
            l.hatted = true;
            l.extras = [](Kit& k, Figure& f) {
                const Color gold = Hex(0xffc107);
                k.Disc(f.head, Hex(0xffffff), Vec3(0, HeadY(f, 1.75f), 0), Vec3(f.headR * 2.35f, 0.08f, f.headR * 2.35f));
                k.Disc(f.head, Hex(0x1b1b1b), Vec3(0, HeadY(f, 1.48f), 0), Vec3(f.headR * 2.1f, 0.05f, f.headR * 2.1f));
                k.Box(f.head, Hex(0x111111), Vec3(0, HeadY(f, 1.38f), f.headR * 1.0f), Vec3(0.18f, 0.02f, 0.1f));
                k.Disc(f.head, gold, Vec3(0, HeadY(f, 1.52f), f.headR * 1.06f), Vec3(0.05f, 0.01f, 0.05f), Vec3(90, 0, 0));
                k.Ball(f.head, Hex(0xeeeeee), Vec3(0, HeadY(f, 0.45f), f.headR * 0.6f), Vec3(0.2f, 0.14f, 0.14f));
                for (int side = -1; side <= 1; side += 2)
                    k.Box(f.body, gold, Vec3((f.bodyW * 0.5f - 0.01f) * side, f.bodyH + 0.005f, 0), Vec3(0.1f, 0.03f, 0.12f));
                for (int i = 0; i < 3; ++i) k.Ball(f.body, gold, Vec3(0, 0.07f + i * 0.08f, 0.125f), Vec3(0.03f));
                k.Disc(f.armR, Hex(0xc9a23a), Hand(f, 0.f, 0.1f), Vec3(0.05f, 0.24f, 0.05f), Vec3(90, 0, 0));
            };
            break;
        case 14:  // shengdanlaoren: Santa, round, red, bearded, pom-pom hat, a sack on his back
            l.shirt = Hex(0xd32f2f);
            l.pants = Hex(0xd32f2f);
            l.shoes = Hex(0x111111);
            l.hair = Hex(0xffffff);
            l.width = 1.25f;
            l.height = 0.97f;
            l.hatted = true;
            l.extras = [](Kit& k, Figure& f) {
                const Color white = Hex(0xffffff);
                k.Ball(f.head, white, Vec3(0, HeadY(f, 0.45f), f.headR * 0.5f), Vec3(0.24f, 0.22f, 0.16f));
                k.Disc(f.head, white, Vec3(0, HeadY(f, 1.4f), 0), Vec3(f.headR * 2.2f, 0.05f, f.headR * 2.2f));
                // A red cap over the head, its point flopping backwards to a pom-pom.
                k.Ball(f.head, Hex(0xd32f2f), Vec3(0, HeadY(f, 1.42f), -0.005f), Vec3(f.headR * 2.15f, f.headR * 1.25f, f.headR * 2.15f));
                k.Cone(f.head, Hex(0xd32f2f), Vec3(0, HeadY(f, 1.9f), -0.05f), Vec3(0.2f, 0.16f, 0.2f), Vec3(-35, 0, 0));
                k.Ball(f.head, white, Vec3(0, HeadY(f, 1.9f) + 0.065f, -0.1f), Vec3(0.07f));
                k.Box(f.body, Hex(0x111111), Vec3(0, f.bodyH * 0.3f, 0), Vec3(f.bodyW + 0.02f, 0.04f, 0.26f));
                k.Box(f.body, Hex(0xffc107), Vec3(0, f.bodyH * 0.3f, 0.13f), Vec3(0.06f, 0.05f, 0.02f));
                k.Disc(f.body, white, Vec3(0, 0.f, 0), Vec3(f.bodyW + 0.015f, 0.045f, 0.258f));
                k.Ball(f.body, Hex(0xb5895a), Vec3(0, f.bodyH * 0.62f, -0.2f), Vec3(0.3f, 0.32f, 0.22f));
                k.Ball(f.body, Hex(0x8d6e45), Vec3(0, f.bodyH * 0.62f + 0.17f, -0.2f), Vec3(0.08f));
            };
            break;
        case 15:  // chushi: a chef, a tall white toque, red neckerchief, moustache, a frying pan
            l.shirt = Hex(0xffffff);
            l.pants = Hex(0x616161);
            l.hatted = true;
            l.extras = [](Kit& k, Figure& f) {
                const Color white = Hex(0xffffff);
                k.Disc(f.head, white, Vec3(0, HeadY(f, 1.55f), 0), Vec3(f.headR * 1.95f, 0.1f, f.headR * 1.95f));
                k.Ball(f.head, white, Vec3(0, HeadY(f, 2.05f), 0), Vec3(0.32f, 0.18f, 0.32f));
                k.Box(f.body, Hex(0xe53935), Vec3(0, f.bodyH * 0.9f, 0.09f), Vec3(0.14f, 0.06f, 0.05f));
                for (int i = 0; i < 2; ++i)
                    k.Ball(f.body, Hex(0x9e9e9e), Vec3(0.05f, 0.1f + i * 0.08f, 0.125f), Vec3(0.025f));
                k.Box(f.head, Hex(0x3e2723), Vec3(0, HeadY(f, 0.75f), f.headR * 0.97f), Vec3(0.1f, 0.025f, 0.03f));
                k.Box(f.armR, Hex(0x3e2723), Hand(f, 0.f, 0.08f), Vec3(0.025f, 0.025f, 0.14f));
                k.Disc(f.armR, Hex(0x37474f), Hand(f, 0.f, 0.22f), Vec3(0.19f, 0.03f, 0.19f));
            };
            break;
        case 16:  // fashi: a mage in a purple robe to the floor, pointed starry hat, beard and staff
            l.shirt = Hex(0x5e35b1);
            l.pants = Hex(0x4527a0);
            l.shoes = Hex(0x4527a0);
            l.hair = Hex(0xeeeeee);
            l.height = 0.92f;
            l.hatted = true;
            l.extras = [](Kit& k, Figure& f) {
                const Color hat = Hex(0x4527a0), gold = Hex(0xffeb3b);
                // The robe hangs from the hip to the floor and moves with the body.
                k.Cone(f.body, Hex(0x5e35b1), Vec3(0, -f.legLen * 0.5f + 0.01f, 0), Vec3(0.44f, f.legLen + 0.02f, 0.4f));
                k.Disc(f.head, hat, Vec3(0, HeadY(f, 1.38f), 0), Vec3(0.42f, 0.02f, 0.42f));
                k.Cone(f.head, hat, Vec3(0, HeadY(f, 1.38f) + 0.12f, -0.01f), Vec3(0.29f, 0.24f, 0.29f), Vec3(-8, 0, 0));
                for (int i = 0; i < 2; ++i)
                    k.Ball(f.head, gold, Vec3(0.05f * (i ? 1 : -1), HeadY(f, 1.38f) + 0.05f + 0.06f * i, 0.09f - 0.03f * i),
                           Vec3(0.035f));
                k.Cone(f.head, Hex(0xeeeeee), Vec3(0, HeadY(f, 0.2f), f.headR * 0.7f), Vec3(0.16f, 0.2f, 0.1f), Vec3(180, 0, 0));
                k.Rod(f.body, Hex(0x8d6e63), RestingRightHand(f, -0.12f, 0.04f), Vec3(0.03f, 0.56f, 0.03f));
                k.Ball(f.body, Hex(0x40c4ff), RestingRightHand(f, -0.42f, 0.04f), Vec3(0.09f));
            };
            break;
        default:  // 17 xiaochou: a clown, red nose, rainbow puffs of hair, a ruff, a tiny hat, huge shoes
            l.skin = Hex(0xfafafa);
            l.shirt = Hex(0xffeb3b);
            l.pants = Hex(0x43a047);
            l.shoes = Hex(0xe53935);
            l.shoeSize = Vec3(0.14f, 0.06f, 0.26f);
            l.shoeForward = 0.06f;
            l.hair_ = false;
            l.extras = [](Kit& k, Figure& f) {
                k.Ball(f.head, Hex(0xff1744), Vec3(0, HeadY(f, 0.9f), f.headR * 1.0f), Vec3(0.07f));
                const unsigned puffs[3] = {0xe53935, 0x1e88e5, 0xffb300};
                for (int side = -1; side <= 1; side += 2)
                    for (int i = 0; i < 3; ++i)
                        k.Ball(f.head, Hex(puffs[i]), Vec3(side * (f.headR * 0.95f), HeadY(f, 1.0f + 0.3f * i), -0.02f),
                               Vec3(0.1f));
                k.StripedRing(f.body, Hex(0xe91e63), Hex(0x29b6f6), Vec3(0, f.bodyH + 0.01f, 0), Vec3(0.36f, 0.5f, 0.32f));
                k.Cone(f.head, Hex(0x8e24aa), Vec3(0, HeadY(f, 2.0f), 0), Vec3(0.12f, 0.15f, 0.12f), Vec3(0, 0, 12));
                const unsigned dots[3] = {0xe53935, 0x1e88e5, 0x8e24aa};
                for (int i = 0; i < 3; ++i)
                    k.Ball(f.body, Hex(dots[i]), Vec3(0.06f * (i - 1), 0.08f + 0.08f * i, 0.12f), Vec3(0.045f));
            };
            break;
    }
    return l;
}

GameObject* BuildModel(Engine& e, int index) {
    Kit k{e, index, {}};
    GameObject* root = e.CreateObject(profile::kRoleModelNames[index]);
    Figure f = BuildFigure(k, root, SkinLook(index));
    k.Finish();

    auto* anim = root->AddComponent<Animator>();
    anim->AddState("Idle", 2.f);
    anim->AddState("Run", 0.5f, true, "runSpeed");
    anim->AddState("Rescue", 0.6f);
    anim->AddState("Dance", 0.8f);
    anim->SetBool("isMove", false);
    anim->SetFloat("runSpeed", 1.f);
    anim->SetBool("isRescue", false);
    anim->SetBool("isDance", false);
    // The dance wins over everything, the rescue over running.
    for (const char* from : {"Idle", "Run", "Rescue"}) anim->AddTransition(from, "Dance", {AnimatorCondition::If("isDance")});
    anim->AddTransition("Dance", "Idle", {AnimatorCondition::IfNot("isDance")});
    for (const char* from : {"Idle", "Run"}) anim->AddTransition(from, "Rescue", {AnimatorCondition::If("isRescue")});
    anim->AddTransition("Rescue", "Idle", {AnimatorCondition::IfNot("isRescue")});
    anim->AddTransition("Idle", "Run", {AnimatorCondition::If("isMove")});
    anim->AddTransition("Run", "Idle", {AnimatorCondition::IfNot("isMove")});

    auto* rig = root->AddComponent<CharacterRig>();
    rig->body = f.body->ref();
    rig->head = f.head->ref();
    rig->legL = f.legL->ref();
    rig->legR = f.legR->ref();
    rig->armL = f.armL->ref();
    rig->armR = f.armR->ref();
    rig->bodyBaseY = f.legLen;

    root->AddComponent<GetModel>()->model = f.mesh->ref();
    // On the mesh node, which the actors re-layer: a hidden hider must not
    // give itself away by its shadow.
    auto* shadow = f.mesh->AddComponent<BlobShadow>();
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
    const float n = info.normalizedTime - std::floor(info.normalizedTime);
    const float s = vt::Sin(n * 6.2831853f);
    float bob = 0.f, lean = 0.f, yaw = 0.f;
    Vec3 poseL(0), poseR(0);
    float leg = 0.f;
    if (info.IsName("Run")) {
        leg = 35.f * s;
        poseL.x = 40.f * s;
        poseR.x = -40.f * s;
        bob = 0.025f * std::fabs(s);
        lean = 10.f;
    } else if (info.IsName("Rescue")) {
        const float pump = 15.f * vt::Sin(n * 12.566371f);
        poseL.x = poseR.x = -80.f + pump;
        bob = -0.02f;
        lean = 12.f;
    } else if (info.IsName("Dance")) {
        bob = 0.06f * std::fabs(vt::Sin(n * 12.566371f));
        poseL.z = -150.f + 20.f * s;
        poseR.z = 150.f - 20.f * s;
        leg = 12.f * s;
        yaw = 20.f * s;
    } else {
        bob = 0.008f * s;
        poseL.z = -4.f - 2.f * s;
        poseR.z = 4.f + 2.f * s;
    }
    if (GameObject* b = body.get()) {
        b->transform().SetLocalPosition(Vec3(0, bodyBaseY + bob, 0));
        b->transform().SetLocalEulerAngles(Vec3(lean, yaw, 0));
    }
    if (GameObject* a = armL.get()) a->transform().SetLocalEulerAngles(poseL);
    if (GameObject* a = armR.get()) a->transform().SetLocalEulerAngles(poseR);
    if (GameObject* l = legL.get()) l->transform().SetLocalEulerAngles(Vec3(leg, 0, 0));
    if (GameObject* l = legR.get()) l->transform().SetLocalEulerAngles(Vec3(-leg, 0, 0));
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
