/*
 * Checks region arithmetic against plain pixel masks, then how origin, clip region and system
 * region together limit drawing. Random rectangles are combined both as regions and as 48 by 48
 * masks, and the two results have to agree. The drawing tests fill through a DC and read the
 * pixels back, from the bitmap's own memory or from what the headless backend shows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>

#include "platform/win/DeviceContext.h"
#include "platform/win/Painting.h"
#include "platform/win/Regions.h"
#include "platform/win/tests/WindowFixture.h"

namespace regions_test {

constexpr int32_t Side = 48;
using TMask = std::array<bool, Side * Side>;

// Right and bottom edges are exclusive, and what lies outside the grid is dropped, so rectangles
// moved over an edge can still be compared. Overlapping rectangles just set a pixel twice.
TMask MaskOfRects(const std::vector<TRect>& Rects)
{
    TMask M{};
    for (const TRect& R : Rects)
        for (int32_t Y = std::max(R.Top, 0); Y < std::min(R.Bottom, Side); ++Y)
            for (int32_t X = std::max(R.Left, 0); X < std::min(R.Right, Side); ++X)
                M[size_t(Y * Side + X)] = true;
    return M;
}

// Finds the bounds of the set pixels and then requires each pixel within them to be set. An empty
// mask leaves R at -1 and does not count as a rectangle.
bool IsOneRect(const TMask& M)
{
    int32_t L = Side, T = Side, R = -1, B = -1;
    for (int32_t I = 0; I < Side * Side; ++I)
        if (M[size_t(I)]) {
            L = std::min(L, I % Side), R = std::max(R, I % Side), T = std::min(T, I / Side), B = std::max(B, I / Side);
        }
    if (R < 0)
        return false;
    for (int32_t Y = T; Y <= B; ++Y)
        for (int32_t X = L; X <= R; ++X)
            if (!M[size_t(Y * Side + X)])
                return false;
    return true;
}

std::vector<TRect> RandomRects(std::mt19937& Random)
{
    // Side itself is allowed because it can be an exclusive edge. Two equal draws make a rectangle
    // without area, which the region functions have to cope with too.
    std::uniform_int_distribution<int32_t> Coord(0, Side), Count(1, 5);
    std::vector<TRect> Rects(size_t(Count(Random)));
    for (TRect& R : Rects) {
        int32_t A = Coord(Random), B = Coord(Random), C = Coord(Random), D = Coord(Random);
        R = {std::min(A, B), std::min(C, D), std::max(A, B), std::max(C, D)};
    }
    return Rects;
}

TEST(Regions, CombineAgreesWithPixelMasks)
{
    // The fixed seed repeats the same rectangles on each run, so the round and mode in a failure
    // message are enough to find the case again.
    std::mt19937 Random(64);
    for (int Round = 0; Round < 200; ++Round) {
        const std::vector<TRect> A = RandomRects(Random), B = RandomRects(Random);
        const TMask MA = MaskOfRects(A), MB = MaskOfRects(B);
        // Out serves the four modes in turn, so each result has to replace the one before it.
        HRGN RA = ExtCreateRegion(A), RB = ExtCreateRegion(B), Out = CreateRectRgn(0, 0, 0, 0);
        for (int32_t Mode : {RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF}) {
            TMask Expected;
            for (size_t I = 0; I < Expected.size(); ++I)
                Expected[I] = Mode == RGN_AND ? MA[I] && MB[I]
                            : Mode == RGN_OR  ? MA[I] || MB[I]
                            : Mode == RGN_XOR ? MA[I] != MB[I]
                                              : MA[I] && !MB[I];
            const int32_t Kind = CombineRgn(Out, RA, RB, Mode);
            ASSERT_EQ(MaskOfRects(GetRegionRects(Out)), Expected) << "round " << Round << " mode " << Mode;
            const bool Empty = std::none_of(Expected.begin(), Expected.end(), [](bool B) { return B; });
            // The kind goes by the resulting area and not by how it was put together: two
            // rectangles that join into one must be reported as SIMPLEREGION.
            EXPECT_EQ(Kind, Empty ? NULLREGION : IsOneRect(Expected) ? SIMPLEREGION : COMPLEXREGION);
            // 7 and 48 have no common factor, so the sampled points move through the columns from
            // row to row.
            for (int32_t P = 0; P < Side * Side; P += 7)
                ASSERT_EQ(PtInRegion(Out, P % Side, P / Side), Expected[size_t(P)]);
        }
        // The same set built another way is equal; a moved one is the moved mask.
        HRGN Union = CreateRectRgn(0, 0, 0, 0), Other = CreateRectRgn(0, 0, 0, 0);
        CombineRgn(Union, RA, RB, RGN_OR);
        CombineRgn(Other, RB, RA, RGN_OR);
        // The operands were swapped, so equality must not depend on the order in which the
        // rectangles were added.
        EXPECT_TRUE(EqualRgn(Union, Other));
        OffsetRgn(Other, 3, -2);
        std::vector<TRect> Moved;
        for (TRect R : A)
            Moved.push_back({R.Left + 3, R.Top - 2, R.Right + 3, R.Bottom - 2});
        for (TRect R : B)
            Moved.push_back({R.Left + 3, R.Top - 2, R.Right + 3, R.Bottom - 2});
        EXPECT_EQ(MaskOfRects(GetRegionRects(Other)), MaskOfRects(Moved));
        for (HRGN R : {RA, RB, Out, Union, Other})
            DeleteObject(R);
    }
}

TEST(Regions, BoxesAndEmptyRectangles)
{
    HRGN R = CreateRectRgn(5, 5, 5, 9); // no width: empty
    // Box starts with ones so that the zeros afterwards show that an empty region writes it too.
    TRect Box{1, 1, 1, 1};
    EXPECT_EQ(GetRgnBox(R, Box), NULLREGION);
    EXPECT_EQ(Box, TRect{});
    SetRectRgn(R, 2, 3, 10, 7);
    HRGN Hole = CreateRectRgn(4, 4, 6, 6);
    // The region is source and destination at once. The hole lies inside it, so the bounding box
    // below stays as it was.
    EXPECT_EQ(CombineRgn(R, R, Hole, RGN_DIFF), COMPLEXREGION);
    EXPECT_EQ(GetRgnBox(R, Box), COMPLEXREGION);
    EXPECT_EQ(Box, (TRect{2, 3, 10, 7}));
    // The first rectangle is exactly the hole and touches nothing; the second reaches pixel (6,
    // 6), which lies just beyond the hole's exclusive corner.
    EXPECT_FALSE(RectInRegion(R, {4, 4, 6, 6}));
    EXPECT_TRUE(RectInRegion(R, {5, 5, 7, 7}));
    EXPECT_EQ(CombineRgn(R, nullptr, Hole, RGN_OR), RGN_ERROR);
    DeleteObject(R);
    DeleteObject(Hole);
}

// A 32-bit top-down DIB in a memory DC, cleared to 0.
struct TMemoryDC {
    explicit TMemoryDC(int32_t W, int32_t H) : Width(W)
    {
        Bitmap = CreateDIBSection(nullptr, TBitmapInfoHeader{W, -H, 32}, DIB_RGB_COLORS, &Bits, nullptr, 0);
        DC = CreateCompatibleDC(nullptr);
        Old = SelectObject(DC, Bitmap);
    }
    ~TMemoryDC()
    {
        // The old bitmap goes back first, because a bitmap must not be deleted while it is
        // selected into a DC.
        SelectObject(DC, Old);
        DeleteDC(DC);
        DeleteObject(Bitmap);
    }
    // Rows of 32-bit pixels have no padding, and the first one in memory is the top one, so the
    // index is simply Y * Width + X.
    uint32_t At(int32_t X, int32_t Y) const { return static_cast<const uint32_t*>(Bits)[Y * Width + X]; }
    // Goes over Width * Width pixels, so the bitmap has to be square.
    int32_t Filled() const
    {
        int32_t N = 0;
        for (int32_t I = 0; I < Width * Width; ++I)
            N += static_cast<const uint32_t*>(Bits)[I] != 0;
        return N;
    }
    int32_t Width;
    HBITMAP Bitmap;
    void* Bits = nullptr;
    HDC DC;
    HBITMAP Old;
};

TEST(DeviceContexts, OriginAndClipsMeetInDrawing)
{
    TMemoryDC M(32, 32);
    HBRUSH Red = CreateSolidBrush(RGB(255, 0, 0));
    SetWindowOrgEx(M.DC, 10, 5, nullptr);
    FillRect(M.DC, {10, 5, 12, 6}, Red); // logical (10, 5) is device (0, 0)
    // From the top byte down a pixel holds alpha, red, green and blue, and the fill sets alpha to
    // 255.
    EXPECT_EQ(M.At(0, 0), 0xFFFF0000u);
    EXPECT_EQ(M.At(1, 0), 0xFFFF0000u);
    EXPECT_EQ(M.Filled(), 2);

    // A clip region in device pixels, a clip rectangle in logical ones: drawing keeps to both.
    HRGN Clip = CreateRectRgn(4, 4, 20, 20);
    EXPECT_EQ(SelectClipRgn(M.DC, Clip), SIMPLEREGION);
    EXPECT_EQ(IntersectClipRect(M.DC, 10, 5, 22, 17), SIMPLEREGION); // device (0, 0)-(12, 12)
    // Both clips together leave device (4, 4)-(12, 12); adding the origin (10, 5) gives the
    // logical box.
    EXPECT_EQ(GetClipBox(M.DC), (TRect{14, 9, 22, 17}));
    // In device pixels this is (6, 6)-(8, 8), a hole of 4 pixels within the clip.
    EXPECT_EQ(ExcludeClipRect(M.DC, 16, 11, 18, 13), COMPLEXREGION);
    FillRect(M.DC, {0, 0, 100, 100}, Red);
    // The 2 pixels of the first fill lie outside the clip and remain; the clip adds 64 less the 4
    // of the hole, 62 in all.
    EXPECT_EQ(M.Filled(), 2 + 8 * 8 - 4);
    EXPECT_EQ(M.At(6, 6), 0u);
    EXPECT_EQ(M.At(4, 4), 0xFFFF0000u);

    HRGN Read = CreateRectRgn(0, 0, 0, 0);
    // A result of 1 means that there is a clip region and Read now holds it, in device pixels; 0
    // further down means that there is none.
    EXPECT_EQ(GetClipRgn(M.DC, Read), 1);
    EXPECT_FALSE(PtInRegion(Read, 6, 6));

    // A saved state comes back with its clip and origin; the states above it go.
    EXPECT_EQ(SaveDC(M.DC), 1);
    // This takes away the whole remaining clip, so the box read after the restore can only come
    // from the saved state.
    ExcludeClipRect(M.DC, 10, 5, 22, 17);
    SetWindowOrgEx(M.DC, 0, 0, nullptr);
    EXPECT_EQ(SaveDC(M.DC), 2);
    // A negative level counts back from the top: with two states saved, -2 goes back to the first
    // and drops both.
    EXPECT_TRUE(RestoreDC(M.DC, -2));
    EXPECT_EQ(GetClipBox(M.DC), (TRect{14, 9, 22, 17}));
    EXPECT_FALSE(RestoreDC(M.DC, 1)) << "level 1 went with its restore";
    SelectClipRgn(M.DC, nullptr);
    EXPECT_EQ(GetClipRgn(M.DC, Read), 0);
    // Without a clip the box is the whole 32 by 32 bitmap, moved by the origin: 10 + 32 = 42 and 5
    // + 32 = 37.
    EXPECT_EQ(GetClipBox(M.DC), (TRect{10, 5, 42, 37}));

    // The background fill of text output; text itself is not drawn here.
    SetBkColor(M.DC, RGB(0, 0, 255));
    // Logical row 30 is device row 25, and the columns 10 to 42 cover the full width of the
    // bitmap.
    const TRect Strip{10, 30, 42, 31};
    EXPECT_TRUE(ExtTextOut(M.DC, 0, 0, ETO_OPAQUE, &Strip, nullptr, 0, nullptr));
    EXPECT_EQ(M.At(31, 25), 0xFF0000FFu);
    EXPECT_FALSE(ExtTextOut(M.DC, 0, 0, ETO_OPAQUE, &Strip, u"x", 1, nullptr));
    for (HRGN R : {Clip, Read})
        DeleteObject(R);
    DeleteObject(Red);
}

TEST(DeviceContexts, WindowDCsDrawTheirVisiblePart)
{
    wintest::TLog Log;
    wintest::TRecordedWindow Parent(Log, {WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, {200, 100, 300, 180}});
    wintest::TRecordedWindow Child(Log, {WS_CHILD | WS_VISIBLE, 0, {10, 10, 40, 30}, Parent.Wnd});
    wintest::PumpReady();

    HDC DC = GetDC(Parent.Wnd);
    TPoint Origin;
    GetDCOrgEx(DC, Origin);
    EXPECT_EQ(Origin, (TPoint{200, 100}));
    // The system region is on the screen and leaves the child out (WS_CLIPCHILDREN).
    HRGN System = CreateRectRgn(0, 0, 0, 0), Expected = CreateRectRgn(200, 100, 300, 180);
    // The child's rectangle is relative to its parent: (10, 10)-(40, 30) moved by (200, 100).
    HRGN ChildArea = CreateRectRgn(210, 110, 240, 130);
    CombineRgn(Expected, Expected, ChildArea, RGN_DIFF);
    EXPECT_EQ(GetRandomRgn(DC, System, SYSRGN), 1);
    EXPECT_TRUE(EqualRgn(System, Expected));
    // The clip region meets the system region.
    HRGN Clip = CreateRectRgn(0, 0, 20, 20);
    // The clip region counts from the DC's origin, unlike the system region above, so it covers
    // (200, 100)-(220, 120) on the screen.
    SelectClipRgn(DC, Clip);
    HBRUSH White = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(DC, {0, 0, 100, 80}, White);
    ReleaseDC(Parent.Wnd, DC);

    std::optional<THeadlessBackend::TShownWindow> Shown = wintest::Headless().Shown(Parent.Wnd);
    ASSERT_TRUE(Shown);
    auto Pixel = [&](int32_t X, int32_t Y) { return Shown->Pixels[size_t(Y * Shown->Width + X)]; };
    // This point is inside the clip and clear of the child. The next lies in the clip but under
    // the child, the last outside the clip, so each limit is tested by itself.
    EXPECT_EQ(Pixel(5, 5), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(15, 15), 0u); // the child's
    EXPECT_EQ(Pixel(25, 5), 0u);  // outside the clip
    for (HRGN R : {System, Expected, ChildArea, Clip})
        DeleteObject(R);
    DeleteObject(White);
}

} // namespace regions_test
