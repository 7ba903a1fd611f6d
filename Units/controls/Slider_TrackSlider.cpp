/*
 * Shows a value as the place of a knob on a rail and changes it by drags, clicks on the rail and
 * keys. UpdateLayout derives MoveRange, the pixels the knob can travel, from the slider's size,
 * the side gap and the knob; UpdateKnobPos turns the value into a position, and DragTo turns a
 * position back into a value. Input ends in UpdateValue, which clamps the value, moves the knob
 * and reports the change. Rail repeats and delayed updates share the one continuous-move timer, so
 * starting either replaces the other.
 */
#include "Units/controls/Slider_TrackSlider.h"

#include <algorithm>

#include "Units/base/AllTools_Arith.h"
#include "Units/base/AllTools_Color.h"
#include "Units/controls/CommonQuickControls_Selector.h"
#include "Units/controls/Slider_ContinuousMove.h"
#include "Units/gui/ClassicFramesGDI.h"
#include "Units/gui/QuickControlCanvas.h"
#include "platform/vcl/Screen.h"
#include "platform/win/MouseInput.h"

namespace {

int32_t Clamp32(int64_t V) { return int32_t(Clamp64(V, INT32_MIN, INT32_MAX)); }
} // namespace

// The knob.

TSliderKnob::TSliderKnob(TTrackSlider& Slider) : TQuickGraphicControl(&Slider), HitPos(NoSelectorValue), FSlider(Slider)
{
    SetNoFlicker(true);
    SetTransparent(true);
    SetParent(&Slider);
    SetCursor(crHandPoint);
}

void TSliderKnob::Paint()
{
    const TDIBmp* G = FSlider.FBmpList ? FSlider.FBmpList->Glyph() : nullptr;
    TDIB* Target = QuickCanvas().FDIB;
    if (!G || !Target)
        return;
    // Three pictures follow each other in the list from FILIndex on: normal, pressed, disabled.
    const int32_t Look = !FSlider.Enabled() ? 2 : FSlider.KnobPressed() ? 1 : 0;
    G->DrawPartWH_FX(*Target, 0, 0, G->ILGetRectWH(FSlider.FILIndex + Look));
}

void TSliderKnob::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    if (FSlider.OnMouseDown)
        FSlider.OnMouseDown(FSlider, Button, Shift, X, Y);
    // A reset ends the press here: HitPos stays unset and the capture is given up, so the moves
    // that follow drag nothing.
    if (FSlider.AsksReset(Button, Shift)) {
        FSlider.Reset();
        ReleaseCapture();
        return;
    }
    if (Button != TMouseButton::mbLeft)
        return;
    ::SetCursor(Screen->Cursors(crNone));
    // Where the knob was gripped, counted from its middle along the rail. Setting it also marks
    // the knob as pressed.
    HitPos = (FSlider.Vertical() ? Y : X) - FSlider.KnobSize / 2;
    if (FSlider.FFocusOnClick)
        FSlider.SetFocus();
    Invalidate();
}

void TSliderKnob::MouseMove(TShiftState, int32_t X, int32_t Y)
{
    // Other buttons capture the mouse here too; only a left press drags.
    if (MouseCapture() && FSlider.KnobPressed())
        MoveBy(X - HitPos, Y - HitPos);
}

void TSliderKnob::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    // A change still waiting is reported before OnMouseUp, so that handler runs after the last
    // OnChange of the drag.
    if (FSlider.FDelayingUpdate)
        FSlider.EndDelayedUpdate();
    if (FSlider.OnMouseUp)
        FSlider.OnMouseUp(FSlider, Button, Shift, X, Y);
    HitPos = NoSelectorValue;
    Invalidate();
}

void TSliderKnob::MoveBy(int32_t DX, int32_t DY)
{
    // With a knob size of 20, a press at 13 sets HitPos to 3. A move to 18 arrives as 15, and less
    // the half size of 10 the knob goes 5 pixels on, just as far as the mouse. MouseMove takes
    // HitPos off both coordinates, but only the one along the rail is used.
    const int32_t Half = FSlider.KnobSize / 2;
    FSlider.DragTo(FSlider.Vertical() ? Top() + DY - Half : Left() + DX - Half);
}

