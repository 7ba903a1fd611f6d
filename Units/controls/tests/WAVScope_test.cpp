// The scope base: its paint bitmap and background, and the region and loop markers.
#include "Units/controls/WAVScope.h"

#include <gtest/gtest.h>

#include "Units/base/AllTools_Color.h"
#include "Units/controls/CommonQuickControls_Bevel.h"
#include "Units/controls/tests/ControlKit.h"
#include "Units/controls/tests/ScopeSamples.h"
#include "Units/gui/QuickDispMetrics.h"

namespace {



std::unique_ptr<TWAVSample> Silence(int32_t Length)
{
    return MakeScopeSample(1, WF_16I, Length, [](int32_t, int32_t) { return 0.0f; });
}

TWAVRegion RegionOf(TWAVRegionPurpose Purpose, int32_t Start, int32_t End)
{
    TWAVRegion R;
    R.Purpose = Purpose;
    R.SampleStart = Start;
    R.SampleEnd = End;
    return R;
}

// The columns of row y that are not black.
std::vector<int32_t> LitColumns(const TDIB& D, int32_t y)
{
    std::vector<int32_t> X;
    for (int32_t x = 0; x < D.Width(); ++x)
        if (D.ReadPixel(x, y) != ScopeBlack)
            X.push_back(x);
    return X;
}

} // namespace

TEST(WAVScopeMarkers, DrawOnlyWhatTheSampleHolds)
{
    TControlKit Kit;
    auto& Scope = Kit.Place<TCustomWAVScope>({0, 0, 200, 64}, nullptr);
    const TRect R{0, 0, 200, 64};
    // 1000 frames over 200 columns: frame f starts at column f / 5.
    auto S = Silence(1000);
    Scope.SetWAVSample(S.get());
    const struct {
        TWAVRegion Region;
        std::vector<int32_t> TopRow; // lit columns of the top row
    } Cases[] = {
        {RegionOf(RP_Region, -1, 500), {}},
        {RegionOf(RP_Loop, -5, 500), {}},
        // An open end: the start's flag alone (size 4 at height 64), or one loop line.
        {RegionOf(RP_Region, 100, MaxInt), {20, 21, 22, 23}},
        {RegionOf(RP_Loop, 100, MaxInt), {20}},
        // Both ends: the end flag ends on column 300 / 5 - 1 and points left.
        {RegionOf(RP_Beat, 100, 299), {20, 21, 22, 23, 56, 57, 58, 59}},
    };
    for (const auto& C : Cases) {
        S->Regions = {C.Region};
        auto D = BlackDIB(200, 64);
        Scope.DrawLoopPoints(*D, R);
        EXPECT_EQ(LitColumns(*D, 0), C.TopRow) << C.Region.SampleStart << " " << int(C.Region.Purpose);
    }
    // The sample's loop is drawn as a loop; a loop whose start is negative not at all.
    S->Regions.clear();
    S->LoopRegion = RegionOf(RP_Loop, 100, MaxInt);
    auto D = BlackDIB(200, 64);
    Scope.DrawLoopPoints(*D, R);
    EXPECT_EQ(LitColumns(*D, 63), (std::vector<int32_t>{20}));
    S->ResetLoopRegion();
    S->Regions = {RegionOf(RP_Region, 100, 299)};
    auto Empty = Silence(0);
    Scope.SetWAVSample(Empty.get());
    Empty->Regions = S->Regions;
    D = BlackDIB(200, 64);
    Scope.DrawLoopPoints(*D, R);
    EXPECT_EQ(LitCount(*D), 0);
}

