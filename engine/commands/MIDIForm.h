#pragma once
// The settings window: its controls under their component names, which the settings store
// keeps their values by and the engine reads. The pages that lay them out come with the
// window's own commands.
#include <functional>
#include <string>

#include "Units/gui/VectorForm.h"
#include "engine/app/DisplayScalingSettings.h"

struct TProjectInfoTexts;
class TQuickCheckBox;
class TQuickCombo;
class TQuickEdit;
class TQuickMemo;
class TQuickLabel;
class TQuickStringGrid;
class TSelector;
class TVectorSlider;

class TMIDIForm : public TVectorForm {
public:
    explicit TMIDIForm(TComponent* AOwner);

    // Audio and sync.
    TQuickCombo* AudioOutSelect;
    TSelector* SyncTypeSelect;
    TQuickCheckBox *SlaveTempoBox, *PlugResetBox, *PollBox, *HardBufBox, *DS_32BitBufBox;
    TQuickLabel* UnderrunsLabel;
    // Look and display scaling.
    TQuickCombo* StylesBox;
    TSelector* FancyAnimBox;
    TVectorSlider* SmoothFactorSlider;
    TSelector *MainScalingBox, *PopupScalingBox, *ToolbarScalingBox, *CursorScalingBox, *RoundedScalingBox;
    TVectorSlider* TruePPISlider;
    TQuickCheckBox* ThickPixelsBox;
    // The sample search paths, one folder a row.
    TQuickStringGrid* SearchDirList;
    // The project's information and the program's version.
    TQuickEdit *TitleEdit, *AuthorEdit, *URLEdit;
    TQuickMemo* InfoEdit; // the comments
    TQuickLabel* AboutVersionLabel;

    // The display scaling the boxes show and choose.
    void ShowDisplayScaling(const TDisplayScalingChoice& Choice);
    TDisplayScalingChoice DisplayScalingChoice() const;

    // The project's information that the edits show and change; nullptr: they keep their texts.
    void ConnectProjectInfo(TProjectInfoTexts* Info);
    // The edits show the connected texts again, as after a project was read or reset.
    void ShowProjectInfo();

    // Closes the current audio output and opens the selected one.
    std::function<void()> OnAudioOutSelectChange;
    void AudioOutSelectChange();

protected:
    void CreateParams(TCreateParams& Params) override;

private:
    void StoreProjectInfo();

    TProjectInfoTexts* FProjectInfo = nullptr;
};

// The text of a box's selected item; empty when none is selected.
std::u16string SelectedItemText(const TQuickCombo& Box);