// The slider.

TTrackSlider::TTrackSlider(TComponent* AOwner) : TQuickCustomControl(AOwner), FDefault(NoSelectorValue)
{
    SetNoFlicker(true);
    // The knob has to exist before SetOrientation, which reaches SetBmpList and uses it there
    // unchecked.
    Knob = new TSliderKnob(*this);
    SetOrientation(trVertical);
    FValue = FMin;
    UpdateKnobPos();
}

TTrackSlider::~TTrackSlider()
{
    // The timer may still hold an event with this object's address, so it is stopped before
    // anything is taken apart.
    StopContinuousMoveTimerOf(this);
    delete Knob;
    // Layout, knob placing and WM_ENABLE test this pointer, so clearing it keeps them off the
    // deleted knob.
    Knob = nullptr;
}

void TTrackSlider::UpdateValue(int32_t NewValue, bool Change)
{
    // A value outside the limits is pulled to the nearer one. If that is the value already held,
    // nothing moves and OnChange stays silent, so a key pressed at the end of the rail reports no
    // change.
    NewValue = std::min(std::max(NewValue, FMin), FMax);
    if (NewValue == FValue)
        return;
    FValue = NewValue;
    UpdateKnobPos();
    if (Change)
        DoChange();
}

void TTrackSlider::UpdateKnobPos()
{
    if (!Knob)
        return;
    // Height 228, side gap 4 and knob size 20 give MoveRange 200 and RailYGap 14. With Range()
    // 100, a value 25 above FMin lies 50 pixels along, and the knob's edge goes to 14 + 50 - 10 =
    // 54. The divisor is at least 1, so an empty range puts the knob at the start.
    const int64_t P = MulDivRound64(int64_t(FValue) - FMin, MoveRange, std::max<int64_t>(Range(), 1));
    const int32_t At = Clamp32(RailYGap + P - KnobSize / 2);
    if (Vertical() && Knob->Top() != At)
        Knob->SetTop(At);
    else if (!Vertical() && Knob->Left() != At)
        Knob->SetLeft(At);
}

void TTrackSlider::Reset()
{
    // Without a default the value stays, but OnRelease is still sent.
    if (FDefault != NoSelectorValue)
        UpdateValue(FDefault, true);
    DoRelease();
}

bool TTrackSlider::KnobPressed() const { return Knob && Knob->HitPos != NoSelectorValue; }

void TTrackSlider::SetFrequency(int32_t Value)
{
    FFrequency = Value;
    Invalidate();
}

void TTrackSlider::SetnBigTicks(int32_t Value)
{
    FnBigTicks = Value;
    Invalidate();
}

void TTrackSlider::SetOrientation(TTrackBarOrientation Value)
{
    FOrientation = Value;
    // Changing the direction drops the bitmap list, so a list has to be set after the orientation.
    // The call also lays the slider out along the new axis.
    SetBmpList(nullptr);
}

void TTrackSlider::SetTickMarks(TTickMark Value)
{
    FTickMarks = Value;
    UpdateLayout();
    Invalidate();
}

void TTrackSlider::SetBmpList(TDIBmpList* Value)
{
    FBmpList = Value;
    // Without a list the knob keeps its former size, and KnobSize with it.
    if (Value) {
        Knob->SetBounds(Knob->Left(), Knob->Top(), Value->DefaultWidth, Value->DefaultHeight);
        KnobSize = Vertical() ? Knob->Height() : Knob->Width();
    }
    // The rail's start follows the new knob size before the knob is placed on it.
    SetSideGap(FSideGap);
    UpdateLayout();
    Knob->Invalidate();
    Invalidate();
}

void TTrackSlider::SetILIndex(int32_t Value)
{
    FILIndex = Value;
    Knob->Invalidate();
}

void TTrackSlider::SetSideGap(int32_t Value)
{
    FSideGap = Value;
    // The rail begins where the knob's middle stands at the lowest value. MoveRange and the knob
    // follow at the next UpdateLayout.
    RailYGap = KnobSize / 2 + Value;
}

