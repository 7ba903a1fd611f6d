#include <gtest/gtest.h>

#include <cmath>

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
    EXPECT_EQ(Stats().Fonts, Before.Fonts + 2);
    EXPECT_GT(Stats().BytesUsed, Before.BytesUsed);

    A->Release();
    EXPECT_EQ(Stats().ReleasedFonts, Before.ReleasedFonts); // B still holds it
    B->Release();
    EXPECT_EQ(Stats().ReleasedFonts, Before.ReleasedFonts + 1);
    P.Weight = 0;
    TQuickCachedFont* Again = FontCache_AcquireFont(DejaVuSans, P); // a released font comes back
    EXPECT_EQ(Again, A);
    EXPECT_EQ(Stats().ReleasedFonts, Before.ReleasedFonts);
    Again->Release();
    Bold->Release();
    FontCache_CleanUp();
    EXPECT_EQ(Stats().Fonts, Before.Fonts - Before.ReleasedFonts);
    EXPECT_EQ(Stats().ReleasedFonts, 0);
}

TEST(FontRegistry, OutOfRangePropertiesTakeTheDefaults)
{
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
    static TSharedThreadBank* const Marker = reinterpret_cast<TSharedThreadBank*>(0x1000);
    static int32_t AskedKind = -1;
    FontCache_SetThreadBankSource([](int32_t Kind) { AskedKind = Kind; return Marker; });
    EXPECT_EQ(FontCache_AcquireSharedThreadBank(1), Marker);
    EXPECT_EQ(AskedKind, 1);
    FontCache_SetThreadBankSource(nullptr);
}
