/*
 * Shows the picture being dragged in a layered window that glides after the pointer, tilts as it
 * lags behind, and fades away at the end. Init prepares the bitmap and StartThumb sets the
 * starting state. AnimTick then moves position, zoom, angle and opacity towards their targets,
 * places the window around the turned picture and asks for a repaint, which PaintDIB carries out,
 * in bands on a thread bank for taller windows. Done starts the final hide, and HideFinished
 * releases the form.
 */
#include "Units/gui/DragThumb.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Units/base/Rounding.h"
#include "Units/gui/AnimClockConnection.h"
#include "Units/gui/AnimationSettings.h"
#include "Units/gui/QuickDispMetrics.h"
#include "platform/win/Messages.h"

int32_t ThumbZoomMode = 0;
bool ThumbNoShowAnim = false;

namespace {

constexpr float StartTrans = 204, ShownTrans = 232, ForbiddenTrans = 72;
constexpr int32_t MaxThumbW = 280, MaxThumbH = 140; // 96-PPI pixels
// Distance from the pointer down to the picture's top edge while it follows the pointer.
constexpr int32_t HangBelowPointer = 40;
constexpr int32_t AcceptedRise = 36, RefusedDrop = 48; // 96-PPI pixels
constexpr double TiltPerPixel = std::numbers::pi / 1024;
// 72 degrees.
constexpr double MaxTilt = 2 * std::numbers::pi / 5;
constexpr int32_t BandedWarpRows = 64;

// The fraction with the sign of X.
double Frac(double X)
{
    return X - std::trunc(X);
}

// Corner turned about Centre by Angle, counter-clockwise on the screen (y points down there).
TPointA<double> RotateCorner(TPointA<double> Centre, TPointA<double> Corner, double Angle)
{
    const double dx = Corner.X - Centre.X, dy = Corner.Y - Centre.Y;
    // dy is negated because y points down. A corner 10 to the right of the centre, turned by a
    // quarter, ends up 10 above it.
    const double r = std::hypot(dx, dy), a = std::atan2(-dy, dx);
    return {Centre.X + r * std::cos(a + Angle), Centre.Y - r * std::sin(a + Angle)};
}

} // namespace

TDragThumbForm::TDragThumbForm(TComponent* AOwner) : TThreadedLayeredControlEx(AOwner)
{
    SharedThreadBank = AcquireThreadBankGroup(1, TaskGroup, -1, 0, {&TDragThumbForm::RenderBand, this});
    SetThreaded(false);
    AnimMode = LAM_PerspDown;
    AnimSpeed = 0.75f;
    SetOptions(LLC_OwnedByApp);
}

TDragThumbForm::~TDragThumbForm()
{
    // The thread ends before the group is released, since its painting may still use the group.
    EndThread();
    // Reference points to a variable elsewhere that holds this form; it is cleared if it still
    // does, so that it does not dangle.
    if (Reference && *Reference == this)
        *Reference = nullptr;
    ReleaseThreadBankGroup(SharedThreadBank, TaskGroup);
}

void TDragThumbForm::Init(int32_t X, int32_t Y, const TImageList& Images, int32_t Index)
{
    ThumbDIB.SetSize(Images.Width(), Images.Height(), 24);
    // A new store's pixels are undefined; an empty list draws nothing.
    ThumbDIB.FillRect(ThumbDIB.GetRect(), 0xFF000000, 256);
    Images.Draw(ThumbDIB.CanvasDC(), 0, 0, std::clamp(Index, 0, Images.Count() - 1), true);
    ThumbDIB.SetBitCount(32);
    // The border must be there before StartThumb, which takes the bitmap's size for its quads.
    ThumbDIB.Inflate({1, 1, 1, 1}, 0, 0);
    StartThumb(X, Y);
}

void TDragThumbForm::Init(int32_t X, int32_t Y, const TDIB& Image)
{
    ThumbDIB.Assign(Image);
    ThumbDIB.SetBitCount(32);
    ThumbDIB.Inflate({1, 1, 1, 1}, 0, 0);
    StartThumb(X, Y);
}

