#pragma once
// The rows the reviewed pictures show, set up alike headless and on the desktop.
#include "Units/base/AllTools_Color.h"
#include "engine/channels/tests/RackRowModel.h"

// A grid of 16 steps 20 wide and its bounds on a form at (Left, Top).
inline TRect StepRowBounds(int32_t Left, int32_t Top) { return {Left, Top, Left + 1 + 16 * 20 + 8, Top + 30}; }

// Steps off and on, the play step lit on a set step, odd beats, and the last four past a pattern
// 12 steps long.
inline void ShowStepRow(TRackRowModel& M, TSSGrid& Grid)
{
    for (int32_t S : {0, 4, 5, 8, 13})
        M.F.Steps.PRSetBit(Grid.ParentChannel(), S, 1);
    M.F.Patterns.Pattern(M.F.SongRig.Song.CurPatNum).PatLength = 12 * 24;
    M.Layout.PlayStep = 8;
    Grid.UpdateCurrentPos();
    Grid.SetParentColor(false);
    Grid.SetColor(0x00203040);
}

// The overview while playing: notes of two colour groups, one muted, and the play line at tick
// 240 with its trail.
inline void ShowOverviewRow(TRackRowModel& M, TSSGrid& Grid)
{
    const int32_t Pat = M.F.SongRig.Song.CurPatNum, Chan = Grid.ParentChannel().ChanIndex;
    M.F.AddNote(Pat, 0, Chan, 96, 60);
    M.F.AddNote(Pat, 192, Chan, 96, 64);
    M.F.AddNote(Pat, 288, Chan, 48, 67);
    TNoteRecChannel& Notes = M.F.CurNotes();
    Notes.Note(1).SpecialFlags = 1;
    Notes.Note(2).SpecialFlags = NF_Muted;
    M.F.Steps.ScanPatternNotes(Pat);
    M.F.Rack.StepView.InteractiveSteps = false;
    M.F.SongRig.Song.CurPatVisLength = 384;
    SetFirstStepShown(M.Layout, M.F.Rack, 0, 320);
    Grid.SetParentColor(false);
    Grid.SetColor(0x00404040);
    Grid.SetPR(PRViewNotes);
    M.F.SongRig.Song.PlayState = 1;
    InvalidatePlayPosLeds(M.Layout, M.F.Rack, 240);
}