void TTrackSlider::UpdateLayout()
{
    if (!Knob)
        return;
    // Zero or negative when the slider is too short for its knob and gaps; DragTo and TrackClick
    // then do nothing.
    MoveRange = (Vertical() ? Height() : Width()) - (2 * FSideGap + KnobSize);
    const int32_t R = RailCenter();
    if (Vertical())
        Knob->SetLeft(R - (Knob->Width() + 1) / 2);
    else
        Knob->SetTop(R - (Knob->Height() + 1) / 2);
    UpdateKnobPos();
}

int32_t TTrackSlider::RailCenter()
{
    // The rail keeps away from the side with ticks.
    const int32_t W = Vertical() ? Width() : Height();
    // For a width of 40 the middle lies at 24 with ticks at the top left, at 20 with ticks on both
    // sides and at 17 otherwise.
    switch (FTickMarks) {
    case tmTopLeft: return (W + 8) / 2;
    case tmBoth: return (W + 1) / 2;
    default: return (W - 6) / 2;
    }
}

void TTrackSlider::DragTo(int32_t P)
{
    if (MoveRange <= 0) // too short for the knob to travel
        return;
    // The reverse of UpdateKnobPos, rounded to the nearest value: with its numbers, edge 54 gives
    // 54 + 10 - 14 = 50 pixels, and (50 * 100 + 100) / 200 = 25 above FMin. Positions off the rail
    // give values beyond the limits, which UpdateValue clamps.
    const int64_t V = FMin + ((int64_t(P) + KnobSize / 2 - RailYGap) * Range() + MoveRange / 2) / MoveRange;
    // Every drag step starts the wait anew, so EndDelayedUpdate runs once the knob has rested for
    // FUpdateFreq, or earlier when the button goes up.
    if (FUpdateFreq > 0 && KnobPressed()) {
        StopContinuousMoveTimer();
        StartContinuousMoveTimer(FUpdateFreq, MoveEventOf<&TTrackSlider::EndDelayedUpdate>(*this));
        FDelayingUpdate = true;
    }
    UpdateValue(Clamp32(V), true);
}

void TTrackSlider::TrackClick(int32_t X, int32_t Y)
{
    if (MoveRange <= 0)
        return;
    const int32_t C = Vertical() ? Y : X;
    // D is the distance from the click to the knob's middle, positive when the click lies before
    // the knob. Page is the page size in pixels: MoveRange 200, FPageSize 10 and Range() 100 give
    // 20. A click farther away than that moves one page towards it; a nearer one brings the knob's
    // middle right under the mouse.
    const int64_t D = int64_t(Vertical() ? Knob->Top() : Knob->Left()) + KnobSize / 2 - C;
    const int64_t Page = (int64_t(MoveRange) * FPageSize + Range() / 2) / std::max<int64_t>(Range(), 1);
    if (D > Page)
        StepBy(-int64_t(FPageSize));
    else if (D < -Page)
        StepBy(FPageSize);
    else
        Knob->MoveBy(X - Knob->Left(), Y - Knob->Top());
}

// Added in 64 bits and clamped, so a step near the ends of the 32-bit range cannot wrap around.
void TTrackSlider::StepBy(int64_t Delta) { UpdateValue(Clamp32(FValue + Delta), true); }

void TTrackSlider::EndDelayedUpdate()
{
    // Stopped first, as the timer would otherwise tick on and report the same change again.
    StopContinuousMoveTimer();
    FDelayingUpdate = false;
    DoChange();
}

bool TTrackSlider::AsksReset(TMouseButton Button, TShiftState Shift) const
{
    // The right button resets only where no popup menu claims it; with Alt held, any button does.
    return (Button == TMouseButton::mbRight && !PopupMenu()) || (Shift & ssAlt);
}

