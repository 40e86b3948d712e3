/*
 * Renders a skin's prefab to a small picture with a software rasteriser, on the CPU alone.
 * RolePortrait builds the model, gathers its renderers with their world matrices and hands them to
 * Draw, then destroys the model and keeps the texture in a per-skin cache. Draw projects and
 * lights the vertices, fills triangles into a depth-tested Canvas at twice the final resolution,
 * marks a rim round the covered samples and averages blocks of samples into pixels. The matrices
 * must be read after the model is scaled, and the model must outlive Draw.
 */
#include "content/models/role_portraits.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "content/models/role_models.h"
#include "engine/core/engine.h"
#include "engine/render/render.h"
#include "game/shared/profile.h"

namespace vt::content {

namespace {

// Sizes the cache and bounds the skin index, so both follow the length of the name list.
constexpr int kSkins = static_cast<int>(profile::kRoleModelNames.size());
constexpr int kSuper = 2;  // samples per pixel along each axis
// Two samples at two samples per pixel make a rim one pixel wide; raising kSuper alone would thin
// it.
constexpr int kOutline = 2;  // outline width in samples

// Depth starts far beyond the scene, so the first triangle to reach a sample wins it.
struct Sample {
    float depth = 1e30f;
    Vec3 colour{0.f};
    bool covered = false;
};

// Rows lie one after another, top row first. at() checks no bounds, so callers clamp or test their
// coordinates first.
struct Canvas {
    int size;
    std::vector<Sample> samples;
    explicit Canvas(int n) : size(n), samples(static_cast<size_t>(n) * n) {}
    Sample& at(int x, int y) { return samples[static_cast<size_t>(y) * size + x]; }
};

// The view: from the front, a little above, the model turned a fifth of
// the way round so its side and back show too; the menu's sun and ambient.
struct View {
    Vec3 right{1, 0, 0}, up{0, 1, 0}, forward{0, 0, 1};
    Vec3 toLight;
    Vec3 ambient{0.42f, 0.44f, 0.48f};
    Vec3 lightColour = Vec3(1.f, 0.97f, 0.92f) * 1.1f;
    // The axes are tilted together and stay perpendicular, so dot products with them give picture
    // coordinates and depth directly. Forward points away from the viewer: a smaller depth is
    // nearer.
    View() {
        const Quat tilt = Euler(12.f, 0.f, 0.f);
        right = tilt * right;
        up = tilt * up;
        forward = tilt * forward;
        // Negated because the rotated +Z is the way the light travels, while shading needs the
        // direction back to it.
        toLight = -(Euler(45.f, -30.f, 0.f) * Vec3(0, 0, 1));
    }
};

struct Projected {
    Vec2 p;  // samples, y down
    float depth;
    Vec3 colour;
};

// Fills one triangle, blending colour and depth between its corners. Plain linear depth is exact
// here because the projection has no perspective.
void DrawTriangle(Canvas& c, const Projected& a, const Projected& b, const Projected& d) {
    const float area = (b.p.x - a.p.x) * (d.p.y - a.p.y) - (b.p.y - a.p.y) * (d.p.x - a.p.x);
    // Twice the signed area; a triangle seen edge-on would make the division below blow up.
    if (std::fabs(area) < 1e-6f) return;
    // The box is clamped to the canvas, so a triangle wholly outside gives an empty range and
    // draws nothing.
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.p.x, b.p.x, d.p.x}))));
    const int x1 = std::min(c.size - 1, static_cast<int>(std::ceil(std::max({a.p.x, b.p.x, d.p.x}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.p.y, b.p.y, d.p.y}))));
    const int y1 = std::min(c.size - 1, static_cast<int>(std::ceil(std::max({a.p.y, b.p.y, d.p.y}))));
    const float inv = 1.f / area;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // Tested at the sample's centre.
            const Vec2 q(x + 0.5f, y + 0.5f);
            // Barycentric weights; either winding fills (both sides of thin parts show).
            const float wa = ((b.p.x - q.x) * (d.p.y - q.y) - (b.p.y - q.y) * (d.p.x - q.x)) * inv;
            const float wb = ((d.p.x - q.x) * (a.p.y - q.y) - (d.p.y - q.y) * (a.p.x - q.x)) * inv;
            const float wd = 1.f - wa - wb;
            if (wa < 0.f || wb < 0.f || wd < 0.f) continue;
            const float z = wa * a.depth + wb * b.depth + wd * d.depth;
            Sample& s = c.at(x, y);
            // On equal depth the earlier triangle stays, so an edge shared by two triangles keeps
            // its first colour.
            if (z >= s.depth) continue;
            s.depth = z;
            s.colour = wa * a.colour + wb * b.colour + wd * d.colour;
            s.covered = true;
        }
}

// Borrows the renderer, which lives only as long as the model. Draw relies on both its mesh and
// its material being set.
struct Part {
    const MeshRenderer* renderer;
    Mat4 model;
};

