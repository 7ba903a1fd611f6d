#pragma once
// The generic link window's form: its controls bound to the window's model, which they show
// and change. Modal, one at a time. GUI thread only.
#include <cstdint>
#include <vector>

#include "Units/gui/BaseVectorForm.h"
#include "engine/midi/GenericLinkWindow.h"
#include "engine/midi/RemoteControl.h"

class TPopupMenu;
class TQuickBtn;
class TQuickCombo;
class TQuickEdit;
class TQuickLabel;
class TQuickPaintBox;
class TQuickRegIniFile;
class TVectorCheckBox;
class TVectorDigiWheel;
class TVectorPanel;
class TVectorSlider;

// Where the smoothing slider rests on its way: off (0) and the usual time.
inline const std::vector<int32_t> SmoothSpeedPauseSteps{0, DefaultSmoothSpeed};

class TMIDIInputForm_Generic : public TVNBaseVectorForm {
public:
    TMIDIInputForm_Generic(TComponent* AOwner, TGenericLinkWindowLinks& Links, TQuickRegIniFile* Settings);
    ~TMIDIInputForm_Generic() override;

    TGenericLinkWindow Window;

    TQuickCombo* EventIDSelect;
    TQuickBtn *ResetBtn, *OKBtn, *SkipBtn, *PresetsMenuBtn;
    TQuickPaintBox* FGraph;
    TQuickLabel *SettingsLabel, *PortNumLabel, *ChanNumLabel, *CtrlNumLabel, *ErrorLabel, *QuickLabel1;
    TVectorPanel *MIDICtrlBox, *FormulaBox, *SmoothingBox;
    TVectorDigiWheel *PortSelect, *ChanSelect, *CtrlSelect;
    TVectorCheckBox *AutoUpdateBox, *UseSmoothingBtn;
    TQuickEdit* FormulaEdit;
    TVectorSlider* SmoothSpeedWheel;
    TPopupMenu *CtrlMenu, *FormulaMenu;

    // Fills the entries for EventIDs; false when none is left.
    bool Open(const std::vector<int32_t>& EventIDs);
    // However it closed: the changes applied and saved, the panels' states kept.
    void FinishClosing();

private:
    void DesignControls();
    void ShowControls();
    void ShowFormulaDisplay();
    void StoreControls();
    void FormulaEditExit();
    void GraphPaint();
    void GraphMouseMove(int32_t X);
    void KeepStates(bool Save);

    TGenericLinkWindowLinks& Links;
    TQuickRegIniFile* Settings;
    TColor FLabelColor = 0;
    bool FShowing = false; // the controls follow the model: their changes are not the user's
};

// The open window, else nullptr.
extern TMIDIInputForm_Generic* MIDIInputForm_Generic;

// Opens the window modally on EventIDs and applies and saves what changed once it closes;
// nothing without a mapping, for no id, or while one is open.
void ShowGenericLinkFormMulti(TGenericLinkWindowLinks& Links, TQuickRegIniFile* Settings,
                              const std::vector<int32_t>& EventIDs);
