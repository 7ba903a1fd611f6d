#pragma once
// The placeholder a bridged plugin's external editor leaves in the host's window: a panel that
// tells the user the editor is detached and a button that brings it into view.
#include <functional>
#include <memory>

#include "Units/gui/CustomWPForm.h"
#include "Units/host/BridgedEditorPlaceholder.h"

class TQuickBtn;
class TQuickLabel;
class TWrapperSynthPanel;

class TBridgedEditorForm : public TCustomWPForm, public TBridgedEditorPlaceholder {
public:
    explicit TBridgedEditorForm(TComponent* AOwner);

    void AttachTo(TWinControl* Control, HWND Wnd) override;
    void Detach() override;
    void SetPanelVisible(bool Visible) override;
    int32_t PanelWidth() override;
    int32_t PanelHeight() override;

    TWrapperSynthPanel* SynthPanel = nullptr;
    TQuickLabel* lblMessage1 = nullptr;
    TQuickLabel* lblMessage3 = nullptr;
    TQuickBtn* ShowEditorBtn = nullptr;
    std::function<void()> FOnShowEditor;

private:
    void FormCreate();
    void ShowEditorBtnClick();
};

// The program's placeholder maker (installed by the engine's objects).
std::unique_ptr<TBridgedEditorPlaceholder> MakeBridgedEditorForm(std::function<void()> OnShowEditor);
