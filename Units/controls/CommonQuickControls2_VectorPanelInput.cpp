// The vector panel's input: the collapse zone and the size grip, middle-button panning, the
// extra mouse buttons, the wheel, touch targets, gestures and forwarded keys.
#include "Units/controls/CommonQuickControls2_VectorPanel.h"

#include "Units/gui/AnimClockConnection.h"
#include "Units/gui/FormWindowTools.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/VectorForm.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/vcl/FormBase.h"
#include "platform/vcl/Screen.h"

namespace {

constexpr TCursor CollapseZoneCursor = 207;
// Zone 8 of a form's move and resize: its bottom-right corner.
constexpr int32_t BottomRightZone = 8;
// The keyboard notifications run without a gap from offset 0x0100 to 0x0109 above CN_BASE, so
// WndProc can pick them out with two comparisons.
constexpr UINT FirstKeyNotification = CN_KEYDOWN;
constexpr UINT LastKeyNotification = CN_BASE + 0x0109; // WM_UNICHAR

// Without display metrics the value is used unscaled, with any fraction cut off.
int32_t ScaledForTouch(const TControl& Control, float V)
{
    const TDispMetrics* M = GetDispMetrics(Control);
    return M ? M->ScalePixels_Touch(V) : int32_t(V);
}

int32_t PixelSizeOf(const TControl& Control)
{
    const TDispMetrics* M = GetDispMetrics(Control);
    return M ? M->PixelSizeRI : 1;
}

} // namespace

// Expanded, only a square at the right end of the caption counts, its side being the caption's
// bottom edge. With width 300, bottom 24 and pixel size 1, that is X above 276 and Y below 23.
// Collapsed, the whole strip counts unless sbCollapseArrowOnly is set.
bool TCustomVectorPanel::IsInCollapseZone(int32_t X, int32_t Y) const
{
    if (!(FScrollOptions & sbCollapsible) || Y >= FCaptionR.Bottom - PixelSizeOf(*this))
        return false;
    return (FCollapsed && !(FScrollOptions & sbCollapseArrowOnly)) || X > Width() - FCaptionR.Bottom;
}

bool TCustomVectorPanel::IsInSizeGrip(int32_t X, int32_t Y) const
{
    const int32_t g = ScaledForTouch(*this, 16);
    return (FScrollOptions & sbFormSizer) && X > Width() - g && Y > Height() - g;
}

void TCustomVectorPanel::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    // Any press stops a running glide first, even one that then toggles the panel or starts a
    // resize.
    CancelInertia();
    if (Button == TMouseButton::mbLeft && CurrentAction == 0) {
        if (IsInCollapseZone(X, Y)) {
            SetCollapsed(!FCollapsed);
            return;
        }
        if (IsInSizeGrip(X, Y)) {
            // Under a parent form of another kind the grip does nothing special, and the press
            // goes on as an ordinary click.
            if (auto* Form = dynamic_cast<TVectorForm*>(GetParentForm(this))) {
                const TPoint P = MapClientPoint(*Form, *this, {X, Y});
                Form->StartMoveResize(*Form, Shift, P.X, P.Y, BottomRightZone);
                // The form takes the capture because it does the resizing; for the same reason the
                // point was mapped to its coordinates.
                SetQuickCapture(*Form);
                return;
            }
        }
    }
    TExtraQuickCustomControl::MouseDown(Button, Shift, X, Y);
    if (FScrollOptions & sbPan)
        ForwardPanning(*this, Button, Shift, X, Y);
}