std::shared_ptr<Texture> Draw(const std::vector<Part>& parts) {
    const View v;
    const int n = kRolePortraitSize * kSuper;
    Canvas canvas(n);
    // One scale for every skin: the tallest model fills the picture's
    // height but for a margin; each is centred on its own width.
    const float margin = 0.06f;
    // Samples per actor unit: 320 * 0.88 / (0.93 * 1.02), about 297.
    const float scale = n * (1.f - 2.f * margin) / (kRoleModelMaxHeight * 1.02f);
    float left = 1e9f, right = -1e9f;
    for (const Part& part : parts)
        for (const Vertex& vert : part.renderer->mesh->vertices) {
            const float x = glm::dot(Vec3(part.model * Vec4(vert.position, 1.f)), v.right);
            left = std::min(left, x);
            right = std::max(right, x);
        }
    // With no vertices the two start values cancel to 0, and the picture simply has no figure.
    const float centreX = 0.5f * (left + right);
    const float floorY = n * (1.f - margin);  // where the feet stand, samples from the top
    std::vector<Projected> projected;
    for (const Part& part : parts) {
        const Mesh& mesh = *part.renderer->mesh;
        // The inverse transpose keeps normals perpendicular to surfaces that are scaled unevenly.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(part.model)));
        const Color albedo = part.renderer->sharedMaterial()->color();
        // Indices count from the start of their own mesh, so the list restarts for each part.
        projected.clear();
        for (const Vertex& vert : mesh.vertices) {
            const Vec3 w = Vec3(part.model * Vec4(vert.position, 1.f));
            const Vec3 normal = glm::normalize(normalMatrix * vert.normal);
            const float lit = std::max(0.f, glm::dot(normal, v.toLight));
            const Vec3 light = v.ambient + v.lightColour * lit;
            // Ambient and sun together can reach 1.52 in red; the cap keeps the later conversion
            // to bytes in range.
            const Vec3 colour = glm::min(Vec3(albedo.r, albedo.g, albedo.b) * light, Vec3(1.f));
            const Vec2 p(n * 0.5f + (glm::dot(w, v.right) - centreX) * scale, floorY - glm::dot(w, v.up) * scale);
            projected.push_back({p, glm::dot(w, v.forward), colour});
        }
        for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
            DrawTriangle(canvas, projected[mesh.indices[i]], projected[mesh.indices[i + 1]], projected[mesh.indices[i + 2]]);
    }

    // A dark rim round the figure so it reads on any button colour.
    std::vector<uint8_t> rim(static_cast<size_t>(n) * n, 0);
    // An uncovered sample joins the rim if a covered one lies within a disc of radius 2: offset
    // (1, 1) counts, (2, 1) does not. Marks go to a separate buffer, so the rim cannot grow from
    // itself.
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            if (canvas.at(x, y).covered) continue;
            for (int dy = -kOutline; dy <= kOutline && !rim[static_cast<size_t>(y) * n + x]; ++dy)
                for (int dx = -kOutline; dx <= kOutline; ++dx) {
                    const int sx = x + dx, sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= n || sy >= n || dx * dx + dy * dy > kOutline * kOutline) continue;
                    if (canvas.at(sx, sy).covered) {
                        rim[static_cast<size_t>(y) * n + x] = 1;
                        break;
                    }
                }
        }
    const Vec3 rimColour(0.16f, 0.16f, 0.22f);

    auto t = std::make_shared<Texture>(kRolePortraitSize, kRolePortraitSize);
    std::vector<uint8_t>& px = t->pixels();
    for (int y = 0; y < kRolePortraitSize; ++y)
        for (int x = 0; x < kRolePortraitSize; ++x) {
            Vec3 sum(0.f);
            float cover = 0.f;
            for (int sy = 0; sy < kSuper; ++sy)
                for (int sx = 0; sx < kSuper; ++sx) {
                    const int cx = x * kSuper + sx, cy = y * kSuper + sy;
                    const Sample& s = canvas.at(cx, cy);
                    // Figure and rim count alike towards coverage. One figure sample and one rim
                    // sample out of four give the mean of their two colours and an alpha of 128.
                    if (s.covered) {
                        sum += s.colour;
                        cover += 1.f;
                    } else if (rim[static_cast<size_t>(cy) * n + cx]) {
                        sum += rimColour;
                        cover += 1.f;
                    }
                }
            const size_t k = (static_cast<size_t>(y) * kRolePortraitSize + x) * 4;
            // Skips the division by zero and leaves the pixel as the texture was created.
            if (cover == 0.f) continue;
            const Vec3 c = sum / cover;  // straight alpha: the mean colour of what covers the pixel
            px[k] = static_cast<uint8_t>(std::lround(c.x * 255.f));
            px[k + 1] = static_cast<uint8_t>(std::lround(c.y * 255.f));
            px[k + 2] = static_cast<uint8_t>(std::lround(c.z * 255.f));
            px[k + 3] = static_cast<uint8_t>(std::lround(cover / (kSuper * kSuper) * 255.f));
        }
    t->MarkChanged();
    return t;
}

}  // namespace

std::shared_ptr<Texture> RolePortrait(Engine& engine, int skin) {
    // One cache for the whole process, whichever engine is passed, filled without a lock.
    static std::array<std::shared_ptr<Texture>, kSkins> cache;
    if (skin < 0 || skin >= kSkins) return nullptr;
    std::shared_ptr<Texture>& slot = cache[static_cast<size_t>(skin)];
    if (slot) return slot;
    const std::string path = profile::RoleModelPath(skin);
    // This null is not cached, so a call made after the prefab is registered still succeeds.
    if (!engine.HasPrefab(path)) return nullptr;
    // At rest and at actor size, turned a fifth of the way from facing the viewer.
    GameObject* model = engine.Instantiate(path, Vec3(0), Euler(0.f, 180.f + 25.f, 0.f));
    // Must precede the reading of localToWorld below: the 7 cancels the 1/7 on the "Mesh" node,
    // giving the actor units that Draw's scale expects.
    model->transform().SetLocalScale(Vec3(7.f));
    std::vector<MeshRenderer*> renderers;
    model->GetComponentsInChildren(renderers);
    std::vector<Part> parts;
    for (const MeshRenderer* r : renderers)
        if (r->mesh && r->sharedMaterial()) parts.push_back({r, r->transform().localToWorld()});
    slot = Draw(parts);
    engine.DestroyImmediate(model);
    return slot;
}

}  // namespace vt::content
