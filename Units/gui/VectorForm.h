#pragma once
// The window of the main window, the editors and the dialogs: a form without a system frame
// that draws its own (VectorFormFrame.h) from a table of border styles, tints its frame and
// background by an animated activation step, lights the frame while it is resized, sweeps a
// light across it when shown, and moves and resizes itself by mouse and touch
// (VectorFormMoveSize.cpp).
#include <cstdint>

#include "Units/gui/UnpaintedWPForm.h"
#include "Units/gui/VectorFormBorders.h"
#include "Units/gui/VectorFormFrame.h"

class TVectorForm : public TUnpaintedWPForm {
public:
    explicit TVectorForm(TComponent* AOwner);
    ~TVectorForm() override;
    using TCustomForm::SetBorderStyle;

    void SetBorderStyle(TVectorFormBorderStyle Value);
    const TCaptionMargin& CaptionMargin() const { return FCaptionMargin; }
    // Where the client area starts inside the window: the borders, below them the caption bar's
    // margin. (Not the screen point of TControl::ClientOrigin.)
    TPoint ClientOriginInWindow() const { return FClientOrigin; }
    TVectorFormStyle Style = fsSober;
    // On every step of the activation effect.
    TNotifyEvent OnFocusFX;
    // How much lighter per channel an inactive form is.
    int32_t ActiveLight = 4;
    // Pixel colours (opaque) of the frame while resizing and of the show sweep, from Color.
    uint32_t SizingBorderCol = 0;
    uint32_t FocusBorderCol = 0;

    // Bit 0: the compositor's glass frame is in effect; bit 1: blur behind the window is on.
    uint8_t HasGlass = 0;
    // The effects, 0..1: the sizing light, the activation look (1 active), the show sweep (1 done).
    bool FX_Sizing = false;
    float FX_SizingStep = 0;
    float FX_ActiveStep = 0;
    float FX_ShowStep = 1;
    // The zone of the latest resize, where the light is centred.
    int32_t FX_HitWhere = 0;

    // The whole window is the client area; the inner rectangle lies inside the borders.
    TRect GetClientRect() override { return {0, 0, Width(), Height()}; }
    TRect GetInnerRect() const override;
    void SetInnerBottomRight(int32_t Right, int32_t Bottom);
    void FrameChanged() override {}
    void SetHasWindowBorder(bool Value) override;
    void SetWindowBorder(const TRect& R) override;
    void ChangeScale(int32_t M, int32_t D) override;
    void UpdateLastSize() override;
    void SetMaximized(bool Value) override;
    bool IsVectorForm() const override { return true; }

    // The border colour (0x00BBGGRR) with its alpha 0..256, and the background the controls take.
    void GetBorderColor(uint32_t& Colour, int32_t& Alpha);
    TColor GetBackColor() override;
    void UpdateGlass();
    void AbortFX_Show();
    void AbortFX_Active();
    // The active look without the activation: the flag and WM_NCACTIVATE.
    void ForceShowActive(bool Value);
    // Only the frame's strips, for a frame that changes alone.
    void InvalidateBorder();

    // Moving and resizing. Zones 1..8 are the edges and corners in the codes of WM_SIZING, 0 a
    // move, -2 none; the flag 0x100 marks the lower right corner.
    virtual int32_t GetHitZone(int32_t X, int32_t Y);
    // X, Y in Sender's client coordinates.
    void StartMoveResize(TControl& Sender, TShiftState Shift, int32_t X, int32_t Y, int32_t Zone);
    virtual void DoMoveResize(TControl& Sender, TShiftState Shift, int32_t X, int32_t Y);
    void EndMoveResize(TControl& Sender);
    bool IsMoveResizing() const { return FHitWhere >= -1; }
    void DoGesture(const TGestureEventInfo& EventInfo, bool& Handled) override;

    void Paint() override;
    void WndProc(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWindowHandle(const TCreateParams& Params) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

private:
    static void AnimTick(void* Self);
    void AnimStep();
    void ConnectFX();
    void StartFX();
    void StartSizingFX(bool Value);
    void StartShowEffect();
    void UpdateActiveLook();
    void UpdateFrameColors();
    void ShowingChanged(TMessage& Message);
    bool IsResizableWithBorder();
    void SetZoneCursor(int32_t Zone);
    LRESULT QuerySystemGestureStatus(TMessage& Message);

    TCaptionMargin FCaptionMargin{};
    TPoint FClientOrigin{0, 0};
    // The drag: -2 idle, -1 moving, 0 a move waiting for the threshold, 1..8 resizing.
    int32_t FHitWhere = -2;
    // Moving: the mouse from the form's top-left; resizing: from the dragged corner.
    TPoint FHitPoint{0, 0};
    bool FRescaling = false;
};
