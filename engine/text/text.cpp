// Text layout and rasterisation: fontconfig finds the fonts, FriBidi orders
// the runs, SDL_ttf (HarfBuzz inside) shapes and rasterises each run.
//
// Pipeline per text: decode UTF-8 -> split paragraphs at '\n' -> bidi
// levels per paragraph -> a font per character (by script, then by glyph
// coverage) -> break into lines -> runs of one font and one level -> visual
// run order per line (rule L2) -> rasterise runs into coverage masks (fill
// and outline) -> compose into straight-alpha RGBA.

#include "engine/text/text.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__EMSCRIPTEN__)
#include "engine/text/web_fonts.h"
#else
#include <fontconfig/fontconfig.h>
#endif
#include <fribidi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cctype>
#include <list>
#include <map>
#include <mutex>
#include <unordered_map>

#include "engine/core/utf8.h"

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig 2.14 loses a few hundred bytes while parsing its XML
// configuration, once per process; LeakSanitizer would fail every test
// that draws text. Only that library's allocations are excused.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

namespace vt {

namespace {

// ------------------------------------------------------------------ UTF-8

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kEllipsis = 0x2026;

std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        int extra;
        if (c < 0x80) { cp = c; extra = 0; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
        else { out.push_back(kReplacement); ++i; continue; }
        bool bad = i + extra >= s.size();  // truncated sequence
        for (int k = 1; !bad && k <= extra; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) bad = true;
            else cp = (cp << 6) | (cc & 0x3F);
        }
        if (bad) { out.push_back(kReplacement); ++i; continue; }
        // Overlong forms, surrogates and values past Unicode are invalid.
        static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacement;
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

// ---------------------------------------------------------------- scripts

enum class Script { Common, Latin, Arabic, Devanagari, Han };

Script ScriptOf(char32_t c) {
    if ((c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF) ||
        (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF))
        return Script::Arabic;
    if ((c >= 0x0900 && c <= 0x097F) || (c >= 0xA8E0 && c <= 0xA8FF)) return Script::Devanagari;
    if ((c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x3000 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
        (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF))
        return Script::Han;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0x00C0 && c <= 0x024F && c != 0xD7 && c != 0xF7) ||
        (c >= 0x1E00 && c <= 0x1EFF) || (c >= 0x0370 && c <= 0x052F))
        return Script::Latin;
    return Script::Common;
}

bool IsBidiControl(char32_t c) {
    return c == 0x200E || c == 0x200F || c == 0x061C || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Characters drawn by no glyph at all: HarfBuzz hides them, so coverage
// does not matter.
bool IsInvisible(char32_t c) {
    return c == 0x200B || c == 0x200C || c == 0x200D || c == 0x2060 || c == 0xFEFF || (c >= 0xFE00 && c <= 0xFE0F) ||
           IsBidiControl(c);
}

bool IsSpace(char32_t c) { return c == ' ' || c == 0x3000 || c == 0x00A0 || c == '\t'; }

// Marks drawn on the character before them (accents, Arabic vowel marks,
// Devanagari vowel signs and viramas), joiners and variation selectors: a
// name's length counts the characters they sit on, not them.
bool JoinsPrevious(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x0483 && c <= 0x0489) || (c >= 0x0591 && c <= 0x05C7) ||
           (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) || c == 0x0670 ||
           (c >= 0x06D6 && c <= 0x06ED) || (c >= 0x0900 && c <= 0x0903) || (c >= 0x093A && c <= 0x094F && c != 0x093D) ||
           (c >= 0x0951 && c <= 0x0957) || (c >= 0x0962 && c <= 0x0963) || (c >= 0x1AB0 && c <= 0x1AFF) ||
           (c >= 0x1DC0 && c <= 0x1DFF) || c == 0x200C || c == 0x200D || (c >= 0x20D0 && c <= 0x20FF) ||
           (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFE20 && c <= 0xFE2F) || (c >= 0x1F3FB && c <= 0x1F3FF) ||
           (c >= 0xE0100 && c <= 0xE01EF);
}

// The halant of the Indic scripts, Devanagari to Malayalam.
bool IsVirama(char32_t c) {
    return c >= 0x0900 && c <= 0x0D7F && (c & 0x7F) == 0x4D;
}

// A consonant (or independent vowel) of those scripts.
bool IsIndicLetter(char32_t c) {
    return c >= 0x0900 && c <= 0x0D7F && (c & 0x7F) >= 0x05 && (c & 0x7F) <= 0x39;
}

// Control characters, separators that break lines, and non-characters.
bool Unprintable(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == kReplacement ||
           (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE || c == 0xFFF9 || c == 0xFFFA || c == 0xFFFB;
}

TextLanguage LanguageOfScript(Script s) {
    switch (s) {
        case Script::Arabic: return TextLanguage::Arabic;
        case Script::Devanagari: return TextLanguage::Hindi;
        case Script::Han: return TextLanguage::Chinese;
        default: return TextLanguage::English;
    }
}

const char* HbScriptName(TextLanguage l) {
    switch (l) {
        case TextLanguage::Arabic: return "Arab";
        case TextLanguage::Hindi: return "Deva";
        case TextLanguage::Chinese: return "Hani";
        default: return "Latn";
    }
}

// ------------------------------------------------------------ fontconfig

// Fontconfig's answers do not change while we run: they are kept, and its
// configuration (tens of milliseconds to load, and its caches mapped) only
// while questions remain. The families are asked for once at start; only a
// character none of them has asks again.
struct FontDirectory {
    std::mutex mutex;
#if !defined(__EMSCRIPTEN__)
    FcConfig* config = nullptr;  // while questions remain (reachable: not a leak)
    bool tried = false;
#endif
    std::map<std::pair<int, bool>, std::pair<std::string, bool>> families;  // (language, bold) -> file, embolden
    std::unordered_map<char32_t, std::string> fallback;    // code point -> file ("" none)

    // A font file mapped read-only for the process: FreeType reads it as
    // memory (no file read per glyph), and only the pages of the glyphs in
    // use become resident: the CJK fallback font is 4 MB, of which a game's
    // texts touch a small part.
    struct Mapped {
        const uint8_t* data = nullptr;
        size_t size = 0;
    };
    std::map<std::string, Mapped> files;  // path -> mapping (null: unreadable)

    // The whole font file; nullptr if it cannot be read.
    const Mapped* Bytes(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = files.find(path);
        if (it != files.end()) return it->second.data ? &it->second : nullptr;
        Mapped m;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            struct stat st {};
            if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size < (64l << 20)) {
                void* p = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
                if (p != MAP_FAILED) {
                    m.data = static_cast<const uint8_t*>(p);
                    m.size = static_cast<size_t>(st.st_size);
                }
            }
            ::close(fd);
        }
        const Mapped& slot = files[path] = m;
        return slot.data ? &slot : nullptr;
    }

