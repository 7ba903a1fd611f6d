/*
 * Draws a channel row's steps as buttons that a press and drag set or clear, or its notes as a
 * small picture with a play line. MouseDown picks the value a drag writes, MouseMove writes it and
 * MouseUp ends the drag; in the picture modes a press goes to the piano roll instead. SetPR
 * changes the mode and keeps the grid's entry in the shared PRGridList, through which
 * InvalidatePlayPosLeds moves the play lines. SetFirstStepShown sets the tick-to-pixel mapping
 * that pictures, hints and lines read. LocatorPos is a step number in step mode and an x
 * coordinate otherwise.
 */
#include "engine/channels/SSGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Units/base/AllTools_Color.h"
#include "Units/base/AllTools_Text.h"
#include "Units/base/Rounding.h"
#include "Units/gui/ProceduralSkinImages.h"
#include "Units/gui/QuickControlCanvas.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/ChannelSteps.h"
#include "engine/channels/NoteColors.h"
#include "engine/channels/Patterns.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SongState.h"
#include "engine/channels/UndoHistory.h"
#include "platform/vcl/SystemColors.h"

namespace {

// Each value starts a pair, and PaintSteps adds 1 in odd beats: a lit step in the second beat uses
// image 5, the last of six.
constexpr int32_t StepImageOff = 0, StepImageOn = 2, StepImageLit = 4;
constexpr int32_t PastLengthOpacity = 160;
constexpr uint32_t StepEditUndoFlags = 2;
constexpr uint32_t TrailBaseColor = 0x80808080;
// Lightening adds a colour less this centre per byte.
constexpr uint32_t LightenCenter = 0x80808080, OddBarColor = 0xFF797979, TimeSelectionColor = 0xFFA88080;

} // namespace

// The channel the piano roll shows takes the hue and saturation of its grid, keeping its own
// lightness.
uint32_t TintedByPianoRollGrid(uint32_t Back, uint32_t Grid)
{
    float H, S, L, GridH, GridS, GridL;
    ColorToHSL(Back, H, S, L);
    ColorToHSL(Grid, GridH, GridS, GridL);
    // Only the lightness of Back survives; the OR forces the alpha byte to full.
    return HSLToColor(GridH, GridS, L) | 0xFF000000;
}

// Layout

int32_t TSSGridLayout::XToTick(int32_t X) const
{
    // Anything left of the origin counts as tick 0. With the default 20/24 pixels per tick and
    // origin 1, X = 21 gives tick 24.
    return int32_t(Round(std::max(0, X - PRTickOriginX) / PRPixelsPerTick));
}

// Tick 0 gives -1 too, so a position at the very start draws no line. Scrolled steps make the
// origin negative, and ticks left of the view then come out below 0 as well.
int32_t TSSGridLayout::TickToX(int32_t Tick) const
{
    return Tick > 0 ? int32_t(Round(Tick * PRPixelsPerTick)) + PRTickOriginX : -1;
}

// The grid

TSSGrid::TSSGrid(TComponent* AOwner, TPublicChannel& Channel, TSSGridRack& Rack)
    : TQuickGraphicControl(AOwner), FChannel(Channel), FRack(Rack)
{
    SetTransparent(false);
    // A held finger paints steps; it must not turn into a right click.
    Touch.TabletOptions &= ~toPressAndHold;
    Tag = Channel.ChanIndex;
}

TSSGrid::~TSSGrid()
{
    // The list holds bare pointers, so a grid must leave it before it dies or
    // InvalidatePlayPosLeds would follow a dangling one. The erase does nothing for a grid that is
    // not listed.
    auto& List = FRack.Layout.PRGridList;
    List.erase(std::remove(List.begin(), List.end(), this), List.end());
}

// The mode is stored with the channel, not in the control.
int32_t TSSGrid::Mode() const { return FChannel.SSGrid.PRView; }

bool TSSGrid::Playing() const { return FChannel.Rack.Song.PlayState != 0; }

int32_t TSSGrid::StepAt(int32_t X) const
{
    // A drag can leave the control, so a negative X is held at step 0; the upper end is left open
    // and MouseMove clips it. With first step 4 and width 20, X = 45 gives step 6.
    return std::max(0, FChannel.Rack.StepView.FirstStepShown + X / std::max(FRack.Layout.StepWidth, 1));
}

