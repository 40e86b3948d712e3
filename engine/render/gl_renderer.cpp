// The OpenGL 3.3 core backend: meshes, lit and unlit materials, the sight
// fan, blob shadows, particles and world-space text. The UI pass is in
// gl_ui.cpp.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <unordered_map>

#include "engine/render/gl_api.h"
#include "engine/render/gl_internal.h"
#include "engine/render/window.h"

#if defined(VT_HAVE_TEXT)
#include "engine/text/text.h"
#endif

namespace vt {

namespace {

// Lighting is worked out per vertex: every surface in the game is either
// flat (boxes, walls, the floor: one normal per face, so the same colour
// either way) or small and round (heads, hands, coins), where the wrapped
// diffuse term is smooth enough that interpolating it cannot be told apart.
// A pixel then costs one multiply instead of a normalise and a dot product.
const char* kLitVs = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
uniform mat4 u_model;
uniform mat3 u_normalMat;
uniform mat4 u_viewProj;
uniform vec4 u_color;
uniform int u_lit;
uniform int u_opaque;
uniform vec3 u_lightDir;     // towards the light
uniform vec3 u_lightColor;   // times intensity
uniform vec3 u_ambient;
out vec4 v_shade;  // the material's colour, lit; alpha 1 when opaque
out vec2 v_uv;
out vec3 v_local;
void main() {
    vec4 w = u_model * vec4(a_pos, 1.0);
    v_local = a_pos;
    v_uv = a_uv;
    // Lit meshes are drawn with back faces culled, so the normal given is
    // the side seen.
    vec3 shade = vec3(1.0);
    if (u_lit != 0) {
        vec3 n = normalize(u_normalMat * a_normal);
        // Wrapped diffuse: soft, toy-like shading with no pitch-black side.
        float wrap = clamp((dot(n, u_lightDir) + 0.4) / 1.4, 0.0, 1.0);
        // Sky from above, a little bounce from the floor.
        vec3 amb = u_ambient * (0.85 + 0.15 * n.y);
        shade = amb + u_lightColor * wrap * 0.62;
    }
    // One colour per draw: scaling the corners' shade by it is scaling
    // every pixel's. It is applied here so that no fragment uniform changes
    // from one draw to the next: a software rasteriser keeps a whole copy of
    // its fragment state (some 30 KiB) for every change within a frame.
    v_shade = vec4(u_color.rgb * shade, u_opaque != 0 ? 1.0 : u_color.a);
    gl_Position = u_viewProj * w;
}
)";

const char* kLitFs = R"(#version 330 core
in vec4 v_shade;
in vec2 v_uv;
uniform int u_useTex;
uniform int u_opaque;
uniform sampler2D u_tex;
out vec4 o_color;
void main() {
    vec4 base = u_useTex != 0 ? texture(u_tex, v_uv) : vec4(1.0);
    o_color = vec4(min(base.rgb * v_shade.rgb, vec3(1.0)), u_opaque != 0 ? 1.0 : base.a * v_shade.a);
}
)";

// Everything untextured, opaque or blended (most of the screen): this twin
// of kLitFs skips the texture per pixel. The textured one is linked only
// for what the quad program cannot draw.
const char* kPlainFs = R"(#version 330 core
in vec4 v_shade;
out vec4 o_color;
void main() {
    o_color = vec4(min(v_shade.rgb, vec3(1.0)), v_shade.a);
}
)";

// Tinted, textured quads: labels, blob shadows, particles, the sight fan,
// the UI's texts and pictures. Every quad (and the fan) is one colour: flat,
// so a software rasteriser does not interpolate it per pixel.
const char* kQuadVs = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_viewProj;
out vec2 v_uv;
flat out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = u_viewProj * vec4(a_pos, 1.0);
}
)";

const char* kQuadFs = R"(#version 330 core
in vec2 v_uv;
flat in vec4 v_color;
uniform sampler2D u_tex;
out vec4 o_color;
void main() {
    o_color = v_color * texture(u_tex, v_uv);
    if (o_color.a <= 0.002) discard;
}
)";

#if defined(__EMSCRIPTEN__)
// WebGL 2 takes GLSL ES 3.00: the same sources under that header.
std::string ForWebGl(const char* src) {
    static constexpr std::string_view kDesktop = "#version 330 core";
    std::string_view body(src);
    if (body.substr(0, kDesktop.size()) == kDesktop) body.remove_prefix(kDesktop.size());
    return "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;" + std::string(body);
}
#endif

