/*
 * Compares the font cache's drawing and measuring with FreeType's own output, and checks that
 * pixels stay where they may be. TFontHold supplies the font under test, TFreeTypeReference the
 * same file at the same height, and TTextCanvas the pixels and their guards. The later tests need
 * no reference picture: they measure, draw and look for stray pixels, the last of them with random
 * input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "platform/fontcache/tests/FreeTypeReference.h"
#include "platform/fontcache/tests/TextCanvas.h"

namespace {

// d + floor((c - d) x A / 256), A = coverage x Alpha x colour alpha scaled to 0..256.
uint8_t Blend(uint8_t D, uint8_t C, int32_t Coverage, int32_t Alpha, int32_t ColorAlpha)
{
    // Colour alpha 0x80 at full coverage and Alpha 256 gives 255 x 256 x 128 / 65025 = 128, about
    // half. Alpha 272 at full coverage and opacity would give 272 and is capped, so the result
    // can't overshoot the colour.
    const int32_t A = std::min<int32_t>(256, int32_t(int64_t(Coverage) * Alpha * ColorAlpha / (255 * 255)));
    // floor matters when the colour is darker than the background: from 64 towards 51 with A = 100
    // the step is -5.08, which becomes -6 and gives 58. Plain integer division would give 59.
    return uint8_t(D + int32_t(std::floor((C - D) * A / 256.0)));
}

} // namespace

TEST(GlyphDrawing, PlainGlyphIsFreeTypesRenderingBlendedByTheFormula)
{
    // Covers an opaque and a half transparent colour, and Alpha below, at and above 256.
    const struct {
        char32_t Code;
        uint32_t Color;
        int32_t Alpha;
    } Cases[] = {{'A', 0xFF336699, 256}, {'g', 0x80FFFFFF, 256}, {U'Ж', 0xFF102030, 272}, {'@', 0xFFFF0000, 100}};
    TFontHold Font(20);
    TFreeTypeReference Ref(DejaVuSans, 20);
    for (const auto& C : Cases) {
        TTextCanvas Canvas(60, 40, 0x40);
        // One UTF-16 unit is enough because the codes above all lie below U+10000.
        const std::u16string Text(1, char16_t(C.Code));
        TQFTextParams P = Canvas.Params(Text.c_str(), 5, 3, 60, 40, 0, C.Color, C.Alpha);
        Font->DrawText(P);

        FT_Load_Char(Ref.Face, C.Code, FT_LOAD_DEFAULT);
        FT_Render_Glyph(Ref.Face->glyph, FT_RENDER_MODE_NORMAL);
        const FT_Bitmap& B = Ref.Face->glyph->bitmap;
        const int32_t X0 = 5 + Ref.Face->glyph->bitmap_left;
        // FreeType counts bitmap_top upwards from the baseline, while canvas rows count downwards.
        // The baseline is the text's top, 3, plus the rounded ascender.
        const int32_t Y0 = 3 + int32_t(std::lround(Ref.Face->size->metrics.ascender / 64.0)) - Ref.Face->glyph->bitmap_top;
        // Bytes in memory order, blue first: 0xFF336699 gives 99, 66, 33. The fourth is 255
        // whatever the colour's alpha, so the canvas's own alpha blends towards opaque.
        const uint8_t Color[4] = {uint8_t(C.Color), uint8_t(C.Color >> 8), uint8_t(C.Color >> 16), 255};
        // Counted over the whole canvas, so a wrong glyph gives one failure instead of thousands.
        int32_t Mismatches = 0;
        for (int32_t Y = 0; Y < Canvas.Height; ++Y)
            for (int32_t X = 0; X < Canvas.Width; ++X) {
                const bool Inside = X >= X0 && Y >= Y0 && X < X0 + int32_t(B.width) && Y < Y0 + int32_t(B.rows);
                // Zero coverage makes Blend return the background, so pixels around the glyph are
                // checked as well. Rows are pitch bytes apart, which may be more than the width.
                const int32_t Coverage = Inside ? B.buffer[(Y - Y0) * B.pitch + (X - X0)] : 0;
                for (int32_t K = 0; K < 4; ++K)
                    Mismatches += Canvas.Pixel(X, Y)[K] != Blend(0x40, Color[K], Coverage, C.Alpha, int32_t(C.Color >> 24));
            }
        EXPECT_EQ(Mismatches, 0) << "U+" << std::hex << uint32_t(C.Code);
        EXPECT_TRUE(Canvas.GuardsIntact());
    }
}

TEST(GlyphDrawing, MetricsAndAdvancesAreFreeTypes)
{
    TFontHold Font(17);
    TFreeTypeReference Ref(DejaVuSans, 17);
    TQuickFontMetrics M;
    Font->GetMetrics(M);
    const FT_Size_Metrics& S = Ref.Face->size->metrics;
    EXPECT_EQ(M.Baseline, std::lround(S.ascender / 64.0));
    EXPECT_EQ(M.Height, std::lround((S.ascender - S.descender) / 64.0));
    EXPECT_FLOAT_EQ(M.AdvanceY, float(S.height / 64.0));
    // The rendered bitmap's top is a whole number of rows above the baseline, hence the tolerance
    // of half a pixel below.
    auto InkTop = [&](char32_t Code) {
        FT_Load_Char(Ref.Face, Code, FT_LOAD_RENDER);
        return Ref.Face->glyph->bitmap_top;
    };
    EXPECT_NEAR(M.CapHeight, InkTop('H'), 0.5);
    EXPECT_NEAR(M.XHeight, InkTop('x'), 0.5);
    EXPECT_GT(M.UnderlineY, M.Baseline);
    EXPECT_GE(M.UnderlineH, 1);

    // Latin and Cyrillic lines measure as the sum of FreeType's advances.
    for (const std::u16string Text : {u"Hello, World", u"Привет, мир — Ёжик"}) {
        // The plain sum leaves no room for kerning or for rounding of the line as a whole.
        double Expected = 0;
        for (char16_t C : Text)
            Expected += Ref.Advance(C);
        TQFTextParams P{};
        P.s = Text.c_str();
        P.Right = 1000, P.Bottom = 100;
        P.YSpacing = 1;
        P.MaxXSpacing = 8;
        // 0x100000 measures instead of drawing: the rectangle passed in comes back as the text's
        // extent, and no canvas is needed.
        P.Format = 0x100000;
        Font->DrawText(P);
        EXPECT_DOUBLE_EQ(P.Right - P.Left, Expected);
        EXPECT_DOUBLE_EQ(P.Bottom - P.Top, S.height / 64.0);
    }
}

TEST(GlyphDrawing, CyrillicTextIsDrawnWithRealGlyphs)
{
    TFontHold Font;
    TTextCanvas Canvas(200, 40);
    const std::u16string Text = u"Щука";
    TQFTextParams P = Canvas.Params(Text.c_str(), 2, 2, 200, 40, 0);
    Font->DrawText(P);
    TFreeTypeReference Ref(DejaVuSans, 20);
    // FreeType gives index 0 for a character the font lacks. Without this check the lit pixels
    // below could come from placeholder boxes.
    for (char16_t C : Text)
        EXPECT_NE(FT_Get_Char_Index(Ref.Face, C), 0u);
    int32_t Lit = 0;
    for (int32_t Y = 0; Y < 40; ++Y)
        for (int32_t X = 0; X < 200; ++X)
            Lit += Canvas.Pixel(X, Y)[1] != 0;
    EXPECT_GT(Lit, 100);
}

TEST(GlyphDrawing, MeasuringWritesNothing)
{
    TFontHold Font;
    // The text area is filled with the guard value too, so one comparison covers the whole memory.
    TTextCanvas Canvas(100, 30, TTextCanvas::Canary);
    // Each of these formats carries a measuring bit, 0x100000 or 0x200000; the last adds an
    // ellipsis and word wrapping.
    for (uint32_t Format : {0x100000u, 0x200000u, 0x180000u, 0x100040u | 0x800})
    {
        TQFTextParams P = Canvas.Params(u"Measured &text", 0, 0, 100, 30, Format);
        Font->DrawText(P);
        EXPECT_TRUE(std::all_of(Canvas.Memory.begin(), Canvas.Memory.end(), [](uint8_t B) { return B == TTextCanvas::Canary; }))
            << std::hex << Format;
        EXPECT_GT(P.Right, P.Left);
    }
}

TEST(GlyphDrawing, DrawnPixelsLieInsideTheMeasuredInk)
{
    // Blur, shadow and glow, weight and slant can move ink beyond a glyph's plain outline, which
    // is where a measurement would fall short.
    const struct {
        TQFFilter Filter;
        float Weight, Italic;
    } Looks[] = {{QFF_Default, 0, 0}, {QFF_Blur, 0, 0}, {QFF_StrongShadow, 1, 0}, {QFF_OutGlow, 0, 0.3f}, {QFF_None, -0.5f, -0.3f}};
    for (const auto& Look : Looks) {
        TFontHold Font(SizedProperties(18, Look.Filter, Look.Weight, Look.Italic));
        for (uint32_t Format : {0u, 0x1au, 0x800u, 0x40u}) {
            TTextCanvas Canvas(160, 80);
            const std::u16string Text = u"Wgjy Äq &Ink\rline two";
            // Same text, rectangle and layout bits as the drawing below. The added 0x180000
            // returns the bounds of the ink, which may reach past the rectangle passed in.
            TQFTextParams Measure = Canvas.Params(Text.c_str(), 10, 10, 120, 70, Format | 0x180000);
            Font->DrawText(Measure);
            TQFTextParams Draw = Canvas.Params(Text.c_str(), 10, 10, 120, 70, Format);
            Font->DrawText(Draw);
            int32_t Outside = 0, Lit = 0;
            for (int32_t Y = 0; Y < Canvas.Height; ++Y)
                for (int32_t X = 0; X < Canvas.Width; ++X)
                    if (Canvas.Pixel(X, Y)[3] != 0) {
                        ++Lit;
                        // Left and top belong to the ink, right and bottom lie just past it.
                        Outside += X < Measure.Left || X >= Measure.Right || Y < Measure.Top || Y >= Measure.Bottom;
                    }
            // An empty picture would pass the next check without proving anything.
            EXPECT_GT(Lit, 0);
            EXPECT_EQ(Outside, 0) << "filter " << Look.Filter << " format " << std::hex << Format;
        }
    }
}

TEST(GlyphDrawing, RandomRectanglesAndTextsNeverWriteOutsideTheArea)
{
    // The fixed seed lets a failing round be repeated with the same build.
    std::mt19937 Random(60);
    // Mixes ordinary letters with line breaks, ampersands, in-text codes, an ellipsis, a surrogate
    // pair and a lone surrogate. Units are picked singly, so pairs get torn apart as well.
    const char16_t Pool[] = u"aW g&\r\n\uE409\uE500\uE5A0\uE4FFЖ\u2026\xD83D\xDE00\xD800.";
    const uint32_t FormatBits[] = {0x1, 0x2, 0x8, 0x10, 0x18, 0x20, 0x28, 0x40, 0xC0, 0x100, 0x400, 0x800, 0x2000, 0x6000, 0x8000, 0x20000, 0x40000};
    auto Coordinate = [&]() -> double {
        // Three cases in eight are extreme: no number, far beyond any integer, or 1048576 pixels
        // away. The others fall in and around the canvas, which is at most 50 by 30.
        switch (Random() % 8) {
        case 0: return NAN;
        case 1: return 1e300 * ((Random() & 1) ? 1 : -1);
        case 2: return double(1 << 20) * ((Random() & 1) ? 1 : -1);
        default: return std::uniform_real_distribution<double>(-40, 90)(Random);
        }
    };
    // A plain small font and a heavy glowing one, whose ink spreads furthest, take turns by round.
    TFontHold Fonts[] = {TFontHold(13), TFontHold(SizedProperties(31, QFF_OutGlow, 1.5f))};
    for (int32_t Round = 0; Round < 400; ++Round) {
        TTextCanvas Canvas(1 + int32_t(Random() % 50), 1 + int32_t(Random() % 30));
        std::u16string Text;
        // Lengths run from 0 to 23, so the empty text is covered.
        for (int32_t I = int32_t(Random() % 24); I > 0; --I)
            Text += Pool[Random() % (std::size(Pool) - 1)];
        uint32_t Format = 0;
        // Each entry joins with a chance of one in four, so combinations arise that no caller may
        // ever ask for.
        for (uint32_t Bit : FormatBits)
            Format |= (Random() % 4 == 0) ? Bit : 0;
        TQFTextParams P = Canvas.Params(Text.c_str(), Coordinate(), Coordinate(), Coordinate(), Coordinate(), Format,
                                        0xFF000000 | Random(), 1 + int32_t(Random() % 272));
        // One entry more than the text has units, for the closing entry.
        std::vector<TQFCharPos> CharPos(Text.size() + 1);
        if (Random() & 1) {
            P.Format |= 0x8000000;
            P.CharPos = CharPos.data();
        }
        Fonts[Round % 2]->DrawText(P);
        ASSERT_TRUE(Canvas.GuardsIntact()) << "round " << Round;
    }
}
