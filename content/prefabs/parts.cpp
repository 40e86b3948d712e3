/*
 * Supplies the building blocks for the other builders: shared primitive meshes, a colour
 * converter, and helpers that make a coloured part, a name label or a progress bar. Meshes are
 * made on first use and then shared, while each part gets its own material.
 */
#include "content/prefabs/parts.h"

#include "content/ui/kit.h"

namespace vt::content {

const MeshHandle& UnitBox() {
    // A function-local static is initialised once even when threads race to the first call. Every
    // user shares this mesh, so editing it would alter all of them.
    static const MeshHandle m = Mesh::Box();
    return m;
}
const MeshHandle& UnitSphere() {
    // Radius 0.5 makes the sphere one unit across, so a part's scale reads directly as its size.
    static const MeshHandle m = Mesh::Sphere(0.5f, 20, 14);
    return m;
}
const MeshHandle& UnitCylinder() {
    static const MeshHandle m = Mesh::Cylinder(0.5f, 1.f, 24);
    return m;
}
const MeshHandle& SmallSphere() {
    // Same size as UnitSphere with half the divisions each way, for beads and spots too small to
    // show the difference.
    static const MeshHandle m = Mesh::Sphere(0.5f, 10, 7);
    return m;
}
const MeshHandle& ThinCylinder() {
    static const MeshHandle m = Mesh::Cylinder(0.5f, 1.f, 8);
    return m;
}
const MeshHandle& UnitCone() {
    static const MeshHandle m = Mesh::Cone(0.5f, 1.f, 24);
    return m;
}

Color HexColor(unsigned rgb, float alpha) {
    // Each byte becomes a 0 to 1 channel: 0x4caf50 is 76, 175, 80, or about 0.30, 0.69, 0.31. Bits
    // above the lowest 24 are ignored.
    return Color(((rgb >> 16) & 0xff) / 255.f, ((rgb >> 8) & 0xff) / 255.f, (rgb & 0xff) / 255.f, alpha);
}

GameObject* Solid(Engine& e, const std::string& name, GameObject* parent, const MeshHandle& mesh, const Color& c,
                  const Vec3& localPos, const Vec3& localScale, const Vec3& euler, const char* shader) {
    GameObject* o = e.CreateObject(name);
    // False keeps the local values instead of preserving the world pose. Without a parent, the
    // local pose set below is the world pose.
    if (parent) o->transform().SetParent(&parent->transform(), false);
    o->transform().SetLocalPosition(localPos);
    o->transform().SetLocalScale(localScale);
    o->transform().SetLocalEulerAngles(euler);
    // A new material per part, so recolouring one leaves others that share its mesh untouched.
    o->AddComponent<MeshRenderer>(mesh, std::make_shared<Material>(c, shader));
    return o;
}

GameObject* NameLabel(Engine& e, const std::string& name, GameObject* parent, const Vec3& localPos) {
    GameObject* l = e.CreateObject(name);
    if (parent) l->transform().SetParent(&parent->transform(), false);
    l->transform().SetLocalPosition(localPos);
    auto* tm = l->AddComponent<TextMesh>();
    tm->characterSize = 0.3f;
    tm->fontSize = 48;
    // The renderer starts with no mesh, only a white see-through material; the label's text is
    // left for its owner to set.
    l->AddComponent<MeshRenderer>(nullptr, std::make_shared<Material>(Color::White(), kShaderUnlitTransparent));
    return l;
}

GameObject* WorldBar(Engine& e, const std::string& name, GameObject* parent, const Vec3& localPos, const Color& fill,
                     Slider** slider) {
    GameObject* c = e.CreateObject(name);
    if (parent) c->transform().SetParent(&parent->transform(), false);
    c->transform().SetLocalPosition(localPos);
    // Tilted like the camera so the bar faces it.
    c->transform().SetLocalEulerAngles(Vec3(62, 0, 0));
    auto* canvas = c->AddComponent<Canvas>();
    canvas->renderMode = Canvas::RenderMode::WorldSpace;
    RectOf(*c).SetSize(Vec2(0.8f, 0.12f));
    GameObject* bar = CreateUiObject(e, "Bar", c);
    RectOf(*bar).Stretch();
    Slider* s = UiSlider(e, bar, Color(0.1f, 0.1f, 0.15f, 0.8f), fill, 0.05f);
    // Display only: the value comes from code and the player cannot drag it.
    s->interactable = false;
    // The out pointer is optional. The function returns the canvas, so hiding that object hides
    // the whole bar.
    if (slider) *slider = s;
    return c;
}

}  // namespace vt::content
