/*
 * Checks which controls a window's paint reaches, how often each one paints and which pixels come
 * out. The tests put boxes of one flat colour on a host window, paint, and compare paint counts,
 * entries of the paint list and single pixels; many then invalidate something and paint again. The
 * fixture's host is 200 x 100 and filled with 0xFF204060, so that colour marks bare background.
 * Paint counts add up over a control's life, so a second paint shows as 2 or as a difference from
 * a saved count.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Units/gui/DIBRegions.h"
#include "Units/gui/tests/QuickPaintFixture.h"

namespace {

uint8_t PaintTestByte(uint32_t C, int Shift) { return uint8_t(C >> Shift); }

// B + floor((T - B) x alpha / 256) on every byte.
uint32_t PaintTestMix(uint32_t Below, uint32_t Top, int32_t Alpha)
{
    uint32_t R = 0;
    for (int Shift = 0; Shift < 32; Shift += 8) {
        const int32_t B = PaintTestByte(Below, Shift), T = PaintTestByte(Top, Shift);
        // Integer division rounds towards zero, so one more is taken off when a negative product
        // leaves a remainder. From 0xFF to 0 at 128: -32640 / 256 is -127 with remainder -128, so
        // V = 255 - 127 - 1 = 127, the floor of 127.5.
        const int32_t V = B + (T - B) * Alpha / 256 - ((T - B) * Alpha % 256 < 0 ? 1 : 0);
        R |= uint32_t(V) << Shift;
    }
    return R;
}

} // namespace

TEST_F(QuickPaintTest, ChildUnderAnOpaqueSiblingGetsNoEntryAndIsNeverPainted)
{
    auto* Under = new TPaintCountBox(*Host, {20, 20, 40, 40}, 0xFF00FF00);
    auto* Over = new TPaintCountBox(*Host, {10, 10, 50, 50}, 0xFFFF0000);
    Paint();
    EXPECT_EQ(EntryOf(*Under), nullptr);
    ASSERT_NE(EntryOf(*Over), nullptr);
    EXPECT_EQ(Under->Paints, 0);
    EXPECT_EQ(Over->Paints, 1);
    EXPECT_EQ(Shown(30, 30), 0xFFFF0000u);
    EXPECT_EQ(Shown(5, 5), 0xFF204060u);

    // A fully covered control adds nothing to the host's update region, so the next paint leaves
    // both counts as they are.
    Under->Invalidate();
    EXPECT_TRUE(IsEmpty(UpdateBox(*Host)));
    Paint();
    EXPECT_EQ(Under->Paints, 0);
    EXPECT_EQ(Over->Paints, 1);
}

// An alpha of 256 means opaque, while 255 is still a mix: 0x20 + 0x80 * 255 / 256 gives 0x9F, not
// 0xA0. At 0 the box is not painted at all, and the mix formula yields the background unchanged.
TEST_F(QuickPaintTest, TranslucentChildIsMixedIntoWhatLiesBelow)
{
    const struct {
        int32_t Alpha;
        int32_t Paints;
    } Cases[] = {{256, 1}, {255, 1}, {128, 1}, {1, 1}, {0, 0}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Alpha);
        auto* Box = new TPaintCountBox(*Host, {60, 10, 90, 40}, 0xFFA0C0E0);
        SetControlPaintAlpha(*Box, C.Alpha);
        Paint();
        EXPECT_EQ(Box->Paints, C.Paints);
        const uint32_t Want = C.Alpha >= 256 ? 0xFFA0C0E0u : PaintTestMix(0xFF204060, 0xFFA0C0E0, C.Alpha);
        EXPECT_EQ(Shown(70, 20), Want);
        delete Box;
        Paint();
    }
    // The half-way mix, spelled out: 0x20 + (0xA0 - 0x20) / 2 and so on.
    EXPECT_EQ(PaintTestMix(0xFF204060, 0xFFA0C0E0, 128), 0xFF6080A0u);
}

// The same layout as for the opaque sibling, but at alpha 128 Under shows through, so it must keep
// its entry and be painted first. Red over green then gives 0xFF7F7F00.
TEST_F(QuickPaintTest, TranslucentOpaqueChildHidesNothingBelowIt)
{
    auto* Under = new TPaintCountBox(*Host, {20, 20, 40, 40}, 0xFF00FF00);
    auto* Over = new TPaintCountBox(*Host, {10, 10, 50, 50}, 0xFFFF0000);
    SetControlPaintAlpha(*Over, 128);
    Paint();
    EXPECT_NE(EntryOf(*Under), nullptr);
    EXPECT_EQ(Under->Paints, 1);
    EXPECT_EQ(Shown(30, 30), PaintTestMix(0xFF00FF00, 0xFFFF0000, 128));
}

TEST_F(QuickPaintTest, HostedWindowOnlyValidatesItsOwnPaint)
{
    auto* Child = new TPaintCountWindow(Host, {100, 10, 150, 60}, 0xFFFF0000, false);
    Paint();
    EXPECT_EQ(Child->Paints, 1); // through the host's list
    EXPECT_EQ(Shown(120, 30), 0xFFFF0000u);
    ASSERT_NE(EntryOf(*Child), nullptr);
    EXPECT_EQ(EntryOf(*Child)->Flags, peWindowedChild);

    // The system's paint of the child itself paints nothing: its pixels are the host's.
    InvalidateRect(Child->Handle(), nullptr, false);
    // The child's update area must end up empty although nothing is drawn, since Windows keeps
    // sending WM_PAINT for an area that is not validated.
    Paint();
    EXPECT_EQ(Child->Paints, 1);
    EXPECT_TRUE(IsEmpty(UpdateBox(*Child)));
    EXPECT_EQ(Shown(120, 30), 0xFFFF0000u);

    // Its own invalidation goes to the host, which paints it.
    Child->Invalidate();
    EXPECT_EQ(UpdateBox(*Host), (TRect{100, 10, 150, 60}));
    Paint();
    EXPECT_EQ(Child->Paints, 2);
}

// Margins count as part of the control only when they are hot: 4 on each side turn {50, 30, 70,
// 50} into {46, 26, 74, 54}. The pixel at (47, 27) lies in that margin and shows the box's colour
// only then.
TEST_F(QuickPaintTest, InvalidateIsClippedToTheOutsideRectangle)
{
    const struct {
        bool HotMargins;
        TRect Want;
    } Cases[] = {{false, {50, 30, 70, 50}}, {true, {46, 26, 74, 54}}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.HotMargins);
        auto* Box = new TPaintCountBox(*Host, {50, 30, 70, 50}, 0xFF808080);
        Box->Margins().SetBounds(4, 4, 4, 4);
        Box->SetHotMargins(C.HotMargins);
        Paint();
        Box->Invalidate();
        EXPECT_EQ(UpdateBox(*Host), C.Want);
        Paint();
        EXPECT_EQ(Shown(47, 27), C.HotMargins ? 0xFF808080u : 0xFF204060u);
        delete Box;
        Paint();
    }
}

TEST_F(QuickPaintTest, ScrollingOnlyIfNecessarySkipsAnAreaToBeRepaintedAnyway)
{
    auto* Box = new TPaintCountBox(*Host, {20, 20, 80, 80}, 0xFF808080);
    Paint();
    HDC DC = GetDC(Host->Handle());
    const TDCSurface* S = GetDCSurface(DC);
    auto Pixel = [&](int32_t X, int32_t Y) { return *reinterpret_cast<const uint32_t*>(S->Bits + Y * S->Stride + X * 4); };
    // A mark in the box's top row tells whether the pixels moved.
    *reinterpret_cast<uint32_t*>(S->Bits + 20 * S->Stride + 30 * 4) = 0xFF0000FF;

    // With the whole host invalid, moving pixels would be wasted work: the mark stays in row 20
    // and the update box stays the full window.
    InvalidateRect(Host->Handle(), nullptr, false);
    ScrollPaintArea(*Box, {0, 0, 60, 60}, 0, 5, qsOnlyIfNecessary);
    EXPECT_EQ(Pixel(30, 20), 0xFF0000FFu);
    EXPECT_EQ(UpdateBox(*Host), (TRect{0, 0, 200, 100}));
    Paint();

    *reinterpret_cast<uint32_t*>(S->Bits + 20 * S->Stride + 30 * 4) = 0xFF0000FF;
    // The paint before has validated the host, so now the pixels do move: the mark goes from row
    // 20 to 25. The top five rows of the box have no source pixels and become invalid.
    ScrollPaintArea(*Box, {0, 0, 60, 60}, 0, 5, qsOnlyIfNecessary);
    EXPECT_EQ(Pixel(30, 25), 0xFF0000FFu);
    EXPECT_EQ(UpdateBox(*Host), (TRect{20, 20, 80, 25})); // the uncovered strip
    ReleaseDC(Host->Handle(), DC);
}

// Rectangles are in host coordinates. Corner covers Below from (30, 30) on, so {20, 20, 40, 40}
// loses its lower right quarter and needs a region, {15, 15, 25, 25} stays a rectangle, and {35,
// 35, 45, 45} has nothing visible left.
TEST_F(QuickPaintTest, MergeInvalidateRectClipsToTheVisiblePart)
{
    auto* Below = new TPaintCountBox(*Host, {10, 10, 50, 50}, 0xFF00FF00);
    auto* Corner = new TPaintCountBox(*Host, {30, 30, 60, 60}, 0xFFFF0000);
    auto* Hidden = new TPaintCountBox(*Host, {32, 32, 40, 40}, 0xFF0000FF);
    Hidden->SendToBack();
    Paint();
    const struct {
        TControl* Control;
        TRect R;
        TInvalidateMerge::TKind Kind;
        TRect After;
    } Cases[] = {
        {Corner, {0, 0, 200, 100}, TInvalidateMerge::imRect, {30, 30, 60, 60}},
        {Corner, {0, 0, 20, 20}, TInvalidateMerge::imNothing, {}},
        {Below, {20, 20, 40, 40}, TInvalidateMerge::imRegion, {20, 20, 40, 40}}, // an L within the square
        {Below, {15, 15, 25, 25}, TInvalidateMerge::imRect, {15, 15, 25, 25}},
        {Below, {35, 35, 45, 45}, TInvalidateMerge::imNothing, {}},
        {Hidden, {0, 0, 200, 100}, TInvalidateMerge::imNothing, {}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.R.Left * 1000 + C.R.Top);
        TRect R = C.R;
        TInvalidateMerge M = List().MergeInvalidateRect(*C.Control, R);
        EXPECT_EQ(M.Kind, C.Kind);
        EXPECT_EQ(M.Rgn != nullptr, C.Kind == TInvalidateMerge::imRegion);
        if (C.Kind != TInvalidateMerge::imNothing) {
            EXPECT_EQ(R, C.After);
        }
        // The region belongs to the caller, who has to delete it.
        if (M.Rgn) {
            EXPECT_FALSE(PtInRegion(M.Rgn, 35, 35));
            EXPECT_TRUE(PtInRegion(M.Rgn, 25, 35));
            DeleteObject(M.Rgn);
        }
    }
}

// The list runs from top to bottom. B was created after A, so it lies higher and comes first. The
// csPostPaint style gives the host a second entry ahead of its children, besides the owner entry
// at the end.
TEST_F(QuickPaintTest, ListOrderIsWindowedThenWindowlessFromTheTopThenTheOwner)
{
    SetQuickControlStyleOf(*Host, Host->QuickControlStyle() | csPostPaint);
    auto* A = new TPaintCountBox(*Host, {0, 0, 10, 10}, 0xFF000000);
    auto* B = new TPaintCountBox(*Host, {20, 0, 30, 10}, 0xFF000000);
    auto* W = new TPaintCountWindow(Host, {40, 0, 60, 10}, 0xFF000000, false);
    Paint();
    ASSERT_EQ(List().Entries.size(), 5u);
    const TControl* Order[] = {Host, W, B, A, Host};
    const uint32_t Flags[] = {pePostPaintEntry, peWindowedChild, 0, 0, peOwner};
    for (size_t I = 0; I < 5; ++I) {
        EXPECT_EQ(List().Entries[I].Control, Order[I]);
        EXPECT_EQ(List().Entries[I].Flags, Flags[I]);
    }
}

TEST_F(QuickPaintTest, PaintControlIntoDIBShowsTheControlWithWhatLiesAroundIt)
{
    // A 12 x 8 host replaces the fixture's. The knob sits at (4, 2) in it and is drawn at (5, 2),
    // so picture column X shows host column X - 1. Column 0 lies outside the host and must keep
    // its green.
    delete Host;
    Host = new TPaintCountWindow(nullptr, {0, 0, 12, 8}, 0xFF000000, true); // '.'
    Host->Show();
    auto* Panel = new TPaintCountBox(*Host, {1, 1, 11, 7}, 0xFF0000FF);     // 'b'
    auto* Knob = new TPaintCountBox(*Host, {4, 2, 8, 5}, 0xFFFF0000);       // 'R'
    auto* Half = new TPaintCountBox(*Host, {6, 4, 10, 6}, 0xFFFFFFFF);      // 'h' over both
    SetControlPaintAlpha(*Half, 128);
    (void)Panel;
    Paint();
    TDIB Picture(8, 6, 32, true);
    Picture.FillRect({0, 0, 8, 6}, 0xFF00FF00, 256); // 'g': outside the host
    // The knob's origin at (5, 2): the host's (0, 0) lands on (1, 0), its left edge shows.
    PaintControlIntoDIB(*Knob, Picture, 5, 2);
    const uint32_t HalfOverBlue = PaintTestMix(0xFF0000FF, 0xFFFFFFFF, 128);
    const uint32_t HalfOverRed = PaintTestMix(0xFFFF0000, 0xFFFFFFFF, 128);
    const char* Golden[] = {
        "g.......",
        "g.bbbbbb",
        "g.bbbRRR",
        "g.bbbRRR",
        "g.bbbRRH",
        "g.bbbbbh",
    };
    std::string Got, Want;
    for (int32_t Y = 0; Y < 6; ++Y) {
        for (int32_t X = 0; X < 8; ++X) {
            const uint32_t P = *reinterpret_cast<const uint32_t*>(Picture.GetPixelP(X, Y));
            Got += P == 0xFF0000FF ? 'b' : P == 0xFFFF0000 ? 'R' : P == 0xFF000000 ? '.' : P == HalfOverRed ? 'H'
                 : P == HalfOverBlue ? 'h' : P == 0xFF00FF00 ? 'g' : '?';
        }
        Got += '\n';
        Want += std::string(Golden[Y]) + '\n';
    }
    EXPECT_EQ(Got, Want);
}

TEST_F(QuickPaintTest, HostInsideAnotherWindowRepaintsAControlInPlace)
{
    // The inner host's own paint goes straight into the top-level window's buffer at its offset,
    // wherever the top-level window is on the screen.
    Host->SetBounds(300, 200, 200, 100);
    // Box starts at (50 + 10, 30 + 10) = (60, 40) in the top-level window, so (65, 45) is inside
    // it. The points (55, 35) and (85, 65) hit only Inner, and (45, 25) only the outer host.
    auto* Inner = new TPaintCountWindow(Host, {50, 30, 150, 90}, 0xFF808080, true);
    auto* Box = new TPaintCountBox(*Inner, {10, 10, 30, 30}, 0xFFFF0000);
    Paint();
    UpdateWindow(Inner->Handle());
    ASSERT_EQ(Shown(65, 45), 0xFFFF0000u);
    Box->Fill = 0xFF00FF00;
    Box->Invalidate();
    UpdateWindow(Inner->Handle());
    EXPECT_EQ(Shown(65, 45), 0xFF00FF00u);
    EXPECT_EQ(Shown(55, 35), 0xFF808080u);
    EXPECT_EQ(Shown(45, 25), 0xFF204060u);
    EXPECT_EQ(Shown(85, 65), 0xFF808080u);
}

TEST_F(QuickPaintTest, TwoSeparateInvalidAreasLeaveWhatLiesBetweenThem)
{
    auto* A = new TPaintCountBox(*Host, {10, 10, 30, 30}, 0xFFFF0000);
    auto* Middle = new TPaintCountBox(*Host, {80, 10, 120, 30}, 0xFF00FF00);
    auto* B = new TPaintCountBox(*Host, {170, 10, 190, 30}, 0xFF0000FF);
    Paint();
    // Each with some of the background: the host's own paint spans both.
    const TRect Around[] = {{5, 5, 35, 35}, {165, 5, 195, 35}};
    // The bounding box of both areas would take in Middle, so its count of 1 shows that the paint
    // follows the region and not the box.
    for (const TRect& R : Around)
        InvalidateRect(Host->Handle(), &R, false);
    Paint();
    EXPECT_EQ(A->Paints, 2);
    EXPECT_EQ(B->Paints, 2);
    EXPECT_EQ(Middle->Paints, 1);
    EXPECT_EQ(Shown(100, 20), 0xFF00FF00u);
    EXPECT_EQ(Shown(20, 20), 0xFFFF0000u);
    EXPECT_EQ(Shown(180, 20), 0xFF0000FFu);
    EXPECT_EQ(Shown(7, 7), 0xFF204060u);
}

// A mix reads the pixels below it, so the background has to be laid down again before each one.
// Mixing again over pixels already mixed would turn 0xFF6080A0 into 0xFF80A0C0, which the points
// between and below the two areas would reveal.
TEST_F(QuickPaintTest, TranslucentChildOverTwoInvalidAreasMixesOnceInEachAndNowhereElse)
{
    auto* Box = new TPaintCountBox(*Host, {10, 10, 190, 40}, 0xFFA0C0E0);
    SetControlPaintAlpha(*Box, 128);
    Paint();
    const uint32_t Mixed = PaintTestMix(0xFF204060, 0xFFA0C0E0, 128);
    ASSERT_EQ(Shown(100, 20), Mixed);
    const TRect Areas[] = {{5, 5, 35, 35}, {165, 5, 195, 35}};
    for (const TRect& R : Areas)
        InvalidateRect(Host->Handle(), &R, false);
    Paint();
    EXPECT_EQ(Box->Paints, 2);
    for (const TPoint P : {TPoint{20, 20}, TPoint{100, 20}, TPoint{180, 20}, TPoint{100, 37}})
        EXPECT_EQ(Shown(P.X, P.Y), Mixed) << P.X << ", " << P.Y;
    EXPECT_EQ(Shown(7, 7), 0xFF204060u);
}

// The result is in logical coordinates less Origin. With the window origin at (3, 4), device (5,
// 5, 10, 10) becomes {8, 9, 13, 14}, and the whole 20 x 10 surface {3, 4, 23, 14}. With no clip
// set, the result is null unless the system's region is asked for.
TEST_F(QuickPaintTest, ClipRegionComesInTheCoordinatesOfTheOrigin)
{
    std::vector<uint32_t> Pixels(20 * 10);
    HDC Memory = CreateSurfaceDC({reinterpret_cast<uint8_t*>(Pixels.data()), 20, 10, 80, 32});
    SetWindowOrgEx(Memory, 3, 4, nullptr);
    Host->SetBounds(300, 200, 200, 100);
    Paint();
    HDC Window = GetDC(Host->Handle());
    const struct {
        HDC DC;
        bool Clipped, System;
        TPoint Origin;
        TRect Want; // empty: no region
    } Cases[] = {
        {Memory, false, false, {0, 0}, {}},
        {Memory, false, true, {0, 0}, {3, 4, 23, 14}}, // the whole surface
        {Memory, false, true, {1, 1}, {2, 3, 22, 13}},
        {Memory, true, false, {0, 0}, {8, 9, 13, 14}}, // device (5, 5, 10, 10)
        {Window, false, true, {0, 0}, {0, 0, 200, 100}}, // the screen origin taken off
        {Window, true, false, {10, 0}, {-5, 5, 0, 10}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << (C.DC == Window) << C.Clipped << C.System << C.Origin.X);
        HRGN Clip = CreateRectRgn(5, 5, 10, 10);
        // Selecting null removes the clip left by the case before. SelectClipRgn copies the
        // region, so it can be deleted straight away.
        SelectClipRgn(C.DC, C.Clipped ? Clip : nullptr);
        DeleteObject(Clip);
        HRGN Got = GetClipRegion(C.DC, C.Origin, C.System);
        if (IsEmpty(C.Want)) {
            EXPECT_EQ(Got, nullptr);
            continue;
        }
        ASSERT_NE(Got, nullptr);
        EXPECT_EQ(GetRegionRects(Got), std::vector<TRect>{C.Want});
        DeleteObject(Got);
    }
    ReleaseDC(Host->Handle(), Window);
    DeleteDC(Memory);
}

// The region is cut into bands at y = 20 and y = 50, so the box is hit by {10, 10, 50, 20} and
// {10, 20, 50, 50}. Clipped to the box alone, these join into one rectangle.
TEST_F(QuickPaintTest, FragmentedControlPaintsOncePerInvalidRectangle)
{
    // Two invalid areas whose bands overlap: the window's region holds two rectangles over the
    // box, its clip to the box only one. Without a host's bitmap the window's region counts;
    // in a host's list the entry's clip does.
    auto* Plain = new TWinControl(nullptr);
    Plain->SetBounds(0, 0, 200, 100);
    Plain->Show();
    auto* Loose = new TPaintCountBox(*Plain, {10, 10, 50, 50}, 0xFFFF0000);
    auto* Listed = new TPaintCountBox(*Host, {10, 10, 50, 50}, 0xFFFF0000);
    for (TPaintCountBox* Box : {Loose, Listed})
        Box->SetQuickControlStyle(Box->QuickControlStyle() | csNoFlicker | csFragmented);
    for (TWinControl* W : {static_cast<TWinControl*>(Plain), static_cast<TWinControl*>(Host)}) {
        // Painting first clears what is still pending, so that the counts taken below cover only
        // the two areas.
        UpdateWindow(W->Handle());
        const TRect Areas[] = {{10, 10, 50, 50}, {100, 20, 150, 70}};
        for (const TRect& R : Areas)
            InvalidateRect(W->Handle(), &R, false);
    }
    const int32_t LoosePaints = Loose->Paints, ListedPaints = Listed->Paints;
    UpdateWindow(Plain->Handle());
    Paint();
    EXPECT_EQ(Loose->Paints - LoosePaints, 2);
    EXPECT_EQ(Listed->Paints - ListedPaints, 1);
    EXPECT_EQ(HeadlessBackend()->Shown(Plain->Handle())->Pixels[size_t(30 * 200 + 30)], 0xFFFF0000u);
    delete Plain;
}

TEST_F(QuickPaintTest, FragmentedHostPaintsEachInvalidAreaAndNothingBetween)
{
    // A host whose own paint goes once a rectangle, as a form's frame strips do: each area is
    // painted on its own, a translucent child in one of them mixed there once.
    Host->SetQuickControlStyle(Host->QuickControlStyle() | csFragmented);
    auto* Glass = new TPaintCountBox(*Host, {10, 10, 30, 30}, 0xFFA0C0E0);
    SetControlPaintAlpha(*Glass, 128);
    auto* Middle = new TPaintCountBox(*Host, {80, 10, 120, 30}, 0xFF00FF00);
    Paint();
    const int32_t HostPaints = Host->Paints, GlassPaints = Glass->Paints;
    // The new fill marks what is repainted: (7, 7) and (180, 20) take it, while (60, 20) between
    // the areas keeps the old colour. Glass lies in the first area only, so it paints once while
    // the host paints twice.
    Host->Fill = 0xFF102030;
    const TRect Areas[] = {{5, 5, 35, 35}, {165, 5, 195, 35}};
    for (const TRect& R : Areas)
        InvalidateRect(Host->Handle(), &R, false);
    Paint();
    EXPECT_EQ(Host->Paints - HostPaints, 2);
    EXPECT_EQ(Glass->Paints - GlassPaints, 1);
    EXPECT_EQ(Middle->Paints, 1);
    EXPECT_EQ(Shown(20, 20), PaintTestMix(0xFF102030, 0xFFA0C0E0, 128));
    EXPECT_EQ(Shown(7, 7), 0xFF102030u);
    EXPECT_EQ(Shown(180, 20), 0xFF102030u);
    EXPECT_EQ(Shown(60, 20), 0xFF204060u);
    EXPECT_EQ(Shown(100, 20), 0xFF00FF00u);
}
