/*
 * Checks the bitmap class below the level of shapes and text: packing of pixel formats, sizes and
 * headers, and the pixel stores that bitmaps can share. Most of the store checks compare
 * addresses, since keeping, sharing or replacing a store is the behaviour under test. Pixels are
 * then read through each bitmap's own stride, so bitmaps of different widths can be compared.
 */
#include "Units/gui/DIBmp.h"

#include <gtest/gtest.h>

#include "Units/gui/tests/DIBTestHelpers.h"

TEST(DIBmp, PixelFormats)
{
    // The shifts line a field up with the top of a byte, red and green to the right and blue to
    // the left. In 5-5-5, 0x7C00 >> 7, 0x03E0 >> 2 and 0x001F << 3 all give 0xF8.
    const struct { uint32_t R, G, B, RMask, GMask, BMask, RShift, GShift, BShift; } Cases[] = {
        {5, 5, 5, 0x7C00, 0x03E0, 0x001F, 7, 2, 3},
        {5, 6, 5, 0xF800, 0x07E0, 0x001F, 8, 3, 3},
        {8, 8, 8, 0xFF0000, 0x00FF00, 0x0000FF, 16, 8, 0}};
    for (const auto& C : Cases) {
        const TDIBPixelFormat F = PixelFormatFromCounts(C.R, C.G, C.B);
        EXPECT_EQ(F.RBitMask, C.RMask);
        EXPECT_EQ(F.GBitMask, C.GMask);
        EXPECT_EQ(F.BBitMask, C.BMask);
        EXPECT_EQ(F.RShift, C.RShift);
        EXPECT_EQ(F.GShift, C.GShift);
        EXPECT_EQ(F.BShift, C.BShift);
        EXPECT_EQ(F.RBitCount2, 8 - C.R);
        const TDIBPixelFormat M = PixelFormatFromMasks(C.RMask, C.GMask, C.BMask);
        EXPECT_EQ(M.RBitMask, C.RMask);
        EXPECT_EQ(M.BShift, C.BShift);
        // Full and zero channels survive packing.
        uint8_t r, g, b;
        UnpackRGB(F, PackRGB(F, 255, 0, 255), r, g, b);
        EXPECT_EQ(r, 255);
        EXPECT_EQ(g, 0);
        EXPECT_EQ(b, 255);
    }
    // Low bits repeat the field's top bits: 5-bit 8 (01000) is 01000010, 6-bit 40 is 10100010.
    uint8_t r, g, b;
    const TDIBPixelFormat F565 = PixelFormatFromCounts(5, 6, 5);
    UnpackRGB(F565, PackRGB(F565, 8 << 3, 40 << 2, 31 << 3), r, g, b);
    EXPECT_EQ(r, 66);
    EXPECT_EQ(g, 162);
    EXPECT_EQ(b, 255);
    EXPECT_EQ(MaskBitCount(0), 0u);
    EXPECT_EQ(MaskBitCount(0x3E0), 5u);
    // Bytes 0 and 2 change places, 0x44 with 0x22, while 0x11 and 0x33 stay.
    EXPECT_EQ(SwapRB(0x11223344), 0x11443322u);
}

