// Text: fonts per language, bidi order, fallback, wrapping, outline, cache.

#include "engine/text/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace vt {
namespace {

const std::string kCoinsAr = "عملات معدنية";  // "coins"

// Fraction of pixels with any ink.
double InkFraction(const TextBitmap& b) {
    size_t ink = 0;
    for (size_t i = 3; i < b.pixels.size(); i += 4)
        if (b.pixels[i] > 32) ++ink;
    return b.pixels.empty() ? 0.0 : static_cast<double>(ink) / (b.pixels.size() / 4);
}

// Mean absolute alpha difference between a window of `big` starting at
// column x0 and the whole of `small`, aligned on ink rows.
double SliceDifference(const TextBitmap& big, int x0, const TextBitmap& small, int dy) {
    double diff = 0;
    int n = 0;
    for (int y = 0; y < small.height; ++y) {
        const int by = y + dy;
        if (by < 0 || by >= big.height) continue;
        for (int x = 0; x < small.width; ++x) {
            const int bx = x0 + x;
            if (bx < 0 || bx >= big.width) continue;
            diff += std::abs(big.pixels[(static_cast<size_t>(by) * big.width + bx) * 4 + 3] -
                             small.pixels[(static_cast<size_t>(y) * small.width + x) * 4 + 3]);
            ++n;
        }
    }
    return n ? diff / n : 1e9;
}

// Column in [from, to) where `small` best matches `big` (row offset 0).
int BestMatch(const TextBitmap& big, int from, int to, const TextBitmap& small) {
    int best = from;
    double bestDiff = 1e18;
    for (int x = from; x + small.width <= to; ++x) {
        const double d = SliceDifference(big, x, small, 0);
        if (d < bestDiff) {
            bestDiff = d;
            best = x;
        }
    }
    return best;
}

class TextTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { text_ = new TextRenderer(); }
    static void TearDownTestSuite() {
        delete text_;
        text_ = nullptr;
    }
    static TextRenderer* text_;
};
TextRenderer* TextTest::text_ = nullptr;

TEST_F(TextTest, FindsTheFontOfEachLanguage) {
    ASSERT_TRUE(text_->ok()) << text_->error();
    struct Case { TextLanguage lang; bool bold; const char* file; } cases[] = {
        {TextLanguage::English, true, "NotoSans-Bold"},
        {TextLanguage::English, false, "NotoSans-Regular"},
        {TextLanguage::Arabic, true, "NotoSansArabic-Bold"},
        {TextLanguage::Hindi, true, "NotoSansDevanagari-Bold"},
        {TextLanguage::Chinese, true, "DroidSansFallback"},
    };
    for (const auto& c : cases) {
        const std::string path = text_->FontPath(c.lang, c.bold);
        EXPECT_NE(path.find(c.file), std::string::npos) << "language " << static_cast<int>(c.lang) << ": " << path;
    }
}

TEST(BidiTest, VisualOrderKeepsNumbersAndLatinLeftToRight) {
    struct Case { std::string logical, visual; TextDirection dir; } cases[] = {
        {"Coins 120+", "Coins 120+", TextDirection::Auto},
        // Arabic letters reverse; the number inside stays as written.
        {"مرحبا 42", "42 ابحرم", TextDirection::Auto},
        {kCoinsAr + "120" + "+", "+120" "ةيندعم تالمع", TextDirection::Auto},
        {"سلام Hello", "Hello مالس", TextDirection::Auto},
        // In a Latin paragraph a number after an Arabic word belongs to it.
        {"Hi سلام 7", "Hi 7 مالس", TextDirection::Auto},
        // Brackets are mirrored inside a right-to-left run.
        {"(سلام)", "(مالس)", TextDirection::Auto},
        // Forced direction: digits first in a right-to-left paragraph.
        {"12 ab", "ab 12", TextDirection::RightToLeft},
        {"", "", TextDirection::Auto},
    };
    for (const auto& c : cases) EXPECT_EQ(BidiVisualOrder(c.logical, c.dir), c.visual) << c.logical;
}

