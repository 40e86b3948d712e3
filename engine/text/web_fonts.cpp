#include "engine/text/web_fonts.h"

#include <iterator>

namespace vt {

namespace {

struct PackedFace {
    const char* family;
    const char* regular;
    const char* bold;  // nullptr: only a regular face (emboldened when bold is wanted)
};

// The files scripts/web.sh packs, by the family names the text module asks for.
constexpr PackedFace kFaces[] = {
    {"Noto Sans", "NotoSans-Regular.ttf", "NotoSans-Bold.ttf"},
    {"Noto Sans Arabic", "NotoSansArabic-Regular.ttf", "NotoSansArabic-Bold.ttf"},
    {"Noto Sans Devanagari", "NotoSansDevanagari-Regular.ttf", "NotoSansDevanagari-Bold.ttf"},
    {"Droid Sans Fallback", "DroidSansFallbackFull.ttf", nullptr},
};

std::string Packed(const char* file) { return std::string(kWebFontDir) + "/" + file; }

}  // namespace

std::string WebFontFile(const std::string& family, bool bold, bool requireFamily, bool* lighter) {
    const PackedFace* face = nullptr;
    for (const PackedFace& f : kFaces)
        if (family == f.family) face = &f;
    // A generic family ("sans-serif") means the Latin face.
    if (!face && !requireFamily) face = &kFaces[0];
    if (!face) return {};
    const bool emboldened = bold && !face->bold;
    if (lighter) *lighter = emboldened;
    return Packed(bold && face->bold ? face->bold : face->regular);
}

std::string WebFallbackFontFile(char32_t) { return Packed(kFaces[std::size(kFaces) - 1].regular); }

}  // namespace vt
