// Textures, meshes built from primitives, and materials.
#include <algorithm>
#include <cmath>

#include "engine/render/render.h"
#include "engine/core/portable_math.h"

namespace vt {

// ---------------------------------------------------------------- Texture

Texture::Texture(int width, int height) { Resize(width, height); }

// Negative sizes become 0, which leaves an empty pixel buffer. Old contents are never kept: each
// call clears all four bytes of every pixel to 0 and raises version_, even when the size stays the
// same.
void Texture::Resize(int width, int height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    // Widening width_ first makes the whole product size_t, so a large texture does not overflow
    // int.
    pixels_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
    ++version_;
}

void Texture::Fill(const Color& c) {
    // Clamping comes before scaling because a value outside 0..255 would wrap in the byte cast.
    // Rounding takes 0.5 to 127.5 and then to 128.
    auto to8 = [](float v) { return static_cast<uint8_t>(std::lround(glm::clamp(v, 0.f, 1.f) * 255.f)); };
    const uint8_t px[4] = {to8(c.r), to8(c.g), to8(c.b), to8(c.a)};
    for (size_t i = 0; i + 3 < pixels_.size(); i += 4) std::copy(px, px + 4, pixels_.begin() + i);
    ++version_;
}

// ------------------------------------------------------------------- Mesh

void Mesh::MarkChanged() {
    ++version_;
    // The coarser twin was built for the old geometry, so it is dropped here. A builder therefore
    // has to attach its twin after this call, not before.
    coarser.reset();
    coarserError = 0.f;
    if (vertices.empty()) {
        boundsMin_ = boundsMax_ = Vec3(0);
        return;
    }
    // Starting from a real vertex, not from zero, keeps the origin out of the bounds of a mesh
    // that lies away from it.
    boundsMin_ = boundsMax_ = vertices[0].position;
    for (const Vertex& v : vertices) {
        boundsMin_ = glm::min(boundsMin_, v.position);
        boundsMax_ = glm::max(boundsMax_, v.position);
    }
}

namespace {

constexpr float kPi = 3.14159265358979f;

// Builders emit triangles in whatever order is convenient; this makes every
// triangle's winding agree with its normals, so front faces are consistent.
void FixWinding(Mesh& m) {
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const Vertex& a = m.vertices[m.indices[t]];
        const Vertex& b = m.vertices[m.indices[t + 1]];
        const Vertex& c = m.vertices[m.indices[t + 2]];
        // The cross product points to the side from which a, b, c run counter-clockwise. If it
        // opposes the summed vertex normals, swapping two indices flips the triangle. A triangle
        // without area gives 0 and is left alone.
        const Vec3 n = glm::cross(b.position - a.position, c.position - a.position);
        if (glm::dot(n, a.normal + b.normal + c.normal) < 0.f) std::swap(m.indices[t + 1], m.indices[t + 2]);
    }
}

// How far a circle's n-sided inscribed polygon falls inside it at most, as
// a share of the radius.
float Sag(int n) { return 1.f - vt::Cos(kPi / static_cast<float>(n)); }

// Gives a round primitive its coarser twin; error is how far the twin
// strays from the true surface (the finer mesh is nearer still).
void WithTwin(Mesh& m, std::shared_ptr<Mesh> twin, float error) {
    m.coarser = std::move(twin);
    m.coarserError = error;
}

// Works on the shared mesh in place, so callers may ignore the returned pointer and go on using
// their own.
std::shared_ptr<Mesh> Finish(std::shared_ptr<Mesh> m) {
    FixWinding(*m);
    m->MarkChanged();
    return m;
}

uint32_t Add(Mesh& m, const Vec3& p, const Vec3& n, const Vec2& uv) {
    m.vertices.push_back({p, n, uv});
    return static_cast<uint32_t>(m.vertices.size() - 1);
}

void Tri(Mesh& m, uint32_t a, uint32_t b, uint32_t c) {
    m.indices.push_back(a);
    m.indices.push_back(b);
    m.indices.push_back(c);
}

// Rows of a surface of revolution around Y: each row is a ring of
// (segments + 1) vertices (the seam is duplicated for the uvs).
void RevolveRows(Mesh& m, const std::vector<Vec2>& profileRadiusY, const std::vector<Vec2>& profileNormal,
                 int segments) {
    // Vertices already in the mesh shift the new indices, so several surfaces can be built into
    // one mesh.
    const uint32_t base = static_cast<uint32_t>(m.vertices.size());
    const int rows = static_cast<int>(profileRadiusY.size());
    for (int r = 0; r < rows; ++r) {
        for (int s = 0; s <= segments; ++s) {
            const float th = 2.f * kPi * s / segments;
            const float c = vt::Cos(th), sn = vt::Sin(th);
            const Vec2 pr = profileRadiusY[r], nr = profileNormal[r];
            Add(m, Vec3(pr.x * c, pr.y, pr.x * sn), glm::normalize(Vec3(nr.x * c, nr.y, nr.x * sn)),
                Vec2(float(s) / segments, rows > 1 ? 1.f - float(r) / (rows - 1) : 0.f));
        }
    }
    for (int r = 0; r + 1 < rows; ++r)
        for (int s = 0; s < segments; ++s) {
            // a and b are neighbours on row r, c and d the ones below them on the next row. With 8
            // segments a row holds 9 vertices, so a = base + 0 gives b = base + 1, c = base + 9
            // and d = base + 10.
            const uint32_t a = base + r * (segments + 1) + s, b = a + 1;
            const uint32_t c = a + (segments + 1), d = c + 1;
            // A row of zero radius is a single point, so the triangle with two corners on it would
            // have no area and is skipped. The tolerance covers a sine at a pole that does not
            // come out as exactly 0.
            if (profileRadiusY[r].x > 1e-6f) Tri(m, a, b, c);
            if (profileRadiusY[r + 1].x > 1e-6f) Tri(m, b, d, c);
        }
}

void Disc(Mesh& m, float radius, float y, const Vec3& normal, int segments) {
    const uint32_t centre = Add(m, Vec3(0, y, 0), normal, Vec2(0.5f));
    for (int s = 0; s <= segments; ++s) {
        const float th = 2.f * kPi * s / segments;
        Add(m, Vec3(radius * vt::Cos(th), y, radius * vt::Sin(th)), normal,
            Vec2(0.5f + 0.5f * vt::Cos(th), 0.5f + 0.5f * vt::Sin(th)));
    }
    // The rim starts at centre + 1 and has segments + 1 vertices, so the last triangle ends on the
    // duplicated seam vertex without wrapping round.
    for (int s = 0; s < segments; ++s) Tri(m, centre, centre + 1 + s, centre + 2 + s);
}

}  // namespace