void TDragThumbForm::StartThumb(int32_t X, int32_t Y)
{
    // h is the number of frames in 16 ms, so the motion takes about the same time at any frame
    // rate: an interval of 8 gives 2 and doubles the smoothing lengths.
    const double h = 16.0 / GetFrameInterval();
    for (TSmoothingParams& Params : XYSmoothingParams)
        SetupSmoother(Params, 2, 22 * h, 0.999);
    TransSpeed = float(SmoothCoef(45 * h));
    ZoomSpeed = float(SmoothCoef(100 * h));
    AngleSpeed = float(SmoothCoef(18 * h));

    const int32_t W = ThumbDIB.Width(), H = ThumbDIB.Height();
    const int32_t MaxW = MainDispMetrics->ScalePixels(MaxThumbW), MaxH = MainDispMetrics->ScalePixels(MaxThumbH);
    // Zoom scales half the picture, from centre to edge, so 0.5 is natural size. At 96 PPI a
    // picture of 560 by 140 gets 0.25 and ends up 280 wide.
    TargetZoom = 0.5f;
    if ((W > MaxW || H > MaxH) && ThumbZoomMode == 0)
        TargetZoom = std::min(float(MaxH) / float(H), float(MaxW) / float(W)) * 0.5f;

    SourceQuad = {{{0, 0}, {double(W), 0}, {double(W), double(H)}, {0, double(H)}}};
    DestQuad = SourceQuad;
    TargetCenter = {X + W / 2.0, Y + H / 2.0};
    // The smoothers start at the target, so the picture does not glide in from elsewhere.
    ResetSmoother(XYSmoothingMem[0], TargetCenter.X);
    ResetSmoother(XYSmoothingMem[1], TargetCenter.Y);
    // It begins at natural size and shrinks to TargetZoom in AnimTick.
    Zoom = 0.5f;
    Angle = TargetAngle = 0;
    Trans = TargetTrans = StartTrans;

    ResetSharedAnimOverflow();
    ResetAnimTime();
    if (!ThumbNoShowAnim)
        SetVisible_Anim(true);
    Start();
}

// Begins the hide and the rise before the outcome is known; Done must still follow.
void TDragThumbForm::PredictAccepted()
{
    AnimSpeed = 1;
    SetVisible_Anim(false);
    TargetCenter.Y -= MainDispMetrics->ScalePixels(AcceptedRise);
}

void TDragThumbForm::Done(bool Accepted)
{
    if (Reference && *Reference == this)
        *Reference = nullptr;
    Reference = nullptr;
    // Later calls change nothing more.
    if (IsDone)
        return;
    IsDone = true;
    AnimSpeed = 1;
    ResetSharedAnimOverflow();
    ResetAnimTime();
    // PredictAccepted began the hide and the rise; the end below decides the offset alone.
    if (!Visible_Anim())
        TargetCenter.Y += MainDispMetrics->ScalePixels(AcceptedRise);
    SetVisible_Anim(false);
    if (Accepted) {
        TargetCenter.Y -= MainDispMetrics->ScalePixels(AcceptedRise);
    } else {
        TargetCenter.Y += MainDispMetrics->ScalePixels(RefusedDrop);
        AnimMode = LAM_PerspUp;
    }
}

bool TDragThumbForm::HideFinished()
{
    // A hide begun by PredictAccepted alone does not release the form, as Done still needs it.
    if (IsDone)
        Release();
    return IsDone;
}

void TDragThumbForm::FirstShow()
{
    ResetAnimTime();
    SetVisible(true);
}

