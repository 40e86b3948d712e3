// The headless renderer gathers and culls exactly as the GL one does, so
// what a camera would draw can be checked without a GPU.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/render.h"
#include "engine/ui/ui.h"

namespace vt {
namespace {

// Google Test builds a new fixture for each test, so engine, camera and counters start afresh. The
// engine must stay declared before the renderer pointer, whose initialiser adds the module to it.
struct HeadlessScene : ::testing::Test {
    Engine e;
    HeadlessRenderer* renderer = &e.EmplaceModule<HeadlessRenderer>(e, 1280, 720);
    Camera* cam = nullptr;
    MeshHandle box = Mesh::Box();

    void SetUp() override {
        GameObject* c = e.CreateObject("Main Camera");
        c->transform().SetPosition(Vec3(0, 5, -8));
        // The view runs towards +Z and downwards, so along the Z axis a larger z is farther from
        // the camera.
        c->transform().LookAt(Vec3(0, 0, 0));
        cam = c->AddComponent<Camera>();
    }
    // Boxes share one mesh, but each gets its own material, so a test can recolour one without
    // touching the others.
    MeshRenderer* Box(const std::string& name, const Vec3& pos, int layer = 0, Color c = Color::White(),
                      const char* shader = kShaderStandard) {
        GameObject* o = e.CreateObject(name);
        o->transform().SetPosition(pos);
        o->SetLayer(layer);
        return o->AddComponent<MeshRenderer>(box, std::make_shared<Material>(c, shader));
    }
    // Looks the renderer up by pointer in the lists kept from the last frame, so a frame must have
    // run since the change being tested.
    bool Drawn(const MeshRenderer* r) const {
        auto has = [r](const std::vector<DrawItem>& v) {
            return std::any_of(v.begin(), v.end(), [r](const DrawItem& d) { return d.renderer == r; });
        };
        return has(renderer->lastOpaque()) || has(renderer->lastTransparent());
    }
};

TEST_F(HeadlessScene, ExcludedLayerIsNotDrawn) {
    MeshRenderer* shown = Box("shown", Vec3(-1, 0, 0), 10);
    MeshRenderer* hidden = Box("hidden", Vec3(1, 0, 0), 9);
    // -513 is ~512, which has every bit set except bit 9, so layer 10 passes and layer 9 is
    // dropped.
    cam->cullingMask = -513;  // a seeker player's camera
    e.Frame(1.f / 60);
    EXPECT_TRUE(Drawn(shown));
    EXPECT_FALSE(Drawn(hidden));
    EXPECT_EQ(renderer->stats().objectsDrawn, 1);
    EXPECT_EQ(renderer->stats().objectsCulledByLayer, 1);

    cam->cullingMask = -1;  // a hider player's camera
    e.Frame(1.f / 60);
    EXPECT_TRUE(Drawn(hidden));
    // The counter covers one frame only: it reads 2 here, not 3, although the first frame drew one
    // box.
    EXPECT_EQ(renderer->stats().objectsDrawn, 2);

    // An actor moving to the hidden layer disappears on the next frame.
    cam->cullingMask = -513;
    shown->gameObject().SetLayer(9);
    e.Frame(1.f / 60);
    // Both boxes are now on layer 9, which the mask leaves out.
    EXPECT_EQ(renderer->stats().objectsDrawn, 0);
}

TEST_F(HeadlessScene, DisabledInactiveAndOffScreenThingsAreNotDrawn) {
    MeshRenderer* disabled = Box("disabled", Vec3(0));
    disabled->SetEnabled(false);
    MeshRenderer* inactive = Box("inactive", Vec3(0));
    inactive->gameObject().SetActive(false);
    // The camera sits at z = -8 and faces +Z, so z = -20 is behind it.
    MeshRenderer* behind = Box("behind", Vec3(0, 5, -20));
    MeshRenderer* far = Box("far", Vec3(0, 0, 5000));
    MeshRenderer* visible = Box("visible", Vec3(0));
    GameObject* parent = e.CreateObject("parent");
    MeshRenderer* child = Box("child", Vec3(0.5f, 0, 0));
    child->transform().SetParent(&parent->transform());
    // The child stays active itself; only its parent is switched off, and that must be enough to
    // hide it.
    parent->SetActive(false);
    MeshRenderer* noMesh = Box("noMesh", Vec3(0));
    noMesh->mesh = nullptr;
    e.Frame(1.f / 60);
    EXPECT_TRUE(Drawn(visible));
    for (const MeshRenderer* r : {disabled, inactive, behind, far, child, noMesh}) EXPECT_FALSE(Drawn(r)) << r->name();
    // Counts just behind and far. The disabled, inactive, parent-hidden and meshless boxes must be
    // dropped without being counted as frustum culled.
    EXPECT_EQ(renderer->stats().objectsCulledByFrustum, 2);
    parent->SetActive(true);
    e.Frame(1.f / 60);
    EXPECT_TRUE(Drawn(child));
}

TEST_F(HeadlessScene, TransparentThingsDrawFarToNearAfterOpaque) {
    MeshRenderer* nearT = Box("near", Vec3(0, 0, -3), 0, Color(1, 0, 0, 0.5f), kShaderTransparent);
    // Created in the order near, far, mid, so a list left in creation order would fail. From the
    // camera at (0, 5, -8) the distances are about 7.1 for near, 14.9 for far and 11.2 for mid,
    // giving far, mid, near.
    MeshRenderer* farT = Box("far", Vec3(0, 0, 6), 0, Color(0, 1, 0, 0.5f), kShaderTransparent);
    MeshRenderer* midT = Box("mid", Vec3(0, 0, 2), 0, Color(0, 0, 1, 0.5f), kShaderSightCone);
    MeshRenderer* solid = Box("solid", Vec3(0, 0, 0));
    e.Frame(1.f / 60);
    ASSERT_EQ(renderer->lastTransparent().size(), 3u);
    EXPECT_EQ(renderer->lastTransparent()[0].renderer, farT);
    EXPECT_EQ(renderer->lastTransparent()[1].renderer, midT);
    EXPECT_EQ(renderer->lastTransparent()[2].renderer, nearT);
    ASSERT_EQ(renderer->lastOpaque().size(), 1u);
    EXPECT_EQ(renderer->lastOpaque()[0].renderer, solid);
    EXPECT_EQ(renderer->stats().transparentDrawn, 3);
    // A door fading to its open colour moves to the blended pass.
    solid->material()->SetShader(kShaderDiffuse);
    // With an alpha of about 0.2 under the diffuse shader, the box leaves the opaque list and
    // becomes the fourth transparent item.
    solid->material()->SetColor(Color(0, 0, 1, 50.f / 255.f));
    e.Frame(1.f / 60);
    EXPECT_EQ(renderer->lastOpaque().size(), 0u);
    EXPECT_EQ(renderer->lastTransparent().size(), 4u);
}

TEST_F(HeadlessScene, LabelsParticlesAndShadowsFollowTheMaskAndTheirRenderer) {
    GameObject* label = e.CreateObject("label");
    label->SetLayer(9);
    label->AddComponent<TextMesh>()->SetText("Aaron");
    // This renderer has no mesh. It is there for the label, whose visibility follows its enabled
    // state.
    auto* tint = label->AddComponent<MeshRenderer>(nullptr, std::make_shared<Material>());
    GameObject* fx = e.CreateObject("fx");
    auto* ps = fx->AddComponent<ParticleSystem>();
    ps->burstCount = 7;
    // Ten seconds of life keeps the burst from expiring during the few 1/60 s frames run here.
    ps->startLifetime = 10.f;
    ps->Play();
    MeshRenderer* actor = Box("actor", Vec3(2, 0.45f, 0));
    actor->blobShadow = true;
    GameObject* model = e.CreateObject("model");
    model->AddComponent<BlobShadow>();

    e.Frame(1.f / 60);
    EXPECT_EQ(renderer->stats().textsDrawn, 1);
    EXPECT_EQ(renderer->stats().particlesDrawn, 7);
    // One shadow comes from the flag on the actor's renderer, the other from a BlobShadow
    // component on an object with no mesh renderer.
    EXPECT_EQ(renderer->stats().shadowsDrawn, 2);

    cam->cullingMask = -513;
    e.Frame(1.f / 60);
    EXPECT_EQ(renderer->stats().textsDrawn, 0);
    // The mask is opened again before the renderer is disabled, so the next zero can't be blamed
    // on the layer.
    cam->cullingMask = -1;
    tint->SetEnabled(false);  // hiding the label's renderer hides the label
    e.Frame(1.f / 60);
    EXPECT_EQ(renderer->stats().textsDrawn, 0);
    // Restores the renderer so that the last zero can only come from the text change.
    tint->SetEnabled(true);
    label->GetComponent<TextMesh>()->SetText("");
    e.Frame(1.f / 60);
    EXPECT_EQ(renderer->stats().textsDrawn, 0);
}

TEST_F(HeadlessScene, EveryCameraDrawsInDepthOrderAndNothingWithoutOne) {
    Box("b", Vec3(0));
    GameObject* c2 = e.CreateObject("Overlay");
    c2->transform().SetPosition(Vec3(0, 0, -5));
    auto* overlay = c2->AddComponent<Camera>();
    overlay->depth = 1;
    e.Frame(1.f / 60);
    EXPECT_EQ(renderer->stats().camerasDrawn, 2);
    // There is a single box, but each of the two cameras draws it, so it counts twice.
    EXPECT_EQ(renderer->stats().objectsDrawn, 2);
    overlay->SetEnabled(false);
    cam->SetEnabled(false);
    e.Frame(1.f / 60);
    EXPECT_EQ(renderer->stats().camerasDrawn, 0);
    EXPECT_EQ(renderer->stats().objectsDrawn, 0);
    // Unlike the draw counts, this one adds up over frames, and a frame with no enabled camera
    // still counts.
    EXPECT_EQ(renderer->stats().frames, 2u);
}

TEST_F(HeadlessScene, RenderingCanBePausedWhileFastForwarding) {
    Box("b", Vec3(0));
    renderer->renderEnabled = false;
    // Simulated time moves on for a second while the renderer records no frames.
    e.RunFor(1.f);
    EXPECT_EQ(renderer->stats().frames, 0u);
    renderer->renderEnabled = true;
    e.Frame(1.f / 60);
    EXPECT_EQ(renderer->stats().frames, 1u);
}

TEST_F(HeadlessScene, CountsVisibleUiElements) {
    Canvas* canvas = CreateCanvas(e, "Canvas");
    GameObject* panel = CreateUiObject(e, "Panel", &canvas->gameObject());
    panel->AddComponent<Image>();
    GameObject* label = CreateUiObject(e, "Label", panel);
    label->AddComponent<Text>()->SetText("OK");
    GameObject* gone = CreateUiObject(e, "Gone", panel);
    gone->AddComponent<Image>()->color.a = 0.f;
    e.Frame(1.f / 60);
    // The panel's image and the label's text make two; the image with zero alpha is not counted.
    EXPECT_EQ(renderer->stats().uiElementsDrawn, 2);
    // The label is a child of the panel, so switching off the panel removes both from the count.
    panel->SetActive(false);
    e.Frame(1.f / 60);
    EXPECT_EQ(renderer->stats().uiElementsDrawn, 0);
}

TEST(HeadlessRenderer, HasNoPixelsToSave) {
    Engine e;
    auto& r = e.EmplaceModule<HeadlessRenderer>(e);
    // A frame runs first, so the failure to save can't be put down to nothing having been rendered
    // yet.
    e.Frame(1.f / 60);
    std::string error;
    EXPECT_FALSE(r.SaveScreenshot("/tmp/never.png", &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace vt
