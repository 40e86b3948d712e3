// The game's words: every id has exactly one row with four texts, a number
// mark in one language is in all four, and the table an engine holds reads
// by language with English for anything else.

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "content/texts/text_table.h"
#include "engine/core/engine.h"

namespace vt {
namespace {

TEST(TextRows, EveryIdOnceWithFourTextsAndTheSameNumberMarks) {
    std::vector<int> rowsOf(kTextCount, 0);
    size_t index = 0;
    for (const TextEntry& row : content::TextRows()) {
        const auto id = static_cast<size_t>(row.id);
        ASSERT_LT(id, kTextCount);
        EXPECT_EQ(id, index++) << "rows stay in id order";
        ++rowsOf[id];
        const bool numbered = std::string_view(row.text[1]).find("{n}") != std::string_view::npos;
        for (size_t l = 0; l < kLanguageCount; ++l) {
            ASSERT_NE(row.text[l], nullptr) << "id " << id << ", language " << l;
            EXPECT_FALSE(std::string_view(row.text[l]).empty()) << "id " << id << ", language " << l;
            EXPECT_EQ(std::string_view(row.text[l]).find("{n}") != std::string_view::npos, numbered)
                << "id " << id << ", language " << l << ": the number mark must be in every language or none";
        }
    }
    for (size_t id = 0; id < kTextCount; ++id) EXPECT_EQ(rowsOf[id], 1) << "id " << id;
}

TEST(TextTable, ReadsByLanguageFallsBackToEnglishAndFillsNumbers) {
    Engine e;
    EXPECT_TRUE(TextTable::Of(e).Get(TextId::MoveTip, LanguageType::English).empty()) << "nothing installed yet";
    content::InstallTexts(e);
    const TextTable& t = TextTable::Of(e);
    for (size_t l = 0; l < kLanguageCount; ++l) {
        const auto lang = static_cast<LanguageType>(l);
        EXPECT_EQ(t.Get(TextId::MoveTip, lang), content::TextRows()[static_cast<size_t>(TextId::MoveTip)].text[l]);
    }
    EXPECT_EQ(t.Get(TextId::MoveTip, static_cast<LanguageType>(7)), t.Get(TextId::MoveTip, LanguageType::English));

    // The number goes where the mark is, whichever side of the words that is.
    for (size_t l = 0; l < kLanguageCount; ++l) {
        const auto lang = static_cast<LanguageType>(l);
        std::string expected(t.Get(TextId::ResultTotal, lang));
        expected.replace(expected.find("{n}"), 3, "1250");
        EXPECT_EQ(t.Format(TextId::ResultTotal, lang, 1250), expected);
    }
    EXPECT_EQ(t.Format(TextId::WinTitle, LanguageType::English, 3), t.Get(TextId::WinTitle, LanguageType::English));
}

}  // namespace
}  // namespace vt