std::shared_ptr<Mesh> Mesh::Box(const Vec3& size) {
    auto m = std::make_shared<Mesh>();
    const Vec3 h = size * 0.5f;
    // (normal, u, v) with cross(u, v) = normal.
    const Vec3 faces[6][3] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    };
    // Each face gets four vertices of its own, 24 in all, because corners shared between faces
    // could not keep flat normals. For size (2, 4, 6), h is (1, 2, 3), and the first corner of the
    // +x face is (1, -1, -1) * h = (1, -2, -3).
    for (auto& f : faces) {
        const Vec3 n = f[0], u = f[1], v = f[2];
        const uint32_t b = static_cast<uint32_t>(m->vertices.size());
        const Vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const Vec2& c : corners)
            Add(*m, (n + u * c.x + v * c.y) * h, n, Vec2(c.x * 0.5f + 0.5f, c.y * 0.5f + 0.5f));
        Tri(*m, b, b + 1, b + 2);
        Tri(*m, b, b + 2, b + 3);
    }
    return Finish(m);
}

std::shared_ptr<Mesh> Mesh::Sphere(float radius, int segments, int rings) {
    segments = std::max(3, segments);
    rings = std::max(2, rings);
    auto m = std::make_shared<Mesh>();
    std::vector<Vec2> prof, norm;
    for (int r = 0; r <= rings; ++r) {
        // phi runs from the top pole at 0 to the bottom pole at pi, so the profile goes downwards
        // and the unit normal doubles as the position direction.
        const float phi = kPi * r / rings;
        const Vec2 n(vt::Sin(phi), vt::Cos(phi));
        prof.push_back(n * radius);
        norm.push_back(n);
    }
    RevolveRows(*m, prof, norm, segments);
    Finish(m);
    // The twin is asked for with exactly kLodSegments, so it fails this test and gets no twin
    // itself. That needs kLodSegments to be at least 3, or the clamp above would raise it and the
    // recursion would not end.
    if (segments > kLodSegments) {
        const int twinRings = std::max(4, rings / 2);
        // Rings span only half a circle, so twinRings of them match a polygon with twice as many
        // sides. The larger of the two sags bounds the error.
        WithTwin(*m, Sphere(radius, kLodSegments, twinRings),
                 radius * std::max(Sag(kLodSegments), Sag(2 * twinRings)));
    }
    return m;
}

