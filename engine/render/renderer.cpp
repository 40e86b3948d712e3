// The backend-independent half of the renderer: gathering what each camera
// sees (layer and frustum culling, sorting) and the counters both backends
// keep; plus PNG writing for screenshots.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <png.h>

#include "engine/render/render_internal.h"
#include "engine/core/portable_math.h"

namespace vt {

// Reserves starting capacity for lists that are cleared and refilled every frame; clear() keeps
// the capacity, so a steady scene stops allocating. The sizes are not limits.
Renderer::Renderer(Engine& engine) : engine_(engine) {
    cameras_.reserve(4);
    candidates_.reserve(256);
    opaque_.reserve(256);
    transparent_.reserve(64);
}

Renderer::~Renderer() = default;

// Clamps both sides to at least 1 pixel, so the aspect ratio in Render stays finite and positive.
void Renderer::SetSize(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
}

bool Renderer::SaveScreenshot(const std::string& path, std::string* error) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!ReadPixels(rgba, w, h)) {
        if (error) *error = "no rendered frame to save (headless renderer)";
        return false;
    }
    return WritePng(path, rgba.data(), w, h, error);
}

namespace {

// Planes of a view-projection matrix (Gribb and Hartmann), normalised, as
// (n, d) with n.p + d >= 0 inside.
void FrustumPlanes(const Mat4& m, Vec4 planes[6]) {
    // glm indexes a matrix as m[column][row], so these gather its four rows.
    const Vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const Vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const Vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const Vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    // A point is inside when -w <= x, y, z <= w in clip space; each comparison gives one plane, as
    // the w row plus or minus the x, y or z row.
    planes[0] = r3 + r0;
    planes[1] = r3 - r0;
    planes[2] = r3 + r1;
    planes[3] = r3 - r1;
    planes[4] = r3 + r2;
    planes[5] = r3 - r2;
    for (int i = 0; i < 6; ++i) {
        const float l = glm::length(Vec3(planes[i]));
        // Dividing d along with the normal makes the plane equation a distance in world units,
        // which SphereVisible can compare with a radius.
        if (l > 1e-12f) planes[i] /= l;
    }
}

// Conservative: a false result is certain, but a sphere just outside a corner of the frustum can
// pass all six tests and still be drawn.
bool SphereVisible(const Vec4 planes[6], const Vec3& c, float r) {
    for (int i = 0; i < 6; ++i)
        if (glm::dot(Vec3(planes[i]), c) + planes[i].w < -r) return false;
    return true;
}

}  // namespace

// Rebuilds the frame's lists from scratch. They hold raw pointers into the scene's components, so
// they are good only while those components live.
void Renderer::CollectScene() {
    cameras_.clear();
    candidates_.clear();
    texts_.clear();
    particles_.clear();
    shadowCasters_.clear();
    light_ = nullptr;
    for (auto& o : engine_.objects()) {
        if (o->destroyRequested() || o->components().empty() || !o->activeInHierarchy()) continue;
        for (auto& c : o->components()) {
            Component* comp = c.get();
            if (!comp->enabled()) continue;
            if (auto* mr = dynamic_cast<MeshRenderer*>(comp)) {
                // Comes before the mesh and material check, so a renderer with nothing to draw
                // still casts its blob.
                if (mr->blobShadow)
                    shadowCasters_.push_back({o->transform().position(), mr->blobShadowRadius, 0.35f,
                                              mr->blobShadowGroundY, o->layer()});
                const Material* mat = mr->sharedMaterial().get();
                if (!mr->mesh || !mat || mr->mesh->indices.empty()) continue;
                Candidate cand;
                cand.renderer = mr;
                cand.model = o->transform().localToWorld();
                const Vec3 lo = mr->mesh->boundsMin(), hi = mr->mesh->boundsMax();
                cand.centre = Vec3(cand.model * Vec4((lo + hi) * 0.5f, 1.f));
                const float s = std::max({glm::length(Vec3(cand.model[0])), glm::length(Vec3(cand.model[1])),
                                          glm::length(Vec3(cand.model[2]))});
                // Half the box diagonal times the largest axis scale encloses the mesh however it
                // is turned: a unit cube scaled (1, 2, 1) gets 0.866 * 2 = 1.73. It relies on the
                // mesh bounds being current, hence Mesh::MarkChanged after an edit.
                cand.radius = glm::length(hi - lo) * 0.5f * s;
                cand.scale = s;
                cand.layer = o->layer();
                cand.transparent = mat->isTransparent();
                candidates_.push_back(cand);
            } else if (auto* cam = dynamic_cast<Camera*>(comp)) {
                cameras_.push_back(cam);
            } else if (auto* tm = dynamic_cast<TextMesh*>(comp)) {
                // A sibling renderer switched off hides the label.
                if (auto* r = o->GetComponent<MeshRenderer>(); r && !r->enabled()) continue;
                if (!tm->text().empty()) texts_.push_back(tm);
            } else if (auto* ps = dynamic_cast<ParticleSystem*>(comp)) {
                if (ps->particleCount() > 0) particles_.push_back(ps);
            } else if (auto* bs = dynamic_cast<BlobShadow*>(comp)) {
                shadowCasters_.push_back({o->transform().position(), bs->radius, bs->opacity, bs->groundY, o->layer()});
            } else if (auto* l = dynamic_cast<Light*>(comp)) {
                if (!light_) light_ = l;
            }
        }
    }
    // Insertion sort: stable like std::stable_sort for the few cameras there
    // are, without its temporary buffer.
    for (size_t i = 1; i < cameras_.size(); ++i)
        for (size_t j = i; j > 0 && cameras_[j]->depth < cameras_[j - 1]->depth; --j) std::swap(cameras_[j], cameras_[j - 1]);
}