void TSSGrid::ClickStep(int32_t X)
{
    // Runs the real mouse handlers, so undo and the mode rules apply as for a user's click. With
    // BothMouseButtons on, this left click sets the step and does not toggle it.
    SetQuickCapture(*this);
    MouseDown(TMouseButton::mbLeft, ssLeft, X, 0);
    MouseUp(TMouseButton::mbLeft, ssLeft, X, 0);
    ReleaseQuickCapture(*this);
}

// Display

void TSSGrid::SetPR(int32_t Value)
{
    TStepGrid& G = FChannel.SSGrid;
    auto& List = FRack.Layout.PRGridList;
    if (Value == G.PRView) {
        PRUpdated = true;
        Invalidate();
    } else {
        // Stored before UpdatePRBitmap, which reads it through Mode().
        G.PRView = Value;
        UpdatePRBitmap();
        Invalidate();
        // Removed first in either case, so going from one listed mode to the other does not enter
        // the grid twice.
        List.erase(std::remove(List.begin(), List.end(), this), List.end());
        if (Value == PRViewNotes || Value == PRViewIncompatible)
            List.push_back(this);
        LocatorPos = -1;
        LocatorCol = 0;
    }
    const TSongState& Song = FChannel.Rack.Song;
    // Step mode starts unlit until UpdateCurrentPos finds a step; the other modes take the
    // remembered play position, except while the song plays in song mode.
    if (G.PRView == PRViewSteps || G.PRView == PRViewEmpty || (Song.PlayState != 0 && Song.SongMode))
        LocatorPos = -1;
    else
        LocatorPos = FRack.Layout.TickToX(FChannel.Rack.StepView.PRPlayPosTick);
}

void TSSGrid::UpdatePRBitmap()
{
    // Draws nothing itself. Clearing LocatorCol makes the next InvalidatePlayPosLeds during
    // playback see a changed state and repaint the line in its playing form.
    if (Visible() && Mode() != PRViewSteps) {
        PRUpdated = true;
        LocatorCol = 0;
        SetCursor(crHandPoint);
    } else
        SetCursor(crDefault);
}

void TSSGrid::UpdatePRSize()
{
    if (Mode() != PRViewSteps)
        UpdatePRBitmap();
}

void TSSGrid::InvalidateStep(int32_t Pos) { InvalidateSteps(Pos, 1); }

void TSSGrid::InvalidateSteps(int32_t Pos, int32_t Count)
{
    const TSSGridLayout& L = FRack.Layout;
    // Step 6 with first step 4, width 20 and margin 1 starts at x = 41, so two steps from there
    // cover 41 to 81.
    const int32_t X = (Pos - FChannel.Rack.StepView.FirstStepShown) * L.StepWidth + L.Margin;
    InvalidateRect({X, 0, X + Count * L.StepWidth, Height()});
}

void TSSGrid::UpdateCurrentPos()
{
    if (Mode() != PRViewSteps || !Visible())
        return;
    const int32_t Old = LocatorPos;
    const int32_t Step = FRack.Layout.PlayStep;
    // An unset step or a disabled channel gives -1, the same as no step being played.
    LocatorPos = Step >= 0 && FChannel.SSGrid.PRGetBit(Step) > 0 && FChannel.ChanEnabled ? Step : -1;
    // A light that stays where it is needs no paint; one that moves on to the next step
    // repaints both steps as one rectangle.
    if (LocatorPos == Old)
        return;
    if (Old >= 0 && LocatorPos >= 0 && std::abs(LocatorPos - Old) == 1) {
        InvalidateSteps(std::min(Old, LocatorPos), 2);
        return;
    }
    // A jump, such as from step 15 back to 0 at a loop, repaints two separate steps and leaves
    // those between alone.
    for (int32_t Pos : {Old, LocatorPos})
        if (Pos >= 0)
            InvalidateStep(Pos);
}

void TSSGrid::InvalidateLine(int32_t X)
{
    // Covers all that PaintPlayLine draws around X: the trail on the left, the line, and the faint
    // column at X + 1 shown when stopped.
    InvalidateRect({X - FRack.Layout.TrailWidth, 0, X + 2, Height()});
}

