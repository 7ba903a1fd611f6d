#pragma once
// The parameter-controller window: one automatable value tweaked in a small floating knob or
// fader. Modal, one at a time. In quick mode (opened by a press on a control) it has no caption
// bar and the drag goes on with the button still held: releasing sets the value, closes the
// window and puts the pointer back. The control type is kept in the settings. GUI thread only.
#include <cstdint>

#include "Units/gui/BaseVectorForm.h"

class TEventValues;
class TQuickCombo;
class TQuickLabel;
class TQuickRegIniFile;
class TVectorSlider;
class TVectorWheel;
class TBaseVectorWheel;

enum TParamCtrlType : int32_t { pcKnob, pcHFader, pcVFader };

// At the pointer (X or the whole point) instead of a point.
inline constexpr int32_t ParamCtrlAtCursor = 0x7FFFFFFF;

class TParamCtrlForm : public TVNBaseVectorForm {
public:
    // Settings nullptr: the type is neither read nor kept.
    TParamCtrlForm(TComponent* AOwner, TEventValues& Values, TQuickRegIniFile* Settings, int32_t Flags);
    ~TParamCtrlForm() override;

    TVectorWheel* ParamWheel;
    TVectorSlider *ParamHFader, *ParamVFader;
    TQuickLabel *ParamLabel, *ParamNameLabel;
    TQuickCombo* CtrlTypeSelect;

    int32_t EventID = 0;
    int32_t Flags = 0; // non-zero: quick mode
    int32_t CtrlType = pcKnob;
    TBaseVectorWheel* WheelT[3];
    TPoint cp{0, 0}; // the pointer when shown in quick mode

    void Bind(int32_t ID);
    void SetCtrlType(int32_t Type);
    // At Point (screen) with the value control under it, inside the work area of Point's monitor.
    void PlaceAt(TPoint Point);
    TBaseVectorWheel& Shown() const { return *WheelT[CtrlType]; }

private:
    void DesignControls();
    void FormShow();
    void FormClose();
    void ControlChange(TBaseVectorWheel& Control);
    void ShowValueText(const TBaseVectorWheel& Control);
    int32_t Scaled(int32_t V) const;

    TEventValues& Values;
    TQuickRegIniFile* Settings;
    int32_t FMin = 0, FMax = 1;
};

// The open window, else nullptr.
extern TParamCtrlForm* ParamCtrlForm;

// Opens the window for ID (NoEventID: the main volume) at Point (ParamCtrlAtCursor: at the
// pointer), or closes the one that is open.
void ShowParamCtrlForm(TEventValues& Values, TQuickRegIniFile* Settings, TPoint Point, int32_t ID, int32_t Flags);
