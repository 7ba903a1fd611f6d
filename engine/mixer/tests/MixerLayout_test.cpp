/*
 * Feeds ComputeMixerLayout with inputs built from one common base and checks the sizes, rectangles
 * and strip order it returns. A CSV table covers the sizes over view modes, scales and panel
 * heights; the other tests change one or two fields and check a single rule, such as gaps,
 * docking, scrolling or slot lists. The layout keeps no state between calls here: where an earlier
 * result matters, as with panel widths, the test copies it into the next input. Strips 0 to 104
 * are laid out, the last being the current strip.
 */
#include "engine/mixer/MixerLayout.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

namespace {

std::vector<std::string> SplitCSV(const std::string& Line)
{
    // Empty cells in the middle are kept, but an empty last one is dropped, which the table test
    // notices by comparing with the header's cell count.
    std::vector<std::string> Cells;
    std::stringstream In(Line);
    for (std::string Cell; std::getline(In, Cell, ',');)
        Cells.push_back(Cell);
    return Cells;
}

// Leaves docking at its default, which puts the strips in the middle panel, index 1. The font,
// glyph and name sizes are fixed numbers, so results don't depend on the fonts installed.
TMixerLayoutInput MiddleDockedInput(int32_t Mode, double Scale, int32_t PanelHeight)
{
    TMixerLayoutInput In;
    In.ViewMode = Mode;
    In.Scale = Scale;
    In.PanelHeight = PanelHeight;
    In.SlotFontLineHeight = 11;
    In.MuteGlyphHeight = 14;
    In.WidestName = 70;
    return In;
}

void ExpectRect(const std::map<std::string, int32_t>& Row, const std::string& Prefix, const TRect& R, const std::string& Case)
{
    // at() throws if the table has no such column, where operator[] would quietly compare with 0.
    EXPECT_EQ(R.Left, Row.at(Prefix + "L")) << Case << " " << Prefix;
    EXPECT_EQ(R.Top, Row.at(Prefix + "T")) << Case << " " << Prefix;
    EXPECT_EQ(R.Right, Row.at(Prefix + "R")) << Case << " " << Prefix;
    EXPECT_EQ(R.Bottom, Row.at(Prefix + "B")) << Case << " " << Prefix;
}

} // namespace

