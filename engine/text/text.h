#pragma once
// Text to pixels: font lookup per language (fontconfig), per-character font
// fallback, shaping (SDL2_ttf with HarfBuzz) and bidirectional layout
// (FriBidi), rasterised into RGBA bitmaps that are cached by (text, style).
//
// Works without a display: nothing here needs an SDL window or video
// subsystem. Main thread only (SDL_ttf fonts are not thread safe).
//
// Typical use (the renderer, the UI, world-space labels):
//   TextRenderer& text = *engine.GetModule<TextRenderer>();
//   TextStyle s; s.pixelSize = 48; s.outlineWidth = 3;
//   std::shared_ptr<const TextBitmap> bmp = text.Render("Coins 120", s);
//   // upload bmp->pixels once per bmp->id; an unchanged text returns the
//   // very same bitmap object next frame at the cost of one hash lookup.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace vt {

// Which font family a text is set in. Values match the game's language
// numbering (Chinese 0, English 1, Arabic 2, Hindi 3). Auto picks per
// character run from the script of its characters.
enum class TextLanguage : int { Auto = -1, Chinese = 0, English = 1, Arabic = 2, Hindi = 3 };

enum class TextAlign { Left, Center, Right };

// Paragraph direction. Auto takes it from the first strong character
// (Arabic first: right to left), the usual rule.
enum class TextDirection { Auto, LeftToRight, RightToLeft };

struct TextStyle {
    int pixelSize = 40;              // em size in pixels (a line is about 1.3 times taller)
    bool bold = true;                // bold face (synthesised where the family has none)
    Color color{1, 1, 1, 1};         // fill colour, straight alpha
    float outlineWidth = 0.f;        // pixels around each glyph; 0 for none
    Color outlineColor{0, 0, 0, 1};  // straight alpha
    TextAlign align = TextAlign::Center;  // of lines within the bitmap
    int maxWidth = 0;                // pixels; longer lines wrap at spaces (CJK anywhere); 0: no wrap
    float lineSpacing = 1.f;         // multiple of the font's line height
    TextLanguage language = TextLanguage::Auto;  // preferred font; others fill in missing glyphs
    TextDirection direction = TextDirection::Auto;
    // Pixels; a longer line is cut and ends in an ellipsis. 0: only the
    // module's own limit (kMaxTextBitmapSide) applies.
    int clipWidth = 0;

    bool operator==(const TextStyle&) const = default;
};

// What one text may cost, whoever asks: characters beyond kMaxTextCharacters
// are dropped (an ellipsis shows the cut), a line wider than
// kMaxTextBitmapSide is cut, and lines below that height are dropped.
// A bitmap is therefore at most kMaxTextBitmapSide squared.
inline constexpr size_t kMaxTextCharacters = 2048;  // code points
inline constexpr int kMaxTextBitmapSide = 4096;     // pixels

// A rasterised text. RGBA8, STRAIGHT (not premultiplied) alpha, rows top to
// bottom, width * height * 4 bytes, tightly cropped to the layout box (the
// outline included). Immutable once returned.
struct TextBitmap {
    int width = 0, height = 0;       // pixels (at least 1x1, even for "")
    std::vector<uint8_t> pixels;
    // Unique per rasterisation, never reused: a renderer keyed on it never
    // shows a stale texture.
    uint64_t id = 0;
    int lineCount = 0;
    int lineHeight = 0;              // pixels between baselines
    int baseline = 0;                // pixels from the top to the first line's baseline
    // True when some character had no glyph in any font (drawn as a
    // replacement mark instead of an empty box).
    bool missingGlyphs = false;
};

// One shaped piece of a laid-out line: same font, same direction.
struct TextRun {
    std::string utf8;                // logical order, as given
    int x = 0;                       // left edge in the bitmap, pixels
    int width = 0;                   // advance, pixels
    int line = 0;                    // 0-based line index
    bool rightToLeft = false;        // shaped right to left
    TextLanguage font = TextLanguage::English;  // family drawn with
};

// Where each piece of a text goes, in visual order left to right per line.
struct TextLayout {
    int width = 0, height = 0;       // bitmap size, pixels
    int lineHeight = 0, baseline = 0;
    std::vector<TextRun> runs;       // line by line, each line left to right
    std::vector<int> lineWidths;     // pixels
    bool missingGlyphs = false;
};