TEST(DIBmp, Sizing)
{
    TDIB Tiny(0, -5, 32, true);
    EXPECT_EQ(Tiny.Width(), 1);
    EXPECT_EQ(Tiny.Height(), 1);
    EXPECT_EQ(Tiny.PPI, 0);

    TDIB B(10, 4, 32, true);
    EXPECT_EQ(B.Stride(), 40);
    EXPECT_EQ(B.Size(), 160);
    // Unlike the constructor, which raises a size to 1, SetSize accepts 0 and switches to the
    // common empty image.
    B.SetSize(0, 10, 32);
    EXPECT_TRUE(B.GetEmpty());
    EXPECT_EQ(&B.Image(), &EmptyDIBImage());
    EXPECT_EQ(B.Width(), 0);
    EXPECT_EQ(B.Size(), 0);

    B.SetSize(7, 3, 24);
    EXPECT_EQ(B.Stride(), 24); // 21 bytes padded to 4
    TDIBSharedImage* Store = &B.Image();
    // Asking for the size it already has must keep the store, so pointers into it stay valid.
    B.SetSize(7, 3, 24);
    EXPECT_EQ(&B.Image(), Store);

    TDIB Empty;
    Empty.SetWidth(5);
    EXPECT_EQ(Empty.Width(), 5);
    EXPECT_EQ(Empty.Height(), 1);
    EXPECT_EQ(Empty.BitCount(), 8);
    // The 40-byte header is followed by 256 colours of 4 bytes; at 16 bits three 4-byte masks take
    // their place, giving 52.
    EXPECT_EQ(Empty.BitmapInfoSize(), 40 + 1024);
    Empty.PixelFormat = PixelFormatFromCounts(5, 6, 5);
    Empty.SetSize(5, 1, 16);
    EXPECT_EQ(Empty.BitmapInfoSize(), 52);
    EXPECT_EQ(Empty.BitmapInfo()[40], 0x00); // red mask 0xF800, little-endian
    EXPECT_EQ(Empty.BitmapInfo()[41], 0xF8);
    EXPECT_EQ(int32_t(Empty.BitmapInfo()[8] | Empty.BitmapInfo()[9] << 8 | Empty.BitmapInfo()[10] << 16 |
                      Empty.BitmapInfo()[11] << 24),
              -1); // rows top-down
}

TEST(DIBmp, ResizeKeepsTopLeft)
{
    TDIB B(4, 4, 32, true);
    FillRandom(B, 1);
    const TDIB Before(B, true);
    // The stride falls from 16 to 8 bytes, so the rows have to be moved one by one; copying the
    // store as one block would misplace every row after the first.
    B.Resize(2, 3);
    ASSERT_EQ(B.Width(), 2);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 2; ++x)
            EXPECT_EQ(StorePixel(B, x, y), StorePixel(Before, x, y));
}

TEST(DIBmp, SharedStoresAndPrivateCopies)
{
    TDIB A(3, 3, 32, true), B;
    B.SetImage(&A.Image());
    EXPECT_EQ(A.Image().RefCount(), 2);
    B.DrawPixel(1, 1, 0xFF112233);
    EXPECT_EQ(A.ReadPixel(1, 1), 0xFF112233u); // drawing writes straight through the shared store
    // This detaches B: it gets its own copy of the pixels and A's count falls back to 1. Without
    // it, the next DrawPixel would change A as well.
    B.PrepareWrite(true);
    EXPECT_NE(&B.Image(), &A.Image());
    EXPECT_EQ(A.Image().RefCount(), 1);
    EXPECT_EQ(B.ReadPixel(1, 1), 0xFF112233u);
    B.DrawPixel(1, 1, 0);
    EXPECT_EQ(A.ReadPixel(1, 1), 0xFF112233u);

    // A section store has its device context and token; asked to keep memory it gets a copy
    // that is a section again, since only a memory store is copied as memory.
    TDIB S(3, 3, 32, false);
    EXPECT_NE(S.CanvasDC(), nullptr);
    EXPECT_NE(S.Handle(), nullptr);
    const TDIBSharedImage* Section = &S.Image();
    S.PrepareWrite(true);
    EXPECT_NE(&S.Image(), Section);
    EXPECT_NE(S.CanvasDC(), nullptr);
    TDIB M(3, 3, 32, true);
    EXPECT_EQ(M.CanvasDC(), nullptr);
    EXPECT_EQ(M.Handle(), nullptr);
}

TEST(DIBmp, OversizedStoreIsRefused)
{
    TDIB B(8, 8, 32, true);
    TDIBSharedImage* Store = &B.Image();
    EXPECT_THROW(B.SetSize(65536, 65536, 32), std::bad_alloc); // 16 GiB: its size would wrap in 32 bits
    // The failed call must leave the bitmap as it was, with its old store and size.
    EXPECT_EQ(&B.Image(), Store);
    EXPECT_EQ(B.Width(), 8);
}
