#pragma once
// What the player sees: cameras, meshes, materials, lights, blob shadows,
// particles, world-space text and the render module that draws them (an
// OpenGL backend in a window, and a headless twin that only counts).
//
// Conventions: +X right, +Y up, +Z forward. A camera looking along +Z shows
// +X on the right of the screen. Screen points are pixels with the origin at
// the bottom-left corner and y up. Layers are 0..31; a culling mask has one
// bit per layer (-1 draws everything, -513 everything but layer 9).
//
// Game code uses the components and Material/Mesh only; it never needs a GL
// or SDL header, and none is included here.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace vt {

struct TextBitmap;  // engine/text

// ---------------------------------------------------------------- textures

// An RGBA8 picture (rows top to bottom, straight alpha). Generated pictures
// (icons, text bitmaps) are handed to materials and UI images this way; the
// GPU copy is refreshed when `version` changes.
class Texture {
public:
    Texture() = default;
    Texture(int width, int height);  // transparent black
    int width() const { return width_; }
    int height() const { return height_; }
    // width * height * 4 bytes.
    std::vector<uint8_t>& pixels() { return pixels_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    // Resizes (cleared to transparent black) and bumps the version.
    void Resize(int width, int height);
    // Call after editing pixels() so the GPU copy is refreshed.
    void MarkChanged() { ++version_; }
    uint64_t version() const { return version_; }
    // Sets every pixel.
    void Fill(const Color& c);
    // Bilinear filtering when drawn scaled (true), or nearest (false).
    bool smooth = true;

private:
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;
    uint64_t version_ = 1;
};

// Named pictures that a UI Image's `sprite` refers to (pictures generated
// at start-up, such as text-bearing art). Registering a name again
// replaces it. Main thread.
void RegisterSprite(const std::string& name, std::shared_ptr<Texture> texture);
// The picture registered under name, or nullptr.
std::shared_ptr<Texture> FindSprite(const std::string& name);

// A procedural icon drawn at size x size pixels (white or its own colours,
// to be tinted), cached per id and size; nullptr for an unknown id. Ids:
// "coin", "pause", "play", "gear", "cart", "film", "speaker", "speaker_off",
// "note", "vibrate", "globe", "arrow_left", "arrow_right", "arrow_up",
// "arrow_down", "close", "check", "lock", "star", and the buff icons
// "speedUp", "visionUp", "penetrate", "goalDown", "invincible", "counter",
// "rescueTimeDown".
std::shared_ptr<Texture> ProceduralIcon(const std::string& id, int size = 128);

// ------------------------------------------------------------------ meshes

struct Vertex {
    Vec3 position;  // object space
    Vec3 normal;    // object space, unit
    Vec2 uv;        // 0..1
};

// Triangles in object space. Winding: for each triangle (a, b, c),
// cross(b - a, c - a) points out of the surface (along the normals); in the
// left-handed view that shows such a face clockwise on screen, which the
// renderer treats as the front. Shared between renderers through
// MeshHandle; treat as immutable once drawn, or call MarkChanged() after
// editing.
class Mesh {
public:
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;  // three per triangle

    // Recomputes bounds and bumps the version after an edit.
    void MarkChanged();
    uint64_t version() const { return version_; }
    // Object-space bounding box (valid after MarkChanged or a builder).
    Vec3 boundsMin() const { return boundsMin_; }
    Vec3 boundsMax() const { return boundsMax_; }
    int triangleCount() const { return static_cast<int>(indices.size() / 3); }

    // A fan built by ConeFan: opening angle in degrees and radius in object
    // units (0 for any other mesh). The "SightCone" shader reads them.
    float fanAngle = 0.f;
    float fanRadius = 0.f;

    // Level of detail: a twin with fewer segments, which the renderer draws
    // instead where the two differ on screen by at most kLodPixelError (a
    // part far away or a few pixels across). coarserError is the farthest
    // the twin's surface lies from this one's, in object units. The round
    // primitives with more than kLodSegments segments come with one; an
    // edit (MarkChanged) drops it.
    std::shared_ptr<Mesh> coarser;
    float coarserError = 0.f;
    static constexpr int kLodSegments = 8;