void TDragThumbForm::AnimTick()
{
    TThreadedLayeredControlEx::AnimTick();
    const int32_t Frames = GetStep_Frames();
    MotionStep += FStep_MS;
    TargetTrans = Forbidden ? ForbiddenTrans : ShownTrans;
    const double W = ThumbDIB.Width(), H = ThumbDIB.Height();
    TPoint Pointer;
    if (OnAnim)
        OnAnim(*this);
    else if (AnimDir <= 0 && GetCursorPos(Pointer))
        TargetCenter = {Pointer.X + Size.X * 0.5 - Frac(float(0.75 * W)),
                        Pointer.Y + HangBelowPointer + Size.Y - Frac(float(H))};

    Trans = TargetTrans + (Trans - TargetTrans) * TransSpeed;
    SetAlpha(int32_t(Round(Trans)));
    // One round per elapsed frame, so that a late tick catches up.
    for (int32_t I = 0; I < Frames; ++I) {
        Zoom = TargetZoom + (Zoom - TargetZoom) * ZoomSpeed;
        Angle = TargetAngle + (Angle - TargetAngle) * AngleSpeed;
    }
    Size = {W * Zoom, H * Zoom};
    TPointA<double> P = TargetCenter;
    for (int32_t I = 0; I < Frames; ++I) {
        P.X = ProcessSmoother(XYSmoothingParams[0], XYSmoothingMem[0], TargetCenter.X) + OfsCenter.X;
        P.Y = ProcessSmoother(XYSmoothingParams[1], XYSmoothingMem[1], TargetCenter.Y) + OfsCenter.Y;
    }
    if (FancyAnimationsLevel > 1)
        TargetAngle = float(std::clamp((P.X - TargetCenter.X) * TiltPerPixel, -MaxTilt, MaxTilt) + OfsAngle);
    else
        TargetAngle = OfsAngle;

    const TPointA<double> Corners[4] = {
        {P.X - Size.X, P.Y - Size.Y}, {P.X + Size.X, P.Y - Size.Y}, {P.X + Size.X, P.Y + Size.Y}, {P.X - Size.X, P.Y + Size.Y}};
    TRect Box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (size_t I = 0; I < 4; ++I) {
        DestQuad[I] = RotateCorner(P, Corners[I], Angle);
        const auto X = int32_t(Round(DestQuad[I].X)), Y = int32_t(Round(DestQuad[I].Y));
        Box = {std::min(Box.Left, X), std::min(Box.Top, Y), std::max(Box.Right, X), std::max(Box.Bottom, Y)};
    }
    // The window takes the bounding box of the turned corners, and has to be placed before
    // FinalQuad is made relative to it.
    SetPos(Box, false);
    for (size_t I = 0; I < 4; ++I)
        FinalQuad[I] = {DestQuad[I].X - Pos().Left, DestQuad[I].Y - Pos().Top};
    Repaint();
}

void TDragThumbForm::PaintDIB()
{
    TDIB* Window = DIB();
    if (!Window || Window->Width() <= 0 || Window->Height() <= 0)
        return;
    const TWarpQuad& Q = FinalQuad;
    // Inside this box the warp covers every pixel.
    const TRect Inner{int32_t(Round(std::max(Q[0].X, Q[3].X))) + 1, int32_t(Round(std::max(Q[0].Y, Q[1].Y))) + 1,
                      int32_t(Round(std::min(Q[1].X, Q[2].X))) - 1, int32_t(Round(std::min(Q[2].Y, Q[3].Y))) - 1};
    // The warp leaves pixels outside the quad alone, so what an earlier frame left there must be
    // cleared.
    Window->FillOutsideRect(Inner, 0, 256);
    if (Window->Height() >= BandedWarpRows && SharedThreadBank)
        SharedThreadBank->RunTaskGroup(TaskGroup);
    else
        WarpInto(Window->GetRect());
}

void TDragThumbForm::WarpInto(const TRect& Clip)
{
    // Below 0.45, less than nine tenths of natural size, another interpolation method is used.
    ThumbDIB.WarpAffineQuad(*DIB(), ThumbDIB.GetRect(), Clip, &SourceQuad, &FinalQuad, Zoom < 0.45f ? 4 : 2);
}

// Task i of n takes band i of the window's rows; the last band reaches the bottom.
void TDragThumbForm::RenderBand(void* Form, TSTBTask* Task)
{
    auto& Self = *static_cast<TDragThumbForm*>(Form);
    const TDIB& Window = *Self.DIB();
    const int32_t Count = Self.TaskGroup->Count, Band = int32_t(Task->Tag);
    const int32_t Rows = Window.Height() / Count, Top = Band * Rows;
    // Bands share the quads and differ in their clip, so tasks write separate rows and the parts
    // fit together. For 100 rows and 3 tasks they are 0 to 33, 33 to 66 and 66 to 100.
    Self.WarpInto({0, Top, Window.Width(), Band == Count - 1 ? Window.Height() : Top + Rows});
}
