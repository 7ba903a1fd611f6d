// The current track's send controls: every other strip's send button, the send knobs on the
// strips it sends to, and the cables' points.
#include "engine/mixer/FXForm.h"

#include "Units/base/Rounding.h"
#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/CommonQuickControls_PaintBox.h"
#include "Units/controls/CommonQuickControls_VectorWheel.h"
#include "Units/gui/PaintLists.h"
#include "Units/gui/QuickDispMetrics.h"
#include "engine/channels/ValueControlMenu.h"
#include "engine/mixer/FXEventIDs.h"
#include "engine/mixer/FXSendBtn.h"
#include "engine/mixer/FXTrackNames.h"
#include "engine/mixer/MixerTrackBtn.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/PluginHosting.h"
#include "platform/win/Keyboard.h"

#include <cmath>

namespace {

const char16_t* const SendOnGlyph = u"\uF08E";
const char16_t* const SendOffGlyph = u"\uF090";
const char16_t* const SendRefusedGlyph = u"\uF08F";
constexpr TColor SendCapColor = TColor(0x004D4740);         // RGB(40,47,4D)
constexpr TColor SendRailColor = TColor(0x004F4A41);        // RGB(41,4A,4F)
constexpr TColor SendPointerColor = TColor(0x004AE4A8);     // RGB(A8,E4,4A)

// Floors instead of truncating, which matters for negative lengths: at a scaling of 1.5,
// RouteLength(5) is 7 and RouteLength(-3) is -5, not -4.
int32_t RouteLength(double X) { return int32_t(std::floor(X * (MainDispMetrics ? MainDispMetrics->PPIScaling : 1.0))); }

bool WideMode(int32_t ViewMode) { return ViewMode >= 2; }

} // namespace

// Sets one strip's send button for the current track: a raised tab around the knob when the send
// is active, a plain button filling the send row when it is not. FLayout must already hold the
// strip's place, and the button must exist.
void TFXForm::ShapeSendBtn(int32_t Track, bool Active, bool Allowed)
{
    TFXSendBtn& Btn = *FControls[size_t(Track)].SendBtn;
    const TMixerStripPlace& Place = FLayout.Strips[size_t(Track)];
    const bool Wide = WideMode(FMixer.Options.FXViewMode);
    const int32_t Row = FLayout.SendRowHeight, RowTop = FLayout.SendRowTop;
    int32_t Width, Height, Top, Margins;
    // An active tab starts above the row to leave space for its glyph. At scaling 1 with a row of
    // 20, the wide tab is 30 by 36 and starts 11 above the row, so it ends 5 below it; the narrow
    // one is 20 by 21.
    if (Active) {
        Width = Wide ? Row + 2 * RouteLength(5) : Row;
        Height = Wide ? Row + 2 * RouteLength(5) + RouteLength(6) : RouteLength(21);
        Top = Wide ? RowTop - RouteLength(6) - RouteLength(5) : RowTop - RouteLength(11);
        Margins = Wide ? 6 : 21;
    } else {
        Width = Wide ? Row + 2 * RouteLength(3) : Row;
        Height = Row;
        Top = RowTop;
        Margins = 24;
    }
    // Bounds include a gap on the left, so the centre is taken from the strip itself.
    // UpdateSendWheel uses the same formula, which keeps the knob in the middle of its tab.
    const int32_t Centre = Place.Bounds.Left + Place.LeftGap + FLayout.StripWidth / 2;
    Btn.SetBounds(Centre - Width / 2, Top, Width, Height);
    Btn.Margins().SetBounds(Margins, Margins, Margins, Margins);
    Btn.SetTextAlign(Active ? ttaTop : ttaCenter);
    Btn.SetSpacing(Active ? RouteLength(-3) : 0);
    Btn.SetChecked(Active);
    // The tab's lower part frames the knob, whose clicks are its own.
    Btn.SetHitArea(Active ? TRect{0, -RouteLength(2), Width, RowTop - Top} : TRect{});
    const std::u16string From = GetFXTrackName(FMixer.Hosting, CurrentFXTrack(), false);
    const std::u16string To = GetFXTrackName(FMixer.Hosting, Track, false);
    // The glyph and hint follow Allowed first, so an active send that is refused keeps the tab's
    // shape but shows the refused glyph.
    if (Allowed) {
        Btn.SetCaption(Active ? SendOnGlyph : SendOffGlyph);
        Btn.Hint = std::u16string(u"|^d^^Ctrl/Shift^") + (Active ? u"  Выкл." : u"  Вкл.") + u" связь из  " + From + u" на " + To;
    } else {
        Btn.SetCaption(SendRefusedGlyph);
        Btn.Hint = u"|Cannot send from " + From + u" на " + To;
    }
    // The current track's own strip shows no send button.
    Btn.SetVisible(Track != CurrentFXTrack());
}

