// The UI pass: the UI module's element list drawn over the 3D view, in
// order. One shader draws solid, rounded, gradient, shadowed, textured and
// radially filled rectangles (square pictures and texts take the renderer's
// quad program); draws are batched until the program, the texture or the
// clip rectangle changes.
#include <algorithm>
#include <cmath>

#include "engine/render/gl_internal.h"
#include "engine/ui/ui.h"

#if defined(VT_HAVE_TEXT)
#include "engine/text/text.h"
#endif

namespace vt {

namespace {

// Takes positions in pixels from the bottom-left and maps them to clip space: with u_screen.x =
// 800, x = 0 becomes -1 and x = 800 becomes 1. The attribute locations must match the ones
// GlUi::Init sets up.
const char* kUiVs = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_color2;
layout(location = 4) in vec2 a_local;
layout(location = 5) in vec4 a_shape;
layout(location = 6) in vec4 a_fill;
uniform vec2 u_screen;
// A quad's colours, shape and fill are the same at its four corners: flat,
// so a software rasteriser does not interpolate sixteen values per pixel.
out vec2 v_uv;
flat out vec4 v_color;
flat out vec4 v_color2;
out vec2 v_local;
flat out vec4 v_shape;
flat out vec4 v_fill;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_color2 = a_color2;
    v_local = a_local;
    v_shape = a_shape;
    v_fill = a_fill;
    gl_Position = vec4(a_pos / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The shape program, with and without the picture: a software rasteriser
// runs both sides of a branch, and the texture fetch costs it more than the
// rest of the pixel, so untextured shapes and shadows get their own build.
const char* kUiShapeFs = R"(
in vec2 v_uv;
flat in vec4 v_color;
flat in vec4 v_color2;
in vec2 v_local;
flat in vec4 v_shape;
flat in vec4 v_fill;
uniform sampler2D u_tex;
out vec4 o_color;
float roundBox(vec2 p, vec2 b, float r) {
    vec2 q = abs(p) - b + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
void main() {
    vec2 half_ = max(v_shape.xy, vec2(1e-3));
    // Gradient: top colour at the top edge, bottom colour at the bottom.
    float t = clamp(v_local.y / half_.y * 0.5 + 0.5, 0.0, 1.0);
    vec4 c = mix(v_color2, v_color, t);
    int mode = int(v_shape.w + 0.5);
    float r = min(v_shape.z, min(half_.x, half_.y));
    float d = roundBox(v_local, half_, r);
    if (mode == 2) {
        float blur = max(v_fill.w, 1.0);
        c.a *= 1.0 - smoothstep(-blur, blur, d);
    } else {
        c.a *= clamp(0.5 - d, 0.0, 1.0);
#if TEXTURED
        if (mode == 1) c *= texture(u_tex, v_uv);
#endif
    }
    if (v_fill.x < 0.9999) {
        // Radial fill: angle from the start direction, in the fill's sense.
        float ang = atan(v_local.x, v_local.y) - v_fill.y;
        float frac = fract(ang * v_fill.z / 6.28318530718 + 1.0);
        if (frac > v_fill.x) discard;
    }
    if (c.a <= 0.002) discard;
    o_color = c;
}
)";

// An element's rectangle on screen, possibly rotated. Quad() places vertices by walking along ax
// and ay from origin, so moving, shrinking or widening an element needs no trigonometry.
struct Frame2 {
    Vec2 origin;  // bottom-left corner, pixels
    Vec2 ax, ay;  // unit axes along the width and the height
    float w, h;   // pixels
};

// Corners run bottom-left, top-left, top-right, bottom-right. Only c[0], c[1] and c[3] are read,
// so a world-space element seen at an angle is drawn as a parallelogram without perspective
// narrowing. A side of almost no length gets a default axis instead of a division by zero.
Frame2 FrameOf(const Vec2 c[4]) {
    Frame2 f;
    f.origin = c[0];
    const Vec2 x = c[3] - c[0], y = c[1] - c[0];
    f.w = glm::length(x);
    f.h = glm::length(y);
    f.ax = f.w > 1e-6f ? x / f.w : Vec2(1, 0);
    f.ay = f.h > 1e-6f ? y / f.h : Vec2(0, 1);
    return f;
}

Vec4 V4(const Color& c) { return Vec4(c.r, c.g, c.b, c.a); }

#if defined(VT_HAVE_TEXT)
// Keeps the horizontal part of the anchor only; Draw reads the vertical part from the anchor
// itself once the bitmap's height is known. The three centre anchors take the default.
TextAlign AlignOf(TextAnchor a) {
    switch (a) {
        case TextAnchor::UpperLeft:
        case TextAnchor::MiddleLeft:
        case TextAnchor::LowerLeft:
            return TextAlign::Left;
        case TextAnchor::UpperRight:
        case TextAnchor::MiddleRight:
        case TextAnchor::LowerRight:
            return TextAlign::Right;
        default:
            return TextAlign::Center;
    }
}

// Font sizes are rasterised on a ladder of steps about 8% apart and drawn
// scaled to the exact size: a text scaling in with a tween then costs a
// handful of rasterisations, not one per frame.
int RasterSize(float px) {
    // Small sizes go to whole pixels, never under 6. Above 12 the size snaps to the nearest power
    // of 1.08 times 12: for 20, log(20/12)/log(1.08) is about 6.6, so step 7 gives 20.57 and the
    // result is 21.
    if (px <= 12.f) return std::max(6, int(std::lround(px)));
    const float step = std::log(1.08f);
    const float k = std::round(std::log(px / 12.f) / step);
    return int(std::lround(12.f * std::exp(k * step)));
}
#endif

// Number of UTF-8 bytes of the first n code points.
size_t Utf8Prefix(const std::string& s, int n) {
    size_t i = 0;
    int count = 0;
    while (i < s.size() && count < n) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte alone tells the length of the sequence: "aé" with n = 2 advances 1 and
        // then 2 bytes, giving 3.
        i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        ++count;
    }
    // A sequence cut off at the end of the string would step past it, so the result is capped to
    // stay usable as a substring length.
    return std::min(i, s.size());
}

}  // namespace

// Needs a current GL context. The vertex array records the buffer bound at each
// glVertexAttribPointer call, so vbo is bound first; Batch::Flush can then refill the same buffer
// without describing the layout again.
void GlUi::Init() {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const GLsizei st = sizeof(Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, st, (void*)offsetof(Vertex, pos));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, st, (void*)offsetof(Vertex, uv));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, st, (void*)offsetof(Vertex, color));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, st, (void*)offsetof(Vertex, color2));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, st, (void*)offsetof(Vertex, local));
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, st, (void*)offsetof(Vertex, shape));
    glEnableVertexAttribArray(6);
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, st, (void*)offsetof(Vertex, fill));
    glBindVertexArray(0);
    // Room for 512 quads of six vertices before the vector has to grow; clearing it after each
    // batch keeps the capacity.
    verts.reserve(6 * 512);
    // A single white texel, bound for shapes without a picture so that they can share batches with
    // one another.
    white = std::make_shared<Texture>(1, 1);
    white->Fill(Color::White());
}

