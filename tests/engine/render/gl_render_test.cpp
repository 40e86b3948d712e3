// The GL backend, checked by reading back small offscreen frames: regions
// and colours with tolerance, never exact pixels.
#include <cstdio>
#include <fstream>
#include <string_view>

#include "engine/render/gl_api.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/text/text.h"
#include "engine/ui/ui.h"
#include "tests/engine/render/gl_test_fixture.h"

namespace vt {
namespace {

using testing::Frame;
using testing::Rgb;
using testing::ToRgb;

const Color kSky(0.2f, 0.3f, 0.4f, 1);

class GlScene : public testing::GlFixture {
protected:
    Camera* cam = nullptr;
    void SetUp() override {
        GlFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        cam = engine->CreateObject("Main Camera")->AddComponent<Camera>();
        cam->backgroundColor = kSky;
        cam->fieldOfView = 60;
    }
    // Looks straight down at the origin from height h; screen up is +Z.
    void TopDown(float h) {
        cam->transform().SetPosition(Vec3(0, h, 0));
        cam->transform().SetEulerAngles(Vec3(90, 0, 0));
    }
    MeshRenderer* Solid(MeshHandle mesh, const Vec3& pos, const Color& c, const char* shader = kShaderUnlit,
                        int layer = 0) {
        GameObject* o = engine->CreateObject("solid");
        o->transform().SetPosition(pos);
        o->SetLayer(layer);
        return o->AddComponent<MeshRenderer>(std::move(mesh), std::make_shared<Material>(c, shader));
    }
};

TEST_F(GlScene, PlusXShowsOnTheRightAndPlusYAtTheTop) {
    const Color red(1, 0, 0, 1), blue(0, 0, 1, 1);
    Solid(Mesh::Box(), Vec3(3, 0, 10), red);
    Solid(Mesh::Box(), Vec3(0, 3, 10), blue);
    Frame f = Render();
    const Vec3 pr = cam->WorldToScreenPoint(Vec3(3, 0, 10));
    const Vec3 pb = cam->WorldToScreenPoint(Vec3(0, 3, 10));
    ASSERT_GT(pr.x, kWidth / 2 + 20);
    ASSERT_GT(pb.y, kHeight / 2 + 20);
    EXPECT_LE(ColorDistance(f.At(pr), ToRgb(red)), 12);
    EXPECT_LE(ColorDistance(f.At(pb), ToRgb(blue)), 12);
    // Nothing red in the left half: the image is not mirrored.
    EXPECT_EQ(f.Count(ToRgb(red), 30, 0, 0, kWidth / 2, kHeight), 0);
    EXPECT_GT(f.Count(ToRgb(red), 30, kWidth / 2, 0, kWidth, kHeight), 50);
}

TEST_F(GlScene, SolidsShowTheirOutsideFromEverySide) {
    // Solids around a camera at the origin, seen from every direction, each
    // with a small red core: with the wrong faces culled the near side
    // vanishes and the core shows through.
    const Color green(0, 1, 0, 1), red(1, 0, 0, 1);
    MeshHandle core = Mesh::Box(Vec3(0.2f));
    struct View { Vec3 euler; };
    const View views[] = {{Vec3(0, 0, 0)}, {Vec3(0, 90, 0)}, {Vec3(0, 180, 0)}, {Vec3(0, 270, 0)},
                          {Vec3(90, 0, 0)}, {Vec3(-90, 0, 0)}};
    for (MeshHandle mesh : {Mesh::Box(), Mesh::Sphere(), Mesh::Capsule(), Mesh::Cylinder(), Mesh::Cone()}) {
        std::vector<GameObject*> objs;
        for (const View& v : views) {
            MeshRenderer* r = Solid(mesh, Quat(Euler(v.euler)) * Vec3(0, 0, 6), green);
            objs.push_back(&r->gameObject());
            objs.push_back(&Solid(core, Quat(Euler(v.euler)) * Vec3(0, 0, 6), red)->gameObject());
        }
        for (const View& v : views) {
            cam->transform().SetEulerAngles(v.euler);
            Frame f = Render();
            EXPECT_LE(ColorDistance(f.At(kWidth / 2, kHeight / 2), ToRgb(green)), 12)
                << "looking at Euler " << v.euler.x << "," << v.euler.y;
        }
        for (GameObject* o : objs) engine->DestroyImmediate(o);
    }
    // A mirrored object (negative scale) still shows its outside.
    MeshRenderer* m = Solid(Mesh::Box(), Vec3(0, 0, 6), green);
    m->transform().SetLocalScale(Vec3(-1, 1, 1));
    Solid(core, Vec3(0, 0, 6), red);
    cam->transform().SetEulerAngles(Vec3(0));
    Frame f = Render();
    EXPECT_LE(ColorDistance(f.At(kWidth / 2, kHeight / 2), ToRgb(green)), 12);
}

TEST_F(GlScene, DirectionalLightShadesAndAmbientFillsTheDarkSide) {
    GameObject* sun = engine->CreateObject("sun");
    auto* light = sun->AddComponent<Light>();
    light->color = Color::White();
    Solid(Mesh::Box(), Vec3(0, 0, 6), Color::White(), kShaderStandard);
    const Vec3 face = cam->WorldToScreenPoint(Vec3(0, 0, 5.5f));  // the face towards the camera
    sun->transform().SetEulerAngles(Vec3(0, 0, 0));  // shines along +Z, onto that face
    const Rgb lit = Render().Mean(face);
    sun->transform().SetEulerAngles(Vec3(0, 180, 0));  // shines along -Z, from behind the box
    const Rgb dark = Render().Mean(face);
    EXPECT_GT(lit.r, dark.r + 100);
    EXPECT_GT(dark.r, 50) << "ambient keeps the far side from going black";
    light->intensity = 0.f;
    EXPECT_NEAR(Render().Mean(face).r, dark.r, 3) << "with the light off only ambient is left";
}

TEST_F(GlScene, SightConeIsCutWhereTheDepthBufferSaysAndFullElsewhere) {
    TopDown(6.f);
    const Color yellow(1, 1, 0, 1);
    GameObject* o = engine->CreateObject("cone");
    o->transform().SetLocalScale(Vec3(2, 1, 2));  // range 2
    auto mat = std::make_shared<Material>(yellow, kShaderSightCone);
    auto* r = o->AddComponent<MeshRenderer>(Mesh::ConeFan(90.f, 1.f), mat);

    auto at = [&](float fraction, float phiDeg) {  // a point at fraction of the range, angle from local +X
        const float d = 2.f * fraction;
        return cam->WorldToScreenPoint(Vec3(d * std::cos(phiDeg * kDeg2Rad), 0, d * std::sin(phiDeg * kDeg2Rad)));
    };
    auto tinted = [&](const Frame& f, const Vec3& p) { return f.Mean(p, 1).r > ToRgb(kSky).r + 60; };

    // Never handed a buffer: the whole fan to its rim.
    Frame full = Render();
    EXPECT_TRUE(tinted(full, at(0.9f, 30)));
    EXPECT_TRUE(tinted(full, at(0.9f, -30)));
    EXPECT_FALSE(tinted(full, at(1.15f, 0))) << "nothing beyond the range";
    EXPECT_FALSE(tinted(full, at(0.6f, 60))) << "nothing outside the angle";
    EXPECT_FALSE(tinted(full, at(0.6f, -60)));

    // Samples 0..127 (the +Z half, first edge at +45 degrees) see an obstacle
    // at half the range (0.45 / 0.9); the rest see nothing (-1).
    std::vector<float> depth(kSightDepthSamples, -1.f);
    for (int i = 0; i < 128; ++i) depth[i] = 0.45f;
    r->material()->SetFloatArray(kSightDepthBuffer, depth);
    Frame cut = Render();
    EXPECT_TRUE(tinted(cut, at(0.3f, 25)));
    EXPECT_FALSE(tinted(cut, at(0.75f, 25))) << "cut off beyond the obstacle";
    EXPECT_TRUE(tinted(cut, at(0.9f, -25))) << "full range where the sample is -1";

    // Semi-transparent: the background shows through.
    mat = std::make_shared<Material>(Color(1, 1, 0, 0.5f), kShaderSightCone);
    r->SetSharedMaterial(mat);
    Frame half = Render();
    const Rgb c = half.Mean(at(0.5f, 0), 1);
    EXPECT_GT(c.b, 20) << "blended with the blue-grey background";
    EXPECT_LT(c.r, 230);
    // Brighter towards where the sight ends, so the cut reads on the floor.
    EXPECT_GT(half.Mean(at(0.85f, 0), 1).r, half.Mean(at(0.2f, 0), 1).r + 5);
}

TEST_F(GlScene, ObjectOnAnExcludedLayerLeavesNoPixels) {
    const Color magenta(1, 0, 1, 1);
    Solid(Mesh::Box(), Vec3(0, 0, 5), magenta, kShaderUnlit, 9);
    cam->cullingMask = -513;
    Frame hidden = Render();
    EXPECT_EQ(hidden.Count(ToRgb(magenta), 60), 0);
    cam->cullingMask = -1;
    Frame shown = Render();
    EXPECT_GT(shown.Count(ToRgb(magenta), 60), 200);
}

TEST_F(GlScene, BlobShadowDarkensTheGroundUnderAnActor) {
    TopDown(8.f);
    Solid(Mesh::Plane(Vec2(20)), Vec3(0), Color::White(), kShaderUnlit);
    MeshRenderer* actor = Solid(Mesh::Sphere(0.1f), Vec3(1.5f, 0.45f, 0), Color::White(), kShaderUnlit);
    actor->blobShadow = true;
    actor->blobShadowRadius = 0.6f;
    Frame f = Render();
    const Rgb under = f.Mean(cam->WorldToScreenPoint(Vec3(1.5f, 0, -0.22f)), 1);
    const Rgb away = f.Mean(cam->WorldToScreenPoint(Vec3(-2.f, 0, 0)), 1);
    EXPECT_GT(away.r, 240);
    EXPECT_LT(under.r, away.r - 30);
    // Soft: lighter towards its rim, yet still there.
    const Rgb rim = f.Mean(cam->WorldToScreenPoint(Vec3(1.5f - 0.48f, 0, 0)), 1);
    EXPECT_GT(rim.r, under.r + 10);
    EXPECT_LT(rim.r, away.r - 3);
}

TEST_F(GlScene, ParticlesAndTintedLabelsAreDrawn) {
    GameObject* fx = engine->CreateObject("fx");
    fx->transform().SetPosition(Vec3(-2, 0, 8));
    auto* ps = fx->AddComponent<ParticleSystem>();
    ps->burstCount = 30;
    ps->startSpeed = 0.5f;
    ps->startSize = 0.6f;
    ps->startLifetime = 5.f;
    ps->startColor = ps->endColor = Color(0, 1, 0, 1);
    ps->Play();

    GameObject* label = engine->CreateObject("label");
    label->transform().SetPosition(Vec3(2, 0, 6));
    auto* tm = label->AddComponent<TextMesh>();
    tm->SetText("Aaron");
    tm->characterSize = 1.f;
    tm->outline = false;
    auto* r = label->AddComponent<MeshRenderer>(nullptr, std::make_shared<Material>());
    r->material()->SetColor(Color(1, 0, 0, 1));  // pure red, as the game tints a seeker's label

    Frame f = Render();
    EXPECT_GT(f.Count(Rgb{0, 255, 0}, 90, 0, 0, kWidth / 2, kHeight), 40);
    EXPECT_GT(f.Count(Rgb{255, 0, 0}, 60, kWidth / 2, 0, kWidth, kHeight), 40);
    EXPECT_EQ(f.Count(Rgb{255, 255, 255}, 60, kWidth / 2, 0, kWidth, kHeight), 0) << "the label is tinted";
    EXPECT_EQ(renderer->stats().textRasterized, 1);
    // An unchanged label is not rasterised again.
    Render();
    EXPECT_EQ(renderer->stats().textRasterized, 0);
    tm->SetText("Bob");
    Render();
    EXPECT_EQ(renderer->stats().textRasterized, 1);
}

TEST_F(GlScene, UiDrawsOverTheSceneWithRoundedCornersAndStates) {
    Canvas* canvas = CreateCanvas(*engine, "Canvas");
    GameObject* panel = CreateUiObject(*engine, "Panel", &canvas->gameObject());
    RectOf(*panel).Set(Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), Vec2(1200, 800));
    Image* img = panel->AddComponent<Image>();
    img->color = Color(1, 0, 0, 1);
    img->cornerRadius = 300;
    GameObject* btn = CreateUiObject(*engine, "Button", &canvas->gameObject());
    RectOf(*btn).Set(Vec2(0, 0), Vec2(0, 0), Vec2(0, 0), Vec2(300, 300), Vec2(0, 0));
    btn->AddComponent<Image>()->color = Color(1, 1, 1, 1);
    auto* button = btn->AddComponent<Button>();

