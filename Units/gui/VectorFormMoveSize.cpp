// Moving and resizing a vector form by mouse and touch: the form has no system frame, so a
// press on its drawn border resizes it by one of eight zones and a press elsewhere (or on its
// caption bar, or on a control that asks) moves it once the mouse has left the drag threshold.
#include <algorithm>
#include <cstdlib>

#include "Units/base/VistaUtil.h"
#include "Units/base/WindowTools.h"
#include "Units/gui/QuickControls.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/SizingZones.h"
#include "Units/gui/VectorForm.h"
#include "platform/vcl/Screen.h"

namespace {

// These values share one range with the zones 1..8, so a single comparison tells the state: >= -1
// is a drag, >= 1 a resize.
constexpr int32_t NoZone = -2, Moving = -1, MovePending = 0;
// With a zone: the lower right corner, which also expands a collapsed form.
constexpr int32_t LowerRightCorner = 0x100;

// Press-and-hold, pen feedback, the touch interface switches, flicks and smooth scrolling off:
// a touch on the border resizes instead.
constexpr LRESULT NoSystemGestures = 0x00198319;

constexpr int32_t TwoFingerTapMaximizes = 125; // finger distances below, in pixels at 96 PPI
constexpr int32_t PanCornerWidth = 96;

} // namespace

// Answers the client value for a fixed form or a point inside the borders, and works out a zone
// only for the border itself. The result can carry LowerRightCorner above the low byte, so callers
// mask it with 0xFF before using it as a zone.
int32_t TVectorForm::GetHitZone(int32_t X, int32_t Y)
{
    const int32_t Client = (Options & wpNoMoveFromClient) ? NoZone : 0;
    if (!IsResizableWithBorder())
        return Client;
    const TRect& B = WindowBorder();
    const int32_t x = X - B.Left, y = Y - B.Top;
    const int32_t w = Width() - B.Left - B.Right, h = Height() - B.Top - B.Bottom;
    if (x >= 0 && y >= 0 && x < w && y < h)
        return Client;
    const int32_t m = GetDispMetrics(*this)->ScalePixels(12);
    // A corner reaches along the edges by the scaled 12 pixels, but by no more than a quarter of
    // the inner size: an inner height of 40 gives 10 at each end and leaves 20 for the plain edge.
    const int32_t o = std::min(h / 4, m), t = std::min(w / 4, m);
    const TRect& MM = MinMax();
    int32_t Zone = 0;
    // Equal limits mean a fixed width, which adds no horizontal part; the height is treated alike
    // below. The parts add up to the corner codes: right 2 and bottom 6 make 8, left 1 and top 3
    // make 4.
    if (MM.Left != MM.Right)
        Zone = x >= w - t ? 2 : x < t ? 1 : 0;
    if (MM.Top != MM.Bottom)
        Zone += y >= h - o ? 6 : y < o ? 3 : 0;
    // Depends on the position alone, so the corner carries the flag even where fixed limits left
    // Zone at 0.
    if (x >= w - t && y >= h - o)
        Zone |= LowerRightCorner;
    return Zone;
}

void TVectorForm::StartMoveResize(TControl& Sender, TShiftState Shift, int32_t X, int32_t Y, int32_t Zone)
{
    // A start during a running drag leaves that drag as it is and only takes the capture from
    // another sender.
    if (IsMoveResizing()) {
        if (&Sender != this)
            SetCaptureControl(nullptr);
        return;
    }
    const TPoint P = Sender.ClientToScreen({X, Y});
    FHitWhere = Zone == NoZone ? NoZone : Zone & 0xFF;
    if ((Zone & LowerRightCorner) && GetCaptionized()) {
        SetCaptionizedEx(false, 0);
        FHitWhere = NoZone;
    } else if (FHitWhere >= 1 && FHitWhere <= 8) {
        if (IsResizableWithBorder()) {
            // Keeps the distance between the mouse and the dragged edge. With Left 100, Width 400
            // and a press at 497 it is -3, so a mouse at 547 puts the right edge at 550 and the
            // edge does not jump to the mouse.
            FHitPoint = {P.X - Left() - (IsRightZone(FHitWhere) ? Width() : 0),
                         P.Y - Top() - (IsBottomZone(FHitWhere) ? Height() : 0)};
            SetZoneCursor(FHitWhere);
            FX_HitWhere = FHitWhere;
            StartSizingFX(true);
        } else {
            FHitWhere = NoZone;
        }
    } else if (FHitWhere == 0) {
        if ((Options & wpMovable) && WindowState() == TWindowState::wsNormal) {
            FHitPoint = {P.X - Left(), P.Y - Top()};
            // A touch moves the form at once; a mouse press first has to pass the threshold in
            // DoMoveResize.
            FHitWhere = (Shift & ssTouch) ? Moving : MovePending;
        } else {
            FHitWhere = NoZone;
        }
    }
    if (!IsMoveResizing())
        SetCaptureControl(nullptr);
    else if (&Sender != this)
        SetQuickCapture(*this);
}