// Returns true when the press was used. It may come from another control, whose point is first
// mapped to this panel, and it is refused while an action runs or when neither scroller is active.
bool TCustomVectorPanel::ForwardPanning(TControl& Sender, TMouseButton Button, TShiftState Shift, int32_t X,
                                        int32_t Y)
{
    const bool Extra = Button == TMouseButton::mbX1 || Button == TMouseButton::mbX2;
    if (CurrentAction != 0 || !(Button == TMouseButton::mbMiddle || Extra) || !(ScrollerActive(0) || ScrollerActive(1)))
        return false;
    if (&Sender != this) {
        const TPoint P = MapClientPoint(*this, Sender, {X, Y});
        X = P.X;
        Y = P.Y;
    }
    if (Button == TMouseButton::mbMiddle) {
        CancelInertia();
        CurrentAction = 1;
        // Holds pointer plus scroll position, so MouseMove gets the new position by one
        // subtraction. Pressing at 40 with position 100 stores 140; moving to 30 gives 110, and
        // the content follows the pointer.
        HitPoint = {X + FPos.X, Y + FPos.Y};
        SetQuickCapture(*this);
        const bool H = ScrollerActive(0), V = ScrollerActive(1);
        ::SetCursor(Screen->Cursors(H && V ? crSizeAll : H ? crSizeWE : crSizeNS));
        return true;
    }
    // The vertical scroller is preferred and Alt asks for the horizontal one, which also serves
    // when it alone is active. Alt with only a vertical scroller finds no target, and the press is
    // reported as unused.
    TNumBar* Target = ScrollerActive(1) && !(Shift & ssAlt) ? FScroller[1] : ScrollerActive(0) ? FScroller[0] : nullptr;
    if (!Target)
        return false;
    TransferMouseButton(*this, Target, Button == TMouseButton::mbX1 ? 3 : 4, Shift, X, Y);
    return true;
}

void TCustomVectorPanel::MouseMove(TShiftState Shift, int32_t X, int32_t Y)
{
    TExtraQuickCustomControl::MouseMove(Shift, X, Y);
    if (CurrentAction == 1) {
        for (int32_t i = 0; i < 2; ++i)
            if (ScrollerActive(i))
                SetPosEx(i, i == 0 ? HitPoint.X - X : HitPoint.Y - Y, nbpSmoothed | nbpInertia);
        // Leaves before the cursor choice below, so the panning cursor set at the press is not
        // replaced.
        return;
    }
    if (CurrentAction != 0)
        return;
    // Setting Cursor passes through CM_CURSORCHANGED, which takes it for the user's own.
    const TCursor Own = FOrigCursor;
    SetCursor(IsInCollapseZone(X, Y) ? CollapseZoneCursor : IsInSizeGrip(X, Y) ? crSizeNWSE : Own);
    // Without this write-back the zone's cursor would count as the panel's own and remain after
    // the pointer has left the zone.
    FOrigCursor = Own;
}

void TCustomVectorPanel::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    TExtraQuickCustomControl::MouseUp(Button, Shift, X, Y);
    // The button is not compared, so the release of any button ends a pan; other actions are left
    // alone.
    if (CurrentAction != 1)
        return;
    CurrentAction = 0;
    for (int32_t i = 0; i < 2; ++i)
        if (ScrollerActive(i))
            FScroller[size_t(i)]->DoRelease();
    ReleaseQuickCapture(*this);
}

bool TCustomVectorPanel::DoMouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint MousePos)
{
    if (TExtraQuickCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos))
        return true;
    if (FMax.X < 0 && FMax.Y < 0)
        return false;
    TNumBar* V = FScroller[1];
    TNumBar* H = FScroller[0];
    // Alt or ssDouble turns the wheel to the horizontal bar, as does a vertical bar with no range.
    // If neither bar qualifies, the wheel still counts as handled.
    TControl* Target = V && V->Max() > 0 && !(Shift & (ssAlt | ssDouble)) ? V : H && H->Max() > 0 ? H : nullptr;
    if (Target)
        Target->DoMouseWheel(Shift, WheelDelta, MousePos);
    return true;
}

