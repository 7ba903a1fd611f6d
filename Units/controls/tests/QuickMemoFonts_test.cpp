// The memo's layout against the real font: the cells it hit-tests and selects by hold the ink
// the font draws, and a paint through the band cache draws what the whole text draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>

#include "Units/controls/QuickMemo.h"
#include "Units/controls/tests/ControlKit.h"

namespace {

constexpr uint32_t Ink = 0xFFFFFFFF;

// Random words of Latin, accented and Cyrillic letters and digits, some lines broken.
std::u16string RandomText(std::mt19937& Random, size_t Words)
{
    // These letters all lie in the Basic Multilingual Plane, one char16_t each, so indexing by
    // unit never picks half of a surrogate pair.
    const std::u16string Letters = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789éüßжщыЯ";
    std::u16string S;
    for (size_t w = 0; w < Words; ++w) {
        const size_t Length = 1 + Random() % 9;
        for (size_t i = 0; i < Length; ++i)
            S += Letters[Random() % Letters.size()];
        // A separator follows every word, a line break for about one word in seven, so the text
        // also ends in one.
        S += Random() % 7 == 0 ? u'\r' : u' ';
    }
    return S;
}

std::unique_ptr<TDIB> Blank(int32_t W, int32_t H)
{
    auto DIB = std::make_unique<TDIB>(W, H, 32, true);
    // Starting from 0 in all channels lets the tests take alpha or any non-zero pixel as ink.
    DIB->FillRect({0, 0, W, H}, 0, 256);
    return DIB;
}

class QuickMemoFonts : public ::testing::Test {
protected:
    TControlKit Kit{TKitFonts::Real};
};

} // namespace

// Draws the memo's display text with its own font, rectangle and flags, then compares the inked
// columns of each line with the span of that line's visible cells.
TEST_F(QuickMemoFonts, EveryLinesInkLiesInItsCharactersCells)
{
    std::mt19937 Random(7);
    const TQuickMemoOptions Formats[] = {qmWordBreak, qmCharBreak, 0};
    // Round % 3 picks the wrapping and (Round / 3) % 3 the alignment: round 4 breaks by character
    // and centres. Nine rounds go through the pairs, and the last three repeat left alignment.
    for (int32_t Round = 0; Round < 12; ++Round) {
        const int32_t W = 120 + int32_t(Random() % 200);
        auto& M = Kit.Place<TQuickMemo>({10, 10, 10 + W, 400}, nullptr);
        const TQuickMemoOptions Format = Formats[Round % 3];
        M.SetOptions(Format);
        // Unwrapped lines are laid out in an unlimited width: only the left edge holds them.
        const TAlignment Alignments[] = {taLeftJustify, taCenter, taRightJustify};
        M.SetAlignment(Format ? Alignments[(Round / 3) % 3] : taLeftJustify);
        M.SetText(RandomText(Random, 30));
        const std::u16string S = M.GetDisplayText(true);
        const std::vector<TQFCharPos>& Cells = M.CharPosT();
        // One entry more than the text has characters: the last marks the end, and its y serves
        // below as the bottom of the last line.
        ASSERT_EQ(Cells.size(), S.size() + 1);
        const int32_t Bottom = int32_t(Cells.back().y) + 2;
        auto DIB = Blank(Format ? W + 8 : 3000, Bottom + 4);
        TRect R = M.TextR();
        TRectA<double> RA{double(R.Left), double(R.Top), double(R.Right), double(R.Bottom)};
        DIB->DrawText(M.QuickFont(), S, RA, M.DrawFlags(), Ink, 256);
        // Each line: the band from its top to the next line's, and the cells on it.
        int32_t Inked = 0;
        for (size_t First = 0; First + 1 < Cells.size();) {
            size_t End = First;
            // The span starts inside out, so a line of blanks alone keeps Left at 1e9 and a single
            // inked pixel on it fails.
            float Left = 1e9f, Right = -1e9f;
            // Cells of one line carry exactly the same y, so comparing floats for equality is
            // enough to find the line's end.
            while (End + 1 < Cells.size() && Cells[End].y == Cells[First].y) {
                if (S[End] > u' ') {
                    Left = std::min(Left, Cells[End].x1);
                    Right = std::max(Right, Cells[End].x2);
                }
                ++End;
            }
            const int32_t Top = int32_t(Cells[First].y), Next = int32_t(Cells[End].y);
            // Pixels with an alpha of 64 or less, the faint rims of antialiased glyphs, are not
            // counted as ink.
            for (int32_t y = Top; y < Next; ++y)
                for (int32_t x = 0; x < DIB->Width(); ++x)
                    if (DIB->ReadPixel(x, y) >> 24 > 64) {
                        ++Inked;
                        // One pixel of tolerance each side: with Left at 20.4, column 20 passes
                        // and column 19 fails.
                        EXPECT_GE(x + 1, Left) << "round " << Round << " line at " << Top;
                        EXPECT_LE(x - 1, Right) << "round " << Round << " line at " << Top;
                    }
            First = End;
        }
        // Without this a font that draws nothing would pass the loops above.
        EXPECT_GT(Inked, 500) << "round " << Round;
        // The next round places its memo at the same corner while this one still lives in the kit.
        M.SetVisible(false);
    }
}