void TTrackSlider::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    TQuickCustomControl::MouseDown(Button, Shift, X, Y);
    if (AsksReset(Button, Shift)) {
        Reset();
        return;
    }
    if (Button != TMouseButton::mbLeft)
        return;
    if (FUpdateFreq >= FRepeatFreq)
        FDelayingUpdate = true;
    // The first step comes at once, and the timer adds the repeats after FRepeatFreq.
    TrackClick(X, Y);
    StartContinuousMoveTimer(FRepeatFreq, MoveEventOf<&TTrackSlider::TrackRepeat>(*this));
    if (FFocusOnClick)
        SetFocus();
}

void TTrackSlider::MouseMove(TShiftState Shift, int32_t X, int32_t Y)
{
    TQuickCustomControl::MouseMove(Shift, X, Y);
    MouseX = X;
    MouseY = Y;
}

void TTrackSlider::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    if (FDelayingUpdate)
        EndDelayedUpdate();
    TQuickCustomControl::MouseUp(Button, Shift, X, Y);
}

void TTrackSlider::KeyDown(uint16_t& Key, TShiftState Shift)
{
    if (FCanGetFocus) {
        int64_t V = FValue;
        bool Steps = true;
        switch (Key) {
        case VK_PRIOR: V -= FPageSize; break;
        case VK_NEXT: V += FPageSize; break;
        case VK_END: V = FMax; break;
        case VK_HOME: V = FMin; break;
        case VK_LEFT:
        case VK_UP: V -= FLineSize; break;
        case VK_RIGHT:
        case VK_DOWN: V += FLineSize; break;
        case VK_INSERT: V = (int64_t(FMin) + FMax) / 2; break;
        default: Steps = false;
        }
        if (Steps) {
            // Worked out in 64 bits, so a page beyond the 32-bit range is clamped rather than
            // wrapped.
            UpdateValue(Clamp32(V), true);
            Key = 0;
            // Remembered so that losing the focus with the key still down can send the OnRelease
            // that KeyUp will not.
            KeyMoved = true;
        }
    }
    TQuickCustomControl::KeyDown(Key, Shift);
}

void TTrackSlider::KeyUp(uint16_t& Key, TShiftState Shift)
{
    // The codes from VK_PRIOR to VK_DOWN are consecutive: the paging keys, End, Home and the four
    // arrows.
    if (FCanGetFocus && Key >= VK_PRIOR && Key <= VK_DOWN) {
        DoRelease();
        KeyMoved = false;
    }
    TQuickCustomControl::KeyUp(Key, Shift);
}

// Without this a dialog would take the arrow keys to move the focus between its controls.
LRESULT TTrackSlider::DialogCodes() { return DLGC_WANTARROWS | DLGC_WANTCHARS; }

void TTrackSlider::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_SIZE:
        // The inherited handling comes first, so that the layout reads the new size.
        TQuickCustomControl::WndProc(Message);
        UpdateLayout();
        return;
    case WM_CAPTURECHANGED:
        // Comes when the button is released as well as when another window takes the mouse, so
        // both ways of ending a press stop the repeats and send OnRelease.
        TQuickCustomControl::WndProc(Message);
        StopContinuousMoveTimer();
        DoRelease();
        return;
    case WM_SETFOCUS:
        // Focused() has to give the new answer before the frame is drawn, hence the inherited call
        // first, here and in WM_KILLFOCUS.
        TQuickCustomControl::WndProc(Message);
        if (FCanGetFocus) {
            DrawFocusFrame();
            KeyMoved = false;
        }
        return;
    case WM_KILLFOCUS:
        TQuickCustomControl::WndProc(Message);
        if (FCanGetFocus) {
            DrawFocusFrame();
            if (KeyMoved)
                DoRelease();
        }
        return;
    case WM_ENABLE:
        TQuickCustomControl::WndProc(Message);
        if (Knob)
            Knob->Invalidate();
        return;
    default: TQuickCustomControl::WndProc(Message);
    }
}

