#pragma once
// The scroll bar of the vector GUI: a fractional position inside a range, optionally with a
// selection (the knob then covers an interval the user can resize: a zoom bar), a move range
// the knob is shown in, pages, and the layout of its knob and two arrow buttons. Owners follow
// the position through OnChange. Its input lives in QuickScroller_Input.cpp, its look in
// QuickScroller_Paint.cpp.
#include <cstdint>
#include <functional>
#include <string>

#include "Units/audio/Smoothing.h"
#include "Units/base/AllTools_Color.h"
#include "Units/base/FormPlacement.h"
#include "Units/controls/CommonQuickControls_Bordered.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/gui/NumBarIntf.h"

class TQuickScroller;
class TCanvas;

// Lets an owner paint a part itself: DrawWhat -1 the track, -2 the knob, 0..3 an arrow button
// (its Tag); State 1 when focused (track) or down (buttons).
using TOnPaintEvent =
    std::function<void(TObject& Sender, TCanvas& Canvas, const TRect& ARect, int32_t DrawWhat, int32_t State)>;

// The velocity samples of a drag; after a release Last holds the inertia speed per clock tick.
struct TInertiaMem {
    double Last = 0;
    double Prev = 0;
    bool Sampled = false; // a drag sample is held
    uint32_t LastTime = 0; // ms of the multimedia clock
    uint32_t PrevTime = 0;
};

// The knob (Tag -2).
class TQuickScrollerHandle : public TQuickBtn {
public:
    explicit TQuickScrollerHandle(TQuickScroller& Scroller);
    // A selecting scroller's knob takes the mouse a little beyond its ends.
    void UpdateOutsideRect() override;
    void Paint() override;
    // The scroller shows its knob hovered while dragging it and while the mouse is over the bar.
    using TQuickBtn::SetMouseInside;

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    // A selecting knob shows by the cursor which part a press takes.
    void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;

private:
    // 0 the body, 1 the start edge, 2 the end edge of a selecting knob.
    int32_t HitZone(int32_t X, int32_t Y, TShiftState Shift) const;
    void PaintShape();
    void PaintGrip();
    TQuickScroller& Scroller() const;
};

// An arrow button: Tag 2 x Orientation for the left (top) one, + 1 for the right (bottom) one.
// Held down it moves the scroller continuously.
class TQuickScrollerBtn : public TQuickBtn {
public:
    TQuickScrollerBtn(TQuickScroller& Scroller, intptr_t ATag);
    void SetChecked(bool Value) override;
    void Paint() override;

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

private:
    TQuickScroller& Scroller() const;
};

class TQuickScroller : public TQuickBorderedControl, public TValueControl, public TValueScroller {
public:
    // What FSmoothedPosition and FSmoothedSelLength hold while nothing is smoothed.
    static constexpr double NotSmoothed = 2147483647.0;

    explicit TQuickScroller(TComponent* AOwner);
    ~TQuickScroller() override;

    // Moves keeping the selection length.
    void UpdatePosition(double NewPosition, bool Change, TNumBarPosFlags Flags);
    // The selection from two positions in any order, at least SelMin long.
    void SetSel(double SelX1, double SelX2, bool Change, TNumBarPosFlags Flags);
    // Step below 1 zooms in, above 1 out, keeping the point at fraction Center in place.
    void Zoom(double Step, double Center);
    // The range; the maximum is at least NewMin + SelMin. An empty range disables.
    void SetMinMax(double NewMin, double NewMax, double NewSelMin);
    void SetMinMax(double NewMin, double NewMax) { SetMinMax(NewMin, NewMax, FSelMin); }
    // Where the knob can be shown, within the range.
    void SetMoveMinMax(double NewMin, double NewMax);

    double Min() const { return FMin; }
    void SetMin(double Value);
    double Max() const { return FMax; }
    void SetMax(double Value);
    double SelMin() const { return FSelMin; }
    void SetSelMin(double Value);
    double SelMax() const { return FSelMax; }
    double MoveMin() const { return FMoveMin; }
    // Either end resets the other to the range's bound.
    void SetMoveMin(double Value) { SetMoveMinMax(Value, FMax); }
    double MoveMax() const { return FMoveMax; }
    void SetMoveMax(double Value) { SetMoveMinMax(FMin, Value); }
    double Position() const { return FPosition; }
    // Clamps, stores and places the knob, without events.
    void SetPosition(double Value);
    int32_t GetPositionI() const override;
    void SetPositionI(int32_t Value) { SetPosition(Value); }
    double SelLength() const { return FSelLength; }
    void SetSelLength(double Value) { SetSel(FPosition, FPosition + Value, true, nbpSmoothed); }
    double LineSize() const { return FLineSize; }
    void SetLineSize(double Value) { FLineSize = Value; }
    double PageSize() const { return FPageSize; }
    void SetPageSize(double Value) { FPageSize = Value; }
    float MoveSpeed() const { return FMoveSpeed; }
    void SetMoveSpeed(float Value) { FMoveSpeed = Value; }

    TTrackBarOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TTrackBarOrientation Value);
    TNumBarOptions Options() const { return FOptions; }
    virtual void SetOptions(TNumBarOptions Value);
    TQuickScrollerStyle Style() const { return FStyle; }
    void SetStyle(TQuickScrollerStyle Value);
    TBtnFrameStyle BtnStyle() const { return FBtnStyle; }
    // The frame style of the knob and the arrows.
    void SetBtnStyle(TBtnFrameStyle Value);
    int32_t ArrowsWidth() const { return FArrowsWidth; }
    void SetArrowsWidth(int32_t Value);
    // At most half the height, whatever the orientation.
    void SetSafeArrowsWidth(int32_t Value);
    // Milliseconds: 0 none, > 0 the position, < 0 the position and the selection length.
    int32_t SmoothingTime() const { return FSmoothingTime; }
    void SetSmoothingTime(int32_t Value);
    // Milliseconds in which a throw's speed decays to 1 %; 0 disables inertia.
    int32_t InertiaTime() const { return FInertiaTime; }
    void SetInertiaTime(int32_t Value);
    TQuickScroller* LinkedScroller() const { return FLinkedScroller; }
    void SetLinkedScroller(TQuickScroller* Value) { FLinkedScroller = Value; }
    // The knob's caption.
    std::u16string GetText() const;
    void SetText(const std::u16string& Value);

    // What the owner shows.
    double GetSmoothedPosition() const;
    double GetSmoothedSelLength() const;
    // Bit 0: the position is smoothed; bit 1: the selection length.
    int32_t IsSmoothing() const;
    void CancelSmoothing(bool Change);
    void CancelInertia();
    // The end of a user action: OnRelease, then the snap to the page.
    void DoRelease();
    void SnapToPage();
    // Held arrows by command: Speed < 0 towards the start; shown on the arrow when there is one.
    void StartContinuousMove(int32_t Speed);
    void StopContinuousMove(int32_t Speed);
    void StartStopContinuousMove(int32_t Speed, bool Start);
    // A pan started from another control's point (X, Y), for the middle button on an editor.
    void AutoScroll(TControl& Control, int32_t X, int32_t Y);
    // Transport jog commands: 40 and 42 back, 41 and 43 on; Value > 1 starts, <= 0 stops.
    void HandleTransport(int32_t Index, int32_t Value);
    // A page size of 0 or less counts as one page.
    int32_t GetPageCount() const;
    // The knob's start in pixels for a position.
    int32_t PosToScreen(double Value) const;
    // The inverse of PosToScreen.
    double ScreenToPos(int32_t X) const;
    void SetKnobWidth();
    int32_t KnobWidth() const { return FKnobWidth; }

    TQuickScrollerBtn* LeftBtn() const { return FLeftBtn; }
    TQuickScrollerBtn* RightBtn() const { return FRightBtn; }

    // The settings store keeps the position and gives it back with OnChange.
    std::u16string GetName() const override { return Name(); }
    TValueScroller* AsScroller() override { return this; }
    void UpdatePositionSmoothed(double NewPosition, bool Change) override
    {
        UpdatePosition(NewPosition, Change, nbpSmoothed);
    }

    TColor GetBackColor() override;
    void Paint() override;
    // From inside an OnPaintKnob handler: the part of that DrawWhat painted the default way.
    void DefaultPaint(int32_t DrawWhat);

    void WndProc(TMessage& Message) override;

    TNotifyEvent OnChange;
    TNotifyEvent OnRelease;
    TSetKnobWidth OnSetKnobWidth;
    // Asked for the parts that nbPaint_Background, nbPaint_Handle and nbPaint_Arrows name.
    TOnPaintEvent OnPaintKnob;

    TQuickScrollerHandle* Knob = nullptr;
    // The drag's anchor and the selection length when a zoom-pan began.
    double HitPosition = 0;
    double HitSelLength = 0;
    double SmoothingScale = 0;
    TSmoothingParams SmoothingParams;
    TSmoothingMem PosSmoothingMem, SelSmoothingMem;
    TInertiaMem InertiaMem;
    int32_t HitCount = 0;
    // The step multiplier of the running continuous move; 0 when none runs.
    int32_t BtnTimerSpeed = 0;
    // The part of the knob's length that stands for no positions.
    int32_t KnobWidthGap = 0;
    // Added to the pointer along the axis during a drag to get the knob's start.
    int32_t SlideGap = 0;
    // The length of one page dot in page mode: the bar's thickness.
    int32_t PageDotW = 0;
    // The zone the knob moves in, and the knob's start relative to it.
    int32_t KnobZoneLeft = 0;
    int32_t KnobZoneWidth = 0;
    int32_t KnobLeft = 0;
    // -1 none, 1 slide the knob, 2 pan, 3 draw a selection, 4 and 5 drag its start or end edge.
    int32_t HitKind = -1;
    bool KeyMoved = false;
    TBevelCol FBevelCol{};