    static FontDirectory& Get() {
        static FontDirectory* d = new FontDirectory();
        return *d;
    }

#if defined(__EMSCRIPTEN__)
    // The browser has no fontconfig: the faces are files of the packed data.
    void ReleaseConfig() {}
    std::string Match(const char* family, bool bold, bool requireFamily, bool* lighter = nullptr) {
        return WebFontFile(family, bold, requireFamily, lighter);
    }
    std::string Covering(char32_t cp) { return WebFallbackFontFile(cp); }
#else
    FcConfig* Config() {
        if (!tried) {
            tried = true;
            config = FcInitLoadConfigAndFonts();
        }
        return config;
    }

    // Gives the configuration back once the families are known; loaded
    // again if a character needs a fallback file.
    void ReleaseConfig() {
        std::lock_guard<std::mutex> lock(mutex);
        if (config) FcConfigDestroy(config);
        config = nullptr;
        tried = false;
    }

    // The file of the best match for a family and weight; "" if fontconfig
    // offers nothing with the wanted family.
    std::string Match(const char* family, bool bold, bool requireFamily, bool* lighter = nullptr) {
        FcConfig* cfg = Config();
        if (!cfg) return {};
        FcPattern* pat = FcPatternCreate();
        FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
        FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pat, FC_SLANT, FC_SLANT_ROMAN);
        FcConfigSubstitute(cfg, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult res = FcResultNoMatch;
        FcPattern* m = FcFontMatch(cfg, pat, &res);
        std::string file;
        if (m) {
            FcChar8* f = nullptr;
            FcChar8* fam = nullptr;
            const bool famOk = FcPatternGetString(m, FC_FAMILY, 0, &fam) == FcResultMatch && fam &&
                               std::string_view(reinterpret_cast<char*>(fam)) == family;
            if ((famOk || !requireFamily) && FcPatternGetString(m, FC_FILE, 0, &f) == FcResultMatch && f) {
                file = reinterpret_cast<char*>(f);
                // Fontconfig marks a regular face it offers for bold as
                // one to embolden.
                int weight = FC_WEIGHT_REGULAR;
                FcBool embolden = FcFalse;
                FcPatternGetInteger(m, FC_WEIGHT, 0, &weight);
                FcPatternGetBool(m, FC_EMBOLDEN, 0, &embolden);
                if (lighter) *lighter = bold && (embolden || weight < FC_WEIGHT_DEMIBOLD);
            }
            FcPatternDestroy(m);
        }
        FcPatternDestroy(pat);
        return file;
    }
#endif

    // The file of a language's family; *needsBold is set when a bold face
    // was wanted and only a lighter one exists (Droid Sans Fallback).
    std::string Family(TextLanguage lang, bool bold, bool* needsBold) {
        std::lock_guard<std::mutex> lock(mutex);
        auto key = std::make_pair(static_cast<int>(lang), bold);
        auto it = families.find(key);
        if (it != families.end()) {
            *needsBold = it->second.second;
            return it->second.first;
        }
        std::string file;
        bool lighter = false;
        switch (lang) {
            case TextLanguage::Arabic:
                file = Match("Noto Sans Arabic", bold, true, &lighter);
                if (file.empty()) file = Match("Noto Naskh Arabic", bold, true, &lighter);
                break;
            case TextLanguage::Hindi: file = Match("Noto Sans Devanagari", bold, true, &lighter); break;
            case TextLanguage::Chinese: file = Match("Droid Sans Fallback", bold, true, &lighter); break;
            default:
                file = Match("Noto Sans", bold, true, &lighter);
                if (file.empty()) file = Match("sans-serif", bold, false, &lighter);
                break;
        }
        families[key] = {file, lighter};
        *needsBold = lighter;
        return file;
    }

#if !defined(__EMSCRIPTEN__)
    // A font file that claims to cover cp, by fontconfig's charset index.
    std::string Covering(char32_t cp) {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = fallback.find(cp);
        if (it != fallback.end()) return it->second;
        std::string file;
        if (FcConfig* cfg = Config()) {
            FcPattern* pat = FcPatternCreate();
            FcCharSet* cs = FcCharSetCreate();
            FcCharSetAddChar(cs, cp);
            FcPatternAddCharSet(pat, FC_CHARSET, cs);
            FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
            FcConfigSubstitute(cfg, pat, FcMatchPattern);
            FcDefaultSubstitute(pat);
            FcResult res = FcResultNoMatch;
            FcFontSet* set = FcFontSort(cfg, pat, FcFalse, nullptr, &res);
            if (set) {
                for (int i = 0; i < set->nfont && file.empty(); ++i) {
                    FcCharSet* fcs = nullptr;
                    FcChar8* f = nullptr;
                    if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &fcs) == FcResultMatch &&
                        FcCharSetHasChar(fcs, cp) && FcPatternGetString(set->fonts[i], FC_FILE, 0, &f) == FcResultMatch &&
                        f) {
                        std::string path = reinterpret_cast<char*>(f);
                        // Only outline fonts SDL_ttf can scale.
                        if (path.size() > 4) {
                            std::string ext = path.substr(path.size() - 4);
                            for (auto& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                            if (ext == ".ttf" || ext == ".otf" || ext == ".ttc") file = path;
                        }
                    }
                }
                FcFontSetDestroy(set);
            }
            FcCharSetDestroy(cs);
            FcPatternDestroy(pat);
        }
        fallback[cp] = file;
        return file;
    }
#endif
};

// ------------------------------------------------------------------ misc

inline void HashCombine(size_t& h, size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); }