GLuint Compile(GLenum type, const char* src) {
    GLuint s = glCreateShader(type);
#if defined(__EMSCRIPTEN__)
    const std::string es = ForWebGl(src);
    src = es.c_str();
#endif
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        glDeleteShader(s);
        throw std::runtime_error(std::string("shader compile failed: ") + log);
    }
    return s;
}

}  // namespace

GLuint GlLinkProgram(const char* vs, const char* fs) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs), f = Compile(GL_FRAGMENT_SHADER, fs);
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Detached and deleted, the shaders' compiled forms are freed at once;
    // the linked program is all that draws.
    glDetachShader(p, v);
    glDetachShader(p, f);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        glDeleteProgram(p);
        throw std::runtime_error(std::string("shader link failed: ") + log);
    }
    return p;
}

void GlQuadProgram::Use(const Mat4& viewProj) {
    if (!program) {
        program = GlLinkProgram(kQuadVs, kQuadFs);
        viewProjAt = glGetUniformLocation(program, "u_viewProj");
        glUseProgram(program);
        glUniform1i(glGetUniformLocation(program, "u_tex"), 0);
    }
    glUseProgram(program);
    glUniformMatrix4fv(viewProjAt, 1, GL_FALSE, &viewProj[0][0]);
}

void GlQuadProgram::Release() {
    if (program) glDeleteProgram(program);
    program = 0;
}

GLuint GlTextureCache::Get(const Texture& t, uint64_t frame) {
    auto& e = byTexture[&t];
    if (!e.tex || e.version != t.version() || e.w != t.width() || e.h != t.height()) {
        if (!e.tex) glGenTextures(1, &e.tex);
        glBindTexture(GL_TEXTURE_2D, e.tex);
        Upload(t.width(), t.height(), t.pixels().data(), t.smooth);
        e.version = t.version();
        e.w = t.width();
        e.h = t.height();
    }
    e.lastUsed = frame;
    return e.tex;
}

GLuint GlTextureCache::GetById(uint64_t id, int w, int h, const uint8_t* rgba, uint64_t frame) {
    auto& e = byId[id];
    if (!e.tex) {
        glGenTextures(1, &e.tex);
        glBindTexture(GL_TEXTURE_2D, e.tex);
        Upload(w, h, rgba, true);
        e.w = w;
        e.h = h;
    }
    e.lastUsed = frame;
    return e.tex;
}

void GlTextureCache::Upload(int w, int h, const uint8_t* rgba, bool smooth) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, std::max(1, w), std::max(1, h), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 w > 0 && h > 0 ? rgba : nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

namespace {
// Deletes the GPU copies in one of the cache's maps not used for maxAge frames.
template <class Map>
void EvictOlder(Map& map, uint64_t frame, uint64_t maxAge) {
    for (auto it = map.begin(); it != map.end();)
        if (frame - it->second.lastUsed > maxAge) {
            glDeleteTextures(1, &it->second.tex);
            it = map.erase(it);
        } else {
            ++it;
        }
}
}  // namespace

void GlTextureCache::Evict(uint64_t frame, uint64_t maxAge) {
    EvictOlder(byTexture, frame, maxAge);
    EvictOlder(byId, frame, maxAge);
}

void GlTextureCache::EvictTexts(uint64_t frame, uint64_t maxAge) { EvictOlder(byId, frame, maxAge); }

void GlTextureCache::Release() {
    for (auto& [k, e] : byTexture) glDeleteTextures(1, &e.tex);
    for (auto& [k, e] : byId) glDeleteTextures(1, &e.tex);
    byTexture.clear();
    byId.clear();
}

// ------------------------------------------------------------- GL state

struct GpuMesh {
    std::weak_ptr<Mesh> owner;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    uint64_t version = 0;
    uint64_t lastUsed = 0;
};

struct SpriteVertex {
    Vec3 pos;
    Vec2 uv;
    Vec4 color;
};