    // ---- primitives, centred on the origin ----
    // Box of the given size (default the unit cube).
    static std::shared_ptr<Mesh> Box(const Vec3& size = Vec3(1));
    // Sphere of the given radius (default diameter 1).
    static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 24, int rings = 16);
    // Capsule along Y: total height including the caps (default 2, radius 0.5).
    static std::shared_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2.f, int segments = 24);
    // Cylinder along Y with caps (default height 2, radius 0.5).
    static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 2.f, int segments = 24);
    // Pointed cone along Y: base at y = -height/2, tip at +height/2.
    static std::shared_ptr<Mesh> Cone(float radius = 0.5f, float height = 1.f, int segments = 24);
    // Flat quad in the XY plane facing -Z (seen by a camera looking along +Z).
    static std::shared_ptr<Mesh> Quad(const Vec2& size = Vec2(1));
    // Flat rectangle in the XZ plane facing +Y (floors, decals).
    static std::shared_ptr<Mesh> Plane(const Vec2& size = Vec2(10));
    // Flat fan in the XZ plane facing +Y, apex at the origin, opening
    // angleDegrees wide and centred on local +X; its first edge (the sight
    // cone's sample 0) lies at +angle/2 from +X towards +Z, its last edge
    // at -angle/2. This matches the sight cone's 256 ray directions.
    static std::shared_ptr<Mesh> ConeFan(float angleDegrees = 90.f, float radius = 1.f, int segments = 64);
    // One mesh of several, each placed by its matrix (normals turned with
    // it): parts of one colour that never move apart, drawn in one call.
    struct Placed {
        std::shared_ptr<Mesh> mesh;
        Mat4 place{1};
    };
    static std::shared_ptr<Mesh> Merged(const std::vector<Placed>& parts);

private:
    uint64_t version_ = 1;
    Vec3 boundsMin_{0}, boundsMax_{0};
};
using MeshHandle = std::shared_ptr<Mesh>;

// --------------------------------------------------------------- materials

// Shader variants the renderer knows. Any other name draws as "Standard".
//   "Standard"     lit, opaque (alpha ignored)
//   "Diffuse"      lit; blended when the colour's alpha is below 1
//   "Transparent"  lit, always alpha-blended
//   "Unlit"        flat colour (times the texture), opaque
//   "UnlitTransparent"  flat colour, alpha-blended
//   "SightCone"    the sight fan: reads "_SightDepthBuffer", alpha-blended
inline constexpr const char* kShaderStandard = "Standard";
inline constexpr const char* kShaderDiffuse = "Diffuse";
inline constexpr const char* kShaderTransparent = "Transparent";
inline constexpr const char* kShaderUnlit = "Unlit";
inline constexpr const char* kShaderUnlitTransparent = "UnlitTransparent";
inline constexpr const char* kShaderSightCone = "SightCone";

// Name of the sight cone's depth property and its sample count.
inline constexpr const char* kSightDepthBuffer = "_SightDepthBuffer";
inline constexpr int kSightDepthSamples = 256;

// Colour, shader variant, optional texture and named float / float-array
// properties. Copying a Material copies every property.
class Material {
public:
    Material() = default;
    explicit Material(const Color& color, std::string shader = kShaderStandard);

    const Color& color() const { return color_; }
    void SetColor(const Color& c) { color_ = c; }

    const std::string& shader() const { return shader_; }
    void SetShader(std::string name) { shader_ = std::move(name); }
    // True when the variant draws blended (in the transparent pass).
    bool isTransparent() const;

    // Optional picture multiplied with the colour (null: plain colour).
    std::shared_ptr<Texture> mainTexture;

    // A named float; GetFloat returns fallback when unset.
    void SetFloat(std::string_view name, float v);
    float GetFloat(std::string_view name, float fallback = 0.f) const;
    bool HasProperty(std::string_view name) const;

    // A named float array, copied in (no allocation once the size is known,
    // so the sight cone may call it every step). The "SightCone" shader
    // reads kSightDepthBuffer, up to 256 values.
    void SetFloatArray(std::string_view name, std::span<const float> values);
    void SetFloatArray(std::string_view name, const std::vector<float>& values) {
        SetFloatArray(name, std::span<const float>(values.data(), values.size()));
    }
    // The array, or an empty span when unset.
    std::span<const float> GetFloatArray(std::string_view name) const;

private:
    struct FloatProp { std::string name; float value; };
    struct ArrayProp { std::string name; std::vector<float> values; };
    Color color_{1, 1, 1, 1};
    std::string shader_ = kShaderStandard;
    std::vector<FloatProp> floats_;
    std::vector<ArrayProp> arrays_;
};
using MaterialHandle = std::shared_ptr<Material>;

