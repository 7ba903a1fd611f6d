#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <cstdlib>

#include "Units/base/AllTools_Color.h"
#include "engine/channels/NoteColors.h"
#include "engine/channels/SSGrid.h"
#include "engine/channels/tests/RackRowFixture.h"
#include "platform/win/Painting.h"
#include "platform/win/Regions.h"

namespace {

// One row's grid of 16 steps 20 pixels wide on a plain form, over a rack of two channels whose
// current pattern is one bar long.
class SSGrid : public TRackRowFixture {
protected:
    TPoint StepPoint(int32_t Shown) const { return {1 + Shown * 20 + 10, 15}; }
    std::vector<int32_t> SetSteps() const
    {
        std::vector<int32_t> On;
        for (int32_t S = 0; S < 64; ++S)
            if (C.SSGrid.PRGetBit(S))
                On.push_back(S);
        return On;
    }

    TPublicChannel& C = F.Chan(1);
    TSSGrid& Grid = Kit.Place<TSSGrid>({10, 10, 10 + 1 + 16 * 20 + 8, 10 + 30}, nullptr, C, Rack);
};

// Each shown step is its image of the strip: off, on or lit, the next image in odd beats; steps
// past the pattern's length are covered by the background at 160/256, the strips beside the
// steps filled with it.
TEST_F(SSGrid, StepsPaintTheirImages)
{
    for (int32_t S : {4, 8, 13})
        F.Steps.PRSetBit(C, S, 1);
    F.Patterns.Pattern(F.SongRig.Song.CurPatNum).PatLength = 12 * 24; // a time marker's length
    Layout.PlayStep = 8;
    Grid.UpdateCurrentPos();
    Grid.SetParentColor(false);
    Grid.SetColor(0x00203040);
    const uint32_t Back = OpaqueFromTColor(0x00203040);
    const auto D = Kit.Render(Grid);
    const TDIBmp& Strip = *StepButtonStrip;
    const int32_t W = Strip.Width() / 6;
    ASSERT_EQ(W, 20);
    const struct {
        int32_t Step, Image;
    } Cases[] = {{0, 0}, {4, 3}, {5, 1}, {8, 4}, {9, 0}, {12, 1}, {13, 3}};
    for (const auto& K : Cases)
        for (const TPoint P : {TPoint{3, 4}, TPoint{10, 15}, TPoint{16, 25}}) {
            SCOPED_TRACE(std::to_string(K.Step) + " " + std::to_string(P.X) + "," + std::to_string(P.Y));
            uint32_t Expected = Strip.ReadPixel(K.Image * W + P.X, P.Y);
            const uint32_t Got = D->ReadPixel(1 + K.Step * 20 + P.X, P.Y);
            if (K.Step < 12) {
                EXPECT_EQ(Got, Expected);
                continue;
            }
            for (int Shift : {0, 8, 16}) {
                const int Mixed = (int((Back >> Shift) & 0xFF) * 160 + int((Expected >> Shift) & 0xFF) * 96) / 256;
                EXPECT_NEAR(int((Got >> Shift) & 0xFF), Mixed, 2) << Shift;
            }
        }
    EXPECT_EQ(D->ReadPixel(0, 10), Back);
    EXPECT_EQ(D->ReadPixel(1 + 16 * 20 + 3, 10), Back);
}

// Two reported points of a fast drag fill every step between them; a drag past the shown steps
// stops at the last shown step.
TEST_F(SSGrid, DragFillsEveryStepBetweenReportedPoints)
{
    Kit.MouseDown(Grid, StepPoint(2));
    Kit.MouseMove(Grid, StepPoint(9));
    Kit.MouseUp(Grid, StepPoint(9));
    EXPECT_EQ(SetSteps(), (std::vector<int32_t>{2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(Grid.UpOrDown, -1);
    EXPECT_EQ(F.CurNotes().Count(), 8);

    F.Rack.StepView.nStepsShown = 12;
    Kit.MouseDown(Grid, StepPoint(10));
    Kit.MouseMove(Grid, StepPoint(15));
    Kit.MouseUp(Grid, StepPoint(15));
    EXPECT_EQ(SetSteps(), (std::vector<int32_t>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    // Hints give the step's position.
    ASSERT_FALSE(F.StepLinks.Hints.empty());
    EXPECT_EQ(F.StepLinks.Hints.back(), u"pos 360 384 0");
}

// What a press writes: a toggle, unless both buttons are in use and the pointer is a mouse:
// then the left button sets and the right one clears.
TEST_F(SSGrid, PressValueByButtonsSettingAndPointer)
{
    const struct {
        bool Both;
        uint16_t Button;
        TPointerKind Kind;
        bool WasOn, IsOn;
    } Cases[] = {
        {false, VK_LBUTTON, TPointerKind::Mouse, false, true}, {false, VK_LBUTTON, TPointerKind::Mouse, true, false},
        {false, VK_RBUTTON, TPointerKind::Mouse, false, true}, {false, VK_RBUTTON, TPointerKind::Mouse, true, false},
        {true, VK_LBUTTON, TPointerKind::Mouse, true, true},   {true, VK_LBUTTON, TPointerKind::Mouse, false, true},
        {true, VK_RBUTTON, TPointerKind::Mouse, false, false}, {true, VK_RBUTTON, TPointerKind::Mouse, true, false},
        {true, VK_LBUTTON, TPointerKind::Touch, true, false},  {true, VK_LBUTTON, TPointerKind::Pen, false, true},
        {false, VK_LBUTTON, TPointerKind::Touch, false, true},
    };
    for (const auto& K : Cases) {
        SCOPED_TRACE(std::to_string(K.Both) + " " + std::to_string(K.Button) + " " + std::to_string(int(K.Kind)) + " " +
                     std::to_string(K.WasOn));
        F.Steps.PRSetBit(C, 5, K.WasOn ? 1 : 0);
        Layout.BothMouseButtons = K.Both;
        Kit.Click(Grid, StepPoint(5), K.Button, K.Kind);
        EXPECT_EQ(C.SSGrid.PRGetBit(5) != 0, K.IsOn);
        EXPECT_EQ(SetSteps().size(), K.IsOn ? 1u : 0u);
    }
}

// A press stops the rack's scrolling, lets the rack's panning take it first, selects the channel
// alone with the auto-select setting and is one undo step.
TEST_F(SSGrid, PressGoesThroughTheRackFirst)
{
    Hooks.TakePanning = true;
    Kit.Click(Grid, StepPoint(3));
    EXPECT_EQ(SetSteps(), std::vector<int32_t>{});
    EXPECT_EQ(Hooks.Calls, (std::vector<std::string>{"StopScrolling", "ForwardPanning 0"}));
    Hooks.Calls.clear();
    Hooks.TakePanning = false;
    Layout.AutoSelectLinked = true;
    Kit.Click(Grid, StepPoint(3), VK_MBUTTON);
    EXPECT_EQ(Hooks.Calls, (std::vector<std::string>{"ForwardPanning 2"}));
    Hooks.Calls.clear();
    Grid.ClickStep(StepPoint(3).X);
    EXPECT_EQ(Hooks.Calls, (std::vector<std::string>{"StopScrolling", "ForwardPanning 0", "SelectOnly 1"}));
    EXPECT_EQ(SetSteps(), std::vector<int32_t>{3});
}

// The lit step follows the play step only on set steps of an enabled channel.
TEST_F(SSGrid, LitStepOnlyOnSetStepsOfEnabledChannels)
{
    F.Steps.PRSetBit(C, 4, 1);
    const struct {
        int32_t PlayStep;
        bool Enabled;
        int32_t Lit;
    } Cases[] = {{4, true, 4}, {5, true, -1}, {4, false, -1}, {-1, true, -1}};
    for (const auto& K : Cases) {
        SCOPED_TRACE(K.PlayStep);
        Layout.PlayStep = K.PlayStep;
        C.ChanEnabled = K.Enabled;
        Grid.UpdateCurrentPos();
        EXPECT_EQ(Grid.LocatorPos, K.Lit);
    }
}

// A light moving on repaints its old and its new step, nothing else; one staying repaints nothing.
TEST_F(SSGrid, AMovingLightRepaintsOnlyItsTwoSteps)
{
    for (int32_t S : {4, 5})
        F.Steps.PRSetBit(C, S, 1);
    Layout.PlayStep = 4;
    Grid.UpdateCurrentPos();
    Kit.Pump();
    Layout.PlayStep = 5;
    Grid.UpdateCurrentPos();
    HRGN Rgn = CreateRectRgn(0, 0, 0, 0);
    GetUpdateRgn(Kit.Host().Handle(), Rgn, false);
    const int32_t L = Grid.Left() + 1, T = Grid.Top() + 5;
    for (int32_t Step : {4, 5})
        EXPECT_TRUE(PtInRegion(Rgn, L + Step * 20 + 10, T)) << Step;
    for (int32_t Step : {3, 6})
        EXPECT_FALSE(PtInRegion(Rgn, L + Step * 20 + 10, T)) << Step;
    DeleteObject(Rgn);
    Kit.Pump();
    Grid.UpdateCurrentPos();
    TRect Box{};
    EXPECT_FALSE(GetUpdateRect(Kit.Host().Handle(), &Box, false));
    EXPECT_EQ(Grid.LocatorPos, 5);
}

// Ticks and x: with interactive steps the mapping scrolls with the steps; in overview the
// pattern fills the grid.
TEST_F(SSGrid, TicksAndXInBothModes)
{
    SetFirstStepShown(Layout, F.Rack, 4, 320);
    EXPECT_DOUBLE_EQ(Layout.PRPixelsPerTick, 20.0 / 24);
    EXPECT_EQ(Layout.PRTickOriginX, 1 - 80);
    EXPECT_EQ(Layout.TickToX(96), 1);
    EXPECT_EQ(Layout.TickToX(120), 21);
    EXPECT_EQ(Layout.TickToX(0), -1);
    EXPECT_EQ(Layout.XToTick(21), 120);
    EXPECT_EQ(Layout.XToTick(-500), 0);

    F.Rack.StepView.InteractiveSteps = false;
    F.SongRig.Song.CurPatVisLength = 768;
    SetFirstStepShown(Layout, F.Rack, 0, 320);
    EXPECT_DOUBLE_EQ(Layout.PRPixelsPerTick, 320.0 / 768);
    EXPECT_EQ(Layout.PRTickOriginX, 1);
    EXPECT_EQ(Layout.TickToX(384), 161);
    EXPECT_EQ(Layout.XToTick(161), 384);
}

// Modes 2 and 3 draw the play line and so are in the list; the line starts at the remembered
// play position unless the song plays.
TEST_F(SSGrid, SetPRKeepsTheListOfPlayLineGrids)
{
    F.Rack.StepView.PRPlayPosTick = 96;
    const struct {
        int32_t Mode;
        bool Listed;
        int32_t Locator;
    } Cases[] = {{PRViewNotes, true, 81}, {PRViewIncompatible, true, 81}, {PRViewEmpty, false, -1}, {PRViewSteps, false, -1}};
    for (const auto& K : Cases) {
        SCOPED_TRACE(K.Mode);
        Grid.SetPR(K.Mode);
        EXPECT_EQ(Layout.PRGridList.size(), K.Listed ? 1u : 0u);
        EXPECT_EQ(Grid.LocatorPos, K.Locator);
    }
    Grid.SetPR(PRViewNotes);
    Grid.SetPR(PRViewNotes); // again: only the picture
    EXPECT_EQ(Layout.PRGridList.size(), 1u);
    EXPECT_TRUE(Grid.PRUpdated);
    F.SongRig.Song.PlayState = 1;
    F.SongRig.Song.SongMode = true;
    Grid.SetPR(PRViewNotes);
    EXPECT_EQ(Grid.LocatorPos, -1);
}

// A new play position repaints the old and the new line of each overview grid, nothing else;
// an unchanged one repaints nothing.
TEST_F(SSGrid, PlayPositionRepaintsOnlyTheOldAndNewLine)
{
    F.Rack.StepView.PRPlayPosTick = 96;
    Grid.SetPR(PRViewNotes);
    Kit.Pump();
    ASSERT_EQ(Grid.LocatorPos, 81);
    InvalidatePlayPosLeds(Layout, F.Rack, 240); // x 201
    EXPECT_EQ(Grid.LocatorPos, 201);
    HRGN Rgn = CreateRectRgn(0, 0, 0, 0);
    GetUpdateRgn(Kit.Host().Handle(), Rgn, false);
    const int32_t L = Grid.Left(), T = Grid.Top() + 5;
    for (int32_t X : {81 - 16, 81, 82, 201 - 16, 201, 202})
        EXPECT_TRUE(PtInRegion(Rgn, L + X, T)) << X;
    for (int32_t X : {81 - 17, 83, 140, 201 - 17, 203})
        EXPECT_FALSE(PtInRegion(Rgn, L + X, T)) << X;
    DeleteObject(Rgn);
    Kit.Pump();
    InvalidatePlayPosLeds(Layout, F.Rack, -2);
    TRect Box{};
    EXPECT_FALSE(GetUpdateRect(Kit.Host().Handle(), &Box, false));
}

// The overview: each note in its colour group's colour, muted ones faint, on the darkened rack
// colour; while playing, the play line with its fading trail.
TEST_F(SSGrid, OverviewPaintsNotesAndTheTrail)
{
    F.AddNote(F.SongRig.Song.CurPatNum, 0, 1, 96, 60);
    F.AddNote(F.SongRig.Song.CurPatNum, 192, 1, 96, 60);
    TNoteRecChannel& Notes = F.CurNotes();
    Notes.Note(1).SpecialFlags = NF_Muted | 1;
    F.Steps.ScanPatternNotes(F.SongRig.Song.CurPatNum);
    F.Rack.StepView.InteractiveSteps = false;
    F.SongRig.Song.CurPatVisLength = 384;
    SetFirstStepShown(Layout, F.Rack, 0, 320);
    Grid.SetParentColor(false);
    Grid.SetColor(0x00404040);
    Grid.SetPR(PRViewNotes);
    const uint32_t Back = BrightenColor(0xFF404040, -32);
    const auto Blend = [](uint32_t Over, uint32_t Under, int32_t A) { return MixColors(Over, Under, A); };
    const auto D = Kit.Render(Grid);
    const auto Near = [](uint32_t A, uint32_t B) {
        for (int Shift : {0, 8, 16})
            if (std::abs(int((A >> Shift) & 0xFF) - int((B >> Shift) & 0xFF)) > 3)
                return false;
        return true;
    };
    EXPECT_TRUE(Near(D->ReadPixel(40, 15), Blend(NoteGroupColors[0], Back, 224))) << std::hex << D->ReadPixel(40, 15);
    EXPECT_TRUE(Near(D->ReadPixel(200, 15), Blend(NoteGroupColors[1], Back, 72))) << std::hex << D->ReadPixel(200, 15);
    EXPECT_TRUE(Near(D->ReadPixel(140, 15), Back)) << std::hex << D->ReadPixel(140, 15);

    F.SongRig.Song.PlayState = 1;
    InvalidatePlayPosLeds(Layout, F.Rack, 240); // x 201
    const auto P = Kit.Render(Grid);
    EXPECT_EQ(P->ReadPixel(201, 3), Layout.PlayColors[0]);
    // The trail fades with distance from the line.
    const auto Green = [&](int32_t X) { return int((P->ReadPixel(X, 3) >> 8) & 0xFF); };
    EXPECT_GT(Green(200), Green(193));
    EXPECT_GT(Green(193), Green(186));
}

// While the piano roll shows the channel, its overview takes the hue of the piano roll's grid and
// lightens the piano roll's time selection; other overviews do not ask.
TEST_F(SSGrid, OverviewFollowsThePianoRollShowingTheChannel)
{
    F.AddNote(F.SongRig.Song.CurPatNum, 0, 1, 48, 60);
    F.Steps.ScanPatternNotes(F.SongRig.Song.CurPatNum);
    F.Rack.StepView.InteractiveSteps = false;
    F.SongRig.Song.CurPatVisLength = 384;
    SetFirstStepShown(Layout, F.Rack, 0, 320);
    Grid.SetParentColor(false);
    Grid.SetColor(0x00404040);
    Grid.SetPR(PRViewNotes);
    const uint32_t Back = BrightenColor(0xFF404040, -32);
    EXPECT_EQ(Kit.Render(Grid)->ReadPixel(120, 3), Back);
    EXPECT_TRUE(F.StepLinks.Calls.empty());

    F.StepLinks.ShownEventID = C.RECEventID + PianoRollItemID;
    F.StepLinks.GridColor = 0xFF3060E0;
    F.StepLinks.Selection[0] = 96; // x 81
    F.StepLinks.Selection[1] = 192; // x 161
    Grid.SetPR(PRViewNotes);
    const auto D = Kit.Render(Grid);
    const uint32_t Tinted = TintedByPianoRollGrid(Back, 0xFF3060E0);
    float H, S, L, BackH, BackS, BackL;
    ColorToHSL(Tinted, H, S, L);
    ColorToHSL(Back, BackH, BackS, BackL);
    EXPECT_NEAR(L, BackL, 0.01) << "its own lightness";
    EXPECT_GT(S, 0.5f) << "the grid's saturation";
    EXPECT_TRUE((Tinted & 0xFF) > (Tinted >> 8 & 0xFF) && (Tinted >> 8 & 0xFF) > (Tinted >> 16 & 0xFF))
        << std::hex << Tinted << " the grid's hue";
    EXPECT_EQ(D->ReadPixel(60, 3), Tinted);
    EXPECT_EQ(D->ReadPixel(170, 3), Tinted);
    for (int32_t X : {82, 120, 159})
        EXPECT_EQ(D->ReadPixel(X, 3), Tinted + 0x280000) << X << " the selection, red raised by 0xA8 - 0x80";
    EXPECT_EQ(F.StepLinks.Calls, (std::vector<std::string>{"PianoRollGridColor", "PianoRollTimeSelection"}));
}

// In overview a right click opens the piano roll at the bar under the mouse, a left click where
// it was; both toggle it.
TEST_F(SSGrid, OverviewClickOpensThePianoRoll)
{
    F.Rack.StepView.InteractiveSteps = false;
    F.SongRig.Song.CurPatVisLength = 1536;
    SetFirstStepShown(Layout, F.Rack, 0, 320);
    Grid.SetPR(PRViewNotes);
    Kit.Click(Grid, {1 + 100, 10}, VK_RBUTTON); // tick 480: bar 1
    Kit.Click(Grid, {1 + 100, 10});
    EXPECT_EQ(Hooks.Calls, (std::vector<std::string>{"OpenTime 384", "OpenTime -1", "OpenTime -1"}));
    EXPECT_EQ(F.StepLinks.Calls, (std::vector<std::string>{"SwitchPianoRoll 81920", "SwitchPianoRoll 81920"}));
    EXPECT_EQ(SetSteps(), std::vector<int32_t>{});
    Kit.MouseMove(Grid, {1 + 100, 10});
    EXPECT_EQ(F.StepLinks.Hints.back(), u"^^Пусто^pos 480 384 0");
}

} // namespace