struct GLRenderer::Impl {
    // kLitFs and its plain twin (kPlainFs) share the vertex stage and the
    // uniform names; a missing one reads -1 and is ignored by GL.
    struct LitProgram {
        GLuint program = 0;
        GLint model, normalMat, viewProj, color, lit, useTex, opaque, tex, lightDir, lightColor, ambient;
    };
    LitProgram lit{}, plain{};
    GlQuadProgram quad;
    // Pictures the quad program draws with: soft discs by softness, and the
    // fan's ramp.
    std::vector<std::pair<float, GLuint>> discs;
    GLuint fanRamp = 0;
    std::vector<FanPoint> fanOutline;
    Mat4 viewProj{1.f};  // the camera being drawn
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    GlTextureCache textures;
    GLuint spriteVao = 0, spriteVbo = 0;
    std::vector<SpriteVertex> sprites;
    GLuint fbo = 0, fboColor = 0, fboDepth = 0;
    int fboW = 0, fboH = 0;
    // The multisampled target of the 3-D view, resolved before the UI.
    int samples = 0;
    GLuint msFbo = 0, msColor = 0, msDepth = 0;
    int msW = 0, msH = 0, msSamples = 0;
    uint64_t frame = 0;
    GlUi ui;
#if defined(VT_HAVE_TEXT)
    TextRenderer* text = nullptr;
    std::unique_ptr<TextRenderer> ownText;
#endif
    Vec3 camRight{1, 0, 0}, camUp{0, 1, 0};