// -------------------------------------------------------------- components

// Looks at the scene from its object along +Z. The main camera is the
// enabled camera whose object is tagged "MainCamera" or named "Main Camera";
// without one, the enabled camera with the lowest depth.
class Camera : public Component {
public:
    float fieldOfView = 60.f;       // vertical, degrees
    float nearClipPlane = 0.3f;     // units
    float farClipPlane = 1000.f;    // units
    int cullingMask = -1;           // layers drawn, one bit per layer
    Color backgroundColor{0.53f, 0.75f, 0.92f, 1.f};
    bool clearColor = true;         // false: draws over what earlier cameras left
    float depth = 0.f;              // cameras draw in increasing depth

    // The main camera of this engine's scene, or nullptr.
    static Camera* Main(Engine& engine);
    // True when the mask draws this layer.
    bool DrawsLayer(int layer) const { return layer >= 0 && layer < 32 && (cullingMask >> layer) & 1; }
    // Width / height of the render target (16:9 without a renderer).
    float aspect() const;
    // World to view (view space looks along +Z, +X right, +Y up).
    Mat4 worldToCameraMatrix() const;
    // View to clip space for this aspect, mirrored so +X shows on the right.
    Mat4 projectionMatrix(float aspect) const;
    // World point to screen pixels (origin bottom-left); z is the distance
    // in front of the camera (negative: behind).
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    // The same mapping with the camera's matrices taken once, for callers
    // that place many points while nothing moves the camera.
    struct ScreenMapping {
        Mat4 view, projection;
        float width, height;
        Vec3 operator()(const Vec3& world) const;
    };
    ScreenMapping screenMapping() const;
    // A ray from the camera through screen pixel (x, y); returns the unit
    // world direction and writes the origin.
    Vec3 ScreenPointToRay(const Vec2& screen, Vec3* origin = nullptr) const;
};

// Draws a mesh with a material at its object's world transform. The
// material is shared until material() is first called; from then on the
// renderer has its own copy, so tinting one label does not tint the others.
class MeshRenderer : public Component {
public:
    MeshRenderer() = default;
    MeshRenderer(MeshHandle mesh, MaterialHandle material);

    MeshHandle mesh;
    // Draws a soft dark disc on the ground below the object (actors).
    bool blobShadow = false;
    float blobShadowRadius = 0.4f;  // units
    // Ground height for the blob shadow, world y.
    float blobShadowGroundY = 0.f;

    // This renderer's own material (copied from the shared one on first use).
    Material* material();
    // The material as shared (after material() it is the renderer's copy).
    const MaterialHandle& sharedMaterial() const { return material_; }
    // Shares a material; drops this renderer's own copy.
    void SetSharedMaterial(MaterialHandle m) { material_ = std::move(m); ownsCopy_ = false; }
    // Replaces this renderer's material with a copy of m.
    void SetMaterial(const Material& m);

private:
    MaterialHandle material_;
    bool ownsCopy_ = false;
};

enum class LightType { Directional };

// Lights the scene from its object's +Z axis (directional). The renderer
// uses the first enabled light; the rest of the lighting is ambient.
class Light : public Component {
public:
    LightType type = LightType::Directional;
    Color color{1, 0.97f, 0.92f, 1};
    float intensity = 1.f;
};

// A soft dark disc drawn on the ground under an object; the same as a
// renderer's blobShadow flag, for objects whose meshes are on children.
class BlobShadow : public Component {
public:
    float radius = 0.4f;     // units, at ground contact
    float opacity = 0.35f;   // 0..1
    float groundY = 0.f;     // world height of the ground
};

enum class ParticleShape { Sphere, Hemisphere, Cone, Point };
enum class ParticleLook { Billboard, Flat };  // Flat: lying on the ground (footprints)

