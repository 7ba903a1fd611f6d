#pragma once
// The score export dialog: title and subtitle, time signature, key and the preview switch over
// the saved conversion options. Only the start button stores what it shows. GUI thread only.
#include <string>

#include "Units/gui/BaseVectorForm.h"
#include "engine/files/ExportScorePDF.h"

class TQuickBtn;
class TQuickCombo;
class TQuickEdit;
class TVectorCheckBox;
class TVectorDigiWheel;
class TVectorPanel;

class TExportScoreForm : public TVNBaseVectorForm {
public:
    explicit TExportScoreForm(TComponent* AOwner);

    // Shows the dialog over the saved options; true, with them stored, when the user started.
    static bool Execute(const std::string& Title, const std::string& Subtitle);

    TVectorPanel *InfoBox, *TimeSigBox, *OptionsBox;
    TQuickEdit *TitleEdit, *InstrumentEdit;
    TVectorDigiWheel* NumSelect;
    TQuickCombo *DenomCombo, *KeyBox;
    TVectorCheckBox* PreviewBox;
    TQuickBtn* OKBtn;

    // The controls filled from Fields, and read back into them.
    void ShowFields(const TExportScoreFields& Fields);
    TExportScoreFields FieldsShown() const;

private:
    void DesignControls();
    void FormShow();
    void KeyBoxChange();

    TScoreKey FKey{0, 0};
};