// Mouse

void TSSGrid::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    TQuickGraphicControl::MouseDown(Button, Shift, X, Y);
    TSSGridLayout& L = FRack.Layout;
    TRackRowHooks& Hooks = FRack.Hooks;
    const bool LeftOrRight = Button == TMouseButton::mbLeft || Button == TMouseButton::mbRight;
    if (Mode() != PRViewSteps) {
        if (!LeftOrRight)
            return;
        if (L.AutoSelectLinked)
            Hooks.SelectOnly(FChannel);
        // The division rounds down to the bar's start: tick 500 with 384 ticks to a bar gives 384.
        // The time has to be set before SwitchPR and is put back to -1 right after it, so it holds
        // for this one opening.
        if (Button == TMouseButton::mbRight) {
            const int32_t Bar = std::max(FChannel.Rack.Song.PatTicksPerBar, 1);
            Hooks.SetPianoRollOpenTime(L.XToTick(X) / Bar * Bar);
        }
        FRack.Steps.SwitchPR(FChannel);
        Hooks.SetPianoRollOpenTime(-1);
        ReleaseQuickCapture(*this);
        return;
    }
    if (LeftOrRight)
        Hooks.StopScrolling();
    // Panning is offered every button and comes before selection, undo and painting, so a press it
    // takes changes no steps.
    if (Hooks.ForwardPanning(*this, Button, Shift, X, Y) || !LeftOrRight)
        return;
    if (L.AutoSelectLinked)
        Hooks.SelectOnly(FChannel);
    if (Button == TMouseButton::mbRight)
        SetQuickCapture(*this);
    // Saved once per press and before MouseMove writes the first step, so undo has the state from
    // before the whole drag.
    if (TUndoHistory* Undo = FChannel.Rack.Song.Undo)
        Undo->SaveProjectUndo(u"step seq edit", StepEditUndoFlags);
    const int32_t Pos = StepAt(X);
    // Without this the first MouseMove would fill from where the previous drag ended.
    LastStepPos = Pos;
    // The first step decides for the whole drag: pressing a set step clears every step passed
    // over. Touch and pen work this way even with BothMouseButtons on, as they have no second
    // button to clear with.
    if (!L.BothMouseButtons || (Shift & (ssTouch | ssPen)))
        UpOrDown = FChannel.SSGrid.PRGetBit(Pos) ? 0 : 1;
    else
        UpOrDown = Button == TMouseButton::mbLeft ? 1 : 0;
    // Writes the pressed step itself; a press without movement relies on this call.
    MouseMove(Shift, X, Y);
}

void TSSGrid::MouseMove(TShiftState Shift, int32_t X, int32_t Y)
{
    TQuickGraphicControl::MouseMove(Shift, X, Y);
    if (Mode() != PRViewSteps) {
        const TPublicChannel& C = FChannel;
        std::u16string Text = C.PatEventsCount > 0 ? u"^^" + IntToStrPadded(C.PatEventsCount, 0, u' ') + u" note" +
                                                         (C.PatEventsCount > 1 ? u"s" : u"")
                                                   : u"^^Пусто";
        const TSongState& Song = C.Rack.Song;
        FRack.Links.ShowHintMsg(Text + u"^" +
                                FRack.Links.FormatSongPosBST(FRack.Layout.XToTick(X), Song.PatTicksPerBar, false));
        return;
    }
    const int32_t Pos = StepAt(X);
    FRack.Links.ShowHintMsg(FRack.Steps.StepPosText(Pos));
    if (UpOrDown < 0)
        return;
    const TStepView& View = FChannel.Rack.StepView;
    // A fast drag skips steps between two mouse events, so the whole range is filled: from 3 to 7
    // writes 3, 4, 5, 6 and 7. Clipping to the shown steps leaves the range empty while the
    // pointer stays outside on one side.
    const int32_t First = std::max(std::min(LastStepPos, Pos), View.FirstStepShown);
    const int32_t Last = std::min(std::max(LastStepPos, Pos), View.FirstStepShown + View.nStepsShown - 1);
    for (int32_t S = First; S <= Last; ++S)
        if (FChannel.SSGrid.PRGetBit(S) != UpOrDown) {
            FRack.Steps.PRSetBit(FChannel, S, uint8_t(UpOrDown));
            InvalidateStep(S);
        }
    LastStepPos = Pos;
}