// Makes the knob when a send becomes active, reuses it while it stays so, and deletes it when the
// send goes off. A null SendWheel therefore means there is no cable end on that strip, which is
// how CableInput reads it.
void TFXForm::UpdateSendWheel(int32_t Track, bool Active)
{
    TFXTrackControls& C = FControls[size_t(Track)];
    if (!Active) {
        TFXSendWheel* Gone = C.SendWheel;
        // The field is cleared before the delete, so code reached during destruction finds null
        // and not a dying knob.
        C.SendWheel = nullptr;
        delete Gone;
        return;
    }
    if (!C.SendWheel) {
        auto* Wheel = new TFXSendWheel(this);
        Wheel->StartAngle = Wheel->EndAngle = float(1.5 * M_PI);
        Wheel->CapStyle = VWC_SoftBump;
        Wheel->SetColorByIndex(3, SendCapColor);
        Wheel->SetColorByIndex(4, TColor(BrightenColor(uint32_t(SendCapColor), 12)));
        Wheel->SetRailColor(SendRailColor);
        Wheel->SetColorByIndex(2, SendPointerColor);
        Wheel->SetMinMax(0, 0);
        Wheel->SetMinMax(1, FXMaxLevel);
        Wheel->SetDefaultValue(FXUnityLevel);
        Wheel->SetMoveSpeed(1024);
        Wheel->SetSlowMotionDiv(4);
        // The handler captures no track. SendWheelChange reads the knob's Tag at the time of the
        // change, so one knob can serve whichever track is current.
        Wheel->OnChange = [this](TObject& Sender) { SendWheelChange(static_cast<TVectorWheel&>(Sender)); };
        UseValueControlMenu(*Wheel);
        C.SendWheel = Wheel;
        ++ControlsCreated;
    }
    TFXSendWheel& Wheel = *C.SendWheel;
    // Knob and button are placed in the same coordinates, so the knob must follow the button when
    // its strip moves to another panel.
    if (C.SendBtn && Wheel.Parent() != C.SendBtn->Parent())
        Wheel.SetParent(C.SendBtn->Parent());
    const int32_t Cur = CurrentFXTrack();
    // Must be renewed on each update: the ID holds the current track, and a stale one would send
    // knob changes to the previous track.
    Wheel.Tag = FXEventID(Cur, 0, FXItemSend + Track);
    Wheel.Hint = u"|^b^aНа " + GetFXTrackName(FMixer.Hosting, Track, false);
    const TMixerStripPlace& Place = FLayout.Strips[size_t(Track)];
    const int32_t Row = FLayout.SendRowHeight;
    const int32_t Centre = Place.Bounds.Left + Place.LeftGap + FLayout.StripWidth / 2;
    Wheel.SetBounds(Centre - Row / 2, FLayout.SendRowTop, Row, Row);
    // The hit area is relative to the knob but spans the whole strip. With a strip 60 wide and a
    // row of 20, the knob sits 20 in, so the area runs from -20 to 40.
    const int32_t StripLeft = Place.Bounds.Left + Place.LeftGap - Wheel.Left();
    Wheel.SetHitArea({StripLeft, 0, StripLeft + FLayout.StripWidth, Row + RouteLength(4)});
    Wheel.SetValue(FMixer.Track(Cur).RouteSends[size_t(Track)].Vol_I);
    // After a change of current track the knob stands for another track's send, so it should jump
    // to the new level and not glide from the old one.
    if (FChangingCurrent)
        Wheel.CancelSmoothing();
    Wheel.SetVisible(true);
}