TEST(BidiTest, DetectsTheLanguageOfTheFirstStrongCharacter) {
    EXPECT_EQ(DetectTextLanguage("120 " + kCoinsAr), TextLanguage::Arabic);
    EXPECT_EQ(DetectTextLanguage("金币"), TextLanguage::Chinese);
    EXPECT_EQ(DetectTextLanguage("सिक्के"), TextLanguage::Hindi);
    EXPECT_EQ(DetectTextLanguage("Coins"), TextLanguage::English);
    EXPECT_EQ(DetectTextLanguage("123"), TextLanguage::English);
}

TEST_F(TextTest, ArabicWithNumberReadsRightToLeftWithDigitsInOrder) {
    TextStyle s;
    s.pixelSize = 48;
    const std::string text = kCoinsAr + "120" + "+";
    auto bmp = text_->Render(text, s);
    ASSERT_GT(bmp->width, 100);
    EXPECT_GT(InkFraction(*bmp), 0.05);
    EXPECT_FALSE(bmp->missingGlyphs);

    TextLayout lay = text_->Layout(text, s);
    int arabicX = -1, digitsX = -1, plusX = -1, digitsW = 0;
    for (const auto& r : lay.runs) {
        if (r.utf8 == kCoinsAr) {
            arabicX = r.x;
            EXPECT_TRUE(r.rightToLeft);
            EXPECT_EQ(r.font, TextLanguage::Arabic);
        } else if (r.utf8 == "120") {
            digitsX = r.x;
            digitsW = r.width;
            EXPECT_FALSE(r.rightToLeft);
        } else if (r.utf8 == "+") {
            plusX = r.x;
        }
    }
    ASSERT_GE(arabicX, 0);
    ASSERT_GE(digitsX, 0);
    ASSERT_GE(plusX, 0);
    // Reading from the right: the word, then 120, then the plus sign.
    EXPECT_LT(plusX, digitsX);
    EXPECT_LT(digitsX, arabicX);

    // The digits' piece of the picture is "120" drawn left to right in the
    // same font, not "021".
    TextStyle arabicFont = s;
    arabicFont.language = TextLanguage::Arabic;
    auto digits = text_->Render("120", arabicFont);
    auto reversed = text_->Render("021", arabicFont);
    ASSERT_EQ(digits->height, bmp->height);  // same font, same line box
    const double same = SliceDifference(*bmp, digitsX, *digits, 0);
    const double other = SliceDifference(*bmp, digitsX, *reversed, 0);
    EXPECT_LT(same, 8.0);
    EXPECT_GT(other, same * 3 + 4);
    EXPECT_EQ(digits->width, digitsW);
    // And, independently of how "120" alone is shaped: the 1 stands left of
    // the 2, and the 2 left of the 0.
    int at[3];
    const char* glyphs[3] = {"1", "2", "0"};
    for (int i = 0; i < 3; ++i) at[i] = BestMatch(*bmp, digitsX, digitsX + digitsW, *text_->Render(glyphs[i], arabicFont));
    EXPECT_LT(at[0], at[1]);
    EXPECT_LT(at[1], at[2]);
}