void TSSGrid::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    TQuickGraphicControl::MouseUp(Button, Shift, X, Y);
    // A plain hover also calls MouseMove, which would go on writing steps if this stayed at 0 or
    // 1.
    UpOrDown = -1;
    ReleaseQuickCapture(*this);
}

// Painting

void TSSGrid::Paint()
{
    TDIB* DIB = QuickCanvas().FDIB;
    if (!DIB)
        return;
    if (Mode() == PRViewSteps)
        PaintSteps(*DIB);
    else
        PaintOverview(*DIB);
}

void TSSGrid::PaintSteps(TDIB& DIB)
{
    const TSSGridLayout& L = FRack.Layout;
    const TChannelRack& Rack = FChannel.Rack;
    const TSongState& Song = Rack.Song;
    const TStepView& View = Rack.StepView;
    const uint32_t Back = OpaqueFromTColor(ColorToRGB(Color()));
    const int32_t H = Height();
    // A pattern of 384 ticks at 24 ticks per step has 16 steps.
    const int32_t PatSteps = Song.PatternTable[size_t(Song.CurPatNum)].PatLength / std::max(Song.TicksPerStep, 1);
    const int32_t StepsPerBeat = std::max(Song.StepsPerBeat, 1);
    DIB.FillRect({0, 0, L.Margin, H}, Back, 256);
    // Only the steps the paint reaches: a moving light repaints two of them.
    const TRect& Clip = DIB.ClipR();
    const int32_t StepWidth = std::max(L.StepWidth, 1);
    const int32_t End = View.FirstStepShown + View.nStepsShown;
    // First counts from the first shown step, while Last is an absolute step number and exclusive.
    // A clip of 41 to 81 with width 20, margin 1 and first step 4 gives First = 2 and Last = 8, so
    // steps 6 and 7 are painted.
    const int32_t First = std::max(0, (Clip.Left - L.Margin) / StepWidth);
    const int32_t Last = std::min(End, View.FirstStepShown + (Clip.Right - L.Margin + StepWidth - 1) / StepWidth);
    int32_t X = L.Margin + First * L.StepWidth;
    for (int32_t Pos = View.FirstStepShown + First; Pos < Last; ++Pos, X += L.StepWidth) {
        int32_t Image = FChannel.SSGrid.PRGetBit(Pos) ? (Pos == LocatorPos ? StepImageLit : StepImageOn) : StepImageOff;
        if ((Pos / StepsPerBeat) & 1)
            ++Image;
        // A strip under six pixels wide would give cells of zero width.
        if (StepButtonStrip && StepButtonStrip->Width() >= 6) {
            const int32_t W = StepButtonStrip->Width() / 6;
            StepButtonStrip->DrawPart(DIB, X, 0, {Image * W, 0, Image * W + W, StepButtonStrip->Height()});
        }
        // Blended over the button, so steps past the pattern's end stay visible but dimmed.
        if (Pos >= PatSteps)
            DIB.FillRect({X, 0, X + L.StepWidth, H}, Back, PastLengthOpacity);
    }
    const int32_t StepsEnd = L.Margin + View.nStepsShown * L.StepWidth;
    DIB.FillRect({StepsEnd, 0, Width(), H}, Back, 256);
}

void TSSGrid::PaintOverview(TDIB& DIB)
{
    const uint32_t Rack = OpaqueFromTColor(ColorToRGB(Color()));
    uint32_t Back = BrightenColor(Rack, -32);
    const bool InPianoRoll = FRack.Steps.IsPROpen(FChannel);
    if (InPianoRoll)
        Back = TintedByPianoRollGrid(Back, FRack.Links.PianoRollGridColor());
    // A channel with no notes gets a background mixed with the rack's own colour, so that it
    // stands out less.
    if (FChannel.PatEventsCount <= 0)
        Back = MixColors(Rack, Back, 208);
    const TRect R{0, 0, Width(), Height()};
    DIB.FillRect(R, Back, 256);
    DIB.DrawRect(R, BrightenColor(Back, -13), 256, 1);
    PaintOverviewNotes(DIB);
    if (InPianoRoll)
        PaintTimeSelection(DIB);
    PRUpdated = false;
    // Drawn last so that the line lies over the notes and the selection.
    PaintPlayLine(DIB);
}