// Makes p current for a target of the given size. Batch::Flush calls it right before drawing, so
// programs are switched per batch and not per element.
void GlUi::UseProgram(Program p, int width, int height) {
    if (p == kPlain) {
        // Pixels, bottom-left origin, to clip space.
        Mat4 toClip(1.f);
        // Scale on the diagonal and the shift in the last column: at width 800, x = 400 gives 400
        // * 2/800 - 1 = 0, the middle. The max() keeps a zero-sized target from dividing by zero.
        toClip[0][0] = 2.f / float(std::max(1, width));
        toClip[1][1] = 2.f / float(std::max(1, height));
        toClip[3][0] = toClip[3][1] = -1.f;
        quad->Use(toClip);
        return;
    }
    // Linked when first needed: each costs the driver memory, and a screen
    // may need only some of them.
    if (!programs[p]) {
        // The same source is built twice; the TEXTURED define decides whether the texture fetch is
        // compiled in. The #version line has to come first, so it is put in here and not in
        // kUiShapeFs.
        const std::string fs = std::string("#version 330 core\n#define TEXTURED ") + (p == kShape ? "1" : "0") +
                               "\n" + kUiShapeFs;
        programs[p] = GlLinkProgram(kUiVs, fs.c_str());
        screenAt[p] = glGetUniformLocation(programs[p], "u_screen");
        glUseProgram(programs[p]);
        glUniform1i(glGetUniformLocation(programs[p], "u_tex"), 0);  // -1 (no picture) is ignored
        // No real screen has this size, so the comparison below fails once and the new program
        // gets its u_screen.
        screenOf[p] = Vec2(-1.f);
    }
    glUseProgram(programs[p]);
    const Vec2 screen{float(width), float(height)};
    // Uniform values stay with their program, so each program remembers the size it was last given
    // and is updated only when that differs.
    if (screenOf[p] != screen) {
        glUniform2f(screenAt[p], screen.x, screen.y);
        screenOf[p] = screen;
    }
}