size_t HashFloat(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

size_t HashStyle(const TextStyle& s) {
    size_t h = static_cast<size_t>(s.pixelSize);
    HashCombine(h, s.bold);
    for (float f : {s.color.r, s.color.g, s.color.b, s.color.a, s.outlineWidth, s.outlineColor.r, s.outlineColor.g,
                    s.outlineColor.b, s.outlineColor.a, s.lineSpacing})
        HashCombine(h, HashFloat(f));
    HashCombine(h, static_cast<size_t>(s.align));
    HashCombine(h, static_cast<size_t>(s.maxWidth));
    HashCombine(h, static_cast<size_t>(static_cast<int>(s.language) + 1));
    HashCombine(h, static_cast<size_t>(s.direction));
    HashCombine(h, static_cast<size_t>(s.clipWidth));
    return h;
}

// Inputs outside sane ranges become the nearest sane value.
TextStyle Sanitized(const TextStyle& in) {
    TextStyle s = in;
    s.pixelSize = std::clamp(s.pixelSize, 1, 512);
    if (!std::isfinite(s.outlineWidth) || s.outlineWidth < 0.f) s.outlineWidth = 0.f;
    s.outlineWidth = std::min(s.outlineWidth, 64.f);
    if (!std::isfinite(s.lineSpacing) || s.lineSpacing <= 0.f) s.lineSpacing = 1.f;
    s.lineSpacing = std::min(s.lineSpacing, 8.f);
    if (s.maxWidth < 0) s.maxWidth = 0;
    s.clipWidth = std::clamp(s.clipWidth, 0, kMaxTextBitmapSide);
    auto clamp01 = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 0.f; };
    for (Color* c : {&s.color, &s.outlineColor}) {
        c->r = clamp01(c->r); c->g = clamp01(c->g); c->b = clamp01(c->b); c->a = clamp01(c->a);
    }
    const int lang = static_cast<int>(s.language);
    if (lang < -1 || lang > 3) s.language = TextLanguage::Auto;
    return s;
}

// Bidi levels of one paragraph; base is the resolved paragraph level.
std::vector<uint8_t> BidiLevels(const std::u32string& para, TextDirection dir, int* baseLevel) {
    const int n = static_cast<int>(para.size());
    std::vector<uint8_t> levels(n, 0);
    FriBidiParType base = dir == TextDirection::LeftToRight   ? FRIBIDI_PAR_LTR
                          : dir == TextDirection::RightToLeft ? FRIBIDI_PAR_RTL
                                                              : FRIBIDI_PAR_ON;
    if (n == 0) {
        *baseLevel = base == FRIBIDI_PAR_RTL ? 1 : 0;
        return levels;
    }
    std::vector<FriBidiChar> chars(para.begin(), para.end());
    std::vector<FriBidiCharType> types(n);
    std::vector<FriBidiBracketType> brackets(n);
    std::vector<FriBidiLevel> lv(n);
    fribidi_get_bidi_types(chars.data(), n, types.data());
    fribidi_get_bracket_types(chars.data(), n, types.data(), brackets.data());
    if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, lv.data())) {
        *baseLevel = 0;
        return levels;
    }
    for (int i = 0; i < n; ++i) levels[i] = static_cast<uint8_t>(lv[i]);
    *baseLevel = FRIBIDI_IS_RTL(base) ? 1 : 0;
    return levels;
}

// Visual order of items with these levels (rule L2): from the highest
// level down to the lowest odd one, reverse every maximal sequence at that
// level or above. Returns the item indices left to right.
std::vector<int> VisualOrder(const std::vector<uint8_t>& levels) {
    const int n = static_cast<int>(levels.size());
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i) order[i] = i;
    if (n == 0) return order;
    int maxL = 0, minOdd = 255;
    for (uint8_t l : levels) {
        maxL = std::max<int>(maxL, l);
        if (l & 1) minOdd = std::min<int>(minOdd, l);
    }
    for (int lvl = maxL; lvl >= minOdd && lvl > 0; --lvl) {
        int i = 0;
        while (i < n) {
            if (levels[order[i]] >= lvl) {
                int j = i;
                while (j < n && levels[order[j]] >= lvl) ++j;
                std::reverse(order.begin() + i, order.begin() + j);
                i = j;
            } else {
                ++i;
            }
        }
    }
    return order;
}

}  // namespace

// ================================================================== Impl

struct TextRenderer::Impl {
    // A font family slot: 0 Chinese, 1 English, 2 Arabic, 3 Hindi, then
    // fallback files found per character.
    struct FontFace {
        std::string path;
        TextLanguage lang = TextLanguage::English;  // script name for shaping
        bool syntheticBold = false;
    };
    // One instance per face and outlined-or-not, resized when asked for
    // another size: every instance copies the face's shaping tables, and a
    // shrinking best-fit text would otherwise open one per size it tries.
    struct OpenFont {
        TTF_Font* font = nullptr;
        int size = 0, outline = 0;
        int style = TTF_STYLE_NORMAL;
    };
    // Below this em size the emboldening SDL_ttf synthesises fills the gaps
    // of dense glyphs (Chinese characters turn into blobs); smaller texts of
    // a face without a bold are struck twice a pixel apart instead, which
    // thickens the upright strokes and leaves the counters open.
    static constexpr int kSynthesisedBoldMinPixels = 56;
    bool StruckBold(int bold, int face, int size) const {
        return bold && faces[bold][face].syntheticBold && size < kSynthesisedBoldMinPixels;
    }
    // Pixels the struck bold's last strike lies right of its first.
    static int StrikeSpread(int size) { return std::max(1, static_cast<int>(std::lround(size / 24.f))); }
    int StyleOf(int bold, int face, int size) const {
        return bold && faces[bold][face].syntheticBold && !StruckBold(bold, face, size) ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL;
    }
    struct Piece {           // a character placed in a font
        char32_t cp;
        int face;
        uint8_t level;
    };
    struct RunOut {
        std::string utf8;
        int face = 0;
        bool rtl = false;
        int width = 0;
        int x = 0;
        int line = 0;
        int first = 0, count = 0;  // the characters it holds, by index in its paragraph
    };
    struct LineOut {
        std::vector<RunOut> runs;
        int width = 0;
    };
    struct Laid {
        std::vector<LineOut> lines;
        int width = 1, height = 1;
        int ascent = 0, descent = 0, lineHeight = 0, pad = 0;
        bool missing = false;
        std::vector<int> facesUsed;
    };