    GpuMesh& MeshFor(const MeshHandle& m) {
        GpuMesh& g = meshes[m.get()];
        if (g.vao && g.owner.expired()) {
            // A new mesh at a freed mesh's address: rebuild.
            g.version = 0;
        }
        if (!g.vao) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ibo);
        }
        if (g.version != m->version()) {
            g.owner = m;
            glBindVertexArray(g.vao);
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
            glBufferData(GL_ARRAY_BUFFER, m->vertices.size() * sizeof(Vertex), m->vertices.data(), GL_STATIC_DRAW);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, m->indices.size() * sizeof(uint32_t), m->indices.data(),
                         GL_STATIC_DRAW);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, position));
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, normal));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, uv));
            g.count = static_cast<GLsizei>(m->indices.size());
            g.version = m->version();
        }
        g.lastUsed = frame;
        return g;
    }

    // Uploads the pending sprites as a fresh store each time: rewriting a
    // buffer the frame's earlier draws still read makes a software driver
    // stop and rasterise everything so far first.
    void UploadSprites() {
        if (!spriteVao) {
            glGenVertexArrays(1, &spriteVao);
            glGenBuffers(1, &spriteVbo);
            glBindVertexArray(spriteVao);
            glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), (void*)offsetof(SpriteVertex, pos));
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), (void*)offsetof(SpriteVertex, uv));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), (void*)offsetof(SpriteVertex, color));
        }
        glBindVertexArray(spriteVao);
        glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
        glBufferData(GL_ARRAY_BUFFER, sprites.size() * sizeof(SpriteVertex), sprites.data(), GL_STREAM_DRAW);
    }

    // Two triangles per quad (corners a b c d counter-clockwise in uv).
    void PushQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec4& col,
                  Vec2 uv0 = Vec2(0, 0), Vec2 uv1 = Vec2(1, 1)) {
        const SpriteVertex va{a, {uv0.x, uv0.y}, col}, vb{b, {uv1.x, uv0.y}, col}, vc{c, {uv1.x, uv1.y}, col},
            vd{d, {uv0.x, uv1.y}, col};
        sprites.push_back(va);
        sprites.push_back(vb);
        sprites.push_back(vc);
        sprites.push_back(va);
        sprites.push_back(vc);
        sprites.push_back(vd);
    }

    // Draws the pending quads with the picture bound to texture unit 0.
    void FlushQuads() {
        if (sprites.empty()) return;
        UploadSprites();
        quad.Use(viewProj);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(sprites.size()));
        sprites.clear();
    }

    // A white disc whose alpha falls off over the outer `softness` of its
    // radius (blob shadows, particles).
    GLuint DiscPicture(float softness) {
        for (const auto& [s, tex] : discs)
            if (s == softness) return tex;
        constexpr int kSide = 64;
        std::vector<uint8_t> rgba(kSide * kSide * 4, 255);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const Vec2 uv((x + 0.5f) / kSide, (y + 0.5f) / kSide);
                const float r = glm::length(uv * 2.f - 1.f);
                const float a = 1.f - glm::smoothstep(1.f - softness, 1.f, r);
                rgba[(y * kSide + x) * 4 + 3] = static_cast<uint8_t>(std::lround(a * 255.f));
            }
        GLuint tex = 0;
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        GlTextureCache::Upload(kSide, kSide, rgba.data(), true);
        discs.emplace_back(softness, tex);
        return tex;
    }

    // The fan brightens towards where the sight ends, so the cut reads on
    // the floor: alpha 0.75 at the apex rising smoothly to 1 at the outline,
    // sampled at texel centres from kFanRampTexels / 2 to the last. Filtered
    // like the discs, so both draw with the same build of the program.
    static constexpr int kFanRampTexels = 64;
    GLuint FanRamp() {
        if (fanRamp) return fanRamp;
        std::vector<uint8_t> rgba(kFanRampTexels * 4, 255);
        for (int i = 0; i < kFanRampTexels; ++i) {
            const float t = i / float(kFanRampTexels - 1);
            rgba[i * 4 + 3] = static_cast<uint8_t>(std::lround((0.75f + 0.25f * glm::smoothstep(0.f, 1.f, t)) * 255.f));
        }
        glGenTextures(1, &fanRamp);
        glBindTexture(GL_TEXTURE_2D, fanRamp);
        GlTextureCache::Upload(kFanRampTexels, 1, rgba.data(), true);
        return fanRamp;
    }

    static LitProgram LinkLit(const char* fs) {
        LitProgram p;
        p.program = GlLinkProgram(kLitVs, fs);
        auto u = [&](const char* n) { return glGetUniformLocation(p.program, n); };
        p.model = u("u_model");
        p.normalMat = u("u_normalMat");
        p.viewProj = u("u_viewProj");
        p.color = u("u_color");
        p.lit = u("u_lit");
        p.useTex = u("u_useTex");
        p.opaque = u("u_opaque");
        p.tex = u("u_tex");
        p.lightDir = u("u_lightDir");
        p.lightColor = u("u_lightColor");
        p.ambient = u("u_ambient");
        return p;
    }

    // The plain program is linked the first time a camera has anything to
    // draw (the boot screen is UI alone and shows without it); the textured
    // one when a textured mesh first needs it.
    void EnsurePlainProgram() {
        if (!plain.program) plain = LinkLit(kPlainFs);
    }
    const LitProgram& Textured() {
        if (!lit.program) lit = LinkLit(kLitFs);
        return lit;
    }

    // An unlit, blended, textured mesh of a few triangles (the icon cards
    // over props) goes to the quad program, its corners moved on the CPU:
    // no level then needs the textured program. False when it is not one.
    bool DrawAsQuads(const DrawItem& item, const Material& mat, bool blended) {
        const Mesh& m = **item.mesh;
        const bool unlit = mat.shader() == kShaderUnlit || mat.shader() == kShaderUnlitTransparent;
        if (!blended || !unlit || !mat.mainTexture || m.indices.size() > 96) return false;
        const Vec4 tint(mat.color().r, mat.color().g, mat.color().b, mat.color().a);
        for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
            const uint32_t* tri = &m.indices[t];
            if (std::max({tri[0], tri[1], tri[2]}) >= m.vertices.size()) continue;
            for (int k = 0; k < 3; ++k) {
                const Vertex& v = m.vertices[tri[k]];
                sprites.push_back({Vec3(item.model * Vec4(v.position, 1.f)), v.uv, tint});
            }
        }
        glBindTexture(GL_TEXTURE_2D, textures.Get(*mat.mainTexture, frame));
        FlushQuads();
        return true;
    }

    void EnsureFbo(int w, int h) {
        if (fbo && fboW == w && fboH == h) return;
        if (!fbo) {
            glGenFramebuffers(1, &fbo);
            glGenRenderbuffers(1, &fboColor);
            glGenRenderbuffers(1, &fboDepth);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, fboColor);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, fboDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, fboColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, fboDepth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            throw std::runtime_error("offscreen framebuffer incomplete");
        fboW = w;
        fboH = h;
    }

    void EnsureMsFbo(int w, int h) {
        if (msFbo && msW == w && msH == h && msSamples == samples) return;
        if (!msFbo) {
            glGenFramebuffers(1, &msFbo);
            glGenRenderbuffers(1, &msColor);
            glGenRenderbuffers(1, &msDepth);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, msColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, msDepth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, msDepth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            // A driver that refuses it draws without: edges are a look, not a need.
            ReleaseMsFbo();
            samples = 0;
            return;
        }
        msW = w;
        msH = h;
        msSamples = samples;
    }

    void ReleaseMsFbo() {
        if (!msFbo) return;
        glDeleteFramebuffers(1, &msFbo);
        glDeleteRenderbuffers(1, &msColor);
        glDeleteRenderbuffers(1, &msDepth);
        msFbo = msColor = msDepth = 0;
        msW = msH = msSamples = 0;
    }

    // The framebuffer the frame ends in: the offscreen one or the window's.
    GLuint Target(bool offscreen) const { return offscreen ? fbo : 0; }
};

