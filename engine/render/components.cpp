// Cameras, mesh renderers and particle systems.
#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/render.h"
#include "engine/core/portable_math.h"

namespace vt {

// ----------------------------------------------------------------- Camera

Camera* Camera::Main(Engine& engine) {
    // One pass finds both candidates. The first enabled camera that matches by tag or name wins
    // whatever its depth; otherwise the lowest depth does, and the strict < keeps the earlier
    // object on a tie. Null when no active object has an enabled camera.
    Camera* tagged = nullptr;
    Camera* lowest = nullptr;
    for (auto& o : engine.objects()) {
        if (o->destroyRequested() || !o->activeInHierarchy()) continue;
        for (auto& c : o->components()) {
            auto* cam = dynamic_cast<Camera*>(c.get());
            if (!cam || !cam->enabled()) continue;
            if (!tagged && (o->CompareTag("MainCamera") || o->name() == "Main Camera")) tagged = cam;
            if (!lowest || cam->depth < lowest->depth) lowest = cam;
        }
    }
    return tagged ? tagged : lowest;
}

float Camera::aspect() const {
    if (auto* r = engine().GetModule<Renderer>())
        if (r->height() > 0) return float(r->width()) / float(r->height());
    return 16.f / 9.f;
}

// Built from position and rotation only, so the object's scale never stretches view space and view
// z stays in world units.
Mat4 Camera::worldToCameraMatrix() const {
    const Mat4 camToWorld = glm::translate(Mat4(1.f), transform().position()) * glm::mat4_cast(transform().rotation());
    return glm::inverse(camToWorld);
}

Mat4 Camera::projectionMatrix(float aspect) const {
    // View space looks along +Z with +X right: a left-handed projection keeps
    // +X on the right of the screen where a right-handed one would mirror it.
    const float fov = glm::clamp(fieldOfView, 0.01f, 179.f) * kDeg2Rad;
    // The clamps keep f above n, so the divisions by f - n below never meet zero, even when both
    // planes are set to 0.
    const float n = std::max(1e-4f, nearClipPlane);
    const float f = std::max(n * 1.001f, farClipPlane);
    // glm::perspectiveLH_NO's matrix, with the tangent every build shares:
    // screen points and rays feed play (labels, taps), not only drawing.
    const float a = aspect > 0 ? aspect : 16.f / 9.f;
    const float t = Tan(fov * 0.5f);
    Mat4 m(0.f);
    m[0][0] = 1.f / (a * t);
    m[1][1] = 1.f / t;
    // Depth maps near to -1 and far to 1: with n = 1, f = 3 these terms are 2 and -3, so z = 1
    // gives (2 - 3) / 1 = -1 and z = 3 gives (6 - 3) / 3 = 1. The 1 in m[2][3] copies view z into
    // clip.w for that divide.
    m[2][2] = (f + n) / (f - n);
    m[2][3] = 1.f;
    m[3][2] = -(2.f * f * n) / (f - n);
    return m;
}

Camera::ScreenMapping Camera::screenMapping() const {
    float w = 1280, h = 720;
    if (auto* r = engine().GetModule<Renderer>()) w = float(r->width()), h = float(r->height());
    return ScreenMapping{worldToCameraMatrix(), projectionMatrix(w / h), w, h};
}

// Returns pixels with y growing upward from the bottom edge, and view-space depth in z rather than
// NDC depth. A negative z means the point is behind the camera, where x and y come out mirrored.
Vec3 Camera::ScreenMapping::operator()(const Vec3& world) const {
    const Vec4 v = view * Vec4(world, 1.f);
    const Vec4 clip = projection * v;
    // A point level with the camera has no projection; this avoids dividing by zero.
    if (std::fabs(clip.w) < 1e-9f) return Vec3(0, 0, v.z);
    const Vec3 ndc = Vec3(clip) / clip.w;
    return Vec3((ndc.x * 0.5f + 0.5f) * width, (ndc.y * 0.5f + 0.5f) * height, v.z);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const { return screenMapping()(world); }

// Undoes the projection for one pixel. At 1280x720 with a 60 degree field, pixel (1280, 360) gives
// nx = 1, ny = 0, t = 0.577, so the view direction is (1.026, 0, 1) before normalizing. The result
// is a unit vector in world space; origin may be null.
Vec3 Camera::ScreenPointToRay(const Vec2& screen, Vec3* origin) const {
    float w = 1280, h = 720;
    if (auto* r = engine().GetModule<Renderer>()) w = float(r->width()), h = float(r->height());
    const float t = vt::Tan(0.5f * glm::clamp(fieldOfView, 0.01f, 179.f) * kDeg2Rad);
    const float nx = screen.x / w * 2.f - 1.f, ny = screen.y / h * 2.f - 1.f;
    const Vec3 dirView = glm::normalize(Vec3(nx * t * (w / h), ny * t, 1.f));
    if (origin) *origin = transform().position();
    return transform().rotation() * dirView;
}

// ----------------------------------------------------------- MeshRenderer

MeshRenderer::MeshRenderer(MeshHandle m, MaterialHandle mat) : mesh(std::move(m)), material_(std::move(mat)) {}

// Copies on first access, so edits through the pointer don't reach other renderers sharing the
// handle. Later calls return the same copy.
Material* MeshRenderer::material() {
    if (!ownsCopy_) {
        material_ = material_ ? std::make_shared<Material>(*material_) : std::make_shared<Material>();
        ownsCopy_ = true;
    }
    return material_.get();
}

void MeshRenderer::SetMaterial(const Material& m) {
    material_ = std::make_shared<Material>(m);
    ownsCopy_ = true;
}

// --------------------------------------------------------- ParticleSystem

namespace {
// xorshift32 in 0..1: particles keep their own generator so drawing effects
// never shifts the game's seeded random sequence.
float Next01(uint32_t& s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    // The top 24 bits fit a float exactly, so the result stays below 1.
    return float(s >> 8) * (1.f / 16777216.f);
}
}  // namespace

void ParticleSystem::Awake() {
    particles_.resize(std::max(1, maxParticles));
    // Mixing in the address gives systems different sequences. Zero must be avoided because
    // xorshift never leaves it.
    rng_ ^= static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this) >> 4) * 2654435761u;
    if (rng_ == 0) rng_ = 1;
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) Play();
}