    struct Key {
        std::string text;
        TextStyle style;
        bool operator==(const Key& o) const { return style == o.style && text == o.text; }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            size_t h = std::hash<std::string_view>()(k.text);
            HashCombine(h, HashStyle(k.style));
            return h;
        }
    };
    struct Entry {
        Key key;
        std::shared_ptr<const TextBitmap> bitmap;
        uint64_t lastUsed = 0;  // frame
    };

    bool ttfInit = false;
    std::string error;
    size_t budget;
    uint64_t nextId = 1;
    uint64_t frame = 0;
    TextStats stats;

    // faces_[bold][i]; i < 4 is the language's family.
    std::vector<FontFace> faces[2];
    std::map<std::tuple<int, int, bool>, OpenFont> open;  // (bold, face, outlined)
    std::map<std::tuple<int, int, int>, bool> coverage;        // (bold, face, cp) memo
    std::unordered_map<char32_t, int> fallbackFace[2];

    std::vector<uint8_t> fillMask, edgeMask;
    std::unordered_map<Key, Vec2, KeyHash> measured;
    std::list<Entry> lru;  // front = most recent
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index;

    explicit Impl(size_t budgetBytes) : budget(budgetBytes) {
        if (TTF_Init() != 0) {
            error = std::string("SDL_ttf failed to start: ") + TTF_GetError();
            return;
        }
        ttfInit = true;
        auto& dir = FontDirectory::Get();
        for (int b = 0; b < 2; ++b) {
            for (int l = 0; l < 4; ++l) {
                FontFace f;
                f.lang = static_cast<TextLanguage>(l);
                bool embolden = false;
                f.path = dir.Family(f.lang, b == 1, &embolden);
                // No bold face of this family: embolden the regular one.
                f.syntheticBold = b == 1 && embolden;
                faces[b].push_back(f);
            }
        }
        dir.ReleaseConfig();
        bool any = false;
        for (auto& f : faces[0]) any = any || !f.path.empty();
        if (!any) error = "no font found through fontconfig (install fonts-noto-core)";
    }

    ~Impl() {
        for (auto& [k, f] : open)
            if (f.font) TTF_CloseFont(f.font);
        open.clear();
        if (ttfInit) TTF_Quit();
    }

    // The face at this size and outline. The pointer stays valid, but the
    // next call for the same face may resize it: use it before asking again.
    TTF_Font* Font(int bold, int face, int size, int outline) {
        auto [it, fresh] = open.try_emplace(std::make_tuple(bold, face, outline > 0));
        OpenFont& of = it->second;
        if (!fresh) {
            if (!of.font) return nullptr;
            if (of.size != size) {
                if (TTF_SetFontSize(of.font, size) != 0) return nullptr;
                of.size = size;
            }
            if (const int style = StyleOf(bold, face, size); of.style != style) {
                TTF_SetFontStyle(of.font, style);
                of.style = style;
            }
            if (of.outline != outline) {
                TTF_SetFontOutline(of.font, outline);
                of.outline = outline;
            }
            return of.font;
        }
        const FontFace& ff = faces[bold][face];
        TTF_Font* f = nullptr;
        if (const FontDirectory::Mapped* bytes = ff.path.empty() ? nullptr : FontDirectory::Get().Bytes(ff.path)) {
            // From memory: FreeType would otherwise seek and read the file
            // for every glyph it loads.
            SDL_RWops* rw = SDL_RWFromConstMem(bytes->data, static_cast<int>(bytes->size));
            f = rw ? TTF_OpenFontRW(rw, 1, size) : nullptr;
        }
        if (f) {
            TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
            if (StyleOf(bold, face, size) != TTF_STYLE_NORMAL) TTF_SetFontStyle(f, StyleOf(bold, face, size));
            if (outline > 0) TTF_SetFontOutline(f, outline);
            TTF_SetFontScriptName(f, HbScriptName(ff.lang));
        }
        of = OpenFont{f, size, outline, StyleOf(bold, face, size)};
        return f;
    }

    bool Covers(int bold, int face, char32_t cp, int size) {
        auto key = std::make_tuple(bold, face, static_cast<int>(cp));
        auto it = coverage.find(key);
        if (it != coverage.end()) return it->second;
        // Coverage does not depend on size; any open instance answers.
        TTF_Font* f = Font(bold, face, size, 0);
        const bool has = f && TTF_GlyphIsProvided32(f, cp) != 0;
        coverage[key] = has;
        return has;
    }

    // A face for cp: the one its script wants (or the previous character's,
    // for neutral characters), else any family with the glyph, else a file
    // fontconfig finds. -1 when nothing has it.
    int FaceFor(int bold, char32_t cp, int prevFace, TextLanguage preferred, int size) {
        if (IsInvisible(cp)) return prevFace >= 0 ? prevFace : static_cast<int>(preferred == TextLanguage::Auto ? TextLanguage::English : preferred);
        const Script sc = ScriptOf(cp);
        std::vector<int> order;
        order.reserve(8);
        if (sc == Script::Common || sc == Script::Latin) {
            if (prevFace >= 0 && (sc == Script::Common || faces[bold][prevFace].lang == TextLanguage::English ||
                                  prevFace >= 4))
                order.push_back(prevFace);
            if (sc == Script::Latin) order.push_back(static_cast<int>(TextLanguage::English));
            if (preferred != TextLanguage::Auto) order.push_back(static_cast<int>(preferred));
            order.push_back(static_cast<int>(TextLanguage::English));
        } else {
            order.push_back(static_cast<int>(LanguageOfScript(sc)));
        }
        for (int l : {1, 0, 2, 3}) order.push_back(l);
        for (int f : order)
            if (f >= 0 && f < static_cast<int>(faces[bold].size()) && Covers(bold, f, cp, size)) return f;
        // Last resort: whatever fontconfig says covers it.
        auto fit = fallbackFace[bold].find(cp);
        if (fit != fallbackFace[bold].end()) return fit->second;
        int found = -1;
        std::string path = FontDirectory::Get().Covering(cp);
        if (!path.empty()) {
            for (int i = 4; i < static_cast<int>(faces[bold].size()); ++i)
                if (faces[bold][i].path == path) found = i;
            if (found < 0) {
                FontFace ff;
                ff.path = path;
                ff.lang = LanguageOfScript(sc);
                ff.syntheticBold = bold == 1;
                faces[bold].push_back(ff);
                found = static_cast<int>(faces[bold].size()) - 1;
            }
            if (!Covers(bold, found, cp, size)) found = -1;
        }
        fallbackFace[bold][cp] = found;
        return found;
    }

    int RunWidth(int bold, int face, int size, const std::string& utf8, bool rtl) {
        if (utf8.empty()) return 0;
        TTF_Font* f = Font(bold, face, size, 0);
        if (!f) return 0;
        TTF_SetFontDirection(f, rtl ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
        int w = 0, h = 0;
        if (TTF_SizeUTF8(f, utf8.c_str(), &w, &h) != 0) return 0;
        return w;
    }

    // Splits pieces[a, b) into runs of one face and level (logical order).
    void MakeRuns(const std::vector<Piece>& p, int a, int b, int bold, int size, std::vector<RunOut>& runs,
                  std::vector<uint8_t>& runLevels) {
        int i = a;
        while (i < b) {
            int j = i;
            RunOut r;
            r.face = p[i].face;
            r.rtl = p[i].level & 1;
            r.first = i;
            while (j < b && p[j].face == r.face && p[j].level == p[i].level) {
                if (!IsBidiControl(p[j].cp)) AppendUtf8(r.utf8, p[j].cp == '\t' ? U' ' : p[j].cp);
                ++j;
            }
            r.count = j - i;
            r.width = RunWidth(bold, r.face, size, r.utf8, r.rtl);
            runs.push_back(std::move(r));
            runLevels.push_back(p[i].level);
            i = j;
        }
    }

    int SpanWidth(const std::vector<Piece>& p, int a, int b, int bold, int size) {
        std::vector<RunOut> runs;
        std::vector<uint8_t> lv;
        MakeRuns(p, a, b, bold, size, runs, lv);
        int w = 0;
        for (auto& r : runs) w += r.width;
        return w;
    }

    static bool BreakBetween(char32_t a, char32_t b) {
        // After a space, or on either side of an ideograph (CJK has no spaces).
        if (IsSpace(a)) return !IsSpace(b);
        const bool ha = ScriptOf(a) == Script::Han, hb = ScriptOf(b) == Script::Han;
        if (hb && (b == 0x3001 || b == 0x3002 || b == 0xFF0C || b == 0xFF01 || b == 0xFF1F || b == 0xFF1A))
            return false;  // no line starts with closing punctuation
        return ha || hb;
    }

    // Remakes the runs of pieces [a, b) cut to the longest logical prefix
    // that fits clip pixels with an ellipsis after it; the ellipsis takes the
    // direction of the last character kept, so it ends the text on the side
    // the text reads towards.
    void CutLine(const std::vector<Piece>& p, int a, int b, int bold, int size, TextLanguage preferred, int clip,
                 std::vector<RunOut>& runs, std::vector<uint8_t>& runLevels) {
        auto withEllipsis = [&](int k) {
            std::vector<Piece> cut(p.begin() + a, p.begin() + k);
            const int prevFace = k > a ? p[k - 1].face : -1;
            const uint8_t level = k > a ? p[k - 1].level : (a < b ? p[a].level : 0);
            const int face = FaceFor(bold, kEllipsis, prevFace, preferred, size);
            if (face >= 0) {
                cut.push_back({kEllipsis, face, level});
            } else if (prevFace >= 0) {
                for (int i = 0; i < 3; ++i) cut.push_back({U'.', prevFace, level});
            }
            return cut;
        };
        // Widths grow with the prefix, so the longest one that fits is found by halving.
        int lo = a, hi = b;
        while (lo < hi) {
            const int mid = lo + (hi - lo + 1) / 2;
            const std::vector<Piece> cut = withEllipsis(mid);
            if (SpanWidth(cut, 0, static_cast<int>(cut.size()), bold, size) <= clip) lo = mid;
            else hi = mid - 1;
        }
        const std::vector<Piece> cut = withEllipsis(lo);
        runs.clear();
        runLevels.clear();
        MakeRuns(cut, 0, static_cast<int>(cut.size()), bold, size, runs, runLevels);
    }

    Laid DoLayout(std::string_view utf8, const TextStyle& style) {
        Laid out;
        const int bold = style.bold ? 1 : 0;
        const int size = style.pixelSize;
        const int outline = static_cast<int>(std::lround(style.outlineWidth));
        out.pad = outline;
        std::u32string all = DecodeUtf8(utf8);
        if (all.size() > kMaxTextCharacters) {
            all.resize(kMaxTextCharacters);
            all.back() = kEllipsis;
        }
        // Wider lines are cut; the outline is drawn on both sides.
        int clip = kMaxTextBitmapSide - 2 * outline;
        if (style.clipWidth > 0) clip = std::min(clip, style.clipWidth - 2 * outline);
        clip = std::max(clip, 1);
        std::vector<int> used;

        // Paragraphs.
        size_t start = 0;
        while (start <= all.size()) {
            size_t end = all.find(U'\n', start);
            if (end == std::u32string::npos) end = all.size();
            std::u32string para = all.substr(start, end - start);
            if (!para.empty() && para.back() == U'\r') para.pop_back();
            int base = 0;
            std::vector<uint8_t> levels = BidiLevels(para, style.direction, &base);
            std::vector<Piece> pieces;
            pieces.reserve(para.size());
            int prev = -1;
            for (size_t i = 0; i < para.size(); ++i) {
                char32_t cp = para[i];
                int face = FaceFor(bold, cp, prev, style.language, size);
                if (face < 0) {
                    out.missing = true;
                    cp = kReplacement;
                    face = FaceFor(bold, cp, prev, style.language, size);
                    if (face < 0) {
                        cp = U'?';
                        face = FaceFor(bold, cp, prev, style.language, size);
                    }
                    if (face < 0) continue;
                }
                pieces.push_back({cp, face, levels[i]});
                if (!IsInvisible(cp)) prev = face;
                if (std::find(used.begin(), used.end(), face) == used.end()) used.push_back(face);
            }
            // Lines: greedy, at break opportunities.
            const int n = static_cast<int>(pieces.size());
            int ls = 0;
            while (true) {
                int le = n;
                if (style.maxWidth > 0 && n > ls && SpanWidth(pieces, ls, n, bold, size) > style.maxWidth) {
                    int lastFit = -1;
                    for (int k = ls + 1; k < n; ++k) {
                        if (!BreakBetween(pieces[k - 1].cp, pieces[k].cp)) continue;
                        int e = k;
                        while (e > ls && IsSpace(pieces[e - 1].cp)) --e;
                        if (SpanWidth(pieces, ls, e, bold, size) <= style.maxWidth) lastFit = k;
                        else break;
                    }
                    if (lastFit < 0) {
                        // One word wider than the box: cut it where it stops fitting.
                        int k = ls + 1;
                        while (k < n && SpanWidth(pieces, ls, k + 1, bold, size) <= style.maxWidth) ++k;
                        lastFit = k;
                    }
                    le = lastFit;
                }
                int visEnd = le;
                while (visEnd > ls && IsSpace(pieces[visEnd - 1].cp) && le < n) --visEnd;
                LineOut line;
                std::vector<RunOut> runs;
                std::vector<uint8_t> runLevels;
                MakeRuns(pieces, ls, visEnd, bold, size, runs, runLevels);
                int lineWidth = 0;
                for (auto& r : runs) lineWidth += r.width;
                if (lineWidth > clip) CutLine(pieces, ls, visEnd, bold, size, style.language, clip, runs, runLevels);
                for (int idx : VisualOrder(runLevels)) {
                    line.width += runs[idx].width;
                    line.runs.push_back(std::move(runs[idx]));
                }
                out.lines.push_back(std::move(line));
                if (le >= n) break;
                ls = le;
                while (ls < n && IsSpace(pieces[ls].cp)) ++ls;  // a wrapped line starts at its word
                if (ls >= n) break;
            }
            if (end >= all.size()) break;
            start = end + 1;
        }

        if (used.empty()) used.push_back(static_cast<int>(style.language == TextLanguage::Auto ? TextLanguage::English
                                                                                             : style.language));
        for (int f : used) {
            if (TTF_Font* font = Font(bold, f, size, 0)) {
                out.ascent = std::max(out.ascent, TTF_FontAscent(font));
                out.descent = std::max(out.descent, -TTF_FontDescent(font));
            }
        }
        if (out.ascent + out.descent <= 0) out.ascent = size;
        out.facesUsed = used;
        // Some faces (Noto Sans Arabic) reserve twice the em for stacked
        // marks; lines of them would stand far apart. Lines are spaced by
        // metrics capped near a Latin face's, while the bitmap still holds
        // the full ascent of the first line and descent of the last.
        const int capAsc = std::min(out.ascent, static_cast<int>(std::lround(size * 1.1))),
                  capDesc = std::min(out.descent, static_cast<int>(std::lround(size * 0.4)));
        out.lineHeight = std::max(1, static_cast<int>(std::lround((capAsc + capDesc) * style.lineSpacing)));
        // Lines that would make the bitmap taller than the limit are dropped.
        const int roomBelowFirst = kMaxTextBitmapSide - out.ascent - out.descent - 2 * outline;
        const size_t maxLines = static_cast<size_t>(std::max(1, 1 + roomBelowFirst / out.lineHeight));
        if (out.lines.size() > maxLines) out.lines.resize(maxLines);
        int maxW = 0;
        for (auto& l : out.lines) maxW = std::max(maxW, l.width);
        out.width = std::max(1, maxW + 2 * outline);
        const int lines = std::max<int>(1, static_cast<int>(out.lines.size()));
        out.height = std::max(1, out.ascent + out.descent + (lines - 1) * out.lineHeight + 2 * outline);
        // Place runs.
        for (size_t li = 0; li < out.lines.size(); ++li) {
            auto& l = out.lines[li];
            int x = outline;
            if (style.align == TextAlign::Center) x += (maxW - l.width) / 2;
            else if (style.align == TextAlign::Right) x += maxW - l.width;
            for (auto& r : l.runs) {
                r.x = x;
                r.line = static_cast<int>(li);
                x += r.width;
            }
        }
        return out;
    }

    // Draws a run's coverage into mask at (x, y) of the run's pen box (top of
    // the font's ascent); an outline font's surface is larger by the outline
    // on every side.
    void BlitRun(TTF_Font* f, const RunOut& r, int x, int y, std::vector<uint8_t>& mask, int w, int h) {
        if (!f || r.utf8.empty()) return;
        TTF_SetFontDirection(f, r.rtl ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
        SDL_Surface* s = TTF_RenderUTF8_Blended(f, r.utf8.c_str(), SDL_Color{255, 255, 255, 255});
        if (!s) return;
        SDL_Surface* conv = s;
        if (s->format->format != SDL_PIXELFORMAT_ARGB8888) {
            conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(s);
            if (!conv) return;
        }
        SDL_LockSurface(conv);
        const int sx0 = std::max(0, -x), sx1 = std::min(conv->w, w - x);
        const int sy0 = std::max(0, -y), sy1 = std::min(conv->h, h - y);
        for (int sy = sy0; sy < sy1; ++sy) {
            const uint32_t* row =
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(conv->pixels) + sy * conv->pitch);
            uint8_t* dst = mask.data() + static_cast<size_t>(y + sy) * w + x;
            for (int sx = sx0; sx < sx1; ++sx)
                dst[sx] = std::max(dst[sx], static_cast<uint8_t>(row[sx] >> 24));
        }
        SDL_UnlockSurface(conv);
        SDL_FreeSurface(conv);
    }

    std::shared_ptr<TextBitmap> Rasterize(std::string_view utf8, const TextStyle& style) {
        Laid L = DoLayout(utf8, style);
        auto bmp = std::make_shared<TextBitmap>();
        bmp->width = L.width;
        bmp->height = L.height;
        bmp->lineCount = static_cast<int>(L.lines.size());
        bmp->lineHeight = L.lineHeight;
        bmp->baseline = L.pad + L.ascent;
        bmp->missingGlyphs = L.missing;
        bmp->id = nextId++;
        const int w = L.width, h = L.height;
        bmp->pixels.assign(static_cast<size_t>(w) * h * 4, 0);
        const int bold = style.bold ? 1 : 0;
        const int outline = L.pad;
        // Coverage masks are scratch kept between texts.
        std::vector<uint8_t>& fill = fillMask;
        std::vector<uint8_t>& edge = edgeMask;
        fill.assign(static_cast<size_t>(w) * h, 0);
        if (outline > 0) edge.assign(static_cast<size_t>(w) * h, 0);
        for (auto& line : L.lines) {
            for (auto& r : line.runs) {
                TTF_Font* f = Font(bold, r.face, style.pixelSize, 0);
                if (!f) continue;
                // Runs from fonts with a smaller ascent sit on the common baseline.
                const int top = L.pad + r.line * L.lineHeight + (L.ascent - TTF_FontAscent(f));
                BlitRun(f, r, r.x, top, fill, w, h);
                const int strikes = StruckBold(bold, r.face, style.pixelSize) ? StrikeSpread(style.pixelSize) : 0;
                for (int k = 1; k <= strikes; ++k) BlitRun(f, r, r.x + k, top, fill, w, h);
                if (outline > 0) {
                    TTF_Font* o = Font(bold, r.face, style.pixelSize, outline);
                    for (int k = 0; k <= strikes; ++k) BlitRun(o, r, r.x - outline + k, top - outline, edge, w, h);
                }
            }
        }
        // Fill over outline, straight alpha, in integers (this loop is most
        // of a fresh text's cost).
        auto to8 = [](float v) { return static_cast<int>(v * 255.f + 0.5f); };
        const int fr = to8(style.color.r), fg = to8(style.color.g), fb = to8(style.color.b), fa = to8(style.color.a);
        const int orr = to8(style.outlineColor.r), og = to8(style.outlineColor.g), ob = to8(style.outlineColor.b),
                  oa = to8(style.outlineColor.a);
        uint8_t* px = bmp->pixels.data();
        const size_t n = fill.size();
        if (outline <= 0) {
            for (size_t i = 0; i < n; ++i, px += 4) {
                if (!fill[i]) continue;
                px[0] = static_cast<uint8_t>(fr);
                px[1] = static_cast<uint8_t>(fg);
                px[2] = static_cast<uint8_t>(fb);
                px[3] = static_cast<uint8_t>((fill[i] * fa + 127) / 255);
            }
        } else {
            for (size_t i = 0; i < n; ++i, px += 4) {
                const int f = fill[i], e = edge[i];
                if (!f && !e) continue;
                const int af = (f * fa + 127) / 255;                 // fill coverage, 0..255
                // Most pixels are all fill or all outline: no division.
                if (af == 255 || !e) {
                    px[0] = static_cast<uint8_t>(fr);
                    px[1] = static_cast<uint8_t>(fg);
                    px[2] = static_cast<uint8_t>(fb);
                    px[3] = static_cast<uint8_t>(af);
                    continue;
                }
                if (af == 0) {
                    px[0] = static_cast<uint8_t>(orr);
                    px[1] = static_cast<uint8_t>(og);
                    px[2] = static_cast<uint8_t>(ob);
                    px[3] = static_cast<uint8_t>((e * oa + 127) / 255);
                    continue;
                }
                const int wo = ((e * oa + 127) / 255) * (255 - af);  // outline weight, 0..65025
                const int a255 = af * 255 + wo;                      // alpha * 255
                if (a255 <= 0) continue;
                px[0] = static_cast<uint8_t>((fr * af * 255 + orr * wo + a255 / 2) / a255);
                px[1] = static_cast<uint8_t>((fg * af * 255 + og * wo + a255 / 2) / a255);
                px[2] = static_cast<uint8_t>((fb * af * 255 + ob * wo + a255 / 2) / a255);
                px[3] = static_cast<uint8_t>((a255 + 127) / 255);
            }
        }
        return bmp;
    }

    void Evict() {
        while (stats.cachedBytes > budget && lru.size() > 1) DropOldest();
        stats.cachedBitmaps = lru.size();
    }

    void DropUnused() {
        while (!lru.empty() && frame - lru.back().lastUsed > kUnusedFrames) DropOldest();
        stats.cachedBitmaps = lru.size();
    }

    void DropOldest() {
        auto& e = lru.back();
        stats.cachedBytes -= e.bitmap->pixels.size();
        index.erase(e.key);
        lru.pop_back();
        ++stats.evictions;
    }
};