    // The canvas scales the 1920x1080 reference down to 320x180.
    Frame f = Render();
    const Rgb centre = f.At(kWidth / 2, kHeight / 2);
    EXPECT_LE(ColorDistance(centre, Rgb{255, 0, 0}), 6);
    // 1200x800 reference = 200x133 pixels; its corner is rounded away.
    const int left = kWidth / 2 - 100, bottom = kHeight / 2 - 66;
    EXPECT_LE(ColorDistance(f.At(left + 2, bottom + 2), ToRgb(kSky)), 30) << "rounded corner";
    EXPECT_LE(ColorDistance(f.At(left + 3, kHeight / 2), Rgb{255, 0, 0}), 10) << "straight edge";
    EXPECT_LE(ColorDistance(f.At(20, 20), Rgb{255, 255, 255}), 6);

    // A disabled button is greyed and half transparent over the sky.
    button->interactable = false;
    Frame g = Render();
    const Rgb grey = g.At(20, 20);
    EXPECT_LT(grey.r, 200);
    EXPECT_GT(grey.r, 100);
    EXPECT_GT(renderer->stats().uiElementsDrawn, 1);
}

TEST_F(GlScene, AGradientShapeWithoutAPictureKeepsItsGradientCornersAndShadow) {
    // Untextured shapes and shadows take a program of their own.
    Canvas* canvas = CreateCanvas(*engine, "Canvas");
    GameObject* panel = CreateUiObject(*engine, "Panel", &canvas->gameObject());
    RectOf(*panel).Set(Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), Vec2(1500, 900));  // 250x150 pixels
    Image* img = panel->AddComponent<Image>();
    img->color = Color(1, 0, 0, 1);
    img->gradient = true;
    img->gradientColor = Color(0, 0, 1, 1);
    img->cornerRadius = 120;
    img->shadow = true;
    Frame f = Render();
    // Rows 15..164 are the shape's (its edge rows' centres half a pixel in).
    const int cx = kWidth / 2, top = kHeight / 2 + 74, bottom = kHeight / 2 - 75;
    // Down the middle: red falls and blue rises steadily, about 1.7 levels
    // a row, right to the edge rows.
    for (int y = bottom; y < top; ++y) {
        const Rgb a = f.At(cx, y + 1), b = f.At(cx, y);
        EXPECT_GE(a.r + 1, b.r) << "row " << y;
        EXPECT_LE(std::abs(int(a.r) - int(b.r)), 3) << "row " << y;
        EXPECT_LE(std::abs(int(a.b) - int(b.b)), 3) << "row " << y;
    }
    EXPECT_GT(f.At(cx, top - 1).r, 230);
    EXPECT_GT(f.At(cx, bottom + 1).b, 230);
    // Along a row: the same colour from the corners' column to the middle.
    const Rgb mid = f.At(cx, kHeight / 2);
    for (int x = cx - 120; x <= cx + 120; x += 3) EXPECT_LE(ColorDistance(f.At(x, kHeight / 2), mid), 3) << x;
    // The corner is still rounded away, and the shadow darkens just below the shape.
    EXPECT_LE(ColorDistance(f.At(cx - 124, top - 1), ToRgb(kSky)), 40) << "rounded corner";
    EXPECT_LT(f.At(cx, bottom - 4).r + f.At(cx, bottom - 4).g, ToRgb(kSky).r + ToRgb(kSky).g) << "shadow";
}