TEST(WAVScopeMarkers, EndFlagIsDarkerAndLoopSpanAddsFaintly)
{
    TControlKit Kit;
    auto& Scope = Kit.Place<TCustomWAVScope>({0, 0, 200, 64}, nullptr);
    auto S = Silence(1000);
    Scope.SetWAVSample(S.get());
    const uint32_t C = WAVRegionColors[RP_Region];
    S->Regions = {RegionOf(RP_Region, 100, 299)};
    auto D = BlackDIB(200, 64);
    Scope.DrawLoopPoints(*D, {0, 0, 200, 64});
    EXPECT_EQ(D->ReadPixel(20, 0), C);
    EXPECT_EQ(D->ReadPixel(59, 0), BrightenColor(C, -40));
    EXPECT_EQ(D->ReadPixel(56, 0), BrightenColor(C, -40));
    EXPECT_EQ(D->ReadPixel(60, 0), ScopeBlack);

    // A loop: both lines at 220, the span between added at 20 / 256 over a grey picture.
    S->Regions.clear();
    S->LoopRegion = RegionOf(RP_Loop, 100, 299);
    const uint32_t Grey = 0xFF404040, L = WAVRegionColors[RP_Loop];
    TDIB Ref(1, 1, 32, true);
    Ref.FillRect({0, 0, 1, 1}, Grey, 256);
    Ref.FillRect({0, 0, 1, 1}, L, 220);
    for (bool Copying : {false, true}) {
        Scope.ControlState = Copying ? uint32_t(csPaintCopy) : 0u;
        TDIB G(200, 64, 32, true);
        G.FillRect({0, 0, 200, 64}, Grey, 256);
        Scope.DrawLoopPoints(G, {0, 0, 200, 64});
        EXPECT_EQ(G.ReadPixel(20, 30), Ref.ReadPixel(0, 0));
        EXPECT_EQ(G.ReadPixel(59, 30), Ref.ReadPixel(0, 0));
        EXPECT_EQ(G.ReadPixel(19, 30), Grey);
        EXPECT_EQ(G.ReadPixel(60, 30), Grey);
        EXPECT_EQ(G.PixelMode(), PM_Normal);
        TDIB Span(1, 1, 32, true);
        Span.FillRect({0, 0, 1, 1}, Grey, 256);
        if (Copying) {
            Span.FillRect({0, 0, 1, 1}, L, 20);
        } else {
            Span.SetPixelMode(PM_Add);
            Span.FillRect({0, 0, 1, 1}, ScaleColor(L, 20), 256);
        }
        EXPECT_EQ(G.ReadPixel(40, 30), Span.ReadPixel(0, 0)) << Copying;
        EXPECT_NE(G.ReadPixel(40, 30), Grey);
    }
    Scope.ControlState = 0;
}

TEST(WAVScopeMarkers, FlagCoversItsHeightPlusOneRow)
{
    TControlKit Kit;
    auto& Scope = Kit.Place<TCustomWAVScope>({0, 0, 40, 40}, nullptr);
    const uint32_t C = 0xFF80C0FF;
    for (int32_t h : {1, 3, 5}) {
        auto D = BlackDIB(40, 40);
        Scope.DrawRegionMarker(*D, 10, 2, h, C, 256);
        for (int32_t j = 0; j < h; ++j) {
            std::vector<int32_t> Row;
            for (int32_t x = 10; x < 10 + h - j + (j > 0); ++x)
                Row.push_back(x);
            EXPECT_EQ(LitColumns(*D, 2 + j), Row) << h << " " << j;
            EXPECT_EQ(D->ReadPixel(10, 2 + j), C);
        }
        // The last row: only its edge pixel, at a third.
        EXPECT_EQ(LitColumns(*D, 2 + h), (std::vector<int32_t>{10})) << h;
        EXPECT_LT(D->ReadPixel(10, 2 + h) & 0xFF, 0x60u);
        EXPECT_EQ(LitColumns(*D, 3 + h).size(), 0u);
        // Pointing left, the same mirrored about column 10.
        auto M = BlackDIB(40, 40);
        Scope.DrawRegionMarker(*M, 10, 2, -h, C, 256);
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x <= 20; ++x)
                ASSERT_EQ(M->ReadPixel(x, y), D->ReadPixel(20 - x, y)) << h << " " << x << "," << y;
    }
    auto D = BlackDIB(40, 40);
    Scope.DrawRegionMarker(*D, 10, 2, 0, C, 256);
    EXPECT_EQ(LitCount(*D), 0);
    // The softened pixel keeps to the clip.
    D->SetClipR({0, 0, 12, 40}, 0);
    Scope.DrawRegionMarker(*D, 10, 2, 4, C, 256);
    EXPECT_EQ(LitColumns(*D, 2), (std::vector<int32_t>{10, 11}));
    EXPECT_EQ(LitColumns(*D, 6), (std::vector<int32_t>{10}));
}