// Brings the whole send row in line with the current track. Buttons and knobs are placed first and
// the cables computed last, because CableInput reads the knobs' final positions.
void TFXForm::UpdateRouteControls()
{
    const int32_t Cur = CurrentFXTrack();
    UpdateFXTrackPanel(Cur, 26);
    UpdateSharedPanel(Cur);
    // Leaves before painting is paused, since each DisableAlignAndPaint below needs its matching
    // EnableAlignAndPaint.
    if (!FControls[size_t(Cur)].BackBtn)
        return;
    for (TTracksPanel& P : FTracksPanel) {
        P.Points.clear();
        DisableAlignAndPaint(*P.Panel);
    }
    InvalidateCables();
    const TFXTrack& T = FMixer.Track(Cur);
    for (int32_t H = 0; H <= LastInsertFXTrack; ++H) {
        if (!FControls[size_t(H)].SendBtn)
            continue;
        const bool Active = T.RouteSends[size_t(H)].Active;
        const bool Allowed = FMixer.CanRouteFXTrack(Cur, H);
        FControls[size_t(H)].SendBtn->SetEnabled(Allowed);
        ShapeSendBtn(H, Active, Allowed);
        // A track gets no knob for a send to itself, even if that send is marked active.
        UpdateSendWheel(H, Active && H != Cur);
    }
    for (TTracksPanel& P : FTracksPanel)
        EnableAlignAndPaint(*P.Panel);
    // Send knobs made now take touch as the strips do.
    if (FMultiTouchBtn->Down())
        RegisterTracksPanelsTouch();
    // The points were cleared above, so returning here leaves the panels with no cables instead of
    // the previous track's.
    if (!FMixer.Options.ShowCables || Cur == CurrentFXTrackView)
        return;
    const TPanelCables Cables = ComputeCables(CableInput());
    for (int32_t Side = 0; Side < MixerDockPanels; ++Side)
        FTracksPanel[size_t(Side)].Points = Cables[size_t(Side)];
}

// Gathers the geometry for ComputeCables from the layout and the live controls. A strip without a
// knob keeps the default HasKnob and KnobX.
TCableInput TFXForm::CableInput() const
{
    TCableInput In;
    In.Scale = MainDispMetrics ? MainDispMetrics->PPIScaling : 1.0;
    In.StripWidth = FLayout.StripWidth;
    In.SendRowTop = FLayout.SendRowTop;
    In.SendRowHeight = FLayout.SendRowHeight;
    In.LineWidth = CableLineWidth(In.Scale, WideMode(FMixer.Options.FXViewMode));
    // One top, taken from panel 1, serves all the panels, while heights are read for each.
    In.BoxTop = FTracksPanel[1].CablesPanel->Top();
    for (int32_t Side = 0; Side < MixerDockPanels; ++Side)
        In.BoxHeight[size_t(Side)] = FTracksPanel[size_t(Side)].CablesPanel->Height();
    In.Current = CurrentFXTrack();
    for (int32_t T = 0; T < FXTrackCount; ++T) {
        const TMixerStripPlace& Place = FLayout.Strips[size_t(T)];
        TCableStrip& S = In.Strips[size_t(T)];
        S.Panel = Place.Panel;
        // The scroll position is added to both knob and current-strip centres, so cable points do
        // not depend on how far the panel is scrolled. A knob at left 100, 20 wide, in a panel
        // scrolled by 50 gives 160.
        const int32_t Scroll = FTracksPanel[size_t(Place.Panel)].Panel->HPos();
        if (const TFXSendWheel* Wheel = FControls[size_t(T)].SendWheel) {
            S.HasKnob = true;
            S.KnobX = float(Wheel->Left()) + float(Wheel->Width()) / 2 + float(Scroll);
        }
        if (T == In.Current)
            In.CurrentX = float(Place.Bounds.Left + Place.LeftGap) + float(FLayout.StripWidth) / 2 + float(Scroll);
    }
    return In;
}

void TFXForm::SendBtnClick(int32_t Track)
{
    const TFXSendBtn* Btn = FControls[size_t(Track)].SendBtn;
    if (!Btn)
        return;
    // GetKeyState returns a negative value while the key is held down.
    FMixer.SendButtonClick(Track, GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0, Btn->Checked());
}

// Passes the level on under the event ID kept in Tag. The cables are only repainted: their points
// come from positions, which a level change does not move.
void TFXForm::SendWheelChange(TVectorWheel& Wheel)
{
    FLinks.FrontVolWheelChange(int32_t(Wheel.Tag), Wheel.Value());
    InvalidateCables();
}