protected:
    void Loaded() override;
    void UpdateClipChildren() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    bool DoMouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint MousePos) override;
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    void KeyUp(uint16_t& Key, TShiftState Shift) override;
    LRESULT DialogCodes() override;

private:
    friend class TQuickScrollerHandle;
    friend class TQuickScrollerBtn;

    // The one place where position and selection length change.
    void UpdatePositionSel(double NewPos, double NewLen, bool Change, TNumBarPosFlags Flags);
    double ClampPosition(double P) const;
    double Closeness() const { return (FOptions & nbInteger) ? 0.5 : 0x1p-20; }
    void UpdateLayout();
    void TakeVelocitySample();
    // Smoothing on the shared animation clock.
    void UpdateSmoothingParams();
    void StartSmoothing(double OldPos, double OldLen);
    void SmoothingTick();
    TObjProc SmoothingProc();
    // The throw after a drag and the elastic ends (QuickScroller_Motion.cpp).
    void InertiaTick();
    TObjProc InertiaProc();
    bool IsOverstretched() const;
    void SnapBack();
    double ElasticBend(double V) const;
    void PrepareButton(TQuickBtn& Btn);
    void RenumberArrows();
    // Display lengths: one logical pixel and a length designed at 96 PPI.
    int32_t Px() const;
    int32_t Scaled(float V) const;
    int32_t AlongAxis(int32_t X, int32_t Y) const { return FOrientation == trVertical ? Y : X; }
    // How far beyond its ends the knob takes the mouse.
    int32_t KnobHitMargin() const;

    // The colour of the knob's shape and the arrows' glyphs at hover step Fx.
    TColor KnobColor(float Fx) const;
    // The track zone: where the knob moves, one pixel longer at each end.
    TRect TrackZone();
    void PaintTrackDefault(TDIB& DIB, const TRect& Z, bool Focused);
    void PaintTrackSimple(TDIB& DIB, const TRect& Z);
    void PaintTrackSoberOpaque(TDIB& DIB, const TRect& Z, bool Focused);
    void PaintTrackSober(TDIB& DIB, const TRect& Z, bool Focused);

    // Input (QuickScroller_Input.cpp).
    void BeginTracking(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y, int32_t Zone);
    void Pan(TShiftState Shift);
    void ContinuousMove(int32_t Speed, bool Start);
    void ContinuousMoveTick();

    double FMin = 0, FMax = 0;
    double FSelMin = 0, FSelMax = 0;
    double FMoveMin = 0, FMoveMax = 0;
    double FPosition = 0;
    double FSmoothedPosition = NotSmoothed;
    double FSelLength = 0;
    double FSmoothedSelLength = NotSmoothed;
    double FLineSize = 1.0;
    double FPageSize = 10.0;
    int32_t FSmoothingTime = 0;
    int32_t FInertiaTime = 0;
    int32_t FArrowsWidth = 23;
    float FMoveSpeed = 1.0f;
    TQuickScroller* FLinkedScroller = nullptr;
    TTrackBarOrientation FOrientation = trHorizontal;
    TBtnFrameStyle FBtnStyle = FS_RuvFlat2;
    TQuickScrollerStyle FStyle = ssDefault;
    TNumBarOptions FOptions = 0;
    TQuickScrollerBtn* FLeftBtn = nullptr;
    TQuickScrollerBtn* FRightBtn = nullptr;
    int32_t FKnobWidth = 0;
};