// A pool of simple particles simulated on scaled game time in world space:
// a burst when played, an optional continuous rate, lifetime, speed, size
// and a colour that fades from start to end. Memory is reserved once.
class ParticleSystem : public Component {
public:
    float duration = 1.f;        // seconds one play lasts (continuous emission)
    bool loop = false;           // restart when the duration ends
    bool playOnAwake = false;    // starts playing when enabled
    int burstCount = 10;         // particles emitted when a play starts
    float rateOverTime = 0.f;    // particles per second while playing
    float startLifetime = 0.8f;  // seconds
    float startSpeed = 2.f;      // units per second
    float speedJitter = 0.5f;    // 0..1: speed varies by this fraction
    float startSize = 0.15f;     // units
    float endSize = 0.05f;       // units at the end of life
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 0};
    float gravity = 0.f;         // units per second squared, pulls along -Y
    float coneAngle = 30.f;      // degrees, for ParticleShape::Cone (around +Y)
    float shapeRadius = 0.f;     // units: emission points spread this far
    ParticleShape shape = ParticleShape::Sphere;
    ParticleLook look = ParticleLook::Billboard;
    int maxParticles = 200;
    bool useUnscaledTime = false;

    // Starts a play: clears nothing, emits the burst, then the rate.
    void Play();
    // Stops emitting; particles alive finish their life unless clear.
    void Stop(bool clear = false);
    void Clear();
    // True from Play until emission stopped and the last particle died.
    bool isPlaying() const { return playing_ || alive_ > 0; }
    bool isEmitting() const { return playing_; }
    int particleCount() const { return alive_; }
    // Emits count particles now from the shape.
    void Emit(int count);
    // Emits one particle at a world position with a yaw in degrees (Flat
    // particles lie turned by it), at rest.
    void EmitAt(const Vec3& worldPosition, float yawDegrees = 0.f);

    struct Particle {
        Vec3 position;   // world
        Vec3 velocity;   // world, units per second
        float age = 0.f, lifetime = 1.f;
        float yaw = 0.f; // degrees
        float seed = 0.f;
    };
    // Live particles (first particleCount() entries).
    const std::vector<Particle>& particles() const { return particles_; }
    // Advances the simulation by dt seconds (the engine calls this through
    // Update; tools may call it directly).
    void Simulate(float dt);

    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    void Spawn(const Vec3& pos, const Vec3& vel, float yaw);
    std::vector<Particle> particles_;
    int alive_ = 0;
    bool playing_ = false;
    float playTime_ = 0.f;
    float emitCarry_ = 0.f;
    uint32_t rng_ = 0x9e3779b9u;
};

// World-space text such as a name label: drawn at the object's position,
// turned to face the camera (billboard), the language's font chosen by the
// text module. If the object also has a MeshRenderer, that renderer's
// material colour tints the text and its enabled flag shows or hides it, so
// game code can tint "the label's material" as it would any renderer.
class TextMesh : public Component {
public:
    const std::string& text() const { return text_; }
    void SetText(std::string t) { text_ = std::move(t); }
    Color color{1, 1, 1, 1};
    float characterSize = 0.3f;  // world height of a line, units
    int fontSize = 48;           // raster pixels per line (sharpness)
    bool bold = true;
    bool outline = true;         // dark outline so it reads over the scene
    bool billboard = true;       // face the camera; else lies in the object's XY plane, read from its -Z side
    // Language hint for the font: 0 Chinese, 1 English, 2 Arabic, 3 Hindi,
    // -1 pick by the characters.
    int language = -1;

private:
    friend class Renderer;
    friend class GLRenderer;
    std::string text_;
    // The last bitmap and what it was made from: an unchanged label costs
    // a string compare per frame, not a rasterisation or a cache lookup.
    std::shared_ptr<const TextBitmap> bitmap_;
    std::string bitmapText_;
    uint64_t bitmapStyle_ = 0;
};

// ------------------------------------------------------------------ module

// Counters of the last frame drawn (both backends keep them).
struct RenderStats {
    int camerasDrawn = 0;
    int objectsDrawn = 0;        // mesh renderers drawn (summed over cameras)
    int objectsCulledByLayer = 0;
    int objectsCulledByFrustum = 0;
    int transparentDrawn = 0;
    int textsDrawn = 0;
    int particlesDrawn = 0;
    int shadowsDrawn = 0;
    int uiElementsDrawn = 0;
    int drawCalls = 0;
    int coarserDrawn = 0;        // meshes drawn as their coarser twin (level of detail)
    int textRasterized = 0;      // world labels rasterised this frame (GL only; the rest reuse their bitmap)
    uint64_t frames = 0;         // frames drawn since start
};