// The table was worked out on its own by tests/data/mixer_layout.py.
TEST(MixerLayout, MatchesTheIndependentTable)
{
    std::ifstream File(VN_TEST_DATA "/mixer_layout.csv");
    ASSERT_TRUE(File.good());
    std::string Line;
    std::getline(File, Line);
    const std::vector<std::string> Header = SplitCSV(Line);
    int32_t Rows = 0;
    while (std::getline(File, Line)) {
        const std::vector<std::string> Cells = SplitCSV(Line);
        ASSERT_EQ(Cells.size(), Header.size());
        std::map<std::string, int32_t> Row;
        for (size_t I = 0; I < Cells.size(); ++I)
            if (Header[I] != "scale")
                Row[Header[I]] = std::stoi(Cells[I]);
        const double Scale = std::stod(Cells[1]);
        TMixerLayoutInput In = MiddleDockedInput(Row["mode"], Scale, Row["panel"]);
        In.ViewWave = Row["wave"] != 0;
        In.Px = Row["px"];
        In.RowSpacing = Row["rowspacing"];
        In.ScrollerHeight = Row["scroller"];
        In.SlotFontLineHeight = Row["slotline"];
        In.MuteGlyphHeight = Row["mute"];
        In.WidestName = Row["widest"];
        if (Row["ten_slots"])
            In.Tracks[3].UsedSlots = 0x3FF;
        const TMixerLayout L = ComputeMixerLayout(In);
        // The start of the row serves as a label to find the failing line in the table.
        const std::string Case = Line.substr(0, 24);
        EXPECT_EQ(L.StripWidth, Row["StripWidth"]) << Case;
        EXPECT_EQ(L.SeparatorGap, Row["SeparatorGap"]) << Case;
        EXPECT_EQ(L.MeterWidth[NormalMeter], Row["MeterWidth"]) << Case;
        EXPECT_EQ(L.MeterWidth[CurrentMeter], Row["MeterWidthC"]) << Case;
        EXPECT_EQ(L.PanKnobSize, Row["PanKnob"]) << Case;
        EXPECT_EQ(L.StereoKnobSize, Row["StereoKnob"]) << Case;
        EXPECT_EQ(L.FaderWidth, Row["Fader"]) << Case;
        EXPECT_EQ(L.SendRowTop, Row["SendRowTop"]) << Case;
        EXPECT_EQ(L.SendRowHeight, Row["SendRowHeight"]) << Case;
        EXPECT_EQ(L.SlotRowCount, Row["SlotRowCount"]) << Case;
        EXPECT_EQ(L.SlotRowHeight, Row["SlotRowHeight"]) << Case;
        EXPECT_EQ(L.LabelHeight, Row["LabelHeight"]) << Case;
        EXPECT_EQ(L.MeterHeight[NormalMeter], Row["MeterHeight"]) << Case;
        EXPECT_EQ(L.MeterHeight[CurrentMeter], Row["MeterHeightC"]) << Case;
        EXPECT_EQ(L.FaderHeight, Row["FaderHeight"]) << Case;
        // Strip 1 stands for the normal strips; the current strip is checked apart because it has
        // its own meter and label sizes.
        ExpectRect(Row, "Label", L.Strips[1].LabelR, Case);
        ExpectRect(Row, "Meter", L.Strips[1].MeterR, Case);
        ExpectRect(Row, "CLabel", L.Strips[CurrentFXTrackView].LabelR, Case);
        ExpectRect(Row, "CMeter", L.Strips[CurrentFXTrackView].MeterR, Case);
        // These minimums hold whatever the table says, so even the lowest panel keeps a usable
        // meter and fader.
        EXPECT_GE(L.MeterHeight[NormalMeter], 8) << Case;
        EXPECT_GE(L.MeterHeight[CurrentMeter], 8) << Case;
        EXPECT_GE(L.FaderHeight, 16) << Case;
        ++Rows;
    }
    // 144 rows are expected; a table that was cut short would otherwise pass.
    EXPECT_EQ(Rows, 6 * 3 * 4 * 2);
}

TEST(MixerLayout, MasterAndCurrentStripTexts)
{
    for (int32_t Mode = 0; Mode < 6; ++Mode) {
        const TMixerLayout L = ComputeMixerLayout(MiddleDockedInput(Mode, 1, 700));
        // Only mode 4 spells the names out; the other five modes use a single letter.
        EXPECT_EQ(L.Strips[0].Text, Mode == 4 ? u"Master" : u"M");
        EXPECT_EQ(L.Strips[CurrentFXTrackView].Text, Mode == 4 ? u"Current" : u"C");
        EXPECT_EQ(L.Strips[37].Text, u"37");
    }
}

TEST(MixerLayout, SeparatorGapsAllButAPanelsFirstStrip)
{
    TMixerLayoutInput In = MiddleDockedInput(2, 1.5, 700);
    In.Tracks[0].Separator = true;  // first of the middle panel
    In.Tracks[5].Separator = true;
    // Moving track 9 away leaves 104 strips in the middle, which is why the content width at the
    // end counts 104 and not 105.
    In.Tracks[9].DockSide = 0;
    In.Tracks[9].Separator = true;  // first (and only) of the left panel
    const TMixerLayout L = ComputeMixerLayout(In);
    EXPECT_EQ(L.Strips[0].LeftGap, 0);
    EXPECT_EQ(L.Strips[0].Bounds.Left, 0);
    EXPECT_EQ(L.Strips[9].LeftGap, 0);
    EXPECT_EQ(L.Strips[5].LeftGap, L.SeparatorGap);
    EXPECT_GT(L.SeparatorGap, 0);
    // Track 4 ends where track 5's strip (gap included) begins.
    EXPECT_EQ(L.Strips[4].Bounds.Right, L.Strips[5].Bounds.Left);
    // The gap belongs to the strip on its right, so that strip's bounds are wider by the gap while
    // its neighbour keeps the plain width.
    EXPECT_EQ(L.Strips[5].Bounds.Right - L.Strips[5].Bounds.Left, L.StripWidth + L.SeparatorGap);
    // The body's rectangles move right past the gap.
    EXPECT_EQ(L.Strips[5].MeterR.Left, L.Strips[4].MeterR.Left + L.SeparatorGap);
    // Three tracks ask for a separator, but just one gap is added, since the other two are first
    // in their panels.
    EXPECT_EQ(L.PanelContentWidth[1], 104 * L.StripWidth + L.SeparatorGap);
}

