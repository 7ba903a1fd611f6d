#pragma once
// The picture that floats under the pointer while something is dragged out of a window: it
// lags behind with a springy motion, tilts in the direction of travel, dims over a target that
// refuses the drop and at the end floats up and fades (accepted) or drops and tilts away
// (refused), then frees itself. It runs on the GUI thread, ticked by the shared animation
// clock; a tall window is warped in bands on the GUI's worker bank.
#include <atomic>
#include <cstdint>

#include "Units/audio/Smoothing.h"
#include "Units/base/QuickThreads.h"
#include "Units/gui/ThreadedLayeredControlEx.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/ImageList.h"

// How new thumbnails start; a caller sets them for one drag and back to 0 and false after it.
// 0 fits a picture larger than 280 x 140 (scaled) into that box, 2 keeps its own size.
extern int32_t ThumbZoomMode;
// True: a new thumbnail appears at once, without the show animation.
extern bool ThumbNoShowAnim;

class TDragThumbForm : public TThreadedLayeredControlEx {
public:
    explicit TDragThumbForm(TComponent* AOwner);
    ~TDragThumbForm() override;

    // X, Y: where the picture's top-left corner is on the screen. Both start the thumbnail.
    void Init(int32_t X, int32_t Y, const TImageList& Images, int32_t Index);
    void Init(int32_t X, int32_t Y, const TDIB& Image);
    // A drop is coming: the hide starts and the picture floats up.
    void PredictAccepted();
    // The drag is over; the thumbnail frees itself at the end of its hide. Once only.
    void Done(bool Accepted);

    float ZoomSpeed = 0, Trans = 0, TransSpeed = 0, Angle = 0, AngleSpeed = 0; // opacity 0..255, radians
    // Corners top-left, top-right, bottom-right, bottom-left: of the picture, on the screen, in the window.
    TWarpQuad SourceQuad{}, DestQuad{}, FinalQuad{};
    TPointA<double> Size{0, 0}; // half the shown picture's width and height
    TSmoothingMem XYSmoothingMem[2];
    TSmoothingParams XYSmoothingParams[2];
    TDIB ThumbDIB{8, 8, 32, false}; // 32 bits with a transparent border of 1 pixel
    std::atomic<bool> IsDone{false};
    // When set, it decides the targets at every tick in place of the pointer.
    TNotifyEvent OnAnim;
    // The creator's variable that holds this thumbnail; cleared when it is done or goes.
    TDragThumbForm** Reference = nullptr;
    std::atomic<bool> Forbidden{false}; // the target under the pointer refuses the drop
    double MotionStep = 0;              // ms of animation so far
    float Zoom = 0.5f, TargetZoom = 0.5f, TargetTrans = 0, TargetAngle = 0, OfsAngle = 0;
    TPointA<double> TargetCenter{0, 0}, OfsCenter{0, 0};

protected:
    void FirstShow() override;
    void PaintDIB() override;
    void AnimTick() override;
    bool HideFinished() override;

private:
    void StartThumb(int32_t X, int32_t Y);
    void WarpInto(const TRect& Clip);
    static void RenderBand(void* Form, TSTBTask* Task);

    TSharedThreadBank* SharedThreadBank = nullptr;
    TSTBTaskGroup* TaskGroup = nullptr;
};