TEST(WAVScopeMarkers, FlagSizeFollowsHeightAndScaling)
{
    const struct {
        uint32_t Ppi;
        int32_t Height, Size;
    } Cases[] = {{96, 32, 3}, {96, 64, 4}, {96, 200, 5}, {192, 64, 6}, {192, 128, 8}, {192, 400, 10}};
    // Each scope's own context, kept until the kit has freed the scopes.
    std::array<TDispMetrics, std::size(Cases)> Metrics;
    TControlKit Kit;
    for (size_t i = 0; i < std::size(Cases); ++i) {
        const auto& C = Cases[i];
        auto& Scope = Kit.Place<TCustomWAVScope>({0, 0, 100, C.Height}, nullptr);
        Metrics[i].SetPPI(int32_t(C.Ppi));
        SetDispMetricsTree(Scope, &Metrics[i]);
        auto S = Silence(100);
        S->Regions = {RegionOf(RP_Index, 10, MaxInt)};
        Scope.SetWAVSample(S.get());
        auto D = BlackDIB(100, C.Height);
        Scope.DrawLoopPoints(*D, {0, 0, 100, C.Height});
        EXPECT_EQ(int32_t(LitColumns(*D, 0).size()), C.Size) << C.Ppi << " " << C.Height;
        EXPECT_EQ(LitColumns(*D, C.Size).size(), 1u) << C.Ppi << " " << C.Height;
    }
}

TEST(WAVScopePaintBitmap, BackgroundHalfAndResize)
{
    TControlKit Kit;
    auto& Scope = Kit.Place<TCustomWAVScope>({10, 10, 110, 60}, nullptr);
    EXPECT_EQ(Scope.PaintDIB, nullptr);
    Scope.SetBackgroundStyle(0, 0x00332211);
    ASSERT_NE(Scope.PaintDIB, nullptr);
    TDIB& P = *Scope.PaintDIB;
    ASSERT_EQ(Scope.PaintDIBH, 50);
    ASSERT_EQ(P.Width(), 100);
    ASSERT_EQ(P.Height(), 100);
    // The picture shows the background (nothing is drawn over it), and the clip keeps to it.
    EXPECT_EQ(P.ReadPixel(5, 75), 0xFF112233u);
    EXPECT_EQ(P.ReadPixel(5, 5), 0xFF112233u);
    EXPECT_EQ(P.ClipR(), (TRect{0, 0, 100, 50}));
    // Another colour reaches the background too; another style keeps it.
    Scope.SetBackgroundStyle(0, 0x00000080);
    EXPECT_EQ(P.ReadPixel(99, 99), 0xFF800000u);
    Scope.SetBackgroundStyle(1, 0x0000FF00);
    EXPECT_EQ(P.ReadPixel(99, 99), 0xFF800000u);

    // What Paint shows is the picture half.
    P.FillRect({0, 0, 100, 50}, 0xFF0000FF, 256);
    P.FillRect({0, 20, 10, 30}, 0xFFFFFFFF, 256);
    auto Shown = TControlKit::Render(Scope);
    for (int32_t y = 0; y < 50; y += 7)
        for (int32_t x = 0; x < 100; x += 3)
            ASSERT_EQ(Shown->ReadPixel(x, y), P.ReadPixel(x, y)) << x << "," << y;
    // CleanBackground copies the background over it.
    Scope.CleanBackground();
    EXPECT_EQ(P.ReadPixel(5, 25), 0xFF800000u);

    // A new size clears both halves.
    Scope.SetBounds(10, 10, 80, 30);
    ASSERT_EQ(Scope.PaintDIB->Width(), 80);
    ASSERT_EQ(Scope.PaintDIB->Height(), 60);
    EXPECT_EQ(Scope.PaintDIBH, 30);
    for (int32_t y = 0; y < 60; ++y)
        for (int32_t x = 0; x < 80; ++x)
            ASSERT_EQ(Scope.PaintDIB->ReadPixel(x, y), ScopeBlack) << x << "," << y;
}