TEST(MixerLayout, EmptySidePanelCollapsesAndStaysCollapsed)
{
    TMixerLayoutInput In = MiddleDockedInput(0, 1, 700);
    In.Tracks[3].DockSide = 0;
    TMixerLayout L = ComputeMixerLayout(In);
    EXPECT_EQ(L.PanelWidth[0], L.StripWidth);
    EXPECT_EQ(L.PanelWidth[2], 0);
    // The middle panel has no width of its own to set, and -1 marks that.
    EXPECT_EQ(L.PanelWidth[1], -1);
    EXPECT_EQ(L.PanelContentWidth[1], 104 * L.StripWidth);

    // Handing the widths back is what makes the collapse last: a side panel that comes in with
    // width 0 stays at 0, even with a strip now docked in it.
    In.PanelWidths = L.PanelWidth;
    In.Tracks[7].DockSide = 2;
    L = ComputeMixerLayout(In);
    EXPECT_EQ(L.PanelWidth[2], 0);
    EXPECT_TRUE(L.Strips[7].Placed);
    EXPECT_EQ(L.Strips[7].Panel, 2);
    // Given a width again (its splitter), it takes its strips' width.
    In.PanelWidths[2] = 1;
    L = ComputeMixerLayout(In);
    EXPECT_EQ(L.PanelWidth[2], L.StripWidth);
}

TEST(MixerLayout, PlacementOrderFollowsTheCurrentStripsDockSide)
{
    struct TCase {
        uint8_t Side;
        std::array<int32_t, 3> Order;
        bool CurrentFirstInPanel;
    };
    // With the current strip docked left, panels are placed from right to left and the strip leads
    // its panel; in the other two cases the order is left to right and it comes last.
    for (const TCase& C : {TCase{0, {2, 1, 0}, true}, TCase{1, {0, 1, 2}, false}, TCase{2, {0, 1, 2}, false}}) {
        TMixerLayoutInput In = MiddleDockedInput(3, 1, 700);
        In.Tracks[CurrentFXTrackView].DockSide = C.Side;
        In.Tracks[2].DockSide = C.Side;
        In.Tracks[50].DockSide = C.Side;
        const TMixerLayout L = ComputeMixerLayout(In);
        EXPECT_EQ(L.PanelOrder, C.Order) << int(C.Side);
        const std::vector<int32_t>& Tracks = L.PanelTracks[C.Side];
        const std::vector<int32_t> Expected =
            C.CurrentFirstInPanel ? std::vector<int32_t>{104, 2, 50} : std::vector<int32_t>{2, 50, 104};
        // The middle panel also holds the tracks that were not moved, so only its two ends are
        // compared.
        if (C.Side == 1) {
            EXPECT_EQ(Tracks.front(), 0);
            EXPECT_EQ(Tracks.back(), CurrentFXTrackView);
        } else
            EXPECT_EQ(Tracks, Expected) << int(C.Side);
        // Without separators or scrolling, a strip's left edge is its place in the panel times the
        // strip width: for side 2 the current strip is third, so it starts at two widths.
        EXPECT_EQ(L.Strips[CurrentFXTrackView].Bounds.Left,
                  int32_t(std::find(Tracks.begin(), Tracks.end(), CurrentFXTrackView) - Tracks.begin()) * L.StripWidth);
        // The strips share the split worked out on a normal strip.
        EXPECT_EQ(L.Strips[2].MeterR.Bottom - L.Strips[2].MeterR.Top, L.MeterHeight[NormalMeter]);
    }
}

TEST(MixerLayout, ScrollShiftsAPanelsStrips)
{
    TMixerLayoutInput In = MiddleDockedInput(1, 1, 700);
    In.ScrollPos[1] = 45;
    const TMixerLayout L = ComputeMixerLayout(In);
    EXPECT_EQ(L.Strips[0].Bounds.Left, -45);
    // Unlike the meter rectangles, the pan wheel is in panel coordinates, so it moves with the
    // scroll position: one pixel inside a strip that starts at -45.
    EXPECT_EQ(L.Strips[0].PanWheel.Left, -45 + 1);
    // Scrolling moves the strips but leaves the content width at the full 105 strips.
    EXPECT_EQ(L.PanelContentWidth[1], 105 * L.StripWidth);
}