// ============================================================ TextRenderer

TextRenderer::TextRenderer(size_t cacheBudgetBytes) : impl_(std::make_unique<Impl>(cacheBudgetBytes)) {}
TextRenderer::~TextRenderer() = default;

bool TextRenderer::ok() const { return impl_->ttfInit && impl_->error.empty(); }
const std::string& TextRenderer::error() const { return impl_->error; }
const TextStats& TextRenderer::stats() const { return impl_->stats; }

std::shared_ptr<const TextBitmap> TextRenderer::Render(std::string_view utf8, const TextStyle& styleIn) {
    Impl& I = *impl_;
    ++I.stats.renders;
    const TextStyle style = Sanitized(styleIn);
    // The lookup key borrows nothing: a hit must not allocate, so probe with
    // a thread-local key whose string keeps its capacity.
    thread_local Impl::Key probe;
    probe.text.assign(utf8.data(), utf8.size());
    probe.style = style;
    auto it = I.index.find(probe);
    if (it != I.index.end()) {
        if (it->second != I.lru.begin()) I.lru.splice(I.lru.begin(), I.lru, it->second);
        it->second->lastUsed = I.frame;
        return it->second->bitmap;
    }
    std::shared_ptr<const TextBitmap> bmp;
    if (I.ttfInit) {
        bmp = I.Rasterize(utf8, style);
    } else {
        auto blank = std::make_shared<TextBitmap>();
        blank->width = blank->height = 1;
        blank->pixels.assign(4, 0);
        blank->id = I.nextId++;
        bmp = blank;
    }
    ++I.stats.rasterizations;
    I.lru.push_front(Impl::Entry{probe, bmp, I.frame});
    I.index.emplace(probe, I.lru.begin());
    I.stats.cachedBytes += bmp->pixels.size();
    I.Evict();
    return bmp;
}