TEST_F(QuickMemoFonts, PaintingBandByBandDrawsTheWholeText)
{
    std::mt19937 Random(11);
    auto& M = Kit.Place<TQuickMemo>({10, 10, 260, 300}, nullptr);
    std::u16string Text;
    for (int32_t i = 0; i < 60; ++i) {
        if (i % 9 == 4)
            Text += u'\xE401'; // in-text codes that reach across bands
        if (i % 13 == 6)
            Text += u'\xE5A0';
        Text += RandomText(Random, 3) + u'\r';
    }
    M.SetText(Text);
    // With few blocks the bands would hardly ever start from a cached block, and the comparison
    // would prove little.
    ASSERT_GT(M.BlockCache().size(), 3u);
    const std::vector<TQFCharPos>& Cells = M.CharPosT();
    const int32_t H = int32_t(Cells.back().y) + 8;
    const TRect R = M.TextR();
    auto Whole = Blank(300, H);
    TRectA<double> RA{double(R.Left), double(R.Top), double(R.Right), double(R.Bottom)};
    Whole->DrawText(M.QuickFont(), M.GetDisplayText(true), RA, M.DrawFlags(), Ink, 256);

    auto Bands = Blank(300, H);
    // Bands start at rows 0, 37, 74 and so on, wherever that falls in a line; the last one is cut
    // to H.
    for (int32_t Top = 0; Top < H; Top += 37) {
        // The part may begin above the band. Without the clip its lines would be blended again
        // over rows already drawn, and their soft edges would differ.
        Bands->SetClipR({0, Top, 300, std::min(H, Top + 37)}, 0);
        float YOffset = 0;
        // YOffset comes back as the distance from the text's top to the first line of Part, so it
        // is added to the rectangle's top below.
        const std::u16string Part = M.GetVisibleText(Top, Top + 37, YOffset);
        TRectA<double> P{double(R.Left), double(R.Top) + YOffset, double(R.Right), double(R.Bottom)};
        Bands->DrawText(M.QuickFont(), Part, P, M.DrawFlags(), Ink, 256);
    }
    Bands->NoClipR();
    int32_t Differing = 0, Inked = 0;
    // The comma makes both counts one statement, so the inner loop covers them without braces.
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < 300; ++x)
            Differing += Whole->ReadPixel(x, y) != Bands->ReadPixel(x, y), Inked += Whole->ReadPixel(x, y) != 0;
    EXPECT_EQ(Differing, 0);
    EXPECT_GT(Inked, 1000);
}

TEST_F(QuickMemoFonts, EmptyMemoPutsTheCaretAtTheMargins)
{
    auto& M = Kit.Place<TQuickMemo>({10, 10, 210, 110}, nullptr);
    M.SetText(u"");
    Kit.Focus(M);
    // The display text of an empty memo is just its closing line break, which gives one cell and
    // the end entry.
    EXPECT_EQ(M.CharPosT().size(), 2u);
    EXPECT_EQ(M.CaretPos().X, 4);
    EXPECT_EQ(M.CaretPos().Y, 1);
}