// Needs CollectScene to have run this frame. The lists are replaced for each camera while the
// counters add up, so an object seen by two cameras counts twice in objectsDrawn.
void Renderer::Gather(Camera& cam, const Mat4& view, const Mat4& proj) {
    opaque_.clear();
    transparent_.clear();
    visibleTexts_.clear();
    visibleParticles_.clear();
    visibleShadows_.clear();
    Vec4 planes[6];
    // Planes taken from proj * view are in world space, so world-space centres are tested without
    // transforming them.
    FrustumPlanes(proj * view, planes);
    for (const Candidate& c : candidates_) {
        // The layer is tested first, so an object that fails both tests counts only as culled by
        // layer.
        if (!cam.DrawsLayer(c.layer)) {
            ++stats_.objectsCulledByLayer;
            continue;
        }
        if (!SphereVisible(planes, c.centre, c.radius)) {
            ++stats_.objectsCulledByFrustum;
            continue;
        }
        DrawItem item;
        item.renderer = c.renderer;
        item.model = c.model;
        item.viewDepth = (view * Vec4(c.centre, 1.f)).z;
        item.farDepth = item.viewDepth + c.radius;
        // Points at the renderer's own handle without taking a reference; the item must not
        // outlive the renderer or a change of its mesh.
        item.mesh = &c.renderer->mesh;
        if (const Mesh& m = *c.renderer->mesh; m.coarser && levelOfDetail) {
            // Pixels per world unit at the object's depth (its nearest side).
            const float depth = std::max(std::fabs(item.viewDepth) - c.radius, 0.05f);
            // Clip height 2 spans height_ pixels, hence the 0.5. With proj[1][1] = 1.732, 720
            // pixels and depth 10 this is about 62 pixels per unit. The 0.05 floor above covers a
            // camera inside the bounding sphere, where the depth would reach zero or less.
            const float pixelsPerUnit = proj[1][1] * 0.5f * static_cast<float>(height_) / depth;
            // coarserError is in object units, so the model's scale brings it to world units. At
            // 62 pixels per unit an error of 0.01 is 0.62 pixels and the twin is used; at half the
            // distance it is 1.25 and the full mesh stays.
            if (m.coarserError * c.scale * pixelsPerUnit <= kLodPixelError) {
                item.mesh = &m.coarser;
                ++stats_.coarserDrawn;
            }
        }
        (c.transparent ? transparent_ : opaque_).push_back(item);
    }
    // Opaque: near to far by the far side of each bounding sphere, so the
    // depth test rejects hidden pixels before they are shaded (a fill-rate
    // bound GPU pays per shaded pixel far more than per state change) and
    // the wide floor, whose far side is farthest, comes last.
    std::sort(opaque_.begin(), opaque_.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.farDepth != b.farDepth) return a.farDepth < b.farDepth;
        return a.viewDepth < b.viewDepth;
    });
    // Blending needs what lies behind to be drawn already, so this list runs far to near, by the
    // centre of each object.
    std::sort(transparent_.begin(), transparent_.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.viewDepth > b.viewDepth; });
    stats_.objectsDrawn += static_cast<int>(opaque_.size() + transparent_.size());
    stats_.transparentDrawn += static_cast<int>(transparent_.size());

    for (TextMesh* t : texts_) {
        const GameObject& o = t->gameObject();
        if (!cam.DrawsLayer(o.layer())) continue;
        const Vec3 p = o.transform().position();
        // The radius is a generous guess, one line height per byte of text: five bytes at 0.3 give
        // 1.5 units. Characters of several UTF-8 bytes only enlarge it.
        if (!SphereVisible(planes, p, t->characterSize * std::max<size_t>(1, t->text().size()))) continue;
        visibleTexts_.push_back({t, (view * Vec4(p, 1.f)).z});
    }
    std::sort(visibleTexts_.begin(), visibleTexts_.end(),
              [](const VisibleText& a, const VisibleText& b) { return a.viewDepth > b.viewDepth; });
    stats_.textsDrawn += static_cast<int>(visibleTexts_.size());

    for (ParticleSystem* p : particles_) {
        // Layer test only: particles move in world space, so the object's position does not bound
        // them. particlesDrawn therefore includes live particles off screen.
        if (!cam.DrawsLayer(p->gameObject().layer())) continue;
        visibleParticles_.push_back(p);
        stats_.particlesDrawn += p->particleCount();
    }
    for (const ShadowCaster& s : shadowCasters_) {
        if (!cam.DrawsLayer(s.layer)) continue;
        const float height = std::max(0.f, s.position.y - s.groundY);
        // Higher above the ground: smaller and fainter, as a soft shadow would be.
        const float k = glm::clamp(1.f - height / 4.f, 0.35f, 1.f);
        // At height 2, k is 0.5, giving 0.8 of the radius and half the opacity. From height 2.6
        // up, k stays at 0.35, so the disc never vanishes; a caster below groundY counts as height
        // 0.
        const Vec3 ground(s.position.x, s.groundY, s.position.z);
        if (!SphereVisible(planes, ground, s.radius)) continue;
        visibleShadows_.push_back({ground, s.radius * (0.6f + 0.4f * k), s.opacity * k});
    }
    stats_.shadowsDrawn += static_cast<int>(visibleShadows_.size());
}

