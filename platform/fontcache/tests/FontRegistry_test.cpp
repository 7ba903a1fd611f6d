/*
 * Exercises the font cache through its public calls: sharing and counting of fonts, defaulting of
 * bad properties, refusal of files that are no fonts, the thread bank hook and the glyph budget.
 * The cache is shared by the whole process, so the tests that read its statistics first call
 * FontCache_CleanUp, and then compare with a starting snapshot or watch a peak.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/fontcache/FontFace.h"
#include "platform/fontcache/tests/TextCanvas.h"

namespace {

TFontCacheStats Stats()
{
    TFontCacheStats S;
    FontCache_GetStats(S);
    return S;
}

} // namespace

TEST(FontRegistry, EqualFileAndPropertiesShareOneFontCountedByHolds)
{
    FontCache_CleanUp();
    const TFontCacheStats Before = Stats();
    TQuickFontProperties P = SizedProperties(23);
    TQuickCachedFont* A = FontCache_AcquireFont(DejaVuSans, P);
    TQuickCachedFont* B = FontCache_AcquireFont(DejaVuSans, P);
    P.Weight = 0.5f;
    TQuickCachedFont* Bold = FontCache_AcquireFont(DejaVuSans, P);
    ASSERT_NE(A, nullptr);
    EXPECT_EQ(A, B);
    EXPECT_NE(A, Bold);
    // Three acquisitions add two fonts: A and B are one, and the other weight makes its own.
    EXPECT_EQ(Stats().Fonts, Before.Fonts + 2);
    EXPECT_GT(Stats().BytesUsed, Before.BytesUsed);

    A->Release();
    EXPECT_EQ(Stats().ReleasedFonts, Before.ReleasedFonts); // B still holds it
    B->Release();
    EXPECT_EQ(Stats().ReleasedFonts, Before.ReleasedFonts + 1);
    // Back to the weight A was acquired with; with 0.5 the lookup would give Bold.
    P.Weight = 0;
    TQuickCachedFont* Again = FontCache_AcquireFont(DejaVuSans, P); // a released font comes back
    EXPECT_EQ(Again, A);
    EXPECT_EQ(Stats().ReleasedFonts, Before.ReleasedFonts);
    Again->Release();
    Bold->Release();
    FontCache_CleanUp();
    // Clean-up drops fonts nobody holds, so what remains is the starting count less those that
    // were already released then.
    EXPECT_EQ(Stats().Fonts, Before.Fonts - Before.ReleasedFonts);
    EXPECT_EQ(Stats().ReleasedFonts, 0);
}

TEST(FontRegistry, OutOfRangePropertiesTakeTheDefaults)
{
    // Plain stays held while Sane is acquired, so equal pointers prove that the wild values were
    // replaced before the lookup.
    TFontHold Plain(SizedProperties(16));
    TQuickFontProperties Wild;
    Wild.Height = NAN;
    Wild.Aspect = -3;
    Wild.Weight = INFINITY;
    Wild.WeightAspect = NAN;
    Wild.Italic = 1e30f;
    Wild.Sharpness = 0;
    Wild.Filter = 999;
    Wild.Hinting = 77;
    TFontHold Sane(Wild);
    EXPECT_EQ(Plain.Font, Sane.Font);
}

TEST(FontRegistry, AFileThatIsNoFontGivesNoFont)
{
    EXPECT_EQ(FontCache_AcquireFont("/etc/hostname", SizedProperties(12)), nullptr);
    TFontHold Missing(SizedProperties(12), "/nowhere/Share-Regular.ttf");
    EXPECT_NE(Missing.Font, nullptr); // a missing file is looked up by its name
}

TEST(FontRegistry, ThreadBanksComeFromTheSourceHandedIn)
{
    EXPECT_EQ(FontCache_AcquireSharedThreadBank(1), nullptr);
    // A made-up address that is compared and never dereferenced. Both variables are static so that
    // the lambda can use them without a capture.
    static TSharedThreadBank* const Marker = reinterpret_cast<TSharedThreadBank*>(0x1000);
    static int32_t AskedKind = -1;
    FontCache_SetThreadBankSource([](int32_t Kind) { AskedKind = Kind; return Marker; });
    EXPECT_EQ(FontCache_AcquireSharedThreadBank(1), Marker);
    EXPECT_EQ(AskedKind, 1);
    // Takes the source away again, since the test begins by expecting null without one.
    FontCache_SetThreadBankSource(nullptr);
}

TEST(FontRegistry, AFaceKeepsItsGlyphsWithinItsBudgetAndDrawsDroppedOnesAgainAlike)
{
    FontCache_CleanUp();
    TFontHold Big(SizedProperties(160));
    ASSERT_NE(Big.Font, nullptr);
    TTextCanvas Canvas(600, 200);
    // Clears the guards too, so whole memories can be compared byte by byte.
    auto Draw = [&](const std::u16string& Text) {
        std::fill(Canvas.Memory.begin(), Canvas.Memory.end(), uint8_t(0));
        TQFTextParams P = Canvas.Params(Text.c_str(), 0, 0, 600, 200, 0);
        Big->DrawText(P);
        return Canvas.Memory;
    };
    const std::vector<uint8_t> Early = Draw(u"xyz"); // soon the least recently drawn
    const std::vector<uint8_t> Kept = Draw(u"Ag");
    int64_t Peak = 0;
    // Over twice the budget of distinct glyphs, with "Ag" drawn between.
    for (char16_t C = 0x100; C < 0x100 + 1200; C += 4) {
        // Four new code points a round make 300 rounds and 1200 characters, from U+0100 to U+05AF.
        Draw({C, char16_t(C + 1), char16_t(C + 2), char16_t(C + 3)});
        EXPECT_EQ(Draw(u"Ag"), Kept);
        Peak = std::max<int64_t>(Peak, Stats().BytesUsed);
    }
    EXPECT_LT(Peak, GlyphCacheBudget + (1 << 20)); // the budget plus one use's glyphs
    // By now "xyz" has gone longest without being drawn, so this compares a fresh rendering with
    // the first one.
    EXPECT_EQ(Draw(u"xyz"), Early);
}