GLRenderer::GLRenderer(Engine& engine, Window& window, bool offscreen, int width, int height)
    : Renderer(engine), window_(window), offscreen_(offscreen), impl_(std::make_unique<Impl>()) {
    Impl& I = *impl_;
    I.sprites.reserve(6 * 1024);
    I.ui.Init();
    I.ui.quad = &I.quad;
    if (offscreen) {
        SetSize(width > 0 ? width : 1280, height > 0 ? height : 720);
    } else {
        SetSize(window.width(), window.height());
    }
}

GLRenderer::~GLRenderer() {
    Impl& I = *impl_;
    for (auto& [k, g] : I.meshes) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ibo);
    }
    I.textures.Release();
    I.ui.Release();
    if (I.spriteVao) glDeleteVertexArrays(1, &I.spriteVao);
    if (I.spriteVbo) glDeleteBuffers(1, &I.spriteVbo);
    if (I.fbo) {
        glDeleteFramebuffers(1, &I.fbo);
        glDeleteRenderbuffers(1, &I.fboColor);
        glDeleteRenderbuffers(1, &I.fboDepth);
    }
    I.ReleaseMsFbo();
    if (I.lit.program) glDeleteProgram(I.lit.program);
    if (I.plain.program) glDeleteProgram(I.plain.program);
    I.quad.Release();
    for (auto& [softness, tex] : I.discs) glDeleteTextures(1, &tex);
    if (I.fanRamp) glDeleteTextures(1, &I.fanRamp);
}

void GLRenderer::SetSize(int width, int height) {
    Renderer::SetSize(width, height);
    if (offscreen_) impl_->EnsureFbo(width_, height_);
}

void GLRenderer::SetSamples(int n) {
    Impl& I = *impl_;
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    I.samples = n > 1 ? std::min(n, static_cast<int>(most)) : 0;
    if (I.samples <= 1) {
        I.samples = 0;
        I.ReleaseMsFbo();
    }
}

int GLRenderer::samples() const { return impl_->samples; }

bool GLRenderer::SoftwareDriver() {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!name) return true;
    const std::string r(name);
    for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (r.find(cpu) != std::string::npos) return true;
    return false;
}

int GLRenderer::DefaultSamples() { return SoftwareDriver() ? 0 : 4; }

namespace {
// Depth and stencil share one 32-bit word per pixel. Nothing draws with the
// stencil, but clearing depth alone makes a software driver keep the stencil
// byte of every pixel (a read, mask and write each); clearing both is a
// plain fill.
constexpr GLbitfield kDepthClear = GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
}  // namespace

void GLRenderer::BeginDraw() {
    Impl& I = *impl_;
    ++I.frame;
#if defined(VT_HAVE_TEXT)
    if (!I.text) I.text = engine_.GetModule<TextRenderer>();
    if (!I.text) {
        // Labels still read when the app added no text module.
        I.ownText = std::make_unique<TextRenderer>();
        I.text = I.ownText.get();
    }
#endif
    if (offscreen_) I.EnsureFbo(width_, height_);
    if (I.samples > 0) I.EnsureMsFbo(width_, height_);
    glBindFramebuffer(GL_FRAMEBUFFER, I.samples > 0 ? I.msFbo : I.Target(offscreen_));
    glViewport(0, 0, width_, height_);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    // The first camera clears the whole target itself when it clears its
    // colour; clearing here too would write every pixel twice.
    if (cameras_.empty() || !cameras_.front()->clearColor) {
        glClearColor(0.f, 0.f, 0.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | kDepthClear);
    }
}