TextLayout TextRenderer::Layout(std::string_view utf8, const TextStyle& styleIn) {
    TextLayout out;
    if (!impl_->ttfInit) {
        out.width = out.height = 1;
        return out;
    }
    const TextStyle style = Sanitized(styleIn);
    Impl::Laid L = impl_->DoLayout(utf8, style);
    out.width = L.width;
    out.height = L.height;
    out.lineHeight = L.lineHeight;
    out.baseline = L.pad + L.ascent;
    out.missingGlyphs = L.missing;
    const int bold = style.bold ? 1 : 0;
    for (auto& line : L.lines) {
        out.lineWidths.push_back(line.width);
        for (auto& r : line.runs) {
            TextRun tr;
            tr.utf8 = r.utf8;
            tr.x = r.x;
            tr.width = r.width;
            tr.line = r.line;
            tr.rightToLeft = r.rtl;
            tr.font = impl_->faces[bold][r.face].lang;
            out.runs.push_back(std::move(tr));
        }
    }
    return out;
}

int TextRenderer::CaretX(std::string_view utf8, const TextStyle& styleIn, int index) {
    if (!impl_->ttfInit || index < 0) return -1;
    TextStyle style = Sanitized(styleIn);
    style.maxWidth = 0;
    const Impl::Laid L = impl_->DoLayout(utf8, style);
    if (L.lines.empty() || L.lines.front().runs.empty()) return index == 0 ? L.pad : -1;
    const int bold = style.bold ? 1 : 0;
    // The edge after k characters of a run: from its left end when it runs
    // left to right, from its right end when it runs right to left.
    auto edge = [&](const Impl::RunOut& r, int k) {
        std::string head;
        int n = 0;
        for (char32_t cp : DecodeUtf8(r.utf8)) {
            if (n++ >= k) break;
            AppendUtf8(head, cp);
        }
        const int w = impl_->RunWidth(bold, r.face, style.pixelSize, head, r.rtl);
        return r.rtl ? r.x + r.width - w : r.x + w;
    };
    // After the character before the caret; at the very start, before the first.
    const int c = index > 0 ? index - 1 : 0;
    for (const Impl::RunOut& r : L.lines.front().runs)
        if (c >= r.first && c < r.first + r.count) return edge(r, index > 0 ? c - r.first + 1 : 0);
    return -1;
}

