/*
 * Checks the sizes, layer counts and links of the generated skin strips for several scalings and
 * window states. Most tests walk a table: each row sets up fake windows, runs one build routine
 * and compares the global strips with the row. Where pixels would not show how an image was built,
 * TSkinRecording swaps in recording canvases and the tests count operations in the calls left by
 * freed canvases. The expected numbers are written out rather than computed by the code under
 * test, so a change in rounding shows up as a failure.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Units/gui/ProceduralSkinImages.h"
#include "Units/gui/tests/FakeSkinImageWindows.h"
#include "Units/gui/tests/RecordingAgg2D.h"

namespace {

// Records the canvases that the routines make and free.
struct TSkinRecording {
    TRecordingAggFactory Factory;
    std::vector<std::vector<TAggCall>> Freed;
    // Declared after Freed because it takes its address. Members are destroyed in reverse order,
    // so the override ends before the vector it points to is gone.
    vntest::TScopedOverride<std::vector<std::vector<TAggCall>>*> Keep{TRecordingAgg2D::FreedCalls, &Freed};
};

int32_t SkinCountOps(const std::vector<TAggCall>& Calls, const std::string& Op)
{
    return int32_t(std::count_if(Calls.begin(), Calls.end(), [&](const TAggCall& C) { return C.Op == Op; }));
}

// The calls split at each call of Op, which ends a part.
std::vector<std::vector<TAggCall>> SkinCallsSplitAfter(const std::vector<TAggCall>& Calls, const std::string& Op)
{
    // Starts with one open part. Each Op closes the current part and opens another, so the last is
    // always unfinished and is dropped: a, Op, b, Op, c gives {a, Op} and {b, Op}, and c is lost.
    // Without any Op the result is empty.
    std::vector<std::vector<TAggCall>> Parts(1);
    for (const TAggCall& C : Calls) {
        Parts.back().push_back(C);
        if (C.Op == Op)
            Parts.emplace_back();
    }
    Parts.pop_back();
    return Parts;
}

} // namespace

TEST(SkinImageSizes, TimeArrowsPerScaling)
{
    struct {
        // The widths are all odd, so the halves checked below round down: 19 gives 9 and 39 gives
        // 19.
        int32_t PPI, b, h, BodyLayers;
    } const Cases[] = {{96, 19, 14, 1}, {120, 23, 17, 1}, {144, 29, 21, 3}, {192, 39, 28, 3}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.PPI);
        // Made anew for each case so that Freed starts empty and its indexes count this build's
        // canvases only. It stands before Windows and so outlives it.
        TSkinRecording Rec;
        TFakeSkinImageWindows Windows(C.PPI);
        BuildTimeArrowImages();
        const TDIBmp& Strip = *Windows.ArrowList.Glyph();
        EXPECT_EQ(Strip.Width(), 6 * C.b);
        EXPECT_EQ(Strip.Height(), C.h);
        EXPECT_EQ(Strip.ILCount(), 6);
        EXPECT_EQ(Strip.BitCount(), 32);
        EXPECT_EQ(Windows.ArrowList.DefaultWidth, C.b);
        EXPECT_EQ(TimeArrowWidth, C.b);
        EXPECT_EQ(TimeArrowHalfWidth, C.b / 2);
        EXPECT_EQ(TimeArrowHeight, C.h);
        // The strip must have let go of its canvas by now; only a freed canvas hands its calls to
        // Rec.Freed.
        EXPECT_EQ(Strip.DirectAgg2D(), nullptr);

        // The arrows' canvas, then the track panel's that the arrows hand over to.
        ASSERT_EQ(Rec.Freed.size(), 2u);
        const std::vector<TAggCall>& Arrows = Rec.Freed[0];
        // Per image: shadow, outline, the body layers, glow and highlight.
        EXPECT_EQ(SkinCountOps(Arrows, "drawPath"), 6 * (C.BodyLayers + 4));
        EXPECT_EQ(SkinCountOps(Arrows, "radialGradient"), 6);
        EXPECT_EQ(SkinCountOps(Arrows, "radialGradientEx"), 4); // the flat highlights of images 4 and 5
        for (const TAggCall& D : Arrows) {
            if (D.Op == "drawPath") {
                EXPECT_EQ(D.Args[0], 0);
            }
        }
    }
}

TEST(SkinImageSizes, StepButtonsLedWidthAndBevelLayers)
{
    struct {
        TPoint Cell;
        // The rows with 20-pixel cells share the LED width 19 but differ in bevel: 30 pixels of
        // height give one layer, 15 give none.
        int32_t LED, Bevel;
    } const Cases[] = {{{20, 30}, 19, 1}, {{24, 36}, 24, 1}, {{20, 15}, 19, 0}, {{32, 60}, 32, 2}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Cell.X * 1000 + C.Cell.Y);
        TSkinRecording Rec;
        TFakeSkinImageWindows Windows;
        Windows.Cell = C.Cell;
        BuildStepButtonImages();
        EXPECT_EQ(StepButtonStrip->Width(), 6 * C.Cell.X);
        EXPECT_EQ(StepButtonStrip->Height(), C.Cell.Y);
        EXPECT_EQ(StepButtonStrip->ILCount(), 6);
        EXPECT_EQ(StepLEDWidth, C.LED);
        EXPECT_EQ(StepButtonStrip->DirectAgg2D(), nullptr);

        ASSERT_FALSE(Rec.Freed.empty());
        // Each image ends with its light line.
        const auto Images = SkinCallsSplitAfter(Rec.Freed[0], "rectangle");
        ASSERT_EQ(Images.size(), 6u);
        for (size_t i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            // Bevel layers, face, inner face and band each set a linear gradient.
            EXPECT_EQ(SkinCountOps(Images[i], "linearGradient"), C.Bevel + 3);
            // Shadow, rim, bevel, faces, band, glint and the locator's second glint.
            EXPECT_EQ(SkinCountOps(Images[i], "drawPath"), 6 + C.Bevel + (i >= 4 ? 1 : 0));
            EXPECT_EQ(SkinCountOps(Images[i], "radialGradientEx"), 2);
        }
        // The check glyphs follow.
        EXPECT_FALSE(Windows.Paints.empty());
    }
}

TEST(SkinImageSizes, CheckGlyphStripsSizesBackgroundsAndModes)
{
    struct {
        // The first and third rows differ only in view mode, which moves the mixer size alone,
        // from 10 to 12.
        int32_t PPI, ViewMode, Rack, Playlist, Mixer, Slot;
    } const Cases[] = {{96, 0, 10, 11, 10, 10}, {120, 0, 12, 13, 12, 12}, {96, 2, 10, 11, 12, 10},
                       {144, 3, 14, 17, 18, 14}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.PPI * 10 + C.ViewMode);
        TFakeSkinImageWindows Windows(C.PPI);
        Windows.ViewMode = C.ViewMode;
        BuildProceduralSkinImages();
        // Filled in after the build, because the list pointers are read here. The rows must stay
        // in the order in which the strips are painted, as the index into Paints depends on it.
        struct {
            TDIBmpList* List;
            int32_t Size;
            uint32_t Background;
            TDIBmpDrawMode Mode;
        } const Strips[] = {{RackCheckGlyphs, C.Rack, 0xFF383C40, dmNormal},
                            {PlaylistCheckGlyphs, C.Playlist, 0, dmAlphaBlend},
                            {MixerCheckGlyphs, C.Mixer, 0, dmAlphaBlend},
                            {MixerSlotGlyphs, C.Slot, 0xFF202830, dmNormal}};
        // Four strips with an off and an on image each.
        ASSERT_EQ(Windows.Paints.size(), 8u);
        for (size_t s = 0; s < 4; ++s) {
            SCOPED_TRACE(s);
            const TDIBmp& Strip = *Strips[s].List->Glyph();
            const int32_t e = Strips[s].Size;
            EXPECT_EQ(Strip.Width(), 2 * e);
            EXPECT_EQ(Strip.Height(), e);
            EXPECT_EQ(Strip.ILCount(), 2);
            EXPECT_EQ(Strip.PPI, C.PPI);
            EXPECT_EQ(Strip.DrawMode, Strips[s].Mode);
            EXPECT_EQ(Strip.ReadPixel(0, 0), Strips[s].Background);
            // The last pixel of the on image, so together with the line above both images have a
            // background corner checked.
            EXPECT_EQ(Strip.ReadPixel(2 * e - 1, e - 1), Strips[s].Background);
            for (int32_t i = 0; i < 2; ++i) {
                // Paints run strip by strip, off before on: strip 2's on image is entry 2 * 2 + 1
                // = 5.
                const TSkinCheckBoxPaint& P = Windows.Paints[s * 2 + size_t(i)];
                EXPECT_EQ(P.Dest, &Strip);
                EXPECT_EQ(P.Bounds, (TRect{0, 0, e, e}));
                EXPECT_EQ(P.Checked, i > 0);
                EXPECT_EQ(P.X, i * e);
                EXPECT_EQ(P.Y, 0);
                // The same colour is expected for all four strips, even the transparent ones. It
                // is the rack strip's background 0xFF383C40 with the first and third colour bytes
                // exchanged.
                EXPECT_EQ(P.LookColor, 0xFF403C38u);
            }
            // The mark's middle: the off image darkened to two thirds where the strip blends.
            const uint32_t Off = Strip.ReadPixel(e / 2, e / 2), On = Strip.ReadPixel(e + e / 2, e / 2);
            EXPECT_EQ(On, SkinMarkOn);
            EXPECT_EQ(Off, Strips[s].Mode == dmAlphaBlend ? 0xAA404040u : SkinMarkOff);
        }
        EXPECT_EQ(Windows.Paints[0].PPI, Windows.Rack.PPI);
        // Entry 6 is the slot strip's off image: slot glyphs take the mixer's PPI, not the rack's.
        EXPECT_EQ(Windows.Paints[6].PPI, Windows.Mixer.PPI);
    }
}

TEST(SkinImageSizes, SlotGlyphsFollowTheSlotHeightWithinTenAndTwelve)
{
    struct {
        // 28 and 29 sit on either side of the step. The sizes jump from 10 straight to 12, and the
        // heights 10 and 60 show that both ends hold.
        int32_t SlotHeight, Size;
    } const Cases[] = {{22, 10}, {10, 10}, {28, 10}, {29, 12}, {60, 12}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.SlotHeight);
        TFakeSkinImageWindows Windows;
        Windows.SlotHeight = C.SlotHeight;
        BuildProceduralSkinImages();
        EXPECT_EQ(MixerSlotGlyphs->Glyph()->Height(), C.Size);
    }
}

TEST(SkinImageSizes, SecondBuildReusesTheListsAndRelinksTheSlotButtons)
{
    TFakeSkinImageWindows Windows;
    BuildProceduralSkinImages();
    // Remembers the list objects themselves. The second build must refill these lists, as
    // replacing one would leave its users with an old pointer.
    const std::vector<TDIBmpList*> First = {RackCheckGlyphs, PlaylistCheckGlyphs, MixerCheckGlyphs, MixerSlotGlyphs};
    for (TDIBmpList* L : First)
        ASSERT_NE(L, nullptr);
    EXPECT_EQ(Windows.SlotLists, std::vector<TDIBmpList*>(MixerSlotCount, MixerSlotGlyphs));

    // Clearing the log and the links makes sure that what is checked below comes from the second
    // build and not from the first.
    Windows.Calls.clear();
    Windows.SlotLists.assign(MixerSlotCount, nullptr);
    Windows.ViewMode = 2;
    Windows.Rack.SetPPI(192);
    BuildProceduralSkinImages();
    EXPECT_EQ((std::vector<TDIBmpList*>{RackCheckGlyphs, PlaylistCheckGlyphs, MixerCheckGlyphs, MixerSlotGlyphs}),
              First);
    // The rack size doubles with its PPI, 10 to 20, while the mixer, still at its old PPI, grows
    // to 12 through the view mode.
    EXPECT_EQ(RackCheckGlyphs->Glyph()->Height(), 20);
    EXPECT_EQ(MixerCheckGlyphs->Glyph()->Height(), 12);
    EXPECT_EQ(Windows.SlotLists, std::vector<TDIBmpList*>(MixerSlotCount, MixerSlotGlyphs));
    EXPECT_EQ(Windows.Calls.size(), size_t(MixerSlotCount));
    EXPECT_EQ(Windows.Calls.front(), "SetBmpList 0");
    // The log holds MixerSlotCount entries and nothing else, starting at slot 0 and ending at slot
    // 9.
    EXPECT_EQ(Windows.Calls.back(), "SetBmpList 9");
}

TEST(SkinImageSizes, TrackPanelStripPerScaling)
{
    struct {
        int32_t PPI, W, H;
    } const Cases[] = {{96, 8, 7}, {120, 9, 8}, {144, 11, 10}, {192, 16, 14}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.PPI);
        TSkinRecording Rec;
        TFakeSkinImageWindows Windows(C.PPI);
        BuildTrackPanelImages();
        EXPECT_EQ(TrackPanelCorners->Glyph()->Width(), 4 * C.W);
        EXPECT_EQ(TrackPanelCorners->Glyph()->Height(), C.H);
        EXPECT_EQ(TrackPanelCorners->Glyph()->ILCount(), 4);
        // All four images are drawn on a single canvas, so its record covers the whole strip.
        ASSERT_EQ(Rec.Freed.size(), 1u);
        // Two pieces for each end, each an edge and a solid part.
        EXPECT_EQ(SkinCountOps(Rec.Freed[0], "arcTo"), 4);
        EXPECT_EQ(SkinCountOps(Rec.Freed[0], "drawPath"), 4);
    }
}

TEST(SkinImageSizes, ScaledGUIMetricsWithAndWithoutBrowser)
{
    struct {
        int32_t PPI;
        TEditorScaledSizes Editor;
    } const Cases[] = {
        {96, {16, 1, 20, 18, 38, 10, 30, 16, 32, 7}},
        {120, {20, 1, 25, 22, 47, 12.5f, 37, 20, 40, 8}},
        {144, {24, 1, 30, 27, 57, 15, 45, 24, 48, 10}},
        {192, {32, 2, 40, 36, 76, 20, 60, 32, 64, 14}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.PPI);
        TFakeSkinImageWindows Windows(C.PPI);
        // The browser's PPI is fixed and mostly differs from the row's, so the same browser sizes
        // in each case show that they follow the browser's own scaling.
        Windows.Browser.SetPPI(144);
        UpdateScaledGUIMetrics();
        EXPECT_EQ(EditorScaledSizes, C.Editor);
        EXPECT_EQ(BrowserScaledSizes, (TBrowserScaledSizes{13, 10, 4}));
        // The whole log is compared, so an extra call or another order fails as well.
        EXPECT_EQ(Windows.Calls, (std::vector<std::string>{"EEAutoModeChanged", "SetSBCompact 3", "BrowserContext"}));
    }

    // Without browser and playlist the editor values are still set and nothing else is touched.
    TFakeSkinImageWindows Windows(120);
    Windows.BrowserExists = Windows.PlaylistExists = false;
    EditorScaledSizes = {};
    // Recognisable values that a build would overwrite; finding them unchanged shows that the
    // browser sizes were left alone. The editor sizes are zeroed for the opposite reason.
    BrowserScaledSizes = {1, 2, 3};
    UpdateScaledGUIMetrics();
    // Cases[1] is the 120 PPI row, matching the windows made above.
    EXPECT_EQ(EditorScaledSizes, Cases[1].Editor);
    EXPECT_EQ(BrowserScaledSizes, (TBrowserScaledSizes{1, 2, 3}));
    EXPECT_TRUE(Windows.Calls.empty());
}