void Renderer::Render() {
    // Returns before the counters are reset, so stats and draw lists keep describing the last
    // frame drawn.
    if (!renderEnabled) return;
    const uint64_t frames = stats_.frames;
    stats_ = RenderStats{};
    stats_.frames = frames;
    CollectScene();
    BeginDraw();
    const float aspect = float(width_) / float(std::max(1, height_));
    for (Camera* cam : cameras_) {
        const Mat4 view = cam->worldToCameraMatrix();
        const Mat4 proj = cam->projectionMatrix(aspect);
        // Gather and DrawCamera must alternate, because the next camera's Gather overwrites the
        // lists.
        Gather(*cam, view, proj);
        DrawCamera(*cam, view, proj);
        ++stats_.camerasDrawn;
    }
    DrawUi();
    EndDraw();
    ++stats_.frames;
}

HeadlessRenderer::HeadlessRenderer(Engine& engine, int width, int height) : Renderer(engine) {
    SetSize(width, height);
}

void HeadlessRenderer::DrawUi() { stats_.uiElementsDrawn = CountUiElements(engine_); }

bool WritePng(const std::string& path, const uint8_t* rgba, int width, int height, std::string* error) {
    if (!rgba || width <= 0 || height <= 0) {
        if (error) *error = "empty image";
        return false;
    }
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(width);
    img.height = static_cast<png_uint_32>(height);
    img.format = PNG_FORMAT_RGBA;
    // The stride counts components, one byte each here, so rows must be tightly packed; a positive
    // stride means the top row comes first.
    if (!png_image_write_to_file(&img, path.c_str(), 0, rgba, width * 4, nullptr)) {
        if (error) *error = "cannot write " + path + ": " + img.message;
        png_image_free(&img);
        return false;
    }
    return true;
}