// Needs the context that owns the objects. The names are zeroed, so a second call deletes nothing
// and UseProgram links the programs again if they are needed.
void GlUi::Release() {
    if (vao) glDeleteVertexArrays(1, &vao);
    if (vbo) glDeleteBuffers(1, &vbo);
    for (GLuint& p : programs) {
        if (p) glDeleteProgram(p);
        p = 0;
    }
    vao = vbo = 0;
}

namespace {

// Collects quads that share a texture, a clip rectangle and a program, and draws them in one call.
// The setters flush before they change anything, because pending quads are drawn with whatever
// state is current at the flush. Vertices live in GlUi, so their storage is reused from frame to
// frame.
struct Batch {
    Batch(GlUi& u, GlTextureCache& t, uint64_t f, RenderStats& s) : ui(u), textures(t), frame(f), stats(s) {}
    GlUi& ui;
    GlTextureCache& textures;
    uint64_t frame;
    RenderStats& stats;
    GLuint boundTex = 0;
    bool clipped = false;
    GlUi::Program program = GlUi::kShape;  // the one the pending quads need
    UiRect clip;
    int screenW = 0, screenH = 0;

    void Flush() {
        if (ui.verts.empty()) return;
        glBindBuffer(GL_ARRAY_BUFFER, ui.vbo);
        // A fresh store per batch: rewriting the one the frame's earlier
        // batches still read makes a software driver rasterise them first.
        glBufferData(GL_ARRAY_BUFFER, ui.verts.size() * sizeof(GlUi::Vertex), ui.verts.data(), GL_STREAM_DRAW);
        // Uploading a new picture rebinds the texture unit; bind ours again.
        glBindTexture(GL_TEXTURE_2D, boundTex);
        ui.UseProgram(program, screenW, screenH);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(ui.verts.size()));
        ++stats.drawCalls;
        ui.verts.clear();
    }
    void UseTexture(GLuint tex) {
        if (tex == boundTex) return;
        Flush();
        boundTex = tex;
    }
    void UseClip(bool on, const UiRect& r) {
        // With clipping off before and after, the rectangle does not matter and the batch goes on.
        if (on == clipped && (!on || r == clip)) return;
        Flush();
        clipped = on;
        clip = r;
        if (on) {
            glEnable(GL_SCISSOR_TEST);
            // GL rejects a negative width or height with an error and would keep the previous box,
            // so an inverted rectangle becomes an empty one that hides everything.
            glScissor(int(std::floor(r.x)), int(std::floor(r.y)), std::max(0, int(std::ceil(r.width))),
                      std::max(0, int(std::ceil(r.height))));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
    }

    void Use(GlUi::Program p) {
        if (p == program) return;
        Flush();
        program = p;
    }

    // A piece [x0,x1] x [y0,y1] (pixels from the frame's bottom-left) of a
    // shape whose full extent is the frame.
    void Quad(const Frame2& f, float x0, float y0, float x1, float y1, Vec2 uv0, Vec2 uv1, const Vec4& top,
              const Vec4& bottom, float radius, int mode, const Vec4& fill = Vec4(1, 0, 1, 0)) {
        // Textured, square, one colour, no radial cut: the plain program
        // gives the same pixels (a picture's border texels are clear).
        const bool plain = mode == 1 && radius <= 0.f && fill.x >= 0.9999f && top == bottom;
        // Mode 0 is a solid shape, 1 a textured one and 2 a shadow. The switch may flush, so it
        // has to happen before this quad's vertices are added.
        Use(plain ? GlUi::kPlain : mode == 1 ? GlUi::kShape : GlUi::kShapeSolid);
        const float hx = f.w * 0.5f, hy = f.h * 0.5f;
        auto vert = [&](float x, float y, float u, float v) {
            GlUi::Vertex vx;
            const Vec2 p = f.origin + f.ax * x + f.ay * y;
            vx.pos[0] = p.x;
            vx.pos[1] = p.y;
            vx.uv[0] = u;
            vx.uv[1] = v;
            for (int i = 0; i < 4; ++i) vx.color[i] = top[i], vx.color2[i] = bottom[i], vx.fill[i] = fill[i];
            // Measured from the centre of the whole frame, not of the piece. A 200 pixel bar with
            // round corners filled to half spans local x from -100 to 0: its left corners stay
            // round and the cut edge is straight. Gradients likewise run over the full height.
            vx.local[0] = x - hx;
            vx.local[1] = y - hy;
            vx.shape[0] = hx;
            vx.shape[1] = hy;
            vx.shape[2] = radius;
            vx.shape[3] = float(mode);
            return vx;
        };
        // Bottom-left, bottom-right, top-right, top-left; uv0 belongs to the first and uv1 to the
        // third. Two triangles, a-b-c and a-c-d, make the quad.
        const GlUi::Vertex a = vert(x0, y0, uv0.x, uv0.y), b = vert(x1, y0, uv1.x, uv0.y),
                           c = vert(x1, y1, uv1.x, uv1.y), d = vert(x0, y1, uv0.x, uv1.y);
        ui.verts.push_back(a);
        ui.verts.push_back(b);
        ui.verts.push_back(c);
        ui.verts.push_back(a);
        ui.verts.push_back(c);
        ui.verts.push_back(d);
    }
};

}  // namespace