Vec2 TextRenderer::Measure(std::string_view utf8, const TextStyle& styleIn) {
    Impl& I = *impl_;
    thread_local Impl::Key probe;
    probe.text.assign(utf8.data(), utf8.size());
    probe.style = Sanitized(styleIn);
    auto it = I.index.find(probe);
    if (it != I.index.end()) {
        const auto& b = *it->second->bitmap;
        return Vec2(static_cast<float>(b.width), static_cast<float>(b.height));
    }
    if (!I.ttfInit) return Vec2(1, 1);
    // Sizes are asked for every frame (best fit, carets) for styles that
    // are never drawn; they get a small cache of their own.
    auto m = I.measured.find(probe);
    if (m != I.measured.end()) return m->second;
    Impl::Laid L = I.DoLayout(utf8, probe.style);
    const Vec2 size(static_cast<float>(L.width), static_cast<float>(L.height));
    if (I.measured.size() >= 4096) I.measured.clear();
    I.measured.emplace(probe, size);
    return size;
}

std::string TextRenderer::FontPath(TextLanguage lang, bool bold) const {
    const int l = static_cast<int>(lang);
    if (l < 0 || l > 3) return {};
    return impl_->faces[bold ? 1 : 0][l].path;
}

void TextRenderer::FindFonts() {
    auto& dir = FontDirectory::Get();
    for (int b = 0; b < 2; ++b)
        for (int l = 0; l < 4; ++l) {
            bool embolden = false;
            const std::string path = dir.Family(static_cast<TextLanguage>(l), b == 1, &embolden);
            if (!path.empty()) dir.Bytes(path);
        }
}

