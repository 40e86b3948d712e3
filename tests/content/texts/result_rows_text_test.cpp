// The result panels' rows as the text engine lays them out: every glyph
// found in the language's fonts ("+" included), and in Arabic the number
// keeps its own digit order inside the right-to-left line.

#include <gtest/gtest.h>

#include <string>

#include "content/texts/text_table.h"
#include "content/ui/kit.h"
#include "engine/core/engine.h"
#include "engine/text/text.h"
#include "game/menu/TextTable.h"

namespace vt {
namespace {

TEST(ResultRowsText, EveryRowInEveryLanguageHasItsGlyphsAndArabicKeepsDigitOrder) {
    Engine e;
    content::InstallTexts(e);
    TextRenderer fonts;
    if (!fonts.ok()) GTEST_SKIP() << fonts.error();
    const TextTable& t = TextTable::Of(e);
    const TextId rows[] = {TextId::ResultTotal,    TextId::ResultPickUp,       TextId::ResultPickUpWin,
                           TextId::ResultPickUpSeekerLose, TextId::ResultCatch, TextId::ResultOverfulfill,
                           TextId::ResultRescueWin, TextId::ResultRescueLose,  TextId::ResultAllSafe,
                           TextId::ResultBonus,    TextId::ResultLoseAll,      TextId::ResultGoalMissed};
    for (const LanguageType lang : {LanguageType::Chinese, LanguageType::English, LanguageType::Arabic, LanguageType::Hindi})
        for (const TextId id : rows) {
            const std::string s = t.Format(id, lang, 80);
            SCOPED_TRACE(s);
            TextStyle style;
            style.pixelSize = 44;
            style.language = content::FontFor(lang);
            EXPECT_FALSE(fonts.Layout(s, style).missingGlyphs);
            if (lang != LanguageType::Arabic || s.find("80") == std::string::npos) continue;
            const std::string visual = BidiVisualOrder(s);
            EXPECT_NE(visual.find("80"), std::string::npos) << "the digits read 8 then 0";
            EXPECT_EQ(visual.find("08"), std::string::npos);
        }
    // The total row: the sign sits at the number's far side, left of it on screen.
    const std::string total = BidiVisualOrder(t.Format(TextId::ResultTotal, LanguageType::Arabic, 80));
    EXPECT_EQ(total.rfind("+80", 0), 0u) << total;
}

}  // namespace
}  // namespace vt