namespace {
Vec4 ToVec4(const Color& c) { return Vec4(c.r, c.g, c.b, c.a); }
}  // namespace

void GLRenderer::DrawCamera(Camera& cam, const Mat4& view, const Mat4& proj) {
    Impl& I = *impl_;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    if (cam.clearColor) {
        const Color& b = cam.backgroundColor;
        glClearColor(b.r, b.g, b.b, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | kDepthClear);
    } else {
        glClear(kDepthClear);
    }
    if (opaque_.empty() && transparent_.empty() && visibleShadows_.empty() && visibleParticles_.empty()
#if defined(VT_HAVE_TEXT)
        && visibleTexts_.empty()
#endif
    )
        return;
    I.EnsurePlainProgram();
    const Mat4 viewProj = proj * view;
    I.viewProj = viewProj;
    const Mat4 camToWorld = glm::inverse(view);
    I.camRight = glm::normalize(Vec3(camToWorld[0]));
    I.camUp = glm::normalize(Vec3(camToWorld[1]));
    const Vec3 camPos = Vec3(camToWorld[3]);

    Vec3 lightDir = glm::normalize(Vec3(0.35f, 1.f, -0.45f));
    Vec3 lightColor(1.f, 0.97f, 0.92f);
    if (light_) {
        lightDir = -glm::normalize(light_->transform().forward());
        lightColor = Vec3(light_->color.r, light_->color.g, light_->color.b) * light_->intensity;
    }

    // Front faces are clockwise on screen in this left-handed view.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);

    // The lit programs' per-camera uniforms are set the first time each is
    // used for this camera.
    const Impl::LitProgram* current = nullptr;
    bool litReady = false, plainReady = false;
    auto useLit = [&](const Impl::LitProgram& P) {
        if (current == &P) return;
        glUseProgram(P.program);
        current = &P;
        bool& ready = &P == &I.plain ? plainReady : litReady;
        if (ready) return;
        ready = true;
        glUniformMatrix4fv(P.viewProj, 1, GL_FALSE, &viewProj[0][0]);
        glUniform3fv(P.lightDir, 1, &lightDir[0]);
        glUniform3fv(P.lightColor, 1, &lightColor[0]);
        glUniform3f(P.ambient, ambientLight.r, ambientLight.g, ambientLight.b);
        glUniform1i(P.tex, 0);
    };
    auto drawLit = [&](const DrawItem& item, bool blended) {
        const Material& mat = *item.renderer->sharedMaterial();
        const glm::mat3 m3(item.model);
        const float det = glm::determinant(m3);
        glFrontFace(det < 0.f ? GL_CCW : GL_CW);
        if (I.DrawAsQuads(item, mat, blended)) {
            current = nullptr;
            ++stats_.drawCalls;
            return;
        }
        const Impl::LitProgram& P = mat.mainTexture ? I.Textured() : I.plain;
        useLit(P);
        GpuMesh& g = I.MeshFor(*item.mesh);
        const glm::mat3 nm = std::fabs(det) > 1e-12f ? glm::transpose(glm::inverse(m3)) : m3;
        const bool unlit = mat.shader() == kShaderUnlit || mat.shader() == kShaderUnlitTransparent;
        glUniformMatrix4fv(P.model, 1, GL_FALSE, &item.model[0][0]);
        glUniformMatrix3fv(P.normalMat, 1, GL_FALSE, &nm[0][0]);
        glUniform4fv(P.color, 1, &ToVec4(mat.color())[0]);
        glUniform1i(P.lit, unlit ? 0 : 1);
        glUniform1i(P.opaque, blended ? 0 : 1);
        if (mat.mainTexture) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, I.textures.Get(*mat.mainTexture, I.frame));
            glUniform1i(P.useTex, 1);
        } else {
            glUniform1i(P.useTex, 0);
        }
        glBindVertexArray(g.vao);
        glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
        ++stats_.drawCalls;
    };

    // Opaque pass.
    glDisable(GL_BLEND);
    for (const DrawItem& item : opaque_) drawLit(item, false);

    // Blob shadows on the ground, before anything blended.
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    if (!visibleShadows_.empty()) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-2.f, -2.f);
        for (const VisibleShadow& s : visibleShadows_) {
            const Vec3 c = s.ground + Vec3(0, 0.01f, 0);
            const float r = s.radius;
            I.PushQuad(c + Vec3(-r, 0, -r), c + Vec3(r, 0, -r), c + Vec3(r, 0, r), c + Vec3(-r, 0, r),
                       Vec4(0.05f, 0.05f, 0.1f, s.opacity));
        }
        glBindTexture(GL_TEXTURE_2D, I.DiscPicture(0.7f));
        I.FlushQuads();
        ++stats_.drawCalls;
        glDisable(GL_POLYGON_OFFSET_FILL);
    }

    // Transparent pass, far to near.
    glEnable(GL_CULL_FACE);
    current = nullptr;
    for (const DrawItem& item : transparent_) {
        const Material& mat = *item.renderer->sharedMaterial();
        if (mat.shader() == kShaderSightCone && item.renderer->mesh->fanRadius > 0.f) {
            const Mesh& fan = *item.renderer->mesh;
            SightFanOutline(mat.GetFloatArray(kSightDepthBuffer), kSightDepthSamples, fan.fanAngle, fan.fanRadius,
                            I.fanOutline);
            // Within 1/2000 of the reach: a fifth of a pixel for a fan 400 pixels long.
            SimplifyFanOutline(I.fanOutline, 5e-4f * fan.fanRadius);
            const Vec4 color = ToVec4(mat.color());
            constexpr float kApexU = 0.5f / Impl::kFanRampTexels, kRimU = 1.f - kApexU;
            for (size_t k = 0; k + 1 < I.fanOutline.size(); ++k) {
                const FanPoint a = I.fanOutline[k], b = I.fanOutline[k + 1];
                if (a.x == b.x && a.z == b.z) continue;  // a step: no area
                I.sprites.push_back({Vec3(0.f), Vec2(kApexU, 0.5f), color});
                I.sprites.push_back({Vec3(a.x, 0.f, a.z), Vec2(kRimU, 0.5f), color});
                I.sprites.push_back({Vec3(b.x, 0.f, b.z), Vec2(kRimU, 0.5f), color});
            }
            glDisable(GL_CULL_FACE);  // a flat fan reads from either side
            if (!I.sprites.empty()) {
                glBindTexture(GL_TEXTURE_2D, I.FanRamp());
                I.UploadSprites();
                I.quad.Use(viewProj * item.model);
                current = nullptr;
                glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(I.sprites.size()));
                I.sprites.clear();
            }
            glEnable(GL_CULL_FACE);
            ++stats_.drawCalls;
            continue;
        }
        drawLit(item, true);
    }
    glDisable(GL_CULL_FACE);

    // Particles: one batch for every system this camera sees.
    for (ParticleSystem* ps : visibleParticles_) {
        const auto& parts = ps->particles();
        for (int i = 0; i < ps->particleCount(); ++i) {
            const ParticleSystem::Particle& p = parts[i];
            const float t = glm::clamp(p.age / p.lifetime, 0.f, 1.f);
            const float size = 0.5f * Lerp(ps->startSize, ps->endSize, t);
            const Color c = Lerp(ps->startColor, ps->endColor, t);
            Vec3 ax, ay;
            if (ps->look == ParticleLook::Flat) {
                const Quat q = Euler(0.f, p.yaw, 0.f);
                ax = q * Vec3(size, 0, 0);
                ay = q * Vec3(0, 0, size * 1.4f);
            } else {
                ax = I.camRight * size;
                ay = I.camUp * size;
            }
            I.PushQuad(p.position - ax - ay, p.position + ax - ay, p.position + ax + ay, p.position - ax + ay,
                       ToVec4(c));
        }
    }
    if (!I.sprites.empty()) {
        glBindTexture(GL_TEXTURE_2D, I.DiscPicture(0.45f));
        I.FlushQuads();
        ++stats_.drawCalls;
    }

    // World-space text, far to near; each label is one textured quad.