void TSSGrid::PaintOverviewNotes(TDIB& DIB)
{
    const TSongState& Song = FChannel.Rack.Song;
    const TPatInfo& Pat = Song.PatternTable[size_t(Song.CurPatNum)];
    if (Song.CurPatVisLength < 1 || !Pat.NoteRecChan)
        return;
    const TSSGridLayout& L = FRack.Layout;
    const float H = float(Height());
    const int32_t Lo = FChannel.PatMinNote, Hi = FChannel.PatMaxNote;
    // The used note range centred; rows no taller than a fifth of the picture.
    const float m = std::min(0.18f * H, H / float(std::max(Hi - Lo + 1, 1)));
    // Half a note's height, at least 0.65 pixels, so notes stay visible when a wide range makes
    // the rows very thin.
    const float D = std::max(m, 1.3f) * 0.5f;
    const float PPT = float(L.PRPixelsPerTick);
    const float StepPixels = float(Song.TicksPerStep) * PPT;
    const TNoteRecChannel& Notes = *Pat.NoteRecChan;
    for (int32_t I = 0; I < Notes.Count(); ++I) {
        const TNoteEvent& E = Notes.Note(I);
        // The pattern keeps the notes of all its channels in one list.
        if (E.ChanID() != FChannel.ChanIndex)
            continue;
        // Equals H / 2 + (middle note - NoteNum) * m, so higher notes lie higher. With H = 30 and
        // notes 60 to 64, m is 5.4: note 64 is centred at 4.2 and note 60 at 25.8.
        const float y = H + float(Lo + Hi) * 0.5f * m - 0.5f * H - float(E.NoteNum) * m;
        const float x0 = float(L.PRTickOriginX) + float(E.Time) * PPT;
        const uint32_t Color = NoteGroupColors[E.Color() & 15];
        const int32_t Alpha = NoteOpacity[E.IsMuted() ? 1 : 0];
        if (E.Length > 0) {
            // A quarter pixel comes off each end to keep adjoining notes apart; the 0.75 minimum
            // leaves very short ones 0.25 pixels.
            DIB.FillRect_A({x0 + 0.25f, y - D, x0 + std::max(float(E.Length) * PPT, 0.75f) - 0.25f, y + D}, Color,
                           Alpha, 0);
        } else if (StepPixels >= 4) {
            // A note without length becomes a rounded mark half of w wide: with steps of 20 pixels
            // w is 12 and the mark 6.
            const float w = std::min(StepPixels, 0.6f * float(L.StepWidth));
            const float x = x0 + w / 4 - 0.5f;
            DIB.FillRoundedRect_A({int32_t(Round(x)), int32_t(Round(y - D)), int32_t(Round(x + w / 2)),
                                   int32_t(Round(y + D))},
                                  int32_t(Round(D)), Color, Alpha, true, true, true, true);
        } else {
            DIB.FillRect_A({x0, y - D, x0 + std::max(StepPixels / 3, 0.75f), y + D}, Color, Alpha, 0);
        }
    }
    // Every second bar lightened, where a bar is wide enough to tell.
    const float BarPixels = float(Song.PatTicksPerBar) * PPT;
    // Also keeps the loop below moving forward, as a bar of zero pixels would not end it.
    if (BarPixels < 8)
        return;
    for (int32_t Bar = 1; float(L.PRTickOriginX) + Bar * BarPixels < float(Width()); Bar += 2) {
        const int32_t X0 = int32_t(Round(L.PRTickOriginX + Bar * BarPixels));
        DIB.Lighten_RGBAdd({X0, 0, int32_t(Round(L.PRTickOriginX + (Bar + 1) * BarPixels)), Height()}, OddBarColor,
                           LightenCenter);
    }
}