// The caret of a text field stands where the eye expects it, also where
// directions mix: in "علي 42" the end of the text is just right of the "2",
// not the left edge of the line.
TEST_F(TextTest, CaretFollowsTheRunItFallsIn) {
    TextStyle s;
    s.pixelSize = 40;
    {
        const std::string latin = "abc";
        const int w = text_->Render(latin, s)->width;
        const int x0 = text_->CaretX(latin, s, 0), x2 = text_->CaretX(latin, s, 2), x3 = text_->CaretX(latin, s, 3);
        EXPECT_LE(x0, 2);
        EXPECT_LT(x0, x2);
        EXPECT_LT(x2, x3);
        EXPECT_NEAR(x3, w, 3);
        EXPECT_EQ(text_->CaretX(latin, s, 9), -1);
    }
    {
        const std::string arabic = "علي";
        const int w = text_->Render(arabic, s)->width;
        EXPECT_NEAR(text_->CaretX(arabic, s, 0), w, 3);  // before the first letter: the right end
        EXPECT_LE(text_->CaretX(arabic, s, 3), 2);       // after the last: the left end
        EXPECT_GT(text_->CaretX(arabic, s, 1), text_->CaretX(arabic, s, 2));
    }
    {
        const std::string mixed = "علي 42";
        TextLayout lay = text_->Layout(mixed, s);
        int digitsRight = -1;
        for (const TextRun& r : lay.runs)
            if (r.utf8 == "42") digitsRight = r.x + r.width;
        ASSERT_GT(digitsRight, 0);
        const int afterFour = text_->CaretX(mixed, s, 5), atEnd = text_->CaretX(mixed, s, 6);
        EXPECT_NEAR(atEnd, digitsRight, 2);
        EXPECT_GT(afterFour, 2);
        EXPECT_LT(afterFour, atEnd);
        EXPECT_NEAR(text_->CaretX(mixed, s, 0), text_->Render(mixed, s)->width, 3);
    }
}

TEST_F(TextTest, EveryLanguageRendersInkAndBoldIsHeavier) {
    const char* texts[] = {"金币 120", "Coins 120", "عملات 120", "सिक्के 120"};
    for (const char* t : texts) {
        TextStyle s;
        auto b = text_->Render(t, s);
        EXPECT_GT(InkFraction(*b), 0.05) << t;
        EXPECT_FALSE(b->missingGlyphs) << t;
        // Captions are bold in every language, emboldened where the family
        // has no bold face (Droid Sans Fallback).
    }
    for (const char* word : {"金币", "Coins", "عملات", "सिक्के"}) {
        TextStyle bold, regular;
        regular.bold = false;
        auto b = text_->Render(word, bold);
        auto r = text_->Render(word, regular);
        EXPECT_GT(InkFraction(*b) * b->width, InkFraction(*r) * r->width * 1.1) << word;
    }
}

TEST_F(TextTest, CharactersTheStyleFontLacksComeFromAnotherFont) {
    TextStyle s;
    s.language = TextLanguage::English;
    TextLayout lay = text_->Layout("Go 好", s);
    ASSERT_EQ(lay.runs.size(), 2u);
    EXPECT_EQ(lay.runs[0].font, TextLanguage::English);
    EXPECT_EQ(lay.runs[1].font, TextLanguage::Chinese);
    EXPECT_FALSE(lay.missingGlyphs);

    // The Chinese character alone in a Latin style still has ink where it stands.
    auto b = text_->Render("好", s);
    EXPECT_GT(InkFraction(*b), 0.1);
    EXPECT_FALSE(b->missingGlyphs);

    // Devanagari inside Chinese text, Arabic inside Hindi text.
    for (auto [txt, lang] : {std::pair{"金币 नमस्ते", TextLanguage::Chinese},
                             std::pair{"नमस्ते سلام", TextLanguage::Hindi}}) {
        TextStyle st;
        st.language = lang;
        EXPECT_FALSE(text_->Layout(txt, st).missingGlyphs) << txt;
    }
}

TEST_F(TextTest, UnknownCharactersAndBadBytesDrawAMarkNotABox) {
    TextStyle s;
    // A private-use code point no installed font has, and broken UTF-8.
    for (std::string t : {std::string("\xF3\xBF\xBF\xBD"), std::string("ab\xC3(\xFF\xFE", 6), std::string("\xE2\x82", 2)}) {
        auto b = text_->Render(t, s);
        EXPECT_GT(InkFraction(*b), 0.01) << "bytes: " << t.size();
    }
    EXPECT_TRUE(text_->Render("\xF3\xBF\xBF\xBD", s)->missingGlyphs);
}