TEST_F(GlScene, UiTextReadsAndAlphaFades) {
    Canvas* canvas = CreateCanvas(*engine, "Canvas");
    GameObject* label = CreateUiObject(*engine, "Label", &canvas->gameObject());
    RectOf(*label).Stretch();
    Text* t = label->AddComponent<Text>();
    t->SetText("OK");
    t->fontSize = 400;
    t->color = Color(1, 1, 1, 1);
    Frame f = Render();
    const int white = f.Count(Rgb{255, 255, 255}, 30);
    EXPECT_GT(white, 300);
    t->color.a = 0.5f;
    Frame g = Render();
    EXPECT_EQ(g.Count(Rgb{255, 255, 255}, 30), 0);
    EXPECT_GT(g.Count(Rgb{(255 + 51) / 2, (255 + 77) / 2, (255 + 102) / 2}, 20), white / 2);
}

TEST_F(GlScene, ScreenshotIsAPngOfTheFrame) {
    Solid(Mesh::Box(), Vec3(0, 0, 5), Color::White());
    Render();
    const std::string path = ::testing::TempDir() + "vt_render_shot.png";
    std::string error;
    ASSERT_TRUE(renderer->SaveScreenshot(path, &error)) << error;
    std::ifstream in(path, std::ios::binary);
    unsigned char head[24] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    ASSERT_TRUE(in.good());
    EXPECT_EQ(head[1], 'P');
    EXPECT_EQ(head[2], 'N');
    EXPECT_EQ(head[3], 'G');
    const int w = (head[16] << 24) | (head[17] << 16) | (head[18] << 8) | head[19];
    const int h = (head[20] << 24) | (head[21] << 16) | (head[22] << 8) | head[23];
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    std::remove(path.c_str());
    EXPECT_FALSE(renderer->SaveScreenshot("/nonexistent-dir/x.png", &error));
    EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos);
}