void TSSGrid::PaintTimeSelection(TDIB& DIB)
{
    int32_t From = 0, To = 0;
    if (!FRack.Links.PianoRollTimeSelection(From, To))
        return;
    const TSSGridLayout& L = FRack.Layout;
    // TickToX does not serve here: it gives -1 for tick 0, where a selection may well begin.
    const auto X = [&L](int32_t Tick) { return int32_t(Round(L.PRTickOriginX + Tick * L.PRPixelsPerTick)); };
    DIB.Lighten_RGBAdd({X(From), 0, X(To), Height()}, TimeSelectionColor, LightenCenter);
}

void TSSGrid::PaintPlayLine(TDIB& DIB)
{
    if (LocatorPos < 0)
        return;
    // A position past the right edge is held in the last column.
    const int32_t x = std::min(LocatorPos, Width() - 1), H = Height();
    if (LocatorCol) {
        const uint32_t PlayLineColor = FRack.Layout.PlayColors[FChannel.Rack.Song.SongMode ? 1 : 0];
        const int32_t g = FRack.Layout.TrailWidth;
        for (int32_t i = 1; i <= g; ++i) {
            // The square makes the trail fade quickly at first: with g = 16, Alpha is 196 beside
            // the line and 3 at the far end.
            const double e = double(g + 2 - i) / (g + 1);
            const int32_t Alpha = int32_t(Round(196 * e * e));
            DIB.FillRect({x - i, 0, x - i + 1, H}, MixColors(PlayLineColor, TrailBaseColor, Alpha), 256);
        }
        DIB.FillRect({x, 0, x + 1, H}, PlayLineColor, 256);
    } else {
        DIB.FillRect({x - 1, 0, x, H}, 0xFFFFFFFF, 16);
        DIB.FillRect({x + 1, 0, x + 2, H}, 0xFFFFFFFF, 16);
        DIB.FillRect({x, 0, x + 1, H}, 0xFFFFFFFF, 64);
    }
}

// What all grids share

void InvalidatePlayPosLeds(TSSGridLayout& Layout, TChannelRack& Channels, int32_t Tick)
{
    TStepView& View = Channels.StepView;
    // Any other value is remembered, -1 included, so that a later -2 can place the line again
    // under a new mapping.
    if (Tick != -2)
        View.PRPlayPosTick = Tick;
    const int32_t x = Layout.TickToX(View.PRPlayPosTick);
    const int32_t Playing = Channels.Song.PlayState != 0 ? 1 : 0;
    for (TSSGrid* G : Layout.PRGridList) {
        // A hidden grid keeps its old position and catches up on the first call after it is shown.
        if (!G->Visible() || (x == G->LocatorPos && Playing == G->LocatorCol))
            continue;
        G->LocatorCol = Playing;
        if (x != G->LocatorPos) {
            // The old line's strip has to be marked before LocatorPos is overwritten, or the old
            // line would stay on screen.
            if (G->LocatorPos >= -1)
                G->InvalidateLine(G->LocatorPos);
            G->LocatorPos = x;
        }
        G->InvalidateLine(G->LocatorPos);
    }
}

void SetFirstStepShown(TSSGridLayout& Layout, TChannelRack& Channels, int32_t Step, int32_t ContentWidth)
{
    TStepView& View = Channels.StepView;
    const TSongState& Song = Channels.Song;
    View.FirstStepShown = Step;
    if (View.InteractiveSteps) {
        // Ticks line up with the step buttons: with Step = 4, width 20 and margin 1 the origin is
        // -79, which puts tick 96, the start of step 4, at x = 1.
        Layout.PRPixelsPerTick = double(Layout.StepWidth) / std::max(Song.TicksPerStep, 1);
        Layout.PRTickOriginX = Layout.Margin - Step * Layout.StepWidth;
    } else {
        // The whole visible pattern is fitted to the width, so Step does not shift it: 320 pixels
        // for 384 ticks give 20/24 per tick.
        Layout.PRPixelsPerTick = double(ContentWidth) / std::max(Song.CurPatVisLength, 1);
        Layout.PRTickOriginX = Layout.Margin;
    }
    // Comes after the mapping is set, since TickToX reads it; the same tick may now lie at another
    // x.
    InvalidatePlayPosLeds(Layout, Channels, -2);
}
