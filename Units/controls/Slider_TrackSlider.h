#pragma once
// The classic windowed track bar of the older dialogs: an integer value on a sunken rail with
// two-tone ticks, drawn with the canvas's pen and brush, and a knob child showing an image of
// a strip. The knob drags with the pointer hidden, a press on the track pages toward the
// pointer with auto-repeat, keys step, and a right click or Alt+click resets. With UpdateFreq
// a drag reports once more when it has rested that long.
#include <cstdint>

#include "Units/base/AllTools_Color.h"
#include "Units/base/FormPlacement.h"
#include "Units/gui/BmpLists.h"
#include "Units/gui/NumBarIntf.h"
#include "Units/gui/QuickControls.h"

class TTrackSlider;

enum TTickMark : uint8_t { tmBottomRight, tmTopLeft, tmBoth };

// The knob: images ILIndex + 0, + 1 and + 2 of the slider's list (normal, pressed, disabled).
class TSliderKnob : public TQuickGraphicControl {
public:
    explicit TSliderKnob(TTrackSlider& Slider);
    // The grab offset along the axis (the press less KnobSize div 2); the none marker while
    // the knob is not pressed.
    int32_t HitPos;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

private:
    friend class TTrackSlider;
    void MoveBy(int32_t DX, int32_t DY);
    TTrackSlider& FSlider;
};

class TTrackSlider : public TQuickCustomControl, public TValueControl, public TValueTrackSlider {
public:
    explicit TTrackSlider(TComponent* AOwner);
    ~TTrackSlider() override;

    // Into Min, then Max; nothing when equal; else stored, the knob moved, OnChange with Change.
    void UpdateValue(int32_t NewValue, bool Change);
    int32_t Position() const { return FValue; }
    void SetPosition(int32_t Value) { SetValue(Value); }
    // Neither moves the knob nor fires anything.
    int32_t Position_NoUpdate() const { return FValue; }
    void SetPosition_NoUpdate(int32_t Value) { FValue = Value; }
    // To DefaultPosition with OnChange (when there is one), then OnRelease.
    void Reset();
    void UpdateKnobPos();
    bool KnobPressed() const;

    // These four leave the knob where it is.
    int32_t LineSize() const { return FLineSize; }
    void SetLineSize(int32_t Value) { FLineSize = Value; }
    int32_t PageSize() const { return FPageSize; }
    void SetPageSize(int32_t Value) { FPageSize = Value; }
    int32_t Min() const { return FMin; }
    void SetMin(int32_t Value) { FMin = Value; }
    int32_t Max() const { return FMax; }
    void SetMax(int32_t Value) { FMax = Value; }
    int32_t DefaultPosition() const { return FDefault; }
    void SetDefaultPosition(int32_t Value) { FDefault = Value; }

    int32_t Frequency() const { return FFrequency; }
    void SetFrequency(int32_t Value);
    int32_t nBigTicks() const { return FnBigTicks; }
    void SetnBigTicks(int32_t Value);
    TTrackBarOrientation Orientation() const { return FOrientation; }
    // Drops the image list: assign it after the orientation.
    void SetOrientation(TTrackBarOrientation Value);
    TTickMark TickMarks() const { return FTickMarks; }
    void SetTickMarks(TTickMark Value);
    // Not owned; sizes the knob by the list's image size.
    TDIBmpList* BmpList() const { return FBmpList; }
    void SetBmpList(TDIBmpList* Value);
    int32_t ILIndex() const { return FILIndex; }
    void SetILIndex(int32_t Value);
    // Takes effect at the next layout.
    int32_t SideGap() const { return FSideGap; }
    void SetSideGap(int32_t Value);
    int32_t UpdateFreq() const { return FUpdateFreq; }
    void SetUpdateFreq(int32_t Value) { FUpdateFreq = Value; }
    int32_t RepeatFreq() const { return FRepeatFreq; }
    void SetRepeatFreq(int32_t Value) { FRepeatFreq = Value; }
    bool CanGetFocus() const { return FCanGetFocus; }
    void SetCanGetFocus(bool Value) { FCanGetFocus = Value; }
    bool FocusOnClick() const { return FFocusOnClick; }
    void SetFocusOnClick(bool Value) { FFocusOnClick = Value; }

    // The settings store keeps Position and gives it back quietly.
    int32_t GetValue() const override { return FValue; }
    void SetValue(int32_t NewValue) override { UpdateValue(NewValue, false); }
    std::u16string GetName() const override { return Name(); }
    TValueTrackSlider* AsTrackSlider() override { return this; }

    TNotifyEvent OnChange; // the user changed the value
    TNotifyEvent OnRelease; // an interaction ended

    TSliderKnob* Knob;
    int32_t MouseX = 0, MouseY = 0; // the last pointer position over the track
    // Pixels the knob's centre travels over, and where along the axis it lies at Min.
    int32_t MoveRange = 0;
    int32_t RailYGap = 0;
    int32_t KnobSize = 0; // along the axis
    bool KeyMoved = false; // since the focus came or the last key release

    void WndProc(TMessage& Message) override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    void KeyUp(uint16_t& Key, TShiftState Shift) override;
    LRESULT DialogCodes() override;

private:
    friend class TSliderKnob;
    void UpdateLayout();
    // P: the knob's top (left) edge.
    void DragTo(int32_t P);
    void TrackClick(int32_t X, int32_t Y);
    void TrackRepeat() { TrackClick(MouseX, MouseY); }
    void EndDelayedUpdate();
    int32_t RailCenter();
    void DrawFocusFrame();
    void DrawTicks(TCanvas& C, int32_t R);
    // Right button without a popup menu, or Alt: the press resets.
    bool AsksReset(TMouseButton Button, TShiftState Shift) const;
    // The value moved by Delta, with OnChange.
    void StepBy(int64_t Delta);
    bool Vertical() const { return FOrientation == trVertical; }
    int64_t Range() const { return int64_t(FMax) - FMin; }
    void DoChange();
    void DoRelease();

    TDIBmpList* FBmpList = nullptr;
    int32_t FILIndex = 0;
    int32_t FSideGap = 5;
    TBevelCol FBevelCol{};
    bool FCanGetFocus = true;
    bool FFocusOnClick = true;
    bool FDelayingUpdate = false;
    int32_t FLineSize = 10, FPageSize = 100;
    int32_t FMin = 0, FMax = 1000, FValue = 0;
    int32_t FDefault;
    int32_t FFrequency = 50;
    int32_t FnBigTicks = 3;
    TTrackBarOrientation FOrientation = trVertical;
    TTickMark FTickMarks = tmBoth;
    int32_t FUpdateFreq = 0;
    int32_t FRepeatFreq = 60;
};