struct TextStats {
    uint64_t renders = 0;            // Render() calls
    uint64_t rasterizations = 0;     // cache misses that built a bitmap
    uint64_t evictions = 0;
    size_t cachedBitmaps = 0;
    size_t cachedBytes = 0;
};

// The text module. Owns the fonts and the bitmap cache; initialises
// SDL_ttf on construction and releases it on destruction (SDL_ttf counts
// initialisations, so several renderers may coexist). Add it to an engine
// with EmplaceModule<TextRenderer>() so every user finds the same cache, or
// construct one standalone (tools, tests).
class TextRenderer : public EngineModule {
public:
    // Cache budget in bytes of bitmap pixels; least recently used go first.
    explicit TextRenderer(size_t cacheBudgetBytes = 64u << 20);
    ~TextRenderer() override;
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // False when no usable font was found (Render then returns blank
    // bitmaps); error() says why.
    bool ok() const;
    const std::string& error() const;

    // The bitmap of utf8 in style, from the cache when the same text and
    // style were drawn before. Never null. Invalid UTF-8 is drawn with
    // replacement marks.
    std::shared_ptr<const TextBitmap> Render(std::string_view utf8, const TextStyle& style);
    using EngineModule::Render;  // the frame hook keeps its name beside the text one

    // Size in pixels the bitmap of utf8 would have (no rasterisation).
    Vec2 Measure(std::string_view utf8, const TextStyle& style);

    // Where a caret before the logical character `index` of a one-line text
    // stands (index = length: after the last), in bitmap pixels from the
    // left. Mixed directions place it by the run it falls in, as the eye
    // reads it; -1 when it cannot be placed (index past the end).
    int CaretX(std::string_view utf8, const TextStyle& style, int index);

    // Full layout: lines, runs in visual order, fonts and directions.
    TextLayout Layout(std::string_view utf8, const TextStyle& style);

    // Finds every language's font files and maps them, as a renderer's
    // construction would; safe on any thread, once per process is enough.
    // A window runs it beside the GL driver's start-up.
    static void FindFonts();

    // Font file used for a language (bold or regular), "" if none found.
    std::string FontPath(TextLanguage lang, bool bold) const;

    // Drops every cached bitmap (bitmaps already handed out stay valid).
    void ClearCache();
    // Frames count here: a bitmap no frame asked for in the last
    // kUnusedFrames (a countdown's old values, a tween's passing sizes) is
    // dropped, so the cache holds what is on screen rather than its budget.
    static constexpr uint64_t kUnusedFrames = 300;
    void BeginFrame(float dt, float unscaledDt) override;
    const TextStats& stats() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The visual order (left to right) of a single line of text, by FriBidi's
// rules, as UTF-8; paragraph direction as given. For tests and tools.
std::string BidiVisualOrder(std::string_view utf8, TextDirection direction = TextDirection::Auto);

// utf8 with only what can be shown in a label: control characters (line
// breaks and tabs included), invalid UTF-8, unpaired surrogates and
// non-characters are dropped; bidirectional marks and joiners stay. At
// most maxCharacters characters are kept, a combining mark counting with
// the character it sits on (so a Hindi syllable is one).
std::string PrintableText(std::string_view utf8, size_t maxCharacters = SIZE_MAX);

// The language whose font the first strong character of utf8 wants
// (Arabic, Devanagari, Han/Kana/Hangul, else English).
TextLanguage DetectTextLanguage(std::string_view utf8);

// Largest outline, as a share of the glyphs' drawn em size, that keeps them
// legible: Chinese characters' dense strokes fill in their gaps under much
// less than other scripts' do.
inline constexpr float kOutlineShare = 1.f / 12.f;
inline constexpr float kOutlineShareChinese = 1.f / 28.f;

// The outline width, in pixels, for glyphs drawn glyphPixels (em) high:
// wanted, capped at the share above for the text's script (language, or
// what utf8 holds when Auto), and never under one pixel when any is wanted.
float OutlineWidthFor(float wanted, float glyphPixels, TextLanguage language, std::string_view utf8);

}  // namespace vt