// One entry of a camera's draw list; tests read the lists to see what a
// camera would draw.
// Screen pixels by which a mesh's coarser twin may differ from it where
// the renderer draws the twin instead.
inline constexpr float kLodPixelError = 0.75f;

struct DrawItem {
    const MeshRenderer* renderer = nullptr;
    // What is drawn: the renderer's mesh, or its coarser twin where that
    // looks the same.
    const std::shared_ptr<Mesh>* mesh = nullptr;
    Mat4 model{1};
    float viewDepth = 0.f;
    float farDepth = 0.f;  // view depth of the bounding sphere's far side
};

// The render module. Render() draws every enabled camera in depth order,
// then the UI canvases over them. The base class gathers and culls; the
// backends draw.
class Renderer : public EngineModule {
public:
    explicit Renderer(Engine& engine);
    ~Renderer() override;

    // Ambient light added to every lit surface.
    Color ambientLight{0.42f, 0.44f, 0.48f, 1.f};
    // When false Render() does nothing (fast-forwarding to a screenshot).
    bool renderEnabled = true;
    // Draw a round mesh's coarser twin where it looks the same (see Mesh::coarser).
    bool levelOfDetail = true;

    // Pixel size of the render target.
    int width() const { return width_; }
    int height() const { return height_; }
    virtual void SetSize(int width, int height);
    virtual bool headless() const = 0;

    const RenderStats& stats() const { return stats_; }

    // Copies the last drawn frame as RGBA8 rows top to bottom; false for
    // the headless twin.
    virtual bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) { return false; }
    // Writes the last drawn frame to a PNG; false (with a message in
    // *error) when there is none or the file cannot be written.
    bool SaveScreenshot(const std::string& path, std::string* error = nullptr);

    // The opaque and transparent lists a camera draws, as of the last frame.
    const std::vector<DrawItem>& lastOpaque() const { return opaque_; }
    const std::vector<DrawItem>& lastTransparent() const { return transparent_; }

    void Render() override;

protected:
    // Backend hooks around the shared gathering in Render().
    virtual void BeginDraw() {}
    // Draws one camera's lists (already culled and sorted by Gather).
    virtual void DrawCamera(Camera& cam, const Mat4& view, const Mat4& proj) {}
    // Draws (or counts) the UI canvases over the scene.
    virtual void DrawUi() {}
    virtual void EndDraw() {}

    struct Candidate {
        const MeshRenderer* renderer;
        Mat4 model;
        Vec3 centre;   // world bounding sphere
        float radius;
        float scale;   // the model's largest axis scale
        int layer;
        bool transparent;
    };
    struct ShadowCaster { Vec3 position; float radius, opacity, groundY; int layer; };
    struct VisibleText { TextMesh* text; float viewDepth; };
    struct VisibleShadow { Vec3 ground; float radius, opacity; };

    // Everything drawable this frame, before any camera's culling.
    void CollectScene();
    // Fills the per-camera lists below and the counters.
    void Gather(Camera& cam, const Mat4& view, const Mat4& proj);

    Engine& engine_;
    int width_ = 1280, height_ = 720;
    RenderStats stats_;
    std::vector<Camera*> cameras_;
    std::vector<Candidate> candidates_;
    std::vector<TextMesh*> texts_;
    std::vector<ParticleSystem*> particles_;
    std::vector<ShadowCaster> shadowCasters_;
    const Light* light_ = nullptr;
    // Per camera, after Gather.
    std::vector<DrawItem> opaque_, transparent_;
    std::vector<VisibleText> visibleTexts_;
    std::vector<ParticleSystem*> visibleParticles_;
    std::vector<VisibleShadow> visibleShadows_;
};

// The twin without a GPU: gathers, culls and counts exactly as the real
// one, and draws nothing.
class HeadlessRenderer : public Renderer {
public:
    explicit HeadlessRenderer(Engine& engine, int width = 1280, int height = 720);
    bool headless() const override { return true; }

protected:
    void DrawUi() override;
};

// Writes RGBA8 rows (top to bottom) to a PNG file; false with a message on failure.
bool WritePng(const std::string& path, const uint8_t* rgba, int width, int height, std::string* error = nullptr);
// Reads a PNG file as RGBA8 rows (top to bottom); false with a message on failure.
bool ReadPng(const std::string& path, std::vector<uint8_t>& rgba, int& width, int& height, std::string* error = nullptr);

}  // namespace vt