void ParticleSystem::Update() {
    const Time& t = engine().time();
    Simulate(useUnscaledTime ? t.unscaledDeltaTime() : t.deltaTime());
}

// Restarts the clock and fires the burst, but leaves particles already alive in place.
void ParticleSystem::Play() {
    playing_ = true;
    playTime_ = 0.f;
    emitCarry_ = 0.f;
    Emit(burstCount);
}

// Without clear, live particles keep moving and aging out, since Simulate handles them before it
// checks playing_.
void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    if (clear) Clear();
}

void ParticleSystem::Clear() { alive_ = 0; }

void ParticleSystem::Spawn(const Vec3& pos, const Vec3& vel, float yaw) {
    // maxParticles may change after Awake, so the pool is refitted here. Live particles fill slots
    // 0 to alive_ - 1; shrinking drops those past the new cap.
    const int cap = std::max(1, maxParticles);
    if (static_cast<int>(particles_.size()) != cap) particles_.resize(cap);
    if (alive_ > cap) alive_ = cap;
    if (alive_ == cap) return;  // full: drop rather than grow
    Particle& p = particles_[alive_++];
    p.position = pos;
    p.velocity = vel;
    p.age = 0.f;
    p.lifetime = std::max(0.01f, startLifetime);
    p.yaw = yaw;
    p.seed = Next01(rng_);
}

void ParticleSystem::Emit(int count) {
    if (count <= 0) return;
    const Vec3 origin = transform().position();
    const Quat rot = transform().rotation();
    for (int i = 0; i < count; ++i) {
        Vec3 dir;
        switch (shape) {
            case ParticleShape::Point:
                dir = Vec3(0, 1, 0);
                break;
            case ParticleShape::Cone: {
                // The square root offsets crowding at the axis: a draw of 0.25 gives half of
                // coneAngle, not a quarter.
                const float ang = coneAngle * kDeg2Rad * std::sqrt(Next01(rng_));
                const float az = 6.2831853f * Next01(rng_);
                dir = Vec3(vt::Sin(ang) * vt::Cos(az), vt::Cos(ang), vt::Sin(ang) * vt::Sin(az));
                break;
            }
            case ParticleShape::Sphere:
            case ParticleShape::Hemisphere: {
                // Uniform z with a uniform azimuth covers the sphere evenly; uniform angles would
                // bunch at the poles.
                const float z = Next01(rng_) * 2.f - 1.f;
                const float az = 6.2831853f * Next01(rng_);
                const float r = std::sqrt(std::max(0.f, 1.f - z * z));
                dir = Vec3(r * vt::Cos(az), z, r * vt::Sin(az));
                if (shape == ParticleShape::Hemisphere) dir.y = std::fabs(dir.y);
                break;
            }
        }
        dir = rot * dir;
        // Jitter only slows: startSpeed 4 with speedJitter 0.5 gives speeds from 2 to 4.
        const float speed = startSpeed * (1.f - speedJitter * Next01(rng_));
        Spawn(origin + dir * (shapeRadius * Next01(rng_)), dir * speed, 0.f);
    }
}

void ParticleSystem::EmitAt(const Vec3& worldPosition, float yawDegrees) {
    Spawn(worldPosition, Vec3(0), yawDegrees);
}

void ParticleSystem::Simulate(float dt) {
    if (dt < 0.f) dt = 0.f;
    // Age and move; dead particles are replaced by the last live one.
    for (int i = 0; i < alive_;) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // i stays put so the particle moved into this slot is aged in this same step.
            p = particles_[--alive_];
            continue;
        }
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
        ++i;
    }
    if (!playing_) return;
    playTime_ += dt;
    if (rateOverTime > 0.f) {
        // The fraction carries over so low rates survive short frames: rate 10 at dt 0.25 makes
        // 2.5, emits 2 and keeps 0.5, then emits 3 next step.
        emitCarry_ += rateOverTime * dt;
        const int n = static_cast<int>(emitCarry_);
        emitCarry_ -= float(n);
        Emit(n);
    }
    if (playTime_ >= duration) {
        if (loop && duration > 0.f) {
            // Keeps the overshoot so loops don't drift. A step spanning several durations still
            // fires one burst: at duration 2, a playTime_ of 5 becomes 1.
            playTime_ = std::fmod(playTime_, duration);
            Emit(burstCount);
        } else {
            playing_ = false;
        }
    }
}

}  // namespace vt
