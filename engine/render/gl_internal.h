#pragma once
// GL helpers shared by the render module's GL files.

#include "engine/render/gl_api.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/render_internal.h"

namespace vt {

class TextRenderer;

// Compiles and links a program; throws std::runtime_error with the log.
GLuint GlLinkProgram(const char* vs, const char* fs);

// The one program for tinted, textured quads: world labels, blob shadows and
// particles (a soft disc picture), the sight fan (a ramp) and the UI's square
// texts and pictures. A software driver keeps about a megabyte for every
// program it links, so these share one. Reads a_pos (location 0: xyz, or xy
// with z = 0), a_uv (1) and a_color (2); discards what is all but clear.
struct GlQuadProgram {
    // Linked on first use; texture unit 0.
    void Use(const Mat4& viewProj);
    void Release();
    GLuint program = 0;
    GLint viewProjAt = -1;
};

// GPU copies of pictures: Textures by address (refreshed when their version
// changes) and text bitmaps by their unique id. Unused entries are dropped
// after a while.
struct GlTextureCache {
    struct Entry {
        GLuint tex = 0;
        uint64_t version = 0;
        int w = 0, h = 0;
        uint64_t lastUsed = 0;
    };
    std::unordered_map<const Texture*, Entry> byTexture;
    std::unordered_map<uint64_t, Entry> byId;
    GLuint Get(const Texture& t, uint64_t frame);
    GLuint GetById(uint64_t id, int w, int h, const uint8_t* rgba, uint64_t frame);
    void Evict(uint64_t frame, uint64_t maxAge);
    void EvictTexts(uint64_t frame, uint64_t maxAge);
    void Release();
    static void Upload(int w, int h, const uint8_t* rgba, bool smooth);
};

// The UI pass: draws the UI module's element list over the scene.
struct GlUi {
    struct Vertex {
        float pos[2];      // pixels, bottom-left origin
        float uv[2];
        float color[4];    // top colour (or the only one)
        float color2[4];   // bottom colour of a gradient
        float local[2];    // pixels from the shape's centre, unrotated
        float shape[4];    // half width, half height, corner radius (pixels), mode
        float fill[4];     // radial: amount, start angle (radians), direction, softness
    };
    // The programs, cheapest that gives the same pixels: a software
    // rasteriser pays for every line of a shader, branches included.
    enum Program {
        kShape,        // rounded shapes, shadows, radial fills, with a picture
        kShapeSolid,   // the same without a picture
        kPlain,        // square textured quads in one colour (texts, most pictures): the quad program
        kProgramCount
    };
    GlQuadProgram* quad = nullptr;  // the renderer's, for kPlain
    GLuint programs[kProgramCount] = {};
    GLint screenAt[kProgramCount] = {};  // each one's u_screen
    Vec2 screenOf[kProgramCount] = {};   // and what it was last set to
    void UseProgram(Program p, int width, int height);
    GLuint vao = 0, vbo = 0;
    std::vector<Vertex> verts;
    TextRenderer* text = nullptr;
    std::shared_ptr<Texture> white;
    // Measured caret, selection and composition offsets of the focused
    // field (raster pixels from the text's left edge) and what they were
    // measured for.
    struct CaretCache {
        const void* text = nullptr;
        std::string shown;
        int pixelSize = 0, language = 0;
        bool bold = false;
        int selBegin = 0, selEnd = 0, caret = 0, compStart = 0, compLen = 0;
        float selA = 0, selZ = 0, compA = 0, compZ = 0, caretX = 0;
    } caret;

    void Init();
    void Release();
    // Draws every visible element; returns how many were drawn.
    int Draw(Engine& engine, int width, int height, GlTextureCache& textures, uint64_t frame, RenderStats& stats);
};

}  // namespace vt