bool ReadPng(const std::string& path, std::vector<uint8_t>& rgba, int& width, int& height, std::string* error) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) {
        if (error) *error = "cannot read " + path + ": " + img.message;
        png_image_free(&img);
        return false;
    }
    // The format must be set before PNG_IMAGE_SIZE, which depends on it; libpng then converts
    // whatever the file holds to RGBA8.
    img.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, rgba.data(), 0, nullptr)) {
        if (error) *error = "cannot decode " + path + ": " + img.message;
        png_image_free(&img);
        return false;
    }
    // Written only on success; after a failed decode rgba has already been resized, but width and
    // height are untouched.
    width = static_cast<int>(img.width);
    height = static_cast<int>(img.height);
    return true;
}

void SightFanOutline(std::span<const float> depth, int samples, float angleDegrees, float radius,
                     std::vector<FanPoint>& out) {
    out.clear();
    // At least one sample keeps n above zero and the last index valid.
    samples = std::max(1, samples);
    auto sample = [&](int i) { return size_t(i) < depth.size() ? depth[size_t(i)] : -1.f; };
    auto reach = [&](float d) { return d < 0.f ? 1.f : std::min(1.f, d / 0.9f); };
    auto push = [&](float f, float k) {
        const float phi = (0.5f * angleDegrees - angleDegrees * f) * kDeg2Rad;
        out.push_back({radius * k * vt::Cos(phi), radius * k * vt::Sin(phi)});
    };
    const float n = float(samples);
    push(0.f, reach(sample(0)));
    for (int i = 0; i < samples; ++i) {
        const float d = sample(i);
        // Each sample sits in the middle of its slot. Depths {0.45, -1} over 90 degrees give reach
        // 0.5 at 45, 22.5 and 0 degrees, then 1 at 0, -22.5 and -45: six points with a radial step
        // at 0.
        push((float(i) + 0.5f) / n, reach(d));
        if (i + 1 == samples) break;
        const float next = sample(i + 1);
        if (d < 0.f || next < 0.f) {
            // One of the two sees nothing: the nearer sample rules each half.
            push(float(i + 1) / n, reach(d));
            push(float(i + 1) / n, reach(next));
        }
    }
    push(1.f, reach(sample(samples - 1)));
}

namespace {
// Whether every point strictly between a and b lies within tol of segment ab.
bool RunIsStraight(const std::vector<FanPoint>& p, size_t a, size_t b, float tol) {
    const float dx = p[b].x - p[a].x, dz = p[b].z - p[a].z;
    const float len2 = dx * dx + dz * dz;
    for (size_t k = a + 1; k < b; ++k) {
        const float px = p[k].x - p[a].x, pz = p[k].z - p[a].z;
        // Clamping t measures the distance to the segment, not to its endless line, so a run that
        // doubles back past an end is not called straight. If a and b coincide, the distance is
        // taken from a.
        const float t = len2 > 0.f ? std::clamp((px * dx + pz * dz) / len2, 0.f, 1.f) : 0.f;
        const float ex = px - t * dx, ez = pz - t * dz;
        if (ex * ex + ez * ez > tol * tol) return false;
    }
    return true;
}
}  // namespace

void SimplifyFanOutline(std::vector<FanPoint>& points, float tolerance) {
    if (points.size() < 3) return;
    // Greedy: from each point kept, reach as far as the run stays straight.
    // A run is capped so a long rim costs a bounded number of checks.
    constexpr size_t kMaxRun = 48;
    // kept never passes anchor, so writing in place cannot overwrite a point still to be read.
    size_t kept = 0, anchor = 0;
    std::vector<FanPoint>& p = points;
    while (anchor + 1 < p.size()) {
        size_t end = anchor + 1;
        while (end + 1 < p.size() && end + 1 - anchor <= kMaxRun && RunIsStraight(p, anchor, end + 1, tolerance))
            ++end;
        // With tolerance 0.1, (0,0), (1,0), (2,0), (2,1) becomes (0,0), (2,0), (2,1): reaching for
        // the last point would leave (1,0) about 0.45 off the line.
        p[kept++] = p[anchor];
        anchor = end;
    }
    // The loop ends with anchor on the last point without storing it, so it is added here.
    p[kept++] = p.back();
    p.resize(kept);
}

}  // namespace vt