void TVectorForm::DoMoveResize(TControl& Sender, TShiftState Shift, int32_t X, int32_t Y)
{
    if (!IsMoveResizing())
        return;
    // Screen coordinates are needed because the form itself moves during the drag, and client
    // coordinates would shift with it.
    const TPoint P = Sender.ClientToScreen({X, Y});
    const int32_t Zone = FHitWhere;
    if (Zone >= 1) {
        TRect R = BoundsRect();
        if (IsLeftZone(Zone))
            R.Left = P.X - FHitPoint.X;
        if (IsRightZone(Zone))
            R.Right = P.X - FHitPoint.X;
        if (IsTopZone(Zone))
            R.Top = P.Y - FHitPoint.Y;
        if (IsBottomZone(Zone))
            R.Bottom = P.Y - FHitPoint.Y;
        // Shift makes the form square from a corner by fitting the height to the width. The edge
        // opposite the dragged one stays put: at zone 8 a width of 300 sets Bottom to Top + 300.
        // The limits are applied afterwards and have the last word.
        if (Shift & ssShift) {
            if (Zone == 7 || Zone == 8)
                R.Bottom = R.Top + (R.Right - R.Left);
            else if (Zone == 4 || Zone == 5)
                R.Top = R.Bottom - (R.Right - R.Left);
        }
        ClipWindowSize(Zone, R);
        ClipWindowPos(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top);
        SetBounds(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top);
        if (Options & wpNoFlickerSizing)
            ProcessPaintMessages(256);
        SetZoneCursor(Zone);
        return;
    }
    TPoint Q{P.X - FHitPoint.X, P.Y - FHitPoint.Y};
    if (Zone == Moving) {
        SnapWindowPos(Q);
        SetBounds(Q.X, Q.Y, Width(), Height());
    } else if (std::abs(Q.X - Left()) >= MoveThreshold || std::abs(Q.Y - Top()) >= MoveThreshold) {
        // Only the state changes here. FHitPoint still refers to the press, so the next mouse move
        // takes the form the whole way from there.
        FHitWhere = Moving;
    }
}

void TVectorForm::EndMoveResize(TControl& /*Sender*/)
{
    if (!IsMoveResizing())
        return;
    const bool Resized = FHitWhere >= 1;
    // Idle first: the size is taken once, at the end, and losing the capture ends nothing more.
    FHitWhere = NoZone;
    if (Resized) {
        SetZoneCursor(0);
        StartSizingFX(false);
        UpdateLastSize();
    }
    ReleaseQuickCapture(*this);
}

void TVectorForm::SetZoneCursor(int32_t Zone)
{
    // The first call sets the form's own cursor, the second shows it at once instead of at the
    // next WM_SETCURSOR.
    SetCursor(ZoneCursor(Zone));
    ::SetCursor(Screen->Cursors(Cursor()));
}

void TVectorForm::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    // Only the second press of a double tap is kept from starting a drag; a mouse double-click and
    // a single touch still do.
    if (Button == TMouseButton::mbLeft && !IsMoveResizing() && (Shift & (ssDouble | ssTouch)) != (ssDouble | ssTouch))
        StartMoveResize(*this, Shift, X, Y, GetHitZone(X, Y));
    TUnpaintedWPForm::MouseDown(Button, Shift, X, Y);
}

void TVectorForm::MouseMove(TShiftState Shift, int32_t X, int32_t Y)
{
    if (!IsMoveResizing()) {
        const int32_t Zone = GetHitZone(X, Y);
        SetZoneCursor(Zone == NoZone ? 0 : Zone & 0xFF);
    } else {
        DoMoveResize(*this, Shift, X, Y);
    }
    TUnpaintedWPForm::MouseMove(Shift, X, Y);
}

void TVectorForm::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    // The button is not looked at, so releasing any of them ends the drag.
    EndMoveResize(*this);
    TUnpaintedWPForm::MouseUp(Button, Shift, X, Y);
}

void TVectorForm::DoGesture(const TGestureEventInfo& EventInfo, bool& Handled)
{
    const TDispMetrics& M = *GetDispMetrics(*this);
    switch (EventInfo.GestureID) {
    case igiTwoFingerTap:
        // Fingers close together toggle the maximized state, but only where both limits are
        // practically open; otherwise the tap is consumed without effect. Fingers further apart
        // close the form.
        if (EventInfo.Distance < M.ScalePixels_True(TwoFingerTapMaximizes)) {
            if (MinMax().Right >= MaxFormExtent && MinMax().Bottom >= MaxFormExtent)
                SetMaximized(!GetMaximized());
        } else {
            Close();
        }
        Handled = true;
        return;
    case igiPan: {
        const TPoint At = EventInfo.Location;
        if (EventInfo.Flags & gfBegin) {
            // The third of the width as a limit keeps the middle free for moving. Only X decides:
            // the left end resizes by the top left corner, the right end by the top right one.
            const int32_t s = std::min(M.ScalePixels_Touch(PanCornerWidth), Width() / 3);
            StartMoveResize(*this, ssTouch, At.X, At.Y, At.X < s ? 4 : At.X >= Width() - s ? 5 : 0);
        } else {
            DoMoveResize(*this, ssTouch, At.X, At.Y);
            if (EventInfo.Flags & gfEnd)
                EndMoveResize(*this);
        }
        Handled = true;
        return;
    }
    default: TUnpaintedWPForm::DoGesture(EventInfo, Handled);
    }
}

LRESULT TVectorForm::QuerySystemGestureStatus(TMessage& Message)
{
    TPoint P = PointFromLParam(Message.LParam);
    if (PhysicalToLogicalPoint)
        PhysicalToLogicalPoint(Handle(), P);
    P = ScreenToClient(P);
    // Zone 0 and points over a control leave the answer to the base class, so touch keeps its
    // usual gestures there.
    if (GetHitZone(P.X, P.Y) == 0 || ControlAtPos(P, true, true)) {
        TUnpaintedWPForm::WndProc(Message);
        return Message.Result;
    }
    return NoSystemGestures;
}
