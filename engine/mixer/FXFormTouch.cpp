// The track panels' gestures and the window's wheel: a pan scrolls the strips, a two-finger tap
// collapses or restores the side panels (fingers far apart) or toggles the strip's selection;
// the wheel over the slot list moves the slot's plugin, and with Shift elsewhere the track under
// the mouse, the pointer following what moved.
#include "engine/mixer/FXForm.h"

#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/gui/QuickDispMetrics.h"
#include "engine/mixer/MixerTrackBtn.h"
#include "engine/mixer/MixerTracks.h"
#include "platform/win/Monitors.h"

namespace {

int32_t TouchScaled(int32_t X) { return int32_t(X * (MainDispMetrics ? MainDispMetrics->PPIScaling : 1.0)); }

} // namespace

void TFXForm::WireTracksPanel(int32_t Side)
{
    TCustomVectorPanel& P = *FTracksPanel[size_t(Side)].Panel;
    P.OnGesture = [this, Side](TObject&, const TGestureEventInfo& Info, bool& Handled) {
        TracksPanelGesture(Side, Info);
        Handled = true;
    };
    // Without Shift, or away from a strip, Handled becomes false and the wheel is left for others
    // to use.
    P.OnMouseWheel = [this](TObject&, TShiftState Shift, int32_t Delta, TPoint At, bool& Handled) {
        Handled = (Shift & ssShift) && TracksPanelShiftWheel(Delta, At);
    };
}

void TFXForm::TracksPanelGesture(int32_t Side, const TGestureEventInfo& Info)
{
    TCustomVectorPanel& P = *FTracksPanel[size_t(Side)].Panel;
    if (Info.GestureID == igiPan) {
        if (Info.Flags & gfBegin) {
            // The pan is anchored at its start: from position 200 and X 500, a finger at 460
            // scrolls to 240. Later events use this pair, so it must be set on the begin event.
            GScrollX = P.HPos();
            FGestureStartX = Info.Location.X;
        } else {
            P.SetHPos(GScrollX - (Info.Location.X - FGestureStartX));
        }
        return;
    }
    if (Info.GestureID != igiTwoFingerTap)
        return;
    // The limit grows with the display scaling: 150 pixels at 1.0, 225 at 1.5.
    if (Info.Distance >= TouchScaled(150)) {
        ToggleSidePanels();
        return;
    }
    // GetFXTrackAt works in screen coordinates, while the gesture's location is relative to the
    // panel.
    const int32_t Track = GetFXTrackAt(P.ClientToScreen(Info.Location));
    if (Track >= 0)
        SelectFXTrack(Track, !FMixer.Track(Track).Selected);
}

bool TFXForm::TracksPanelShiftWheel(int32_t Delta, TPoint Screen)
{
    const int32_t Track = GetFXTrackAt(Screen);
    if (Track < 0)
        return false;
    // MoveFXTracks receives a direction but no track, so the track under the mouse is made current
    // first. CurrentFXTrack then finds the strip again after the move.
    SetCurrentFXTrack(Track, 0);
    // The pointer's place inside the button is kept: 12 pixels from its left edge before the move
    // is 12 pixels from the edge of the moved button after it.
    const TPoint Before = FControls[size_t(Track)].BackBtn->ScreenToClient(Screen);
    FMixer.MoveFXTracks(Delta > 0 ? -1 : 1);
    if (TMixerTrackBtn* Moved = FControls[size_t(CurrentFXTrack())].BackBtn) {
        const TPoint After = Moved->ClientToScreen(Before);
        SetCursorPos(After.X, After.Y);
    }
    return true;
}

bool TFXForm::FormMouseWheel(TShiftState Shift, int32_t Delta, TPoint Screen)
{
    if (Shift & ssDouble)
        return false;
    const int32_t Row = SharedSlotRowAt(Screen);
    if (Row >= 0) {
        const int32_t Moved = FLinks.MoveSlotPlugin(CurrentFXTrack(), Row, Row + (Delta > 0 ? -1 : 1));
        // Wheel up asks for the row above. Going from row 3 to 2 with a row height of 20 lifts the
        // pointer by 20 pixels; a plugin that stayed put leaves it alone.
        const int32_t Rows = Moved - Row;
        if (Rows != 0)
            SetCursorPos(Screen.X, Screen.Y + Rows * FMixer.Options.SlotRowHeight);
        return true;
    }
    if (!(Shift & ssShift))
        return false;
    // The result is dropped on purpose of the return below: with Shift held the wheel counts as
    // used even when no track is under the mouse.
    TracksPanelShiftWheel(Delta, Screen);
    return true;
}

bool TFXForm::DoMouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint MousePos)
{
    // The inherited handling goes first, and the form's own runs only when that returns false, so
    // one wheel step isn't used twice.
    return TChildVectorForm::DoMouseWheel(Shift, WheelDelta, MousePos) || FormMouseWheel(Shift, WheelDelta, MousePos);
}