#if defined(VT_HAVE_TEXT)
    for (const VisibleText& vt : visibleTexts_) {
        TextMesh& tm = *vt.text;
        const uint64_t style = (uint64_t(tm.fontSize) << 8) | (uint64_t(tm.language + 1) << 4) |
                               (tm.bold ? 1u : 0u) | (tm.outline ? 2u : 0u);
        if (!tm.bitmap_ || tm.bitmapStyle_ != style || tm.bitmapText_ != tm.text()) {
            TextStyle s;
            s.pixelSize = std::max(8, tm.fontSize);
            s.bold = tm.bold;
            s.language = static_cast<TextLanguage>(glm::clamp(tm.language, -1, 3));
            // A label over the 3-D view wants a firm outline, as thick as the script allows.
            s.outlineWidth = tm.outline ? OutlineWidthFor(s.pixelSize * kOutlineShare, s.pixelSize, s.language, tm.text()) : 0.f;
            const uint64_t before = I.text->stats().rasterizations;
            tm.bitmap_ = I.text->Render(tm.text(), s);
            if (I.text->stats().rasterizations != before) ++stats_.textRasterized;
            tm.bitmapText_ = tm.text();
            tm.bitmapStyle_ = style;
        }
        const TextBitmap& bmp = *tm.bitmap_;
        if (bmp.width <= 1 || bmp.height <= 1) continue;
        Color tint = tm.color;
        if (auto* r = tm.gameObject().GetComponent<MeshRenderer>(); r && r->sharedMaterial()) {
            const Color& m = r->sharedMaterial()->color();
            tint = Color(tint.r * m.r, tint.g * m.g, tint.b * m.b, tint.a * m.a);
        }
        const float unitsPerPixel = tm.characterSize / float(std::max(1, bmp.lineHeight));
        const float hw = 0.5f * bmp.width * unitsPerPixel, hh = 0.5f * bmp.height * unitsPerPixel;
        Vec3 ax, ay;
        if (tm.billboard) {
            ax = I.camRight * hw;
            ay = I.camUp * hh;
        } else {
            const Quat q = tm.transform().rotation();
            ax = q * Vec3(hw, 0, 0);
            ay = q * Vec3(0, hh, 0);
        }
        const Vec3 c = tm.transform().position();
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, I.textures.GetById(bmp.id, bmp.width, bmp.height, bmp.pixels.data(), I.frame));
        // Bitmap rows run top to bottom: v = 0 at the top edge.
        I.PushQuad(c - ax - ay, c + ax - ay, c + ax + ay, c - ax + ay, ToVec4(tint), Vec2(0, 1), Vec2(1, 0));
        I.FlushQuads();
        ++stats_.drawCalls;
    }