TEST(WAVScopePaintBitmap, BackgroundFromWhatLiesBehind)
{
    TControlKit Kit;
    // A backdrop over the form, a smaller panel on it reaching under the scope's corner.
    for (const auto& [Bounds, Color] :
         {std::pair{TRect{0, 0, 300, 200}, 0x00402010}, {TRect{0, 0, 60, 40}, 0x0060C0E0}}) {
        auto& Bevel = Kit.Place<TVectorBevel>(Bounds, nullptr);
        Bevel.SetStyle(VB_Plain);
        Bevel.SetColor(TColor(Color));
    }
    auto& Scope = Kit.Place<TCustomWAVScope>({30, 20, 130, 70}, nullptr);
    Scope.SetVisible(false);
    Kit.Pump();
    auto Behind = Kit.Shown(Scope);
    Scope.SetVisible(true);
    Scope.SetBackgroundBitmap(nullptr);
    EXPECT_TRUE(Scope.Visible());
    ASSERT_NE(Scope.PaintDIB, nullptr);
    // The bevel's corner and the form beyond it, pixel for pixel.
    EXPECT_NE(Behind->ReadPixel(5, 5), Behind->ReadPixel(50, 40));
    for (int32_t y = 0; y < 50; ++y)
        for (int32_t x = 0; x < 100; ++x)
            ASSERT_EQ(Scope.PaintDIB->ReadPixel(x, 50 + y), Behind->ReadPixel(x, y)) << x << "," << y;

    // A picture is drawn there as it is.
    TDIB Picture(100, 50, 32, true);
    Picture.FillRect({0, 0, 100, 50}, 0xFF204060, 256);
    Scope.SetBackgroundBitmap(&Picture);
    EXPECT_EQ(Scope.PaintDIB->ReadPixel(50, 75), 0xFF204060u);
    EXPECT_EQ(Scope.PaintDIB->ReadPixel(50, 25), 0xFF204060u);
}

TEST(WAVScopePaintBitmap, AnimateDrawsThroughOnPaintAndInvalidates)
{
    TControlKit Kit;
    auto& Scope = Kit.Place<TCustomWAVScope>({10, 10, 110, 60}, nullptr);
    const HWND Wnd = Kit.Host().Handle();
    int32_t Calls = 0;
    Scope.OnPaint = [&](TObject&) { ++Calls; };
    Kit.Pump();
    ValidateRect(Wnd, nullptr);
    Scope.Animate(false);
    EXPECT_EQ(Calls, 0); // no paint bitmap to draw into
    EXPECT_FALSE(GetUpdateRect(Wnd, nullptr, false));
    Scope.Animate(true);
    TRect R;
    EXPECT_TRUE(GetUpdateRect(Wnd, &R, false));
    EXPECT_TRUE(R.Left <= 10 && R.Top <= 10 && R.Right >= 110 && R.Bottom >= 60);
    Scope.SetBitmapStyle(32);
    Scope.Animate(false);
    EXPECT_EQ(Calls, 1);
    // Reset drops the sample.
    auto S = Silence(10);
    Scope.SetWAVSample(S.get());
    Scope.Reset(false);
    EXPECT_EQ(Scope.WAVSample(), nullptr);
}
