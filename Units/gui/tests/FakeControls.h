/*
 * Lets tests watch how framework code drives its buttons and scroll bars. While a
 * TFakeControlsScope exists, code that asks the control factory gets these doubles, and the test
 * finds them in SysBtns and NumBars in the order they were made. Most setters just fill public
 * fields; the bar also writes its main calls to Calls as text, so their order can be compared.
 * Back to the owner lead Click, OnChange and OnSetKnobWidth.
 */
#pragma once
// Doubles of the controls folder's controls for the framework's tests: real vector controls
// (owned, parented, placed and sized as any) that keep what they are told and log their calls
// in order ("SetMax 120", "Visible 1", "Height 17"), and a scope that installs them as the
// control factory.
#include <cmath>
#include <string>
#include <vector>

#include "Units/gui/ControlFactory.h"
#include "Units/gui/QuickControls.h"

class TFakeSysBtn : public TQuickGraphicControl, public ISysBtn {
public:
    using TQuickGraphicControl::TQuickGraphicControl;

    // Hands out the control side of the same object, so placing it and setting its options act on
    // one instance.
    TQuickGraphicControl& Control() override { return *this; }
    TTransBtnOptions Options() const override { return FOptions; }
    void SetOptions(TTransBtnOptions Value) override { FOptions = Value; }
    void SetStyle(TBtnFrameStyle Value) override { Style = Value; }
    void SetSpacing(int32_t Value) override { Spacing = Value; }
    void SetFXType(TFXType Value) override { FXType = Value; }
    void SetFXWhen(TFXWhen Value) override { FXWhen = Value; }
    void SetAllCorners(TBtnCornerStyle Value) override { Corners = Value; }
    void SetAccelKey(uint16_t Value) override { AccelKey = Value; }
    TPopupAlign PopupAlign() const override { return FPopupAlign; }
    void SetPopupAlign(TPopupAlign Value) override { FPopupAlign = Value; }
    void SetPopupButton(TMouseButton Value) override { PopupButton = Value; }
    void SetBeforePopup(TBeforePopup Value) override { BeforePopup = std::move(Value); }
    // Opens nothing: the call is only recorded.
    void SwitchPopup(bool AtCursorPos) override { SwitchPopups.push_back(AtCursorPos); }
    // Down is set before Click, so a click handler sees the new state. With Change true the click
    // comes even if the state was already the same.
    void UpdateState(bool NewValue, bool Change) override
    {
        Down = NewValue;
        if (Change)
            Click();
    }
    TSysCommand SysCommand() const override { return FSysCommand; }
    void SetSysCommand(TSysCommand Value) override { FSysCommand = Value; }

    TTransBtnOptions FOptions = 0;
    TBtnFrameStyle Style{};
    int32_t Spacing = 2;
    TFXType FXType = FX_None;
    TFXWhen FXWhen = FX_OnPress;
    TBtnCornerStyle Corners{};
    uint16_t AccelKey = 0;
    TPopupAlign FPopupAlign = Popup_Right;
    TMouseButton PopupButton = TMouseButton::mbRight;
    TBeforePopup BeforePopup;
    std::vector<bool> SwitchPopups; // AtCursorPos of each call
    bool Down = false;
    TSysCommand FSysCommand = TSysCommand::scSystemMenu;
};

class TFakeNumBar : public TQuickCustomControl, public INumBar {
public:
    using TQuickCustomControl::TQuickCustomControl;

    TQuickWinControl& Control() override { return *this; }
    // The setters from here to SetInertiaTime leave no entry in Calls; tests read their fields.
    void SetOrientation(TTrackBarOrientation Value) override { Orientation = Value; }
    void SetOptions(TNumBarOptions Value) override { Options = Value; }
    void SetStyle(TQuickScrollerStyle Value) override { Style = Value; }
    void SetBtnStyle(TBtnFrameStyle Value) override { BtnStyle = Value; }
    void SetSmoothingTime(int32_t Value) override { SmoothingTime = Value; }
    void SetInertiaTime(int32_t Value) override { InertiaTime = Value; }

    // The argument is an assignment, so one expression stores the value and logs it. Position is
    // not clamped again here; a smaller Max takes effect at the next position call.
    void SetMax(int32_t Value) override { Log("SetMax", Max = Value); }
    int32_t GetLineSize() const override { return LineSize; }
    void SetLineSize(int32_t Value) override { Log("SetLineSize", LineSize = Value); }
    void SetPageSize(int32_t Value) override { Log("SetPageSize", PageSize = Value); }
    void SetArrowsWidth(int32_t Value) override { Log("SetArrowsWidth", ArrowsWidth = Value); }
    int32_t GetKnobZoneWidth() const override { return KnobZoneWidth; }