#endif
    (void)camPos;
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void GLRenderer::DrawUi() {
    Impl& I = *impl_;
    if (I.samples > 0 && I.msFbo) {
        // Resolve the 3-D view; the UI goes over it at one sample.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, I.msFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, I.Target(offscreen_));
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, I.Target(offscreen_));
    }
#if defined(VT_HAVE_TEXT)
    I.ui.text = I.text;
#endif
    stats_.uiElementsDrawn = I.ui.Draw(engine_, width_, height_, I.textures, I.frame, stats_);
}

void GLRenderer::EndDraw() {
    Impl& I = *impl_;
    glBindVertexArray(0);
    // Texts come and go (a countdown makes one a second): their GPU copies
    // go soon after they leave the screen; pictures and meshes stay longer.
    if (I.frame % 60 == 0) I.textures.EvictTexts(I.frame, 120);
    if (I.frame % 300 == 0) {
        I.textures.Evict(I.frame, 600);
        for (auto it = I.meshes.begin(); it != I.meshes.end();)
            if (it->second.owner.expired() || I.frame - it->second.lastUsed > 600) {
                glDeleteVertexArrays(1, &it->second.vao);
                glDeleteBuffers(1, &it->second.vbo);
                glDeleteBuffers(1, &it->second.ibo);
                it = I.meshes.erase(it);
            } else {
                ++it;
            }
    }
    if (!offscreen_ && presentEachFrame) window_.SwapBuffers();
}

void GLRenderer::Finish() { glFinish(); }

bool GLRenderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (stats_.frames == 0) return false;
    Impl& I = *impl_;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, offscreen_ ? I.fbo : 0);
    if (!offscreen_) glReadBuffer(GL_BACK);
    width = width_;
    height = height_;
    rgba.resize(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL rows run bottom to top; PNG rows top to bottom.
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> tmp(row);
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = rgba.data() + y * row;
        uint8_t* b = rgba.data() + (height - 1 - y) * row;
        std::copy(a, a + row, tmp.data());
        std::copy(b, b + row, a);
        std::copy(tmp.data(), tmp.data() + row, b);
    }
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

}  // namespace vt
