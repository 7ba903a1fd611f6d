/*
 * Checks how a bitmap works as a strip of equal images, and two things built around it: a list
 * that takes its cell size from its glyph, and a pool of reusable scratch bitmaps. SetILCount sets
 * the layout first, and the rectangles, widths and drawing that follow derive from it. The pool is
 * state that outlives a single bitmap, so its test empties it at both ends and depends on the
 * order of its requests and releases.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "Units/gui/BmpLists.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/tests/DIBTestHelpers.h"

TEST(DIBStrips, Geometry)
{
    // A positive count divides the width: 60 / 3 gives cells of 20, so index 1 starts at 20. A
    // negative count is a cell width in pixels: -16 gives 60 / 16 = 3 whole cells with 12 pixels
    // left over. There the index -5 is a pixel offset, covering 5 to 21. A count of zero gives an
    // empty cell and a total of 0.
    const struct {
        int32_t Count, Index;
        TRect Rect;
        int32_t Width, Total;
    } Cases[] = {
        {3, 1, {20, 0, 40, 10}, 20, 3},
        {3, 0, {0, 0, 20, 10}, 20, 3},
        {-16, 2, {32, 0, 48, 10}, 16, 3},
        {-16, -5, {5, 0, 21, 10}, 16, 3},
        {0, 2, {0, 0, 0, 10}, 0, 0},
    };
    TDIBmp Strip(60, 10, 32, true);
    for (const auto& C : Cases) {
        Strip.SetILCount(C.Count);
        EXPECT_EQ(Strip.ILGetRect(C.Index), C.Rect) << C.Count << " " << C.Index;
        const TRect WH = Strip.ILGetRectWH(C.Index);
        EXPECT_EQ(WH.Right, C.Width);
        EXPECT_EQ(WH.Bottom, 10);
        EXPECT_EQ(Strip.ILWidth(), C.Width);
        EXPECT_EQ(Strip.ILTotal(), C.Total);
    }
}

TEST(DIBStrips, DrawByMode)
{
    TDIBmp Strip(6, 2, 32, true);
    Strip.SetILCount(3);
    // Image 1 is half-transparent red over a grey destination.
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 6; ++x)
            std::memcpy(Strip.GetPixelP(x, y), x / 2 == 1 ? "\x00\x00\x80\x80" : "\xFF\xFF\xFF\xFF", 4);
    const uint32_t Grey = 0xFF404040;
    for (auto Mode : {dmNormal, dmTransparent, dmBlend, dmAlphaBlend})
        for (int32_t DestBits : {32, 24}) {
            SCOPED_TRACE(testing::Message() << int(Mode) << " " << DestBits);
            Strip.DrawMode = Mode;
            TDIB Dest(4, 4, DestBits, true);
            for (int32_t y = 0; y < 4; ++y)
                for (int32_t x = 0; x < 4; ++x)
                    std::memcpy(Dest.GetPixelP(x, y), &Grey, size_t(Dest.ByteCount()));
            Dest.SetClipR({0, 0, 2, 4}, 0);
            // The 2 x 2 cell lands on columns 1 and 2 and rows 1 and 2, but the clip ends before
            // column 2, so only column 1 changes.
            Strip.ILDraw_FX(Dest, 1, 1, 1);
            const uint32_t Mask = DestBits == 32 ? 0xFFFFFFFF : 0xFFFFFF;
            uint32_t Expected = 0x80800000 & Mask; // a copy
            if (Mode == dmAlphaBlend) // 0x40 becomes 0x20, red 0x80 becomes 0xA0
                Expected = (DestBits == 32 ? 0xFFA02020 : 0xA02020) & Mask;
            EXPECT_EQ(StorePixel(Dest, 1, 1), Expected);
            EXPECT_EQ(StorePixel(Dest, 1, 2), Expected);
            EXPECT_EQ(StorePixel(Dest, 2, 1), Grey & Mask); // outside the clip
            EXPECT_EQ(StorePixel(Dest, 0, 1), Grey & Mask);
        }
}

TEST(DIBStrips, TransparentColor)
{
    TDIBmp Strip(2, 2, 32, true);
    Strip.SetTransparentColor(0x0000FF);
    EXPECT_EQ(Strip.TransparentColorIndex, 0);
    TDIBmp Indexed(2, 2, 4, true);
    TRGBQuads T{};
    T[5] = 0xFF0000; // red in table order
    T[7] = 0xFF0000;
    Indexed.UpdatePalette(T);
    Indexed.SetTransparentColor(0x0000FF); // red as a TColor: the first of its entries
    EXPECT_EQ(Indexed.TransparentColorIndex, 5);
    Indexed.SetTransparentColor(0xFF0000); // blue: no entry, the last index
    EXPECT_EQ(Indexed.TransparentColorIndex, 15);
}

TEST(DIBStrips, ListFollowsGlyph)
{
    TComponent Form(nullptr);
    auto* List = new TDIBmpList(&Form);
    EXPECT_EQ(Form.ComponentCount(), 1);
    TDIBmp Picture(80, 40, 32, true);
    Picture.SetILCount(4);
    Picture.DrawMode = dmAlphaBlend;
    List->SetGlyph(Picture);
    EXPECT_EQ(&List->Glyph()->Image(), &Picture.Image());
    EXPECT_EQ(List->Glyph()->DrawMode, dmAlphaBlend);
    EXPECT_EQ(List->DefaultWidth, 20);
    EXPECT_EQ(List->DefaultHeight, 40);
    // Changing the layout on the list's own glyph must reach the list without another SetGlyph:
    // the cell width goes from 80 / 4 = 20 to a fixed 8.
    List->Glyph()->SetILCount(-8);
    EXPECT_EQ(List->DefaultWidth, 8);
    TDIBmpList Bare(nullptr, TDIBmpList::NoGlyph{});
    EXPECT_EQ(Bare.Glyph(), nullptr);
}

TEST(DIBStrips, TempPool)
{
    EmptyTempDIBPool();
    TDIB* A = GetTempDIB(30, 20, true);
    TDIB* B = GetTempDIB(10, 10, true);
    EXPECT_NE(A, B);
    EXPECT_EQ(A->BitCount(), 32);
    EXPECT_EQ(A->ClipR(), (TRect{0, 0, 30, 20}));
    B->ReleaseTempDIB();
    A->ReleaseTempDIB();
    EXPECT_EQ(A->Image().FPBits, nullptr); // memory images give their pixels back
    TDIB* C = GetTempDIB(12, 8, true);
    EXPECT_EQ(C, A);
    EXPECT_EQ(C->ClipR(), (TRect{0, 0, 12, 8}));
    // The release dropped the pixels, so reuse has to allocate them again before the fill below
    // can write.
    ASSERT_NE(C->Image().FPBits, nullptr);
    C->FillRect({0, 0, 12, 8}, 0xFF112233, 256);
    C->ReleaseTempDIB();

    // A section keeps its pixels and serves a smaller request as it is; memory images do not
    // serve section requests.
    TDIB* S = GetTempDIB(40, 40, false);
    EXPECT_EQ(TempDIBPoolCount(), 3);
    EXPECT_NE(S->Handle(), nullptr);
    uint8_t* Pixels = S->Image().FPBits;
    S->ReleaseTempDIB();
    // The section stays 40 wide although only 5 columns were asked for; the clip alone shows the
    // requested size, with the height of 0 raised to 1.
    TDIB* S2 = GetTempDIB(5, 0, false);
    EXPECT_EQ(S2, S);
    EXPECT_EQ(S2->Image().FPBits, Pixels);
    EXPECT_EQ(S2->Width(), 40);
    EXPECT_EQ(S2->ClipR(), (TRect{0, 0, 5, 1}));
    S2->ReleaseTempDIB();
    // A released bitmap still belongs to the pool, so its clip can be read until the pool is
    // emptied.
    EXPECT_EQ(S2->ClipR().Left, INT_MAX);
    EmptyTempDIBPool();
}
