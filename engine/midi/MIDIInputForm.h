#pragma once
// The remote-control link dialog's form: its controls bound to the dialog's model, which they
// show and change. Modal, one at a time. GUI thread only.
#include <cstdint>
#include <vector>

#include "Units/gui/BaseVectorForm.h"
#include "engine/midi/RemoteControlDialog.h"

class TQuickBtn;
class TQuickCombo;
class TQuickLabel;
class TQuickEdit;
class TQuickPaintBox;
class TQuickRegIniFile;
class TVectorCheckBox;
class TVectorDigiWheel;
class TVectorPanel;
class TVectorWheel;
class TPopupMenu;

class TMIDIInputForm : public TVNBaseVectorForm {
public:
    TMIDIInputForm(TComponent* AOwner, TRemoteControlLists& Lists, TRemoteControlDialogLinks& Links,
                   TQuickRegIniFile* Settings);
    ~TMIDIInputForm() override;

    TRemoteControlDialog Dialog;

    TQuickCombo *EventIDSelect, *RemoteEntrySelect, *NoteLinkModeBox, *IntCtrlSelect;
    TVectorPanel *MIDICtrlBox, *IntCtrlBox, *FormulaBox, *SmoothingBox;
    TVectorDigiWheel *PortSelect, *ChanSelect, *CtrlSelect;
    TVectorCheckBox *AutoUpdateBox, *OmniBox, *CanAutomateBox, *ConflictBox, *UseSmoothingBtn;
    TQuickEdit* FormulaEdit;
    TQuickBtn *PresetsMenuBtn, *ResetBtn, *SkipBtn, *OkBtn;
    TQuickLabel* ErrorLabel;
    TQuickPaintBox* FGraph;
    TVectorWheel* SmoothSpeedWheel;
    TPopupMenu *FormulaMenu, *CtrlMenu;

    // Fills the selectors for EventIDs and loads the first; false when none is left.
    bool Open(const std::vector<int32_t>& EventIDs);
    // The formula edit's text shown with its operators highlighted.
    std::u16string FormulaDisplayText() const;

private:
    void DesignControls();
    void ShowModel();
    void ShowFormulaDisplay();
    void MIDIPanelChange();
    void IntPanelChange();
    void FormulaEditExit();
    void GraphPaint();
    void FormClose();

    TRemoteControlDialogLinks& Links;
    TQuickRegIniFile* Settings;
    int32_t FLabelColor = 0; // the labels' normal colour
    bool FShowing = false; // the controls follow the model: their changes are not the user's
};

// The open dialog, else nullptr.
extern TMIDIInputForm* MIDIInputForm;

// Opens the dialog modally on EventIDs (nothing for none, or while one is open); Settings keeps
// the panels' states.
void ShowRemoteControlForm(TRemoteControlLists& Lists, TRemoteControlDialogLinks& Links, TQuickRegIniFile* Settings,
                           const std::vector<int32_t>& EventIDs);