int gFakeEntry;

TEST(GlFunctions, ADriverLackingOneIsNamedAndTheTableIsLeftAsItWas) {
    const auto clearBefore = glClear;
    const auto drawBefore = glDrawElements;
    std::string missing;
    EXPECT_FALSE(LoadGlFunctions(
        [](const char* name) -> void* { return std::string_view(name) == "glDrawElements" ? nullptr : &gFakeEntry; },
        &missing));
    EXPECT_EQ(missing, "glDrawElements");
    EXPECT_EQ(glClear, clearBefore);
    EXPECT_EQ(glDrawElements, drawBefore);
}

TEST(WindowSize, ParsesWidthByHeight) {
    struct Case { const char* text; bool ok; int w, h; };
    const Case cases[] = {{"1280x720", true, 1280, 720}, {"800X600", true, 800, 600}, {"1920x1080", true, 1920, 1080},
                          {"x720", false, 0, 0},        {"1280x", false, 0, 0},       {"1280", false, 0, 0},
                          {"-5x10", false, 0, 0},       {"8x8", false, 0, 0},         {"99999999x10", false, 0, 0},
                          {"12a0x720", false, 0, 0},    {"", false, 0, 0}};
    for (const Case& c : cases) {
        int w = 0, h = 0;
        EXPECT_EQ(ParseWindowSize(c.text, w, h), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(w, c.w);
            EXPECT_EQ(h, c.h);
        }
    }
}

}  // namespace
}  // namespace vt