void TextRenderer::BeginFrame(float, float) {
    Impl& I = *impl_;
    // The list is in order of use, so the sweep stops at the first one kept.
    if (++I.frame % 60 == 0) I.DropUnused();
}

void TextRenderer::ClearCache() {
    impl_->measured.clear();
    impl_->lru.clear();
    impl_->index.clear();
    impl_->stats.cachedBytes = 0;
    impl_->stats.cachedBitmaps = 0;
}

// ================================================================ helpers

std::string BidiVisualOrder(std::string_view utf8, TextDirection direction) {
    std::u32string para = DecodeUtf8(utf8);
    int base = 0;
    std::vector<uint8_t> levels = BidiLevels(para, direction, &base);
    std::string out;
    for (int i : VisualOrder(levels)) {
        char32_t c = para[i];
        if (IsBidiControl(c)) continue;
        if (levels[i] & 1) {
            FriBidiChar m;
            if (fribidi_get_mirror_char(c, &m)) c = m;
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::string PrintableText(std::string_view utf8, size_t maxCharacters) {
    std::string out;
    size_t characters = 0, marks = 0;
    // Marks ride on the character kept before them and do not count as one;
    // a pile of them is not a name (and would draw as a tower).
    const size_t maxMarks = maxCharacters > SIZE_MAX / 4 ? SIZE_MAX : 4 * maxCharacters;
    // Bad bytes decode to the replacement mark, which is dropped with the rest.
    // A letter after a virama is part of the same conjunct (स्ते is one
    // syllable): cutting between them would leave a dangling halant.
    bool afterVirama = false;
    for (char32_t c : DecodeUtf8(utf8)) {
        if (Unprintable(c)) continue;
        const bool conjunct = afterVirama && IsIndicLetter(c);
        afterVirama = IsVirama(c);
        if ((JoinsPrevious(c) && characters > 0) || IsBidiControl(c) || conjunct) {
            if (++marks > maxMarks) break;
            AppendUtf8(out, c);
            continue;
        }
        if (characters == maxCharacters) break;
        ++characters;
        AppendUtf8(out, c);
    }
    return out;
}

float OutlineWidthFor(float wanted, float glyphPixels, TextLanguage language, std::string_view utf8) {
    if (!(wanted > 0.f) || !(glyphPixels > 0.f)) return 0.f;
    if (language == TextLanguage::Auto) language = DetectTextLanguage(utf8);
    const float share = language == TextLanguage::Chinese ? kOutlineShareChinese : kOutlineShare;
    return std::max(1.f, std::min(wanted, glyphPixels * share));
}

TextLanguage DetectTextLanguage(std::string_view utf8) {
    for (char32_t c : DecodeUtf8(utf8)) {
        const Script s = ScriptOf(c);
        if (s != Script::Common) return LanguageOfScript(s);
    }
    return TextLanguage::English;
}

}  // namespace vt