void TTrackSlider::Paint()
{
    TCanvas& C = *Canvas();
    // The ticks, the rail and the focus frame take their colours from this shade, so it is set
    // before they are drawn.
    InitColorShade(FBevelCol, ColorToRGB(Color()), 86);
    const TRect Clip = C.ClipRect();
    C.Brush.Color = TColor(FBevelCol.Color);
    C.FillRect(Clip);
    const int32_t R = RailCenter();
    // A repaint that lies wholly between the two rows of ticks, such as one around a moving knob,
    // can leave them out.
    const bool BetweenTicks = Vertical() ? Clip.Left > R - 9 && Clip.Right < R + 8 : Clip.Top > R - 9 && Clip.Bottom < R + 8;
    if (!BetweenTicks)
        DrawTicks(C, R);
    // The rail reaches 3 pixels beyond the knob's middle at both ends: RailYGap 14 and MoveRange
    // 200 give 11 to 217.
    const int32_t Start = RailYGap - 3, End = RailYGap - 3 + MoveRange + 6;
    const TRect Rail = Vertical() ? TRect{R - 2, Start, R + 1, End} : TRect{Start, R - 2, End, R + 1};
    CanvasFrame3D(C, Rail, FBevelCol.TLColor, FBevelCol.BRColor);
    C.Brush.Color = clBlack;
    C.FillRect({Rail.Left + 1, Rail.Top + 1, Rail.Right - 1, Rail.Bottom - 1});
    if (Focused())
        DrawFocusFrame();
}

void TTrackSlider::DrawTicks(TCanvas& C, int32_t R)
{
    // Ranges too short for one tick interval, and settings below their limits, show none.
    if (FFrequency < 1 || FnBigTicks < 0)
        return;
    // N is the range divided by the frequency, rounded up. Range() 100 and frequency 10 give B 9
    // and N 10, hence 11 ticks; one big tick in between gives Big = 9 / 2 + 1 = 5, so numbers 0, 5
    // and 10 are long.
    const int64_t B = (Range() - 1) / FFrequency;
    const int64_t N = B + 1;
    if (N < 1)
        return;
    const int64_t Big = B / (int64_t(FnBigTicks) + 1) + 1;
    // A line of Len pixels from (Across, Along) outward by Dir, in the axis's terms.
    auto Line = [&](int32_t Across, int32_t Along, int32_t Len, int32_t Dir) {
        if (Vertical()) {
            C.MoveTo(Across, Along);
            C.LineTo(Across + Dir * Len, Along);
        } else {
            C.MoveTo(Along, Across);
            C.LineTo(Along, Across + Dir * Len);
        }
    };
    // Two lines in different shades, one pixel apart, make a tick look engraved.
    auto Tick = [&](int32_t Across, int32_t Pos, int32_t Len, int32_t Dir) {
        C.Pen.Color = TColor(FBevelCol.TLColor);
        Line(Across - 1, Pos - 1, Len, Dir);
        C.Pen.Color = TColor(FBevelCol.BRColor);
        Line(Across, Pos, Len, Dir);
    };
    for (int64_t i = 0; i <= N; ++i) {
        // Ticks are spread evenly over MoveRange, so the last one falls on the end of the knob's
        // travel even when the frequency does not divide the range. That one is always long.
        const int32_t Pos = Clamp32(i * MoveRange / N + RailYGap);
        const int32_t Len = i == N || i % Big == 0 ? 7 : 4;
        if (FTickMarks != tmBottomRight)
            Tick(R - 9, Pos, Len, -1);
        if (FTickMarks != tmTopLeft)
            Tick(R + 8, Pos, Len, 1);
    }
}

void TTrackSlider::DrawFocusFrame()
{
    auto& C = static_cast<TControlCanvas&>(*Canvas());
    // Outside a paint it draws straight onto the window.
    C.Acquire();
    const uint32_t Base = FBevelCol.Color;
    // Without the focus the frame is drawn in the background shade, which wipes out the earlier
    // one, so one call serves both gaining and losing the focus.
    C.Brush.Color = TColor(Focused() ? ShadeColor(Base, -60) : Base);
    C.FrameRect(GetClientRect());
    C.Release();
}

void TTrackSlider::DoChange()
{
    if (OnChange)
        OnChange(*this);
}

void TTrackSlider::DoRelease()
{
    if (OnRelease)
        OnRelease(*this);
}
