// Meshes, materials, cameras and particles: the parts of rendering that need
// no GPU.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/random/random.h"
#include "engine/render/render.h"

namespace vt {
namespace {

// ------------------------------------------------------------------ meshes

struct PrimitiveCase {
    const char* name;
    // A function rather than a finished mesh, so each shape is built inside the loop below, under
    // the SCOPED_TRACE that names it.
    std::function<MeshHandle()> build;
    Vec3 min, max;  // expected bounds
    bool closed;    // a closed solid whose faces all point away from the centre
};

// Runs one table of shapes through the same checks: usable indices, bounds, and winding. Winding
// is tested against the stored vertex normals for every shape, and against the centre of the solid
// only where the case is marked closed, since a flat sheet has no inside.
TEST(Mesh, PrimitivesHaveTheirSizeAndOutwardFaces) {
    const std::vector<PrimitiveCase> cases = {
        {"box", [] { return Mesh::Box(Vec3(2, 1, 4)); }, Vec3(-1, -0.5f, -2), Vec3(1, 0.5f, 2), true},
        {"sphere", [] { return Mesh::Sphere(0.5f); }, Vec3(-0.5f), Vec3(0.5f), true},
        {"capsule", [] { return Mesh::Capsule(0.3f, 0.9f); }, Vec3(-0.3f, -0.45f, -0.3f), Vec3(0.3f, 0.45f, 0.3f), true},
        {"cylinder", [] { return Mesh::Cylinder(0.5f, 2.f); }, Vec3(-0.5f, -1, -0.5f), Vec3(0.5f, 1, 0.5f), true},
        {"cone", [] { return Mesh::Cone(0.5f, 1.f); }, Vec3(-0.5f, -0.5f, -0.5f), Vec3(0.5f, 0.5f, 0.5f), true},
        {"quad", [] { return Mesh::Quad(Vec2(2, 1)); }, Vec3(-1, -0.5f, 0), Vec3(1, 0.5f, 0), false},
        {"plane", [] { return Mesh::Plane(Vec2(4, 2)); }, Vec3(-2, 0, -1), Vec3(2, 0, 1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MeshHandle m = c.build();
        // These are ASSERTs because the loops below read three indices at a time and use them to
        // address vertices; a bad count or index would read out of bounds.
        ASSERT_FALSE(m->indices.empty());
        ASSERT_EQ(m->indices.size() % 3, 0u);
        for (uint32_t i : m->indices) ASSERT_LT(i, m->vertices.size());
        for (int a = 0; a < 3; ++a) {
            // The tolerance allows for round shapes made of flat facets, whose outermost vertices
            // may fall a little short of the exact radius.
            EXPECT_NEAR(m->boundsMin()[a], c.min[a], 0.02f);
            EXPECT_NEAR(m->boundsMax()[a], c.max[a], 0.02f);
        }
        const Vec3 centre = (m->boundsMin() + m->boundsMax()) * 0.5f;
        int faces = 0;
        for (size_t t = 0; t < m->indices.size(); t += 3) {
            const Vec3 a = m->vertices[m->indices[t]].position, b = m->vertices[m->indices[t + 1]].position,
                       d = m->vertices[m->indices[t + 2]].position;
            // The cross product takes its direction from the index order. For corners (0,0,0),
            // (0,1,0), (1,0,0) it gives (0,0,-1), so that order faces -Z. Its length is twice the
            // triangle's area, and only the sign of the dot products below matters.
            const Vec3 n = glm::cross(b - a, d - a);
            if (glm::length(n) < 1e-7f) continue;  // degenerate slivers at poles
            ++faces;
            // One corner's normal is enough: a smooth normal may lean away from the flat face, but
            // it must stay on the same side, which is all a positive dot product asks.
            const Vec3 vn = m->vertices[m->indices[t]].normal;
            EXPECT_GT(glm::dot(n, vn), 0.f) << "triangle " << t / 3 << " winds against its normal";
            if (c.closed) {
                // The vector runs from the centre of the bounds to the middle of the triangle. On
                // these convex solids an outward face points along it; the small negative limit
                // absorbs rounding.
                EXPECT_GT(glm::dot(n, (a + b + d) / 3.f - centre), -1e-5f) << "triangle " << t / 3 << " faces inward";
            }
        }
        // Without this, a mesh whose triangles were all skipped as degenerate would pass the
        // winding checks untested.
        EXPECT_GT(faces, 0);
    }
}

// A quad's normal is -Z, towards a camera that stands at negative z and looks along +Z. A plane's
// normal is +Y, so it lies flat as ground.
TEST(Mesh, QuadFacesACameraLookingAlongZ) {
    MeshHandle q = Mesh::Quad();
    for (const Vertex& v : q->vertices) EXPECT_EQ(v.normal, Vec3(0, 0, -1));
    MeshHandle p = Mesh::Plane();
    for (const Vertex& v : p->vertices) EXPECT_EQ(v.normal, Vec3(0, 1, 0));
}

// A 90 degree fan must reach from -45 to +45 degrees around +X, measured from X towards Z. The rim
// starts at the +45 end, where uv.x is 0, so texture coordinates and depth samples run in the same
// direction.
TEST(Mesh, ConeFanSpansItsAngleAroundLocalXWithSampleZeroTowardsZ) {
    MeshHandle fan = Mesh::ConeFan(90.f, 2.5f, 32);
    EXPECT_FLOAT_EQ(fan->fanAngle, 90.f);
    EXPECT_FLOAT_EQ(fan->fanRadius, 2.5f);
    // Apex at the origin, rim at the radius, all in the XZ plane.
    EXPECT_EQ(fan->vertices[0].position, Vec3(0));
    // Both start outside the -180 to 180 range of atan2 in degrees, so the first rim vertex
    // replaces them.
    float minPhi = 1e9f, maxPhi = -1e9f;
    for (size_t i = 1; i < fan->vertices.size(); ++i) {
        const Vec3 p = fan->vertices[i].position;
        EXPECT_NEAR(p.y, 0.f, 1e-6f);
        EXPECT_NEAR(glm::length(p), 2.5f, 1e-4f);
        const float phi = std::atan2(p.z, p.x) * kRad2Deg;
        minPhi = std::min(minPhi, phi);
        maxPhi = std::max(maxPhi, phi);
    }
    EXPECT_NEAR(minPhi, -45.f, 1e-3f);
    EXPECT_NEAR(maxPhi, 45.f, 1e-3f);
    // The first rim vertex (sample 0's edge) lies on the +Z side.
    EXPECT_GT(fan->vertices[1].position.z, 0.f);
    EXPECT_NEAR(fan->vertices[1].uv.x, 0.f, 1e-6f);
    // It faces up so a camera above sees it.
    EXPECT_EQ(fan->vertices[0].normal, Vec3(0, 1, 0));
}

// --------------------------------------------------------------- materials

TEST(Material, RendererCopyIsItsOwnSoTintingOneLabelLeavesOthers) {
    Engine e;
    auto shared = std::make_shared<Material>(Color::White(), kShaderUnlitTransparent);
    auto* a = e.CreateObject("a")->AddComponent<MeshRenderer>(Mesh::Quad(), shared);
    auto* b = e.CreateObject("b")->AddComponent<MeshRenderer>(Mesh::Quad(), shared);
    EXPECT_EQ(a->sharedMaterial(), b->sharedMaterial());

    // The first call to material() gives this renderer a private copy, so the colour change
    // reaches neither b nor the shared object.
    a->material()->SetColor(Color::Blue());
    EXPECT_EQ(a->material()->color(), Color::Blue());
    EXPECT_EQ(b->sharedMaterial()->color(), Color::White());
    EXPECT_EQ(shared->color(), Color::White());
    // The copy keeps the shader and is what sharedMaterial() reports now.
    EXPECT_EQ(a->sharedMaterial().get(), a->material());
    EXPECT_EQ(a->material()->shader(), kShaderUnlitTransparent);
    // A second call returns the same copy.
    EXPECT_EQ(a->material(), a->material());

    // Sharing again drops the copy.
    a->SetSharedMaterial(shared);
    // Changing the shared object after it was set again shows that a refers to it and not to a
    // snapshot of its values.
    shared->SetColor(Color::Red());
    EXPECT_EQ(a->sharedMaterial()->color(), Color::Red());
}

TEST(Material, FloatArrayIsCopiedInAndReusesItsStorage) {
    Material m(Color::White(), kShaderSightCone);
    EXPECT_TRUE(m.GetFloatArray(kSightDepthBuffer).empty());
    std::vector<float> depth(kSightDepthSamples, -1.f);
    depth[128] = 0.45f;
    m.SetFloatArray(kSightDepthBuffer, depth);
    depth[128] = 0.1f;  // the caller's buffer is not kept
    auto got = m.GetFloatArray(kSightDepthBuffer);
    ASSERT_EQ(got.size(), size_t(kSightDepthSamples));
    EXPECT_FLOAT_EQ(got[128], 0.45f);
    // GetFloatArray returns a view of the material's own storage, so equal pointers prove that a
    // write of the same size overwrites in place instead of allocating. It also means got sees the
    // new values after the second write.
    const float* storage = got.data();
    m.SetFloatArray(kSightDepthBuffer, depth);  // every fixed step, same size
    EXPECT_EQ(m.GetFloatArray(kSightDepthBuffer).data(), storage);
    EXPECT_FLOAT_EQ(m.GetFloatArray(kSightDepthBuffer)[128], 0.1f);
    EXPECT_TRUE(m.HasProperty(kSightDepthBuffer));

    // Copies carry the properties.
    Material copy = m;
    EXPECT_FLOAT_EQ(copy.GetFloatArray(kSightDepthBuffer)[128], 0.1f);
    // Set after the copy was made, so the copy must not have it. GetFloat returns its second
    // argument for a missing property, here -3, a value that could not be mistaken for the 2 set
    // on m.
    m.SetFloat("_Glow", 2.f);
    EXPECT_FLOAT_EQ(m.GetFloat("_Glow"), 2.f);
    EXPECT_FLOAT_EQ(copy.GetFloat("_Glow", -3.f), -3.f);
}

// Only the diffuse shader looks at alpha: 50/255, about 0.2, is transparent and 1 is opaque. The
// standard and plain unlit shaders stay opaque at any alpha listed, the transparent variants are
// transparent even at alpha 1, and an unknown name counts as opaque.
TEST(Material, VariantDecidesTheTransparentPass) {
    struct Case { const char* shader; float alpha; bool transparent; };
    const Case cases[] = {
        {kShaderStandard, 0.2f, false},  {kShaderStandard, 1.f, false},     {kShaderDiffuse, 1.f, false},
        {kShaderDiffuse, 50.f / 255.f, true}, {kShaderTransparent, 1.f, true}, {kShaderUnlit, 0.5f, false},
        {kShaderUnlitTransparent, 1.f, true}, {kShaderSightCone, 1.f, true}, {"NoSuchShader", 0.5f, false},
    };
    for (const Case& c : cases) {
        Material m(Color(1, 1, 1, c.alpha), c.shader);
        EXPECT_EQ(m.isTransparent(), c.transparent) << c.shader << " alpha " << c.alpha;
    }
}

// ----------------------------------------------------------------- cameras

struct CameraFixture : ::testing::Test {
    Engine e;
    // Supplies the 1280 by 720 screen that the pixel values in these tests rest on. It must stay
    // declared after e, because members are initialised in order and this one uses the engine.
    HeadlessRenderer* renderer = &e.EmplaceModule<HeadlessRenderer>(e, 1280, 720);
    Camera* MakeCamera(const Vec3& pos, const Vec3& euler, const std::string& name = "Main Camera") {
        GameObject* o = e.CreateObject(name);
        o->transform().SetPosition(pos);
        o->transform().SetEulerAngles(euler);
        return o->AddComponent<Camera>();
    }
};

TEST_F(CameraFixture, LooksAlongZWithXOnTheRightAndYUp) {
    Camera* cam = MakeCamera(Vec3(0), Vec3(0));
    const Vec3 centre = cam->WorldToScreenPoint(Vec3(0, 0, 10));
    EXPECT_NEAR(centre.x, 640.f, 0.01f);
    EXPECT_NEAR(centre.y, 360.f, 0.01f);
    // The z of a screen point is the distance along the view direction in world units, not a 0 to
    // 1 depth, and it turns negative behind the camera.
    EXPECT_NEAR(centre.z, 10.f, 1e-4f);
    EXPECT_GT(cam->WorldToScreenPoint(Vec3(1, 0, 10)).x, 640.f);
    EXPECT_GT(cam->WorldToScreenPoint(Vec3(0, 1, 10)).y, 360.f);
    EXPECT_LT(cam->WorldToScreenPoint(Vec3(0, 0, -10)).z, 0.f);
}

TEST_F(CameraFixture, VerticalFieldOfViewSpansTheScreenHeight) {
    Camera* cam = MakeCamera(Vec3(0), Vec3(0));
    cam->fieldOfView = 60.f;
    // Half of the 60 degree field is 30, so the top edge lies at 10 * tan(30), about 5.77. It maps
    // to y = 720, since screen y grows upwards from the bottom. The right edge is that height
    // times 16/9, about 10.26.
    const float y = 10.f * std::tan(30.f * kDeg2Rad);  // top edge at distance 10
    EXPECT_NEAR(cam->WorldToScreenPoint(Vec3(0, y, 10)).y, 720.f, 0.05f);
    EXPECT_NEAR(cam->WorldToScreenPoint(Vec3(0, -y, 10)).y, 0.f, 0.05f);
    EXPECT_NEAR(cam->WorldToScreenPoint(Vec3(y * 1280.f / 720.f, 0, 10)).x, 1280.f, 0.1f);
}

TEST_F(CameraFixture, ScreenPointToRayInvertsWorldToScreenPoint) {
    Camera* cam = MakeCamera(Vec3(1, 7.5f, -3.5f), Vec3(60, 20, 0));
    for (const Vec3 world : {Vec3(0, 0, 0), Vec3(2, 0, 1), Vec3(-1.5f, 0.5f, 2.f)}) {
        const Vec3 s = cam->WorldToScreenPoint(world);
        Vec3 origin;
        const Vec3 dir = cam->ScreenPointToRay(Vec2(s), &origin);
        // Measured from the origin the ray itself reports, so the test holds whether rays start at
        // the camera or on its near plane. A dot product within 1e-4 of 1 allows an angle of about
        // 0.8 degrees.
        const Vec3 expected = glm::normalize(world - origin);
        EXPECT_NEAR(glm::dot(dir, expected), 1.f, 1e-4f);
    }
}

TEST_F(CameraFixture, MainCameraIsTheTaggedOneElseTheLowestDepth) {
    EXPECT_EQ(Camera::Main(e), nullptr);
    Camera* second = MakeCamera(Vec3(0), Vec3(0), "Second");
    second->depth = 5;
    Camera* first = MakeCamera(Vec3(0), Vec3(0), "First");
    first->depth = -1;
    // The lower depth wins although this camera was created later. The tag set next outranks
    // depth, and a disabled camera is passed over even when tagged.
    EXPECT_EQ(Camera::Main(e), first);
    second->gameObject().SetTag("MainCamera");
    EXPECT_EQ(Camera::Main(e), second);
    second->SetEnabled(false);
    EXPECT_EQ(Camera::Main(e), first);
}

TEST_F(CameraFixture, CullingMaskBitsMatchLayers) {
    Camera* cam = MakeCamera(Vec3(0), Vec3(0));
    // In two's complement -513 is ~512, every bit set except bit 9. Likewise -6401 is ~6400, and
    // 6400 = 256 + 2048 + 4096, bits 8, 11 and 12.
    cam->cullingMask = -513;  // everything but 9
    for (int layer = 0; layer < 32; ++layer) EXPECT_EQ(cam->DrawsLayer(layer), layer != 9) << layer;
    cam->cullingMask = -6401;  // everything but 8, 11, 12
    EXPECT_FALSE(cam->DrawsLayer(8));
    EXPECT_FALSE(cam->DrawsLayer(11));
    EXPECT_FALSE(cam->DrawsLayer(12));
    EXPECT_TRUE(cam->DrawsLayer(9));
    // Layers outside 0 to 31 have no bit in the mask and are not drawn; shifting a 32-bit value by
    // such an amount would be undefined.
    EXPECT_FALSE(cam->DrawsLayer(-1));
    EXPECT_FALSE(cam->DrawsLayer(32));
}

// --------------------------------------------------------------- particles

struct ParticleFixture : ::testing::Test {
    Engine e;
    ParticleSystem* ps = nullptr;
    void SetUp() override {
        GameObject* o = e.CreateObject("fx");
        // Away from the world origin, so a test can tell world positions from positions relative
        // to the object.
        o->transform().SetPosition(Vec3(1, 2, 3));
        ps = o->AddComponent<ParticleSystem>();
    }
};

TEST_F(ParticleFixture, BurstLivesItsLifetimeThenStops) {
    ps->burstCount = 12;
    ps->startLifetime = 0.5f;
    ps->startSpeed = 2.f;
    ps->speedJitter = 0.f;
    EXPECT_FALSE(ps->isPlaying());
    ps->Play();
    EXPECT_TRUE(ps->isPlaying());
    // The burst appears inside Play(), before any frame has run.
    EXPECT_EQ(ps->particleCount(), 12);
    for (int i = 0; i < ps->particleCount(); ++i)
        EXPECT_NEAR(glm::length(ps->particles()[i].velocity), 2.f, 1e-4f);
    // At 2 units per second they cover about 0.6 units in this time, so asking for more than 0.3
    // leaves a wide margin.
    e.RunFor(0.3f);
    EXPECT_EQ(ps->particleCount(), 12);
    for (int i = 0; i < ps->particleCount(); ++i)
        EXPECT_GT(Distance(ps->particles()[i].position, Vec3(1, 2, 3)), 0.3f);  // they moved outwards
    e.RunFor(1.5f);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleFixture, ContinuousRateEmitsPerSecondAndRespectsTheCap) {
    ps->burstCount = 0;
    ps->rateOverTime = 50.f;
    ps->duration = 10.f;
    ps->startLifetime = 5.f;
    ps->maxParticles = 1000;
    ps->Play();
    // Each step is worth half a particle (50 * 0.01), so the fraction has to carry over between
    // steps; rounding down every time would emit nothing. The 5 second lifetime keeps any from
    // dying during the test.
    for (int i = 0; i < 100; ++i) ps->Simulate(0.01f);  // one second
    EXPECT_NEAR(ps->particleCount(), 50, 1);
    // Another second would bring the count to about 100, so the cap must stop it at 60.
    ps->maxParticles = 60;
    for (int i = 0; i < 100; ++i) ps->Simulate(0.01f);
    EXPECT_EQ(ps->particleCount(), 60);
    ps->Stop();
    EXPECT_TRUE(ps->isPlaying());  // the live ones finish
    EXPECT_FALSE(ps->isEmitting());
    // Passing true also removes the live particles, so playing ends at once.
    ps->Stop(true);
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleFixture, TimeScaleZeroFreezesScaledParticles) {
    ps->burstCount = 5;
    ps->startLifetime = 0.2f;
    ps->Play();
    e.time().SetTimeScale(0.f);
    e.RunFor(1.f);
    EXPECT_EQ(ps->particleCount(), 5);
    // The time scale is still zero here; only the choice of clock changes, and one unscaled second
    // outlasts the 0.2 second lifetime.
    ps->useUnscaledTime = true;
    e.RunFor(1.f);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleFixture, EmitAtPlacesOneParticleWithItsYaw) {
    ps->look = ParticleLook::Flat;
    // Needs no Play(), and the position is taken as a world position, without the object's own (1,
    // 2, 3) added.
    ps->EmitAt(Vec3(4, 0.05f, 5), 90.f);
    ASSERT_EQ(ps->particleCount(), 1);
    EXPECT_EQ(ps->particles()[0].position, Vec3(4, 0.05f, 5));
    EXPECT_FLOAT_EQ(ps->particles()[0].yaw, 90.f);
    EXPECT_EQ(ps->particles()[0].velocity, Vec3(0));
}

TEST_F(ParticleFixture, EffectsDoNotDrawFromTheGamesRandomSequence) {
    Engine other;
    // The control: both engines get the same seed, but only e runs particles. One draw taken by an
    // effect would shift e's sequence, and the wide range makes a chance match unlikely.
    other.random().Seed(7);
    e.random().Seed(7);
    ps->burstCount = 30;
    ps->rateOverTime = 100.f;
    ps->Play();
    e.RunFor(0.5f);
    EXPECT_EQ(e.random().Range(0, 1000000), other.random().Range(0, 1000000));
}

}  // namespace
}  // namespace vt