TEST_F(TextTest, SameTextAndStyleReturnTheCachedBitmap) {
    TextStyle s;
    s.pixelSize = 30;
    auto a = text_->Render("cache me", s);
    const uint64_t rasterized = text_->stats().rasterizations;
    for (int i = 0; i < 10; ++i) EXPECT_EQ(text_->Render("cache me", s).get(), a.get());
    EXPECT_EQ(text_->stats().rasterizations, rasterized);

    // Anything that changes the look is a different bitmap.
    TextStyle red = s;
    red.color = Color(1, 0, 0, 1);
    TextStyle outlined = s;
    outlined.outlineWidth = 2;
    TextStyle narrow = s;
    narrow.maxWidth = 50;
    for (const TextStyle& other : {red, outlined, narrow}) {
        auto b = text_->Render("cache me", other);
        EXPECT_NE(b.get(), a.get());
        EXPECT_NE(b->id, a->id);
    }
    EXPECT_NE(text_->Render("cache me!", s).get(), a.get());
    EXPECT_EQ(text_->stats().rasterizations, rasterized + 4);
}

TEST(TextCacheTest, EvictsLeastRecentlyUsedAndKeepsHandedOutBitmapsValid) {
    TextRenderer small(64 * 1024);  // a few bitmaps' worth
    TextStyle s;
    s.pixelSize = 40;
    auto first = small.Render("first", s);
    const std::vector<uint8_t> pixels = first->pixels;
    for (int i = 0; i < 50; ++i) small.Render("filler " + std::to_string(i), s);
    EXPECT_GT(small.stats().evictions, 0u);
    EXPECT_LE(small.stats().cachedBytes, 64u * 1024);
    // The old bitmap is still whole; asking again draws it afresh.
    EXPECT_EQ(first->pixels, pixels);
    auto again = small.Render("first", s);
    EXPECT_NE(again->id, first->id);
    EXPECT_EQ(again->pixels, pixels);
}

TEST(TextCacheTest, DropsBitmapsNoFrameAskedForAWhile) {
    // A countdown makes a new text every second: old values must not pile up
    // to the budget, while what is drawn every frame stays cached.
    TextRenderer text;
    TextStyle s;
    s.pixelSize = 30;
    auto shown = text.Render("00:40", s);
    text.Render("00:39", s);
    const uint64_t frames = TextRenderer::kUnusedFrames + 120;
    for (uint64_t f = 0; f < frames; ++f) {
        text.BeginFrame(1.f / 60, 1.f / 60);
        text.Render("00:40", s);
    }
    EXPECT_EQ(text.stats().cachedBitmaps, 1u);
    EXPECT_EQ(text.stats().cachedBytes, shown->pixels.size());
    EXPECT_EQ(text.Render("00:40", s).get(), shown.get());
    const uint64_t before = text.stats().rasterizations;
    text.Render("00:39", s);
    EXPECT_EQ(text.stats().rasterizations, before + 1);
}

TEST_F(TextTest, WrapsAtSpacesAndBetweenIdeographs) {
    TextStyle s;
    s.pixelSize = 32;
    s.maxWidth = 260;
    struct Case { const char* text; int minLines; } cases[] = {
        {"Collect coins and rescue your friends before the time runs out", 3},
        {"收集金币并在时间结束之前救出你的朋友们吧", 2},
        {"Supercalifragilisticexpialidociousness", 2},  // one word: cut where it stops fitting
    };
    for (const auto& c : cases) {
        TextLayout lay = text_->Layout(c.text, s);
        EXPECT_GE(static_cast<int>(lay.lineWidths.size()), c.minLines) << c.text;
        for (int w : lay.lineWidths) EXPECT_LE(w, s.maxWidth) << c.text;
        auto b = text_->Render(c.text, s);
        EXPECT_EQ(b->lineCount, static_cast<int>(lay.lineWidths.size()));
        EXPECT_LE(b->width, s.maxWidth);
    }
    // Explicit line breaks always break.
    EXPECT_EQ(text_->Render("one\ntwo\nthree", TextStyle{})->lineCount, 3);
}

