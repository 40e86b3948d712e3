// Names and text: any bytes, cut to a name, are printable UTF-8 of a bounded
// length and stay the same when cut again; any text laid out or drawn, in
// any style, costs at most the renderer's bound.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "engine/text/text.h"
#include "game/menu/PlayerName.h"

namespace {

void Require(bool ok, const char* what, const std::string& detail) {
    if (ok) return;
    std::fprintf(stderr, "fuzz_text: %s: %s\n", what, detail.substr(0, 400).c_str());
    std::abort();
}

// Well-formed UTF-8 with no control characters (C0, DEL, C1).
bool PrintableUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        uint32_t cp = n == 1 ? c : c & (0x7f >> n);
        for (int k = 1; k < n; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xc0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3f);
        }
        if (cp < 0x20 || (cp >= 0x7f && cp < 0xa0) || (cp >= 0xd800 && cp < 0xe000) || cp > 0x10ffff) return false;
        if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000)) return false;
        i += n;
    }
    return true;
}

vt::TextRenderer& Renderer() {
    static auto* r = new vt::TextRenderer(8u << 20);
    return *r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    // Three bytes of style, then the text.
    vt::TextStyle style;
    style.pixelSize = 8 + data[0] % 120;
    style.outlineWidth = data[1] % 5;
    style.clipWidth = (data[1] >> 3) % 2 ? 0 : 16 * (data[2] % 64);
    style.language = static_cast<vt::TextLanguage>(data[2] % 5 - 1);
    style.direction = static_cast<vt::TextDirection>((data[2] >> 3) % 3);
    const std::string_view text(reinterpret_cast<const char*>(data) + 3, size - 3);

    const std::string name = vt::player_name::Sanitize(std::string(text));
    Require(PrintableUtf8(name), "name not printable UTF-8", name);
    Require(name.size() <= vt::player_name::kMaxLength * 4, "name too long", name);
    Require(vt::player_name::Sanitize(name) == name, "name changes when cleaned again", name);
    const std::string typed = vt::player_name::Clean(std::string(text));
    Require(PrintableUtf8(typed), "typed name not printable UTF-8", typed);
    Require(typed.size() <= vt::player_name::kMaxLength * 4, "typed name too long", typed);

    (void)vt::BidiVisualOrder(text);
    vt::TextRenderer& r = Renderer();
    if (!r.ok()) return 0;
    const vt::TextLayout layout = r.Layout(text, style);
    Require(layout.width <= vt::kMaxTextBitmapSide + 64 && layout.height <= vt::kMaxTextBitmapSide + 64,
            "layout past the bound", std::to_string(layout.width) + "x" + std::to_string(layout.height));
    // A cut line keeps at least one character and the ellipsis, however
    // narrow its box.
    if (style.clipWidth > 0)
        for (int w : layout.lineWidths)
            Require(w <= style.clipWidth + 3 * style.pixelSize, "line past its clip width", std::to_string(w));
    // Drawing is the costly part: small texts only, so a run tries many.
    if (text.size() <= 256) {
        const auto bmp = r.Render(text, style);
        Require(bmp->pixels.size() == static_cast<size_t>(bmp->width) * bmp->height * 4, "bitmap size", "");
        Require(bmp->width <= vt::kMaxTextBitmapSide + 64 && bmp->height <= vt::kMaxTextBitmapSide + 64, "bitmap",
                std::to_string(bmp->width) + "x" + std::to_string(bmp->height));
    }
    (void)name;
    r.ClearCache();
    return 0;
}