std::shared_ptr<Mesh> Mesh::Capsule(float radius, float height, int segments) {
    segments = std::max(3, segments);
    // height includes both caps, so it cannot be less than the diameter. Radius 0.5 and height 2
    // put the cap centres at y = 0.5 and -0.5.
    height = std::max(height, 2.f * radius);
    const float c = height * 0.5f - radius;  // centre of each cap
    const int capRings = std::max(2, segments / 4);
    auto m = std::make_shared<Mesh>();
    std::vector<Vec2> prof, norm;
    for (int r = 0; r <= capRings; ++r) {
        const float phi = 0.5f * kPi * r / capRings;
        const Vec2 n(vt::Sin(phi), vt::Cos(phi));
        prof.push_back(Vec2(n.x * radius, n.y * radius + c));
        norm.push_back(n);
    }
    // The equator row appears a second time here, lowered to -c. The band between the two equator
    // rows forms the straight wall.
    for (int r = 0; r <= capRings; ++r) {
        const float phi = 0.5f * kPi + 0.5f * kPi * r / capRings;
        const Vec2 n(vt::Sin(phi), vt::Cos(phi));
        prof.push_back(Vec2(n.x * radius, n.y * radius - c));
        norm.push_back(n);
    }
    RevolveRows(*m, prof, norm, segments);
    Finish(m);
    if (segments > kLodSegments) WithTwin(*m, Capsule(radius, height, kLodSegments), radius * Sag(kLodSegments));
    return m;
}

std::shared_ptr<Mesh> Mesh::Cylinder(float radius, float height, int segments) {
    segments = std::max(3, segments);
    auto m = std::make_shared<Mesh>();
    const float h = height * 0.5f;
    // The wall and the discs do not share rim vertices, so the normals change abruptly and the
    // edge stays sharp.
    RevolveRows(*m, {Vec2(radius, h), Vec2(radius, -h)}, {Vec2(1, 0), Vec2(1, 0)}, segments);
    Disc(*m, radius, h, Vec3(0, 1, 0), segments);
    Disc(*m, radius, -h, Vec3(0, -1, 0), segments);
    Finish(m);
    if (segments > kLodSegments) WithTwin(*m, Cylinder(radius, height, kLodSegments), radius * Sag(kLodSegments));
    return m;
}

std::shared_ptr<Mesh> Mesh::Cone(float radius, float height, int segments) {
    segments = std::max(3, segments);
    auto m = std::make_shared<Mesh>();
    const float h = height * 0.5f;
    // The side runs along (radius, -height), and (height, radius) is perpendicular to it. Radius 3
    // and height 4 give (0.8, 0.6).
    const Vec2 n = glm::normalize(Vec2(height, radius));  // side normal in (r, y)
    // The apex row is a ring of zero radius so each side triangle gets its
    // own apex normal.
    RevolveRows(*m, {Vec2(0, h), Vec2(radius, -h)}, {n, n}, segments);
    Disc(*m, radius, -h, Vec3(0, -1, 0), segments);
    Finish(m);
    if (segments > kLodSegments) WithTwin(*m, Cone(radius, height, kLodSegments), radius * Sag(kLodSegments));
    return m;
}

// Copies the parts into one mesh and skips null ones. Twins of the parts are not carried over, and
// with no parts the result is an empty mesh.
std::shared_ptr<Mesh> Mesh::Merged(const std::vector<Placed>& parts) {
    auto m = std::make_shared<Mesh>();
    for (const Placed& p : parts) {
        if (!p.mesh) continue;
        // The inverse transpose keeps normals perpendicular to their surface under uneven scaling,
        // which the plain matrix would not. It needs a placement that can be inverted.
        const glm::mat3 turn = glm::transpose(glm::inverse(glm::mat3(p.place)));
        const auto base = static_cast<uint32_t>(m->vertices.size());
        for (const Vertex& v : p.mesh->vertices) {
            Vec3 n = turn * v.normal;
            const float len = glm::length(n);
            if (len > 1e-8f) n /= len;
            Add(*m, Vec3(p.place * Vec4(v.position, 1.f)), n, v.uv);
        }
        // Indices count from the part's own first vertex, so they move up by base. A mirrored
        // placement reverses the winding, which Finish then puts right.
        for (uint32_t i : p.mesh->indices) m->indices.push_back(base + i);
    }
    return Finish(m);
}