TEST_F(TextTest, AlignmentPlacesShortLines) {
    TextStyle s;
    s.pixelSize = 32;
    const std::string t = "a much longer first line\nshort";
    int xs[3];
    TextAlign aligns[3] = {TextAlign::Left, TextAlign::Center, TextAlign::Right};
    for (int i = 0; i < 3; ++i) {
        s.align = aligns[i];
        TextLayout lay = text_->Layout(t, s);
        ASSERT_EQ(lay.runs.size(), 2u);
        xs[i] = lay.runs[1].x;
        if (i == 2) {
            EXPECT_EQ(lay.runs[1].x + lay.runs[1].width, lay.runs[0].x + lay.runs[0].width);
        }
    }
    EXPECT_EQ(xs[0], 0);
    EXPECT_LT(xs[0], xs[1]);
    EXPECT_LT(xs[1], xs[2]);
}

TEST_F(TextTest, OutlineSurroundsTheFillInItsOwnColour) {
    TextStyle s;
    s.pixelSize = 48;
    s.color = Color(1, 1, 1, 1);
    TextStyle o = s;
    o.outlineWidth = 4;
    o.outlineColor = Color(0, 0, 0, 1);
    auto plain = text_->Render("I", s);
    auto outlined = text_->Render("I", o);
    EXPECT_EQ(outlined->width, plain->width + 8);
    EXPECT_EQ(outlined->height, plain->height + 8);
    // Walk the middle row: opaque dark pixels come before the white stem.
    const int y = outlined->baseline - 15;
    bool sawDark = false, sawWhiteAfterDark = false;
    for (int x = 0; x < outlined->width; ++x) {
        const uint8_t* p = &outlined->pixels[(static_cast<size_t>(y) * outlined->width + x) * 4];
        if (p[3] > 240 && p[0] < 30) sawDark = true;
        if (sawDark && p[3] > 240 && p[0] > 225) sawWhiteAfterDark = true;
    }
    EXPECT_TRUE(sawDark);
    EXPECT_TRUE(sawWhiteAfterDark);
    // Straight alpha: the plain white text's soft edges stay white.
    for (size_t i = 0; i < plain->pixels.size(); i += 4)
        if (plain->pixels[i + 3] > 0) {
            ASSERT_GE(plain->pixels[i], 250);
        }
}