TEST(MixerLayout, CompactSlotListsPackUsedSlots)
{
    TMixerLayoutInput In = MiddleDockedInput(5, 1, 900);
    In.Tracks[4].UsedSlots = (1u << 2) | (1u << 7);
    TMixerLayout L = ComputeMixerLayout(In);
    // Without packing, the list runs from slot 0 to the highest used slot, 7, with the unused ones
    // between, and the row count is one more than those eight.
    EXPECT_EQ(L.Strips[4].MiniPlugins, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(L.SlotRowCount, 9);
    In.CompPlugList = true;
    L = ComputeMixerLayout(In);
    // Packed, only the slots whose bits are set remain, in rising order, and the row count drops
    // to two.
    EXPECT_EQ(L.Strips[4].MiniPlugins, (std::vector<int32_t>{2, 7}));
    EXPECT_EQ(L.SlotRowCount, 2);
    // Mode 5 draws the list in the strip, SlotRowCount rows up from the plugins button.
    const TRect& List = L.Strips[4].PlugListR;
    EXPECT_EQ(List.Bottom - List.Top, 2 * L.SlotRowHeight);
}

TEST(MixerLayout, StereoControlsNeedRoomOrModeTwo)
{
    for (int32_t Mode : {0, 2, 4}) {
        const TMixerLayout Low = ComputeMixerLayout(MiddleDockedInput(Mode, 1, 400));
        // At a height of 400 only mode 2 keeps the stereo controls, while the delete button shows
        // in modes 2 and 4; at 700 a normal strip has both in each of the three modes.
        EXPECT_EQ(Low.Strips[1].HasStereo, Mode == 2) << Mode;
        EXPECT_EQ(Low.Strips[1].HasDelBtn, Mode >= 2) << Mode;
        const TMixerLayout High = ComputeMixerLayout(MiddleDockedInput(Mode, 1, 700));
        EXPECT_TRUE(High.Strips[1].HasStereo);
        EXPECT_TRUE(High.Strips[1].HasDelBtn);
        // More height doesn't help the current strip, which has neither control.
        EXPECT_FALSE(High.Strips[CurrentFXTrackView].HasStereo);
        EXPECT_FALSE(High.Strips[CurrentFXTrackView].HasDelBtn);
    }
}

TEST(MixerLayout, IconRowWhenRoomAllows)
{
    TMixerLayoutInput In = MiddleDockedInput(3, 1, 1000);
    // One track with an icon is enough to open the row for the whole layout; a top of 0 means
    // there is no row.
    In.Tracks[8].IconIndex = 3;
    const TMixerLayout With = ComputeMixerLayout(In);
    const TMixerLayout Without = ComputeMixerLayout(MiddleDockedInput(3, 1, 1000));
    EXPECT_EQ(Without.IconRowTop, 0);
    EXPECT_GT(With.IconRowTop, 0);
    EXPECT_EQ(With.IconRowTop, 8 + With.StackStart);
    // The icon row makes the label area grow from 16 to 38 pixels.
    EXPECT_EQ(With.LabelHeight, 16 + 3 + 19);
    EXPECT_EQ(Without.LabelHeight, 16);
}

TEST(MixerLayout, WindowSizeLimits)
{
    TMixerSizeLimits L = MixerWindowSizeLimits(1.5, 100, 2, 12, 200);
    // The second call's parts add up to 664 and set the width; the smaller parts here don't reach
    // 600, so a lower limit decides.
    EXPECT_EQ(L.MinWidth, 600);
    EXPECT_EQ(L.MinHeight, 607);
    EXPECT_EQ(L.MaxWidth, 8192);
    EXPECT_EQ(L.MaxHeight, 8192);
    L = MixerWindowSizeLimits(1, 400, 4, 10, 220);
    EXPECT_EQ(L.MinWidth, 400 + 24 + 20 + 220);
    EXPECT_EQ(L.MinHeight, 404);
}