namespace vt {
namespace {

// Multisampling smooths the 3-D view's edges and leaves the UI drawn over
// it as it was: a turned white square on black has many in-between pixels
// along its edges with four samples and almost none with one, a UI panel
// over it keeps its colour, and turning it off again goes back.
TEST_F(GlScene, MultisamplingSmoothsEdgesUnderAnUnchangedUi) {
    cam->backgroundColor = Color(0, 0, 0, 1);
    TopDown(10);
    GameObject* sq = &Solid(Mesh::Box(Vec3(4, 0.1f, 4)), Vec3(0), Color(1, 1, 1, 1))->gameObject();
    sq->transform().SetEulerAngles(Vec3(0, 17, 0));
    Canvas* canvas = CreateCanvas(*engine, "Canvas");
    GameObject* panel = CreateUiObject(*engine, "Panel", &canvas->gameObject());
    RectOf(*panel).Set(Vec2(0, 0), Vec2(0, 0), Vec2(0, 0), Vec2(240, 240), Vec2(0, 0));
    panel->AddComponent<Image>()->color = Color(1, 0, 0, 1);

    auto between = [](const Frame& f) {
        int n = 0;
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) {
                const Rgb c = f.At(x, y);
                if (c.r == c.g && c.g == c.b && c.r > 40 && c.r < 215) ++n;
            }
        return n;
    };
    const Frame plain = Render();
    renderer->SetSamples(4);
    ASSERT_GE(renderer->samples(), 2) << "the driver offers no multisampling";
    const Frame smooth = Render();
    EXPECT_GT(between(smooth), 4 * between(plain) + 40) << "the edges are smoothed";
    EXPECT_LE(ColorDistance(smooth.At(15, 15), Rgb{255, 0, 0}), 6) << "the UI over the view";
    EXPECT_LE(ColorDistance(smooth.At(kWidth / 2, kHeight / 2), Rgb{255, 255, 255}), 6);
    renderer->SetSamples(0);
    EXPECT_EQ(renderer->samples(), 0);
    EXPECT_EQ(between(Render()), between(plain));
}

}  // namespace
}  // namespace vt