void TCustomVectorPanel::TouchHitTesting(TMessage& Message)
{
    const auto& Input = *reinterpret_cast<const TTouchHitTestingInput*>(Message.LParam);
    TTouchHitTestingProximityEvaluation Best;
    const bool SolidForTouch = (QuickControlStyle() & csSolid) && (QuickControlStyle() & csTouchSolid);
    // A panel that is not solid for touch offers only its caption strip, widened to the full panel
    // width. Without a caption the rectangle is empty and is skipped below.
    TRect R = SolidForTouch ? GetControlRect(*this) : TRect{FCaptionR.Left, FCaptionR.Top, Width(), FCaptionR.Bottom};
    if (R.Left < R.Right && R.Top < R.Bottom) {
        // The touch input is in screen coordinates, so the rectangle is moved there before the
        // comparison.
        const TPoint O = ClientToScreen({0, 0});
        R = {R.Left + O.X, R.Top + O.Y, R.Right + O.X, R.Bottom + O.Y};
        EvaluateProximityToRect(R, Input, Best);
    }
    EvaluateTouchTargets(Input, Best);
    Message.Result = PackTouchHitTestingProximityEvaluation(Input, Best);
}

void TCustomVectorPanel::WndProc(TMessage& Message)
{
    if ((FScrollOptions & sbForwardKeys) && Message.Msg >= FirstKeyNotification &&
        Message.Msg <= LastKeyNotification && Parent()) {
        // The parent is asked first and synchronously. A nonzero answer ends the matter here; zero
        // lets the panel handle the key itself.
        const LRESULT Answer = SendMessage(Parent()->Handle(), Message.Msg, Message.WParam, Message.LParam);
        if (Answer != 0) {
            Message.Result = Answer;
            return;
        }
    }
    switch (Message.Msg) {
    case WM_TOUCHHITTESTING: TouchHitTesting(Message); return;
    case WM_GESTURENOTIFY:
        for (TNumBar* S : FScroller)
            if (S)
                S->DoRelease();
        // Calls TQuickWinControl directly, passing over the handling in TExtraQuickCustomControl.
        TQuickWinControl::WndProc(Message);
        return;
    case CM_CURSORCHANGED: FOrigCursor = Cursor(); break;
    case CM_CONTROLCHANGE: {
        TExtraQuickCustomControl::WndProc(Message);
        const auto* Changed = reinterpret_cast<const TControl*>(Message.WParam);
        // A change to another child may leave it above the scroll bars, so they are raised again.
        // Changes to the bars themselves are left out.
        if (Changed != FScroller[0] && Changed != FScroller[1])
            for (TNumBar* S : FScroller)
                if (S)
                    S->BringToFront();
        return;
    }
    case WM_SETFOCUS:
        if (FScrollOptions & sbForwardKeys) {
            // A panel that forwards its keys does not keep the focus, and the base class is not
            // told of it.
            RemoveFocus();
            return;
        }
        TExtraQuickCustomControl::WndProc(Message);
        // Gaining and losing focus start the same animation; FocusAnimStep reads Focused() on each
        // tick to find its direction.
        ConnectSharedAnimTimer(FocusProc(), false);
        return;
    case WM_KILLFOCUS:
        TExtraQuickCustomControl::WndProc(Message);
        ConnectSharedAnimTimer(FocusProc(), false);
        return;
    case CM_PARENTCOLORCHANGED:
    case CM_COLORCHANGED:
        TExtraQuickCustomControl::WndProc(Message);
        UpdateColors();
        return;
    case CM_FONTCHANGED:
        TExtraQuickCustomControl::WndProc(Message);
        UpdateCaptionRect();
        return;
    case CM_TEXTCHANGED:
        TExtraQuickCustomControl::WndProc(Message);
        UpdateCaptionRect();
        // UpdateCaptionRect returns without repainting when the rectangle stays the same, as it
        // can with a full-width caption, so the new text needs its own repaint.
        InvalidateRect({0, FCaptionR.Top, Width(), FCaptionR.Bottom});
        return;
    default: break;
    }
    TExtraQuickCustomControl::WndProc(Message);
}
