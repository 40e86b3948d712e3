/*
 * Keeps one engine's texts in a fixed id-by-language array that Install fills, Get reads as views
 * and Format copies to put a number in, so lookups made before Install come back empty.
 */
#include "game/menu/TextTable.h"

namespace vt {

TextTable& TextTable::Of(Engine& engine) {
    if (auto* t = engine.GetModule<TextTable>()) return *t;
    return engine.EmplaceModule<TextTable>();
}

void TextTable::Install(std::span<const TextEntry> rows) {
    for (const TextEntry& row : rows) {
        const auto i = static_cast<size_t>(row.id);
        if (i >= kTextCount) continue;
        for (size_t l = 0; l < kLanguageCount; ++l) texts_[i][l] = row.text[l] ? row.text[l] : "";
    }
}

std::string_view TextTable::Get(TextId id, LanguageType language) const {
    const auto i = static_cast<size_t>(id);
    if (i >= kTextCount) return {};
    auto l = static_cast<size_t>(language);
    if (l >= kLanguageCount) l = static_cast<size_t>(LanguageType::English);
    return texts_[i][l];
}

std::string TextTable::Format(TextId id, LanguageType language, long long n) const {
    const std::string_view t = Get(id, language);
    std::string out(t);
    constexpr std::string_view kMark = "{n}";
    // Only the first mark is replaced: with n = 12, "a {n} b {n}" becomes "a 12 b {n}". A text
    // without the mark comes back unchanged.
    if (const size_t at = t.find(kMark); at != std::string_view::npos) out.replace(at, kMark.size(), std::to_string(n));
    return out;
}

}  // namespace vt