// Counts elements that are not fully transparent. Draw may return fewer, since it also drops
// elements that are behind the camera, on a layer it does not draw, or under half a pixel.
int CountUiElements(Engine& engine) {
    auto* ui = engine.GetModule<UiModule>();
    if (!ui) return 0;
    int n = 0;
    for (const UiElement& e : ui->Elements())
        if (e.color.a > 0.f) ++n;
    return n;
}

int GlUi::Draw(Engine& engine, int width, int height, GlTextureCache& textures, uint64_t frame, RenderStats& stats) {
    auto* uiModule = engine.GetModule<UiModule>();
    if (!uiModule) return 0;
    // The size is handed over before Elements() is asked for the list, so the list is fetched with
    // the module already knowing the current screen.
    if (uiModule->screenWidth() != width || uiModule->screenHeight() != height) uiModule->SetScreenSize(width, height);
    const std::vector<UiElement>& elements = uiModule->Elements();
    if (elements.empty()) return 0;

    // World-space canvases (bars over actors) are projected by the main camera.
    Camera* cam = nullptr;
    Mat4 viewProj(1.f);
    for (const UiElement& e : elements)
        if (e.worldSpace) {
            // One matrix serves all world-space elements, so the search stops at the first.
            // Without a main camera cam stays null and the loop below skips them.
            cam = Camera::Main(engine);
            if (cam) viewProj = cam->projectionMatrix(float(width) / float(std::max(1, height))) * cam->worldToCameraMatrix();
            break;
        }

    // List order alone decides what covers what, so nothing may be rejected by depth or by the
    // winding of its corners.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own source factor so that the target's coverage is kept: 0.5 over an opaque
    // pixel gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao);
    Batch b(*this, textures, frame, stats);
    b.screenW = width;
    b.screenH = height;
    const GLuint whiteTex = textures.Get(*white, frame);
    b.UseTexture(whiteTex);

    const InputField* focused = uiModule->focusedInputField();
    int drawn = 0;
    for (const UiElement& e : elements) {
        if (e.color.a <= 0.f) continue;
        Vec2 c[4];
        if (e.worldSpace) {
            // An element without a canvas is tested as layer 0.
            if (!cam || !cam->DrawsLayer(e.canvas ? e.canvas->gameObject().layer() : 0)) continue;
            bool behind = false;
            for (int i = 0; i < 4; ++i) {
                const Vec4 clip = viewProj * Vec4(e.corners[i], 1.f);
                // Dividing by a w at or below zero would mirror the corner to the wrong side of
                // the screen, so one such corner drops the whole element.
                if (clip.w <= 1e-4f) behind = true;
                const Vec2 ndc = Vec2(clip) / clip.w;
                c[i] = Vec2((ndc.x * 0.5f + 0.5f) * width, (ndc.y * 0.5f + 0.5f) * height);
            }
            if (behind) continue;
        } else {
            for (int i = 0; i < 4; ++i) c[i] = Vec2(e.corners[i]);
        }
        Frame2 f = FrameOf(c);
        // Besides skipping what is too small to see, this keeps the later divisions by f.w and f.h
        // away from zero.
        if (f.w < 0.5f || f.h < 0.5f) continue;
        // Pixels per own unit as drawn (world-space: from the projection).
        float scale = e.scale;
        // An element 20 units high that projects to 10 pixels gets 0.5, so its corner radius,
        // shadow and font size shrink with distance.
        if (e.worldSpace && e.rect) {
            const Vec2 s = e.rect->size();
            scale = s.y > 1e-6f ? f.h / s.y : 1.f;
        }
        b.UseClip(e.clipped, e.clipRect);
        const Vec4 col = V4(e.color);
        // Counted before its content is looked at: an empty text or an image filled to zero is
        // included in the returned number.
        ++drawn;

        if (const Image* img = e.image) {
            // A texture set directly wins over a sprite name, and a sprite that is found wins over
            // an icon name.
            std::shared_ptr<Texture> tex = img->texture;
            if (!tex && !img->sprite.empty()) tex = FindSprite(img->sprite);
            if (!tex && !img->icon.empty()) {
                const float px = std::max(f.w, f.h);
                // Three fixed sizes, so an icon that grows does not need a new picture at each
                // size: 72 pixels or less takes 64, up to 160 takes 128, and anything larger 256.
                tex = ProceduralIcon(img->icon, px > 160.f ? 256 : px > 72.f ? 128 : 64);
            }
            const float radius = img->cornerRadius * scale;
            if (img->shadow) {
                // At scale 1 this is 12 pixels. The shader fades from full to nothing between 12
                // pixels inside and 12 outside the edge, so the quad is widened by the same amount
                // while sf keeps the element's size as the shape.
                const float blur = 10.f * scale + 2.f;
                Frame2 sf = f;
                sf.origin += (f.ax * img->shadowOffset.x + f.ay * img->shadowOffset.y) * scale;
                Vec4 sc = V4(img->shadowColor);
                // The shadow fades together with its element.
                sc.a *= e.color.a;
                b.UseTexture(whiteTex);
                b.Quad(sf, -blur, -blur, f.w + blur, f.h + blur, Vec2(0), Vec2(1), sc, sc, radius, 2,
                       Vec4(1, 0, 1, blur));
            }
            // Preserve the picture's aspect: shrink to fit, centred.
            if (tex && img->preserveAspect && tex->width() > 0 && tex->height() > 0) {
                // A square picture in a 200 x 100 frame: 2 > 1, so the width becomes 100 and the
                // origin moves 50 to the right. The shadow, queued earlier, keeps the full frame.
                const float ta = float(tex->width()) / float(tex->height());
                if (f.w / f.h > ta) {
                    const float nw = f.h * ta;
                    f.origin += f.ax * ((f.w - nw) * 0.5f);
                    f.w = nw;
                } else {
                    const float nh = f.w / ta;
                    f.origin += f.ay * ((f.h - nh) * 0.5f);
                    f.h = nh;
                }
            }
            float x0 = 0, y0 = 0, x1 = f.w, y1 = f.h;
            Vec4 fill(1, 0, 1, 0);
            const float amount = glm::clamp(img->fillAmount, 0.f, 1.f);
            // Straight fills trim the piece, origin 1 keeping the right or top end: amount 0.25 of
            // 200 pixels then leaves 150 to 200. The radial fill keeps the whole piece and lets
            // the shader discard pixels.
            switch (img->fillMethod) {
                case Image::FillMethod::Horizontal:
                    if (img->fillOrigin == 1) x0 = f.w * (1.f - amount);
                    else x1 = f.w * amount;
                    break;
                case Image::FillMethod::Vertical:
                    if (img->fillOrigin == 1) y0 = f.h * (1.f - amount);
                    else y1 = f.h * amount;
                    break;
                case Image::FillMethod::Radial360: {
                    // Start at the top (origin 0), right (1), bottom (2), left (3).
                    const float start = 1.5707963f * float(img->fillOrigin & 3);
                    // The shader measures the angle clockwise from straight up. Amount 0.25 from
                    // origin 0 leaves the top right quarter when clockwise and the top left one
                    // otherwise.
                    fill = Vec4(amount, start, img->fillClockwise ? 1.f : -1.f, 0.f);
                    break;
                }
                case Image::FillMethod::None:
                    break;
            }
            if (x1 - x0 < 0.01f || y1 - y0 < 0.01f || amount <= 0.f) continue;
            // The texture range is cut along with the piece, so a partly filled picture is cropped
            // and not squeezed.
            const Vec2 uv0(x0 / f.w, 1.f - y0 / f.h), uv1(x1 / f.w, 1.f - y1 / f.h);  // texture rows top down
            const Vec4 bottom = img->gradient ? Vec4(img->gradientColor.r, img->gradientColor.g, img->gradientColor.b,
                                                     img->gradientColor.a * e.color.a)
                                              : col;
            if (tex) {
                b.UseTexture(textures.Get(*tex, frame));
                b.Quad(f, x0, y0, x1, y1, uv0, uv1, col, bottom, radius, 1, fill);
            } else {
                b.UseTexture(whiteTex);
                b.Quad(f, x0, y0, x1, y1, uv0, uv1, col, bottom, radius, 0, fill);
            }
            continue;
        }

#if defined(VT_HAVE_TEXT)
        if (const Text* t = e.text; t && text) {
            // The focused field's text goes on even when empty, because its caret still has to be
            // drawn.
            const bool isFocusedField = focused && focused->textComponent.get() == t;
            if (t->text().empty() && !isFocusedField) continue;
            TextStyle st;
            float px = std::max(1.f, t->fontSize * scale);
            st.bold = t->bold;
            st.align = AlignOf(t->alignment);
            st.lineSpacing = t->lineSpacing;
            st.language = static_cast<TextLanguage>(glm::clamp(t->language, -1, 3));
            // Glyphs are rasterised white and tinted by the quad's colour, so a colour tween
            // leaves the style, and with it the bitmap, unchanged.
            st.color = Color::White();
            st.outlineColor = t->outlineColor;
            // Sets every size-dependent part of st and returns the factor from bitmap pixels to
            // screen pixels; st and k are valid only as a pair. At 20 pixels the raster size is 21
            // and k about 0.952, so a box 150 wide wraps at 157 bitmap pixels.
            auto fit = [&](float pixels) {
                st.pixelSize = RasterSize(pixels);
                const float k = pixels / float(st.pixelSize);  // drawn / raster
                st.maxWidth = t->wrap ? std::max(1, int(f.w / k)) : 0;
                // A line wider than both its box and the screen is never seen
                // whole: it is cut there rather than rasterised in full.
                st.clipWidth = t->wrap ? 0 : std::max(1, int(std::max(f.w, float(width)) / k));
                // The outline keeps its share of the glyphs as they are drawn
                // (a caption shrunk to fit keeps its look), within what keeps
                // the script legible.
                const float wanted = t->outlineWidth * scale * pixels / std::max(1.f, t->fontSize * scale);
                st.outlineWidth = t->outline ? OutlineWidthFor(wanted, pixels, st.language, t->text()) / k : 0.f;
                return k;
            };
            float k = fit(px);
            if (t->bestFit) {
                const float minPx = std::max(1.f, t->bestFitMinSize * scale);
                // Shrinks by 8% a step, 30 to 27.6 to 25.4, until the text fits within half a
                // pixel or the minimum is reached. At the minimum it is drawn even if it
                // overflows.
                while (px > minPx) {
                    const Vec2 m = text->Measure(t->text(), st) * k;
                    if (m.x <= f.w + 0.5f && m.y <= f.h + 0.5f) break;
                    px = std::max(minPx, px * 0.92f);
                    k = fit(px);
                }
            }
            std::shared_ptr<const TextBitmap> bmp = text->Render(t->text(), st);
            const float bw = bmp->width * k, bh = bmp->height * k;
            float x = 0, y = 0;
            switch (st.align) {
                case TextAlign::Left: x = 0; break;
                // Negative when the text is wider than its box, which then overflows equally on
                // both sides.
                case TextAlign::Center: x = (f.w - bw) * 0.5f; break;
                case TextAlign::Right: x = f.w - bw; break;
            }
            switch (t->alignment) {
                case TextAnchor::UpperLeft:
                case TextAnchor::UpperCenter:
                case TextAnchor::UpperRight:
                    y = f.h - bh;
                    break;
                case TextAnchor::LowerLeft:
                case TextAnchor::LowerCenter:
                case TextAnchor::LowerRight:
                    y = 0;
                    break;
                default:
                    y = (f.h - bh) * 0.5f;
                    break;
            }
            if (!t->text().empty() && bmp->width > 1) {
                b.UseTexture(textures.GetById(bmp->id, bmp->width, bmp->height, bmp->pixels.data(), frame));
                // The frame becomes the bitmap's own rectangle, so the quad covers it exactly and
                // is drawn at the scaled size.
                Frame2 tf = f;
                tf.origin += f.ax * x + f.ay * y;
                tf.w = bw;
                tf.h = bh;
                b.Quad(tf, 0, 0, bw, bh, Vec2(0, 0), Vec2(1, 1), col, col, 0.f, 1);
                // Quad() maps v = 0 to the bottom; bitmaps run top down.
                for (size_t i = verts.size() - 6; i < verts.size(); ++i) verts[i].uv[1] = 1.f - verts[i].uv[1];
            }
            if (isFocusedField) {
                // Caret, selection and the composition underline. Offsets
                // come from measuring prefixes of the shown text (a right to
                // left paragraph runs from the right edge), remeasured only
                // when the text, the caret or the size changes.
                const std::string& shown = t->text();
                // Counts code points by leaving out UTF-8 continuation bytes, since the caret and
                // selection positions are code points too.
                const int comp = static_cast<int>(std::count_if(focused->composition().begin(), focused->composition().end(),
                                                                [](char ch) { return (ch & 0xC0) != 0x80; }));
                const int caretCp = focused->caretPosition() + focused->compositionCursor();
                // Holds positions in bitmap pixels. They are multiplied by k when drawn, so a size
                // change within one raster step needs no new measuring. Anything else that moves
                // them must be part of the comparison below.
                CaretCache& cc = caret;
                if (cc.text != t || cc.shown != shown || cc.pixelSize != st.pixelSize || cc.bold != st.bold ||
                    cc.language != int(st.language) || cc.selBegin != focused->selectionBegin() ||
                    cc.selEnd != focused->selectionEnd() || cc.caret != caretCp || cc.compStart != focused->caretPosition() ||
                    cc.compLen != comp) {
                    TextStyle ms = st;
                    ms.maxWidth = 0;
                    const bool rtl = DetectTextLanguage(shown) == TextLanguage::Arabic;
                    // Bitmap pixels from the left; by prefix widths when the layout cannot say.
                    auto width = [&](int codePoints) {
                        const int at = text->CaretX(shown, ms, codePoints);
                        if (at >= 0) return float(at);
                        const float w = text->Measure(std::string_view(shown).substr(0, Utf8Prefix(shown, codePoints)), ms).x;
                        // In a right to left line the prefix takes up the right end: 60 pixels of
                        // a 200 pixel bitmap put the position at 140.
                        return rtl ? float(bmp->width) - w : w;
                    };
                    cc.text = t;
                    cc.shown = shown;
                    cc.pixelSize = st.pixelSize;
                    cc.bold = st.bold;
                    cc.language = int(st.language);
                    cc.selBegin = focused->selectionBegin();
                    cc.selEnd = focused->selectionEnd();
                    cc.caret = caretCp;
                    cc.compStart = focused->caretPosition();
                    cc.compLen = comp;
                    cc.selA = width(cc.selBegin);
                    cc.selZ = width(cc.selEnd);
                    cc.compA = width(cc.compStart);
                    cc.compZ = width(cc.compStart + comp);
                    cc.caretX = width(caretCp);
                }
                auto offset = [&](float rasterX) { return shown.empty() ? 0.f : rasterX * k; };
                const float lineH = std::max(4.f, float(bmp->lineHeight) * k);
                // An empty text has no bitmap to measure from, so the caret stands where the
                // alignment would start the first character.
                const float textX = shown.empty() ? (st.align == TextAlign::Left ? 0.f : st.align == TextAlign::Right ? f.w : f.w * 0.5f) : x;
                const float cy0 = (f.h - lineH) * 0.5f, cy1 = cy0 + lineH;
                const Vec4 selCol(0.25f, 0.55f, 1.f, 0.35f * e.color.a);
                b.UseTexture(whiteTex);
                if (focused->selectionEnd() > focused->selectionBegin()) {
                    float a = textX + offset(cc.selA), z = textX + offset(cc.selZ);
                    // In a right to left text the later position lies further left, and Quad()
                    // needs its edges in rising order.
                    if (a > z) std::swap(a, z);
                    b.Quad(f, a, cy0, z, cy1, Vec2(0), Vec2(1), selCol, selCol, 0.f, 0);
                }
                if (comp > 0) {
                    float a = textX + offset(cc.compA), z = textX + offset(cc.compZ);
                    if (a > z) std::swap(a, z);
                    b.Quad(f, a, cy0, z, cy0 + std::max(1.f, 2.f * scale), Vec2(0), Vec2(1), col, col, 0.f, 0);
                }
                // The caret shows for the first 0.55 of each second.
                const double blink = std::fmod(engine.time().unscaledTime(), 1.0);
                if (blink < 0.55) {
                    const float cx = textX + offset(cc.caretX);
                    const float cw = std::max(1.5f, 2.5f * scale);
                    b.Quad(f, cx - cw * 0.5f, cy0, cx + cw * 0.5f, cy1, Vec2(0), Vec2(1), col, col, 0.f, 0);
                }
            }
        }
#endif
    }
    // The last batch has nothing after it to trigger a flush, and UseClip returns early when
    // clipping is already off. It must also be drawn before the scissor test is disabled.
    b.Flush();
    b.UseClip(false, UiRect{});
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    return drawn;
}

}  // namespace vt
