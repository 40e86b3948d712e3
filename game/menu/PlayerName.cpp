#include "game/menu/PlayerName.h"

#include <utility>

#include "engine/core/utf8.h"

namespace vt::player_name {

namespace {

bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0); }

// Embeddings and overrides (closed by PDF) and isolates (closed by PDI).
// A name may use them, but one left open could turn around whatever is laid
// out after the name, so a shown name always closes what it opens.
constexpr char32_t kPdf = 0x202C, kPdi = 0x2069;
bool OpensEmbedding(char32_t c) { return c == 0x202A || c == 0x202B || c == 0x202D || c == 0x202E; }
bool OpensIsolate(char32_t c) { return c >= 0x2066 && c <= 0x2068; }

bool IsSpace(char32_t c) {
    return c == ' ' || c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// Invisible on their own; a name must not end in one after the cut.
bool IsJoinerOrInvisible(char32_t c) {
    return c == 0x200B || c == 0x200C || c == 0x200D || c == 0x2060 || c == 0xFEFF || c == 0x094D;
}

std::u32string Kept(const std::string& utf8) {
    std::u32string kept;
    for (char32_t c : DecodeUtf8Dropping(utf8)) {
        if (IsControl(c) || c == 0x2028 || c == 0x2029 || c == 0xFEFF) continue;
        if (IsSpace(c)) {
            if (!kept.empty() && kept.back() == ' ') continue;
            c = ' ';
        }
        kept.push_back(c);
    }
    if (static_cast<int>(kept.size()) > kMaxLength) {
        kept.resize(static_cast<size_t>(kMaxLength));
        // A cut through a conjunct or a joined pair would leave half a letter.
        while (!kept.empty() && IsJoinerOrInvisible(kept.back())) kept.pop_back();
    }
    return kept;
}

// Unmatched closers dropped, open embeddings and isolates closed at the end,
// all within kMaxLength: the text is cut shorter to make room for closers.
std::u32string Balanced(std::u32string s) {
    for (;;) {
        std::u32string out, open;
        for (char32_t c : s) {
            if (OpensEmbedding(c)) open.push_back(kPdf);
            else if (OpensIsolate(c)) open.push_back(kPdi);
            else if (c == kPdf || c == kPdi) {
                if (open.empty() || open.back() != c) continue;
                open.pop_back();
            }
            out.push_back(c);
        }
        out.append(open.rbegin(), open.rend());
        if (static_cast<int>(out.size()) <= kMaxLength || s.empty()) return out;
        s.pop_back();
        // The shorter cut must not end in half a letter or a space either.
        while (!s.empty() && (IsJoinerOrInvisible(s.back()) || s.back() == ' ')) s.pop_back();
    }
}

}  // namespace

std::string Clean(const std::string& utf8) { return EncodeUtf8(Kept(utf8)); }

std::string Sanitize(const std::string& utf8) {
    std::u32string s = Kept(utf8);
    size_t b = 0;
    while (b < s.size() && s[b] == ' ') ++b;
    s.erase(0, b);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    s = Balanced(std::move(s));
    // Nothing but direction marks shows as an empty label: no name at all.
    bool visible = false;
    for (char32_t c : s) visible = visible || !(c == 0x061C || c == 0x200E || c == 0x200F || OpensEmbedding(c) ||
                                                OpensIsolate(c) || c == kPdf || c == kPdi);
    return visible ? EncodeUtf8(s) : std::string();
}

}  // namespace vt::player_name