    int32_t GetPositionI() const override { return Position; }
    // Logs the position after clamping: 150 with Max at 100 gives SetPositionI 100. OnChange is
    // not called.
    void SetPositionI(int32_t Value) override { Log("SetPositionI", Position = Clamped(Value)); }
    // No smoothing here: the position itself, unless a test sets what is shown.
    int32_t GetSmoothedPosition() override { return Shown >= 0 ? Shown : Position; }
    // Unlike SetPositionI, this logs the value rounded but not clamped. From position 0 with Max
    // 100, a Value of 130.4 with Change true and Flags 0 logs UpdatePosition 130 1 0, sets 100 and
    // calls OnChange once. Repeating it logs again but does not notify, as the position stays 100.
    void UpdatePosition(double Value, bool Change, TNumBarPosFlags Flags) override
    {
        Calls.push_back("UpdatePosition " + std::to_string(std::lrint(Value)) + " " + std::to_string(Change) + " " +
                        std::to_string(Flags));
        const int32_t Old = Position;
        Position = Clamped(int32_t(std::lrint(Value)));
        if (Change && Position != Old && OnChange)
            OnChange(*this);
    }
    void CancelInertia() override { Calls.push_back("CancelInertia"); }

    void SetOnChange(TNotifyEvent Value) override { OnChange = std::move(Value); }
    void SetOnSetKnobWidth(TSetKnobWidth Value) override { OnSetKnobWidth = std::move(Value); }

    void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) override
    {
        // Compared before the base class stores the new bounds, while Height still gives the old
        // one. Moves and width changes are not logged.
        if (AHeight != Height())
            Log("Height", AHeight);
        TQuickCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    }
    void WndProc(TMessage& Message) override
    {
        // WParam carries the new visibility as 1 or 0. The message still goes on to the base
        // class, so the control behaves as usual.
        if (Message.Msg == CM_VISIBLECHANGED)
            Log("Visible", int32_t(Message.WParam));
        TQuickCustomControl::WndProc(Message);
    }

    // The knob length the owner makes of Proposed.
    int32_t AskKnobWidth(int32_t Proposed)
    {
        if (OnSetKnobWidth)
            OnSetKnobWidth(*this, Proposed);
        return Proposed;
    }

    std::vector<std::string> Calls;
    TTrackBarOrientation Orientation = trHorizontal;
    TNumBarOptions Options = 0;
    TQuickScrollerStyle Style = ssDefault;
    TBtnFrameStyle BtnStyle{};
    int32_t SmoothingTime = 0, InertiaTime = 0;
    int32_t Max = 100, LineSize = 1, PageSize = 1, ArrowsWidth = 0, KnobZoneWidth = 0;
    int32_t Position = 0;
    // Any negative value means not set, so 0 can be used as a shown position.
    int32_t Shown = -1;
    TNotifyEvent OnChange;
    TSetKnobWidth OnSetKnobWidth;

private:
    void Log(const char* Call, int32_t Value) { Calls.push_back(std::string(Call) + " " + std::to_string(Value)); }
    int32_t Clamped(int32_t Value) const { return Value < 0 ? 0 : Value > Max ? Max : Value; }
};

// The doubles as the control factory for one scope, and the ones made (their owners free them).
class TFakeControlsScope {
public:
    // Both makers keep a pointer to this scope and add to its lists, which is why it cannot be
    // copied. emplace_back returns the new entry, so the same pointer is listed and handed to the
    // caller.
    TFakeControlsScope()
    {
        SetControlFactory({
            [this](TComponent* AOwner) { return SysBtns.emplace_back(new TFakeSysBtn(AOwner)); },
            [this](TComponent* AOwner) { return NumBars.emplace_back(new TFakeNumBar(AOwner)); },
        });
    }
    // Leaves the factory empty instead of putting an earlier one back, so two such scopes must not
    // overlap.
    ~TFakeControlsScope() { SetControlFactory({}); }
    TFakeControlsScope(const TFakeControlsScope&) = delete;
    TFakeControlsScope& operator=(const TFakeControlsScope&) = delete;

    std::vector<TFakeSysBtn*> SysBtns;
    std::vector<TFakeNumBar*> NumBars;
};
