/*
 * Tests how TDIB keeps its pixels: depth conversion, palettes, GDI handles, sharing, RLE data and
 * borrowed memory. The tests look past the drawing calls at the store itself, reading raw rows and
 * comparing the addresses of Image() to tell a shared store from a private one. Reference results
 * come from a copy taken before the operation, from a brute-force search or from tables written
 * out by hand. Sharing runs through several tests: Assign lets two bitmaps use one store, and a
 * later change to one must not reach the other.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Units/gui/DIBmp.h"
#include "Units/gui/tests/DIBTestHelpers.h"

namespace {

// A 4-bit index of a store row.
uint32_t Nibble(const TDIB& B, int32_t x, int32_t y)
{
    const uint8_t Byte = B.ImagePBits()[y * B.Stride() + x / 2];
    // The left pixel of a pair is in the high half: for byte 0x12, x = 0 gives 1 and x = 1 gives
    // 2.
    return x % 2 ? Byte & 15 : Byte >> 4;
}

// A graphic of another kind: paints a fixed 24-bit picture through its canvas's DC.
class TFakeGraphic : public TGraphic {
public:
    // Not being a TDIB, it has no store that Assign could share, so its pixels can be had only by
    // drawing it.
    TFakeGraphic(int32_t W, int32_t H) : FPixels(W, H, 32, true) { FillRandom(FPixels, 7); }
    bool GetEmpty() const override { return false; }
    int32_t GetWidth() const override { return FPixels.Width(); }
    int32_t GetHeight() const override { return FPixels.Height(); }
    // The size is that of FPixels, so requests to change it are ignored.
    void SetWidth(int32_t) override {}
    void SetHeight(int32_t) override {}
    // Uses just the top left corner of R; the picture is copied at its own size, without scaling.
    void Draw(TCanvas& C, const TRect& R) override
    {
        CopySurfaceToDC(C.Handle, R.Left, R.Top, GetWidth(), GetHeight(), FPixels.Image().Surface(), 0, 0);
    }
    TDIB FPixels;
};

} // namespace

TEST(DIBStores, BitCountConversions)
{
    TDIB B(5, 3, 24, true);
    FillRandom(B, 1);
    TDIB Orig(B, true);
    // Going up to 32 bits must make the pixels opaque, hence the 0xFF000000 in the comparison;
    // going back down drops the alpha byte.
    B.SetBitCount(32);
    ASSERT_EQ(B.BitCount(), 32);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(StorePixel(B, x, y), StorePixel(Orig, x, y) | 0xFF000000u);
    FillRandom(B, 2); // alpha bytes random too
    TDIB Orig32(B, true);
    B.SetBitCount(24);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(StorePixel(B, x, y), StorePixel(Orig32, x, y) & 0xFFFFFF);

    // 8 -> 4 bits builds the 1-2-1 table and maps each colour to its nearest entry.
    TDIB P(7, 2, 8, true);
    TRGBQuads Grey{};
    for (uint32_t i = 0; i < 256; ++i)
        Grey[i] = i * 0x010101u;
    P.UpdatePalette(Grey);
    // Both rows get the greys 0, 40, ... 240. The checks below read row 1, so a wrong stride after
    // the conversion would show too.
    for (int32_t x = 0; x < 7; ++x)
        P.ImagePBits()[x] = P.ImagePBits()[P.Stride() + x] = uint8_t(x * 40);
    P.SetBitCount(4);
    ASSERT_EQ(P.BitCount(), 4);
    // Index bits are red, green, green, blue, with green in steps of 0x55. Index 5 is 0101: no
    // red, green 2 x 0x55 = 0xAA, full blue, so 0x00AAFF.
    const uint32_t Expected4[16] = {0x000000, 0x0000FF, 0x005500, 0x0055FF, 0x00AA00, 0x00AAFF, 0x00FF00, 0x00FFFF,
                                    0xFF0000, 0xFF00FF, 0xFF5500, 0xFF55FF, 0xFFAA00, 0xFFAAFF, 0xFFFF00, 0xFFFFFF};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(P.ColorTable()[i], Expected4[i]) << i;
    // Distances are compared rather than indices, so an equally near entry would pass. For x = 3
    // the grey is 120: red and blue are nearer to 0 than to 255, green is nearest to 85, and index
    // 2 wins with 2 x 14400 + 1225 = 30025.
    for (int32_t x = 0; x < 7; ++x) {
        const uint32_t Index = Nibble(P, x, 1);
        int32_t Best = INT32_MAX;
        for (int i = 0; i < 16; ++i) {
            int32_t d = 0;
            for (int s = 0; s < 24; s += 8) {
                const int32_t c = int32_t(Expected4[i] >> s & 255) - x * 40;
                d += c * c;
            }
            Best = std::min(Best, d);
        }
        int32_t Got = 0;
        for (int s = 0; s < 24; s += 8) {
            const int32_t c = int32_t(Expected4[Index] >> s & 255) - x * 40;
            Got += c * c;
        }
        EXPECT_EQ(Got, Best) << x;
    }
    // 4 -> 8 bits copies the indices and keeps the table.
    P.SetBitCount(8);
    // GetPixelColor gives red in the low byte while the table has blue there, hence SwapRB.
    for (int32_t x = 0; x < 7; ++x)
        EXPECT_EQ(P.GetPixelColor(x, 1), SwapRB(Expected4[P.ImagePBits()[P.Stride() + x]]));
    EXPECT_EQ(P.ColorTable()[5], Expected4[5]);
    // An empty bitmap just takes the size.
    TDIB E;
    E.SetBitCount(8);
    EXPECT_EQ(E.Width(), 1);
    // A depth of 0 empties the bitmap again.
    E.SetBitCount(0);
    EXPECT_TRUE(E.GetEmpty());
}

TEST(DIBStores, NearestMappingAgainstBruteForce)
{
    TDIB B(64, 64, 24, true);
    FillRandom(B, 3);
    TDIB Orig(B, true);
    B.SetBitCount(8);
    TRGBQuads T;
    // The palette is built separately from the conversion, so the table that SetBitCount chose is
    // checked before the mapping relies on it.
    BuildUniformPalette(T, 3, 3, 2);
    EXPECT_EQ(B.ColorTable(), T);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            const uint32_t C = StorePixel(Orig, x, y);
            int64_t Best = INT64_MAX;
            for (int i = 0; i < 256; ++i) {
                int64_t d = 0;
                for (int s = 0; s < 24; s += 8) {
                    // The channels are cast to signed before subtracting; in unsigned arithmetic
                    // 10 - 200 would wrap instead of giving -190.
                    const int64_t c = int64_t(T[i] >> s & 255) - int64_t(C >> s & 255);
                    d += c * c;
                }
                Best = std::min(Best, d);
            }
            const uint32_t Got = T[B.ImagePBits()[y * B.Stride() + x]];
            int64_t d = 0;
            for (int s = 0; s < 24; s += 8) {
                const int64_t c = int64_t(Got >> s & 255) - int64_t(C >> s & 255);
                d += c * c;
            }
            ASSERT_EQ(d, Best) << x << "," << y;
        }
}

TEST(DIBStores, SharedPalettes)
{
    // Palettes held elsewhere in the process may already be counted, so the test looks at
    // differences only.
    const int32_t Before = PaletteManager().Count();
    auto A = std::make_unique<TDIB>(2, 2, 8, true);
    auto B = std::make_unique<TDIB>(3, 1, 8, true);
    TRGBQuads T{};
    T[3] = 0x123456;
    A->UpdatePalette(T);
    B->UpdatePalette(T);
    const HPALETTE PA = A->GetPalette();
    ASSERT_NE(PA, nullptr);
    EXPECT_EQ(B->GetPalette(), PA);
    EXPECT_EQ(PaletteManager().Count(), Before + 1);
    // B still uses the palette, so it must outlive A. Its entries have red in the low byte, which
    // turns 0x123456 into 0x563412.
    A.reset();
    uint32_t Entries[256];
    ASSERT_TRUE(PaletteManager().GetPaletteEntries(B->GetPalette(), Entries));
    EXPECT_EQ(Entries[3], 0x563412u);
    // With the last user gone the count must fall back, or palettes would pile up.
    B.reset();
    EXPECT_EQ(PaletteManager().Count(), Before);
    // A changed table gets a palette of its own; SetPalette takes a handle's entries.
    TDIB C(1, 1, 8, true), D(1, 1, 8, true);
    C.UpdatePalette(T);
    // C stays alive and keeps this palette in use, so the handle cannot be recycled for D and make
    // the comparison below meaningless.
    const HPALETTE PC = C.GetPalette();
    T[3] = 0x654321;
    D.UpdatePalette(T);
    EXPECT_NE(D.GetPalette(), PC);
    C.SetPalette(PaletteManager().CreatePalette(T, 256));
    EXPECT_EQ(C.ColorTable()[3], 0x654321u);
    // A 32-bit bitmap has no colour table to make a palette from.
    EXPECT_EQ(TDIB(1, 1, 32, true).GetPalette(), nullptr);
}

TEST(DIBStores, HandlesKeepPixels)
{
    TDIB B(4, 4, 32, true);
    FillRandom(B, 4);
    TDIB Orig(B, true);
    // A new bitmap starts without a GDI handle. AllocHandle and FreeHandle change the kind of
    // store, and the pixels have to survive both moves.
    EXPECT_EQ(B.Handle(), nullptr);
    B.AllocHandle();
    EXPECT_NE(B.Handle(), nullptr);
    EXPECT_NE(B.CanvasDC(), nullptr);
    EXPECT_TRUE(SamePixels(B, Orig));
    B.FreeHandle();
    EXPECT_EQ(B.Handle(), nullptr);
    EXPECT_EQ(B.CanvasDC(), nullptr);
    EXPECT_TRUE(SamePixels(B, Orig));

    // The canvas follows new stores and makes shared ones private before drawing.
    TCanvas& C = B.GetCanvas();
    EXPECT_EQ(C.Handle, B.CanvasDC());
    EXPECT_EQ(C.CopyMode, SRCCOPY);
    TDIB Sharer;
    Sharer.Assign(B);
    EXPECT_EQ(&Sharer.Image(), &B.Image());
    TDIB Small(2, 2, 32, true);
    // Identical bytes give 0xABABABAB in each pixel, so the check on B also shows that alpha is
    // copied and not blended.
    std::memset(Small.ImagePBits(), 0xAB, size_t(Small.Size()));
    // B and Sharer use one store at this point. B has to move to a copy before GDI writes, or
    // Sharer would change with it.
    C.Draw(1, 1, Small);
    EXPECT_NE(&Sharer.Image(), &B.Image());
    // B now has another store and so another DC; the reference C taken earlier must report the new
    // one.
    EXPECT_EQ(C.Handle, B.CanvasDC());
    EXPECT_TRUE(SamePixels(Sharer, Orig));
    EXPECT_EQ(StorePixel(B, 1, 1), 0xABABABABu);
    EXPECT_EQ(StorePixel(B, 3, 3), StorePixel(Orig, 3, 3));
}

TEST(DIBStores, AssignAndDraw)
{
    TDIB B(3, 3, 32, true);
    B.PPI = 144;
    TDIB Shared;
    Shared.Assign(B);
    EXPECT_EQ(&Shared.Image(), &B.Image());
    EXPECT_EQ(Shared.PPI, 144);
    // Assigning a bitmap to itself must not let go of the store it is about to take.
    Shared.Assign(Shared);
    EXPECT_EQ(&Shared.Image(), &B.Image());

    TPicture Empty;
    Shared.Assign(Empty);
    EXPECT_TRUE(Shared.GetEmpty());
    // The cast picks the overload for a general source; a null source empties the bitmap.
    Shared.Assign(static_cast<const TPersistent*>(nullptr));
    EXPECT_TRUE(Shared.GetEmpty());
    // A canvas is no picture source, so the conversion is refused with an exception.
    EXPECT_THROW(Shared.Assign(TCanvas()), EConvertError);

    TPicture Picture;
    // A foreign graphic has to be drawn into a new 24-bit store, so the alpha of its pixels is
    // masked off in the comparison.
    Picture.SetGraphic(std::make_unique<TFakeGraphic>(4, 2));
    Shared.Assign(Picture);
    ASSERT_EQ(Shared.BitCount(), 24);
    const TDIB& Src = static_cast<TFakeGraphic*>(Picture.Graphic())->FPixels;
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(StorePixel(Shared, x, y), StorePixel(Src, x, y) & 0xFFFFFF);

    // Draw paints 1:1 only, however large the rectangle, from either store kind.
    for (bool Section : {false, true}) {
        TDIB Dest(6, 6, 32, true);
        std::memset(Dest.ImagePBits(), 0, size_t(Dest.Size()));
        FillRandom(B, 5);
        if (Section)
            B.AllocHandle();
        // The rectangle is 5 x 4 but B is 3 x 3, so only columns 1 to 3 and rows 2 to 4 may
        // change.
        B.Draw(Dest.GetCanvas(), TRect{1, 2, 6, 6});
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 6; ++x) {
                const bool Inside = x >= 1 && x < 4 && y >= 2 && y < 5;
                EXPECT_EQ(StorePixel(Dest, x, y), Inside ? StorePixel(B, x - 1, y - 2) : 0u) << x << "," << y;
            }
    }
}

namespace {

// One compressed stream with the picture it should unpack to. Data runs from the bottom row up, as
// RLE bitmaps do, while Rows is listed from the top.
struct TRLECase {
    const char* Name;
    int32_t BitCount, W, H;
    std::vector<uint8_t> Data;
    std::vector<std::vector<uint8_t>> Rows; // expected indices, top row first
};

// Unpacks a case through a TDIB and returns its indices. Each table entry equals its own index, so
// two different indices can't pass for the same colour.
std::vector<std::vector<uint8_t>> Expand(const TRLECase& C)
{
    TDIB B;
    TRGBQuads T{};
    for (uint32_t i = 0; i < 256; ++i)
        T[i] = i;
    TDIBSharedImage* Image =
        TDIBSharedImage::MakeCompressed(C.W, C.H, C.BitCount, T, C.Data.data(), int32_t(C.Data.size()));
    B.SetImage(Image);
    // Drops the reference held here; B keeps the image alive through its own.
    Image->Release();
    EXPECT_EQ(B.PBits(), nullptr);
    // Read while the data is still compressed and PBits is null. The bottom left pixel is the
    // first one in the stream, and it must look the same after Decompress.
    const uint32_t Probe = B.GetPixelColor(0, C.H - 1);
    B.Decompress();
    EXPECT_EQ(B.Image().FCompressed, false);
    EXPECT_EQ(Probe, B.GetPixelColor(0, C.H - 1));
    std::vector<std::vector<uint8_t>> Rows(size_t(C.H), std::vector<uint8_t>(size_t(C.W)));
    for (int32_t y = 0; y < C.H; ++y)
        for (int32_t x = 0; x < C.W; ++x)
            Rows[size_t(y)][size_t(x)] = uint8_t(C.BitCount == 8 ? B.ImagePBits()[y * B.Stride() + x] : Nibble(B, x, y));
    return Rows;
}

} // namespace

TEST(DIBStores, RLEExpansion)
{
    // In the first case 2,5 writes 5 5 at the bottom; 0,3 copies 7 8 9, of which 9 falls past the
    // 4-pixel row, and a 0 pads to an even length. 0,0 goes up a row, 0,2,1,1 moves one right and
    // one up, and 1,6 writes 6 in the top row. 0,1 ends the picture, so the trailing 3,3 is
    // ignored. Pixels skipped on the way stay 0.
    const TRLECase Cases[] = {
        // Runs, end of line, an absolute run with its pad byte, a delta, end of bitmap.
        {"rle8", 8, 4, 3,
         {2, 5, 0, 3, 7, 8, 9, 0, 0, 0, 0, 2, 1, 1, 1, 6, 0, 1, 3, 3},
         {{0, 6, 0, 0}, {0, 0, 0, 0}, {5, 5, 7, 8}}},
        {"rle8 even absolute", 8, 4, 1, {0, 4, 1, 2, 3, 4, 0, 1}, {{1, 2, 3, 4}}},
        {"rle4", 4, 5, 2,
         {5, 0x12, 0, 0, 0, 3, 0x34, 0x50, 0, 2, 1, 0, 1, 0x66, 0, 1},
         {{3, 4, 5, 0, 6}, {1, 2, 1, 2, 1}}},
        // Hostile: runs past the row, a delta past the image, an absolute run past the data.
        {"run past row", 8, 2, 2, {255, 9, 0, 0, 3, 4}, {{4, 4}, {9, 9}}},
        {"delta past image", 8, 2, 2, {0, 2, 200, 200, 1, 7, 0, 0}, {{0, 0}, {0, 0}}},
        {"absolute past data", 8, 4, 1, {0, 200, 1, 2}, {{1, 2, 0, 0}}},
        {"truncated delta", 4, 4, 1, {2, 0x11, 0, 2, 1}, {{1, 1, 0, 0}}},
        {"odd tail", 8, 2, 1, {1, 3, 1}, {{3, 0}}},
        {"rle4 absolute past row", 4, 3, 1, {0, 9, 0x12, 0x34, 0x56, 0x78, 0x90, 0}, {{1, 2, 3}}},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(Expand(C), C.Rows) << C.Name;
}

TEST(DIBStores, BorrowedPixels)
{
    // Rows wider than the picture, as a window's buffer seen through a narrower bitmap.
    std::vector<uint32_t> First(6 * 4, 0), Second(3 * 2, 0);
    TDIB B;
    // The last argument is the row length in bytes: 24 for 6 pixels, of which 5 belong to the
    // picture. The vectors own the memory and are declared before the bitmaps, so they outlive
    // them.
    B.BorrowPixels(reinterpret_cast<uint8_t*>(First.data()), 5, 4, 6 * 4);
    ASSERT_EQ(B.Width(), 5);
    ASSERT_EQ(B.Height(), 4);
    B.FillRect({1, 1, 5, 3}, 0xFF112233, 256);
    EXPECT_EQ(First[1 * 6 + 1], 0xFF112233u);
    EXPECT_EQ(First[2 * 6 + 4], 0xFF112233u);
    EXPECT_EQ(First[1 * 6 + 5], 0u) << "the row's tail lies outside the bitmap";
    EXPECT_EQ(First[3 * 6 + 1], 0u);

    // Pointed elsewhere, it draws there only, at the new size and clip.
    const TDIBSharedImage* Store = &B.Image();
    B.BorrowPixels(reinterpret_cast<uint8_t*>(Second.data()), 3, 2, 3 * 4);
    EXPECT_EQ(&B.Image(), Store) << "a store held by one bitmap is reused";
    // Larger than the new 3 x 2 size on purpose: with the old 5 x 4 clip still in force it would
    // write past the end of Second.
    B.FillRect({0, 0, 9, 9}, 0xFF445566, 256);
    EXPECT_EQ(Second, std::vector<uint32_t>(6, 0xFF445566));
    EXPECT_EQ(First[0], 0u);

    // A store another bitmap shares keeps its pixels; the borrower gets a store of its own.
    TDIB Sharer;
    Sharer.Assign(B);
    // Redirecting the common store would make Sharer show First as well, so B has to leave it
    // behind.
    B.BorrowPixels(reinterpret_cast<uint8_t*>(First.data()), 5, 4, 6 * 4);
    EXPECT_NE(&B.Image(), &Sharer.Image());
    EXPECT_EQ(Sharer.ImagePBits(), reinterpret_cast<uint8_t*>(Second.data()));
    EXPECT_EQ(B.ImagePBits(), reinterpret_cast<uint8_t*>(First.data()));
}