std::shared_ptr<Mesh> Mesh::Quad(const Vec2& size) {
    auto m = std::make_shared<Mesh>();
    const Vec2 h = size * 0.5f;
    const Vec3 n(0, 0, -1);
    Add(*m, Vec3(-h.x, -h.y, 0), n, Vec2(0, 0));
    Add(*m, Vec3(h.x, -h.y, 0), n, Vec2(1, 0));
    Add(*m, Vec3(h.x, h.y, 0), n, Vec2(1, 1));
    Add(*m, Vec3(-h.x, h.y, 0), n, Vec2(0, 1));
    // These corners run counter-clockwise seen from +z, against the normal, so for a positive size
    // FixWinding turns the triangle into 0, 2, 1.
    Tri(*m, 0, 1, 2);
    Tri(*m, 0, 2, 3);
    return Finish(m);
}

std::shared_ptr<Mesh> Mesh::Plane(const Vec2& size) {
    auto m = std::make_shared<Mesh>();
    const Vec2 h = size * 0.5f;
    const Vec3 n(0, 1, 0);
    Add(*m, Vec3(-h.x, 0, -h.y), n, Vec2(0, 0));
    Add(*m, Vec3(h.x, 0, -h.y), n, Vec2(1, 0));
    Add(*m, Vec3(h.x, 0, h.y), n, Vec2(1, 1));
    Add(*m, Vec3(-h.x, 0, h.y), n, Vec2(0, 1));
    Tri(*m, 0, 1, 2);
    Tri(*m, 0, 2, 3);
    return Finish(m);
}

std::shared_ptr<Mesh> Mesh::ConeFan(float angleDegrees, float radius, int segments) {
    segments = std::max(1, segments);
    // The clamped angle is also what fanAngle stores, so it can differ from the argument.
    angleDegrees = glm::clamp(angleDegrees, 0.1f, 359.f);
    auto m = std::make_shared<Mesh>();
    const Vec3 n(0, 1, 0);
    const uint32_t apex = Add(*m, Vec3(0), n, Vec2(0.5f, 0.f));
    for (int k = 0; k <= segments; ++k) {
        const float f = float(k) / segments;  // sample fraction, 0 at the first edge
        // The fan is centred on +x and sweeps from the positive half angle to the negative one.
        // For 90 degrees and 2 segments the samples lie at 45, 0 and -45.
        const float phi = (0.5f * angleDegrees - angleDegrees * f) * kDeg2Rad;
        Add(*m, Vec3(radius * vt::Cos(phi), 0, radius * vt::Sin(phi)), n, Vec2(f, 1.f));
    }
    for (int k = 0; k < segments; ++k) Tri(*m, apex, apex + 1 + k, apex + 2 + k);
    m->fanAngle = angleDegrees;
    m->fanRadius = radius;
    return Finish(m);
}

// --------------------------------------------------------------- Material

Material::Material(const Color& color, std::string shader) : color_(color), shader_(std::move(shader)) {}

bool Material::isTransparent() const {
    if (shader_ == kShaderTransparent || shader_ == kShaderUnlitTransparent || shader_ == kShaderSightCone)
        return true;
    // Alpha decides only for the diffuse shader; shaders not named here count as opaque whatever
    // their alpha.
    if (shader_ == kShaderDiffuse) return color_.a < 0.999f;
    return false;
}

// Replaces the value in place if the name exists, so each name occurs once in floats_.
void Material::SetFloat(std::string_view name, float v) {
    for (auto& p : floats_)
        if (p.name == name) {
            p.value = v;
            return;
        }
    floats_.push_back({std::string(name), v});
}

// A stored 0 is returned as it is; fallback is used only when the name is absent.
float Material::GetFloat(std::string_view name, float fallback) const {
    for (auto& p : floats_)
        if (p.name == name) return p.value;
    return fallback;
}

// Floats and arrays are separate lists, so one name may be present in both.
bool Material::HasProperty(std::string_view name) const {
    for (auto& p : floats_)
        if (p.name == name) return true;
    for (auto& p : arrays_)
        if (p.name == name) return true;
    return false;
}

// values must not be a view of the array being replaced, such as GetFloatArray returns for the
// same name.
void Material::SetFloatArray(std::string_view name, std::span<const float> values) {
    for (auto& p : arrays_)
        if (p.name == name) {
            // assign() reuses the storage when the size is unchanged.
            p.values.assign(values.begin(), values.end());
            return;
        }
    arrays_.push_back({std::string(name), std::vector<float>(values.begin(), values.end())});
}

// The span points into the material's own storage, so setting that array again can leave it
// dangling. A missing name and a stored empty array both give an empty span.
std::span<const float> Material::GetFloatArray(std::string_view name) const {
    for (auto& p : arrays_)
        if (p.name == name) return std::span<const float>(p.values.data(), p.values.size());
    return {};
}

}  // namespace vt
