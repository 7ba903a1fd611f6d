#pragma once
// The whole-number face of the scroller: the same control, motion and look, with its range,
// steps and position read and written as integers and every position rounded. The framework's
// windows hold it as an INumBar.
#include <cstdint>
#include <utility>

#include "Units/controls/QuickScroller.h"
#include "Units/gui/NumBarIntf.h"

class TNumBar : public TQuickScroller, public INumBar {
public:
    explicit TNumBar(TComponent* AOwner) : TQuickScroller(AOwner) {}

    // Never selects; every position is whole.
    void SetOptions(TNumBarOptions Value) override;

    // Round on read, halves to even.
    int32_t GetLineSize() const override;
    void SetLineSize(int32_t Value) override { TQuickScroller::SetLineSize(Value); }
    int32_t PageSize() const;
    void SetPageSize(int32_t Value) override { TQuickScroller::SetPageSize(Value); }
    int32_t Min() const;
    void SetMin(int32_t Value) { TQuickScroller::SetMin(Value); }
    int32_t Max() const;
    void SetMax(int32_t Value) override { TQuickScroller::SetMax(Value); }
    int32_t MoveMin() const;
    void SetMoveMin(int32_t Value) { TQuickScroller::SetMoveMin(Value); }
    int32_t MoveMax() const;
    void SetMoveMax(int32_t Value) { TQuickScroller::SetMoveMax(Value); }
    int32_t Position() const { return GetPositionI(); }
    void SetPosition(int32_t Value) { SetPositionI(Value); }
    TNumBar* LinkedNumBar() const { return static_cast<TNumBar*>(LinkedScroller()); }
    void SetLinkedNumBar(TNumBar* Value) { SetLinkedScroller(Value); }

    // INumBar
    TQuickWinControl& Control() override { return *this; }
    void SetOrientation(TTrackBarOrientation Value) override { TQuickScroller::SetOrientation(Value); }
    void SetStyle(TQuickScrollerStyle Value) override { TQuickScroller::SetStyle(Value); }
    void SetBtnStyle(TBtnFrameStyle Value) override { TQuickScroller::SetBtnStyle(Value); }
    void SetSmoothingTime(int32_t Value) override { TQuickScroller::SetSmoothingTime(Value); }
    void SetInertiaTime(int32_t Value) override { TQuickScroller::SetInertiaTime(Value); }
    void SetArrowsWidth(int32_t Value) override { TQuickScroller::SetArrowsWidth(Value); }
    int32_t GetKnobZoneWidth() const override { return KnobZoneWidth; }
    int32_t GetPositionI() const override { return TQuickScroller::GetPositionI(); }
    void SetPositionI(int32_t Value) override { TQuickScroller::SetPositionI(Value); }
    // The shown position, rounded.
    int32_t GetSmoothedPosition() override;
    void UpdatePosition(double Value, bool Change, TNumBarPosFlags Flags) override
    {
        TQuickScroller::UpdatePosition(Value, Change, Flags);
    }
    void CancelInertia() override { TQuickScroller::CancelInertia(); }
    void SetOnChange(TNotifyEvent Value) override { OnChange = std::move(Value); }
    void SetOnSetKnobWidth(TSetKnobWidth Value) override { OnSetKnobWidth = std::move(Value); }
};