// Share of the bitmap's pixels inside its ink's bounding box that show
// what lies behind (no fill, no outline): the gaps between strokes.
double OpenFraction(const TextBitmap& b) {
    int x0 = b.width, x1 = -1, y0 = b.height, y1 = -1;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            if (b.pixels[(static_cast<size_t>(y) * b.width + x) * 4 + 3] > 32) {
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    if (x1 < x0) return 0.0;
    int open = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (b.pixels[(static_cast<size_t>(y) * b.width + x) * 4 + 3] < 64) ++open;
    return static_cast<double>(open) / ((x1 - x0 + 1) * (y1 - y0 + 1));
}

// Bold outlined Chinese at caption sizes of a small screen keeps the gaps
// between its dense strokes (the outline follows the glyphs' size, and the
// face without a bold is not smeared into blobs), and is still bolder than
// the regular weight.
TEST_F(TextTest, SmallBoldOutlinedChineseKeepsItsGapsOpen) {
    for (int size : {24, 31, 39, 48}) {
        TextStyle bold;
        bold.pixelSize = size;
        bold.outlineWidth = OutlineWidthFor(size / 18.f * 1.4f, static_cast<float>(size), TextLanguage::Chinese, "谢谢");
        bold.language = TextLanguage::Chinese;
        TextStyle regular = bold;
        regular.bold = false;
        auto b = text_->Render("谢谢", bold);
        auto r = text_->Render("谢谢", regular);
        // A synthesised bold that smears keeps about half the regular's gaps (0.50-0.62 measured).
        EXPECT_GT(OpenFraction(*b), 0.65 * OpenFraction(*r)) << size << " px: the bold's gaps fill in";
        EXPECT_GT(InkFraction(*b) * b->width, InkFraction(*r) * r->width * 1.05) << size << " px: not bolder";
    }
}

// The outline a text gets for the size its glyphs are drawn at: what was
// asked, within a share of the size (a thinner one for Chinese), at least a
// pixel, none when none is asked.
TEST(OutlineWidthTest, FollowsTheGlyphsDrawnSizeWithinTheScriptsShare) {
    const struct {
        float wanted, glyph;
        TextLanguage language;
        const char* text;
        float expected;
    } cases[] = {
        {3.f, 60.f, TextLanguage::English, "Coins", 3.f},     // well within 1/12
        {8.f, 48.f, TextLanguage::English, "Coins", 4.f},     // capped at 48/12
        {3.f, 56.f, TextLanguage::Chinese, "谢谢", 2.f},       // capped at 56/28
        {3.f, 56.f, TextLanguage::Auto, "不用，谢谢", 2.f},    // Chinese by its characters
        {3.f, 56.f, TextLanguage::Auto, "Thanks", 3.f},
        {2.f, 14.f, TextLanguage::Chinese, "谢谢", 1.f},       // never under a pixel
        {0.f, 40.f, TextLanguage::English, "Coins", 0.f},     // none asked
        {2.f, 0.f, TextLanguage::English, "Coins", 0.f},      // nothing drawn
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(OutlineWidthFor(c.wanted, c.glyph, c.language, c.text), c.expected) << c.text << " at " << c.glyph;
}

// Fonts are shared across sizes and resized on demand: a renderer that has
// just drawn other sizes and outlines must draw exactly what a fresh one does.
TEST(TextFontSizesTest, ResizedFontsDrawWhatFreshOnesDraw) {
    struct Case {
        const char* text;
        int size;
        float outline;
    };
    const Case cases[] = {{"Coins 120", 48, 0}, {"عملات 120", 33, 3}, {"सिक्के 7", 76, 0}, {"金币 9", 41, 2}};
    TextRenderer warm;
    for (const Case& c : cases) {
        // Other sizes of the same faces first, with and without an outline.
        for (int other : {c.size / 2 + 3, c.size * 2 - 5}) {
            TextStyle s;
            s.pixelSize = other;
            s.outlineWidth = c.outline > 0 ? 0.f : 2.f;
            warm.Render(c.text, s);
        }
        TextStyle s;
        s.pixelSize = c.size;
        s.outlineWidth = c.outline;
        TextRenderer fresh;
        auto a = warm.Render(c.text, s);
        auto b = fresh.Render(c.text, s);
        ASSERT_EQ(a->width, b->width) << c.text;
        ASSERT_EQ(a->height, b->height) << c.text;
        EXPECT_EQ(a->baseline, b->baseline) << c.text;
        EXPECT_TRUE(a->pixels == b->pixels) << c.text;
        EXPECT_EQ(warm.Measure(c.text, s), fresh.Measure(c.text, s)) << c.text;
    }
}

TEST_F(TextTest, AbsurdStylesAreClampedAndEmptyTextIsABlankPixel) {
    TextStyle s;
    s.pixelSize = -7;
    s.outlineWidth = NAN;
    s.lineSpacing = -1;
    s.maxWidth = -100;
    s.language = static_cast<TextLanguage>(42);
    auto b = text_->Render("ok", s);
    EXPECT_GE(b->width, 1);
    EXPECT_GE(b->height, 1);
    TextStyle huge;
    huge.pixelSize = 100000;
    auto h = text_->Render("W", huge);
    EXPECT_LT(h->height, 2000);
    auto e = text_->Render("", TextStyle{});
    EXPECT_EQ(e->pixels.size(), static_cast<size_t>(e->width) * e->height * 4);
    EXPECT_EQ(InkFraction(*e), 0.0);
    const Vec2 m = text_->Measure("Measure me", TextStyle{});
    auto r = text_->Render("Measure me", TextStyle{});
    EXPECT_EQ(m, Vec2(r->width, r->height));
}

// Whatever asks, one text costs at most a bounded bitmap: a line too wide
// is cut (ending in an ellipsis), lines past the height limit are dropped.
TEST_F(TextTest, HugeTextsAreCutNotRasterisedWhole) {
    TextStyle s;
    s.pixelSize = 48;
    s.outlineWidth = 3;
    const struct {
        const char* what;
        std::string text;
        int maxWidth, clipWidth;
        int wantMaxW, wantMaxH;
    } cases[] = {
        {"a 100 000-character line", std::string(100000, 'N'), 0, 0, kMaxTextBitmapSide, 200},
        {"a long Arabic line", [] { std::string a; for (int i = 0; i < 3000; ++i) a += "علي "; return a; }(), 0, 0,
         kMaxTextBitmapSide, 200},
        {"clipped to a box", std::string(300, 'W'), 0, 500, 500, 200},
        {"wrapped into too many lines", [] { std::string a; for (int i = 0; i < 20000; ++i) a += "ab "; return a; }(),
         400, 0, 400, kMaxTextBitmapSide},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TextStyle st = s;
        st.maxWidth = c.maxWidth;
        st.clipWidth = c.clipWidth;
        auto b = text_->Render(c.text, st);
        EXPECT_LE(b->width, c.wantMaxW);
        EXPECT_LE(b->height, c.wantMaxH);
        EXPECT_GT(InkFraction(*b), 0.05) << "what is kept is drawn";
        EXPECT_EQ(text_->Measure(c.text, st), Vec2(b->width, b->height));
    }
    // A text that fits is not touched by the clip.
    TextStyle roomy = s;
    roomy.clipWidth = 2000;
    EXPECT_EQ(text_->Render("Player", roomy)->width, text_->Render("Player", s)->width);
    // The cut keeps the start of the text: the clipped line begins as the whole one does.
    TextStyle narrow = s;
    narrow.clipWidth = 300;
    TextLayout cut = text_->Layout("Hello wonderful world of hide and seek", narrow);
    ASSERT_FALSE(cut.runs.empty());
    EXPECT_EQ(cut.runs.front().utf8.rfind("Hello", 0), 0u);
    EXPECT_NE(cut.runs.back().utf8.find("\u2026"), std::string::npos) << "ends in an ellipsis";
}

TEST(PrintableTextTest, KeepsWhatALabelCanShow) {
    const struct {
        const char* what;
        std::string in;
        size_t max;
        std::string out;
    } cases[] = {
        {"line break and tab", "Ann\nBob\tC", 20, "AnnBobC"},
        {"control characters", std::string("A\x01\x1b[31mB\x7f") + std::string(1, '\0') + "C", 20, "A[31mBC"},
        {"C1 controls and separators", "A\u0085B\u2028C\u2029D", 20, "ABCD"},
        {"invalid UTF-8", "\xff\xfe" "AB\xc3" "C\xed\xa0\x80", 20, "ABC"},
        {"non-characters", "A\uFFFFB\uFDD0C", 20, "ABC"},
        {"bidi marks stay", "\u200F\u0639\u0644\u064A 12\u200E", 20, "\u200F\u0639\u0644\u064A 12\u200E"},
        {"cap by characters", "ABCDEFGHIJ", 4, "ABCD"},
        {"a mark counts with its letter", "e\u0301e\u0301e\u0301", 2, "e\u0301e\u0301"},
        {"Hindi syllables", "\u0928\u092E\u0938\u094D\u0924\u0947\u091C\u0940", 3,
         "\u0928\u092E\u0938\u094D\u0924\u0947"},
        {"conjuncts are not cut at the halant", "\u0915\u094D\u0937\u093F\u0915\u094D\u0937\u093F\u0915", 2,
         "\u0915\u094D\u0937\u093F\u0915\u094D\u0937\u093F"},
        {"Chinese", "\u73A9\u5BB6\u73A9\u5BB6", 3, "\u73A9\u5BB6\u73A9"},
        {"a tower of marks", "a" + [] { std::string m; for (int i = 0; i < 100; ++i) m += "\u0301"; return m; }(), 2,
         "a" + [] { std::string m; for (int i = 0; i < 8; ++i) m += "\u0301"; return m; }()},
        {"nothing left", "\n\r\x02", 20, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(PrintableText(c.in, c.max), c.out) << c.what;
}

}  // namespace
}  // namespace vt