namespace vt {
namespace {

// Level of detail: round meshes far away or a few pixels across are drawn
// as their coarser twin, near ones in full, and the picture is the same
// within the rule's error: only a few edge pixels change, none by much
// more than the rule allows.
TEST_F(GlScene, CoarserTwinsWhereTheyLookTheSame) {
    TopDown(12);
    const Color c(0.9f, 0.5f, 0.2f, 1);
    MeshHandle sphere = Mesh::Sphere(0.5f, 24, 16);
    MeshHandle cylinder = Mesh::Cylinder(0.5f, 1.f, 24);
    ASSERT_TRUE(sphere->coarser);
    EXPECT_LT(sphere->coarser->triangleCount(), sphere->triangleCount() / 3);
    // One large near sphere, and rows of small spheres and cylinders.
    Solid(sphere, Vec3(0, 6, 0), c, kShaderStandard)->transform().SetLocalScale(Vec3(3.f));
    int parts = 1;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 3; ++j) {
            const Vec3 at(-7.f + 2.f * i, 0, -4.f + 4.f * j);
            MeshRenderer* r = Solid(j == 1 ? cylinder : sphere, at, c, kShaderStandard);
            r->transform().SetLocalScale(Vec3(0.2f + 0.1f * i));
            ++parts;
        }
    renderer->levelOfDetail = false;
    const Frame full = Render();
    EXPECT_EQ(renderer->stats().coarserDrawn, 0);
    renderer->levelOfDetail = true;
    const Frame lod = Render();
    EXPECT_GT(renderer->stats().coarserDrawn, parts / 2) << "the small parts are drawn coarse";
    EXPECT_LT(renderer->stats().coarserDrawn, parts) << "the near sphere in full";
    int changed = 0, inked = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (ColorDistance(full.At(x, y), ToRgb(kSky)) > 30) ++inked;
            if (ColorDistance(full.At(x, y), lod.At(x, y)) > 60) ++changed;
        }
    ASSERT_GT(inked, 500);
    EXPECT_LT(changed, inked / 50) << "edge pixels only";
}

}  // namespace
}  // namespace vt

namespace vt {
namespace {

// A merged mesh draws as its parts did: a sphere, a turned box and a
// squashed cylinder merged into one renderer against the same three drawn
// apart, lit the same (normals turned with their part).
TEST_F(GlScene, AMergedMeshDrawsAsItsPartsDid) {
    TopDown(8);
    cam->transform().SetEulerAngles(Vec3(60, 20, 0));
    cam->transform().SetPosition(Vec3(-2, 6, -4));
    const Color c(0.3f, 0.7f, 0.9f, 1);
    struct Part {
        MeshHandle mesh;
        Vec3 pos;
        Quat turn;
        Vec3 scale;
        Mat4 Place() const { return glm::translate(Mat4(1.f), pos) * glm::mat4_cast(turn) * glm::scale(Mat4(1.f), scale); }
    };
    const Part set[] = {{Mesh::Sphere(), Vec3(-1.5f, 0, 0), QuatIdentity(), Vec3(1)},
                        {Mesh::Box(), Vec3(1.5f, 0, 0), glm::angleAxis(0.6f, Vec3(0, 1, 0)), Vec3(1)},
                        {Mesh::Cylinder(), Vec3(0, 0, 2), QuatIdentity(), Vec3(1.5f, 0.3f, 1.5f)}};
    std::vector<GameObject*> apart;
    std::vector<Mesh::Placed> placed;
    for (const Part& p : set) {
        MeshRenderer* r = Solid(p.mesh, p.pos, c, kShaderStandard);
        r->transform().SetLocalRotation(p.turn);
        r->transform().SetLocalScale(p.scale);
        apart.push_back(&r->gameObject());
        placed.push_back({p.mesh, p.Place()});
    }
    const Frame parts = Render();
    for (GameObject* o : apart) engine->DestroyImmediate(o);
    Solid(Mesh::Merged(placed), Vec3(0), c, kShaderStandard);
    const Frame merged = Render();
    EXPECT_EQ(renderer->stats().objectsDrawn, 1);
    int inked = 0, changed = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (ColorDistance(parts.At(x, y), ToRgb(kSky)) > 30) ++inked;
            if (ColorDistance(parts.At(x, y), merged.At(x, y)) > 12) ++changed;
        }
    ASSERT_GT(inked, 1000);
    EXPECT_LT(changed, inked / 100);
}

}  // namespace
}  // namespace vt
