#pragma once
// The message-box window: the body in a memo, the icon of the flags, the standard and the
// caller's buttons in a row (or a column when they are wide), the do-not-ask-again box. It is
// the presenter of the GUI's message-box calls once the GUI runs on a desktop.
#include <string>

#include "Units/gui/BaseVectorForm.h"
#include "Units/gui/MsgBoxes.h"

class TQuickFocusBtn;
class TQuickLabel;
class TQuickMemo;
class TVectorCheckBox;
class TVectorPanel;

class TMsgForm : public TVNBaseVectorForm {
public:
    explicit TMsgForm(TComponent* AOwner);

    TVectorPanel* BottomPanel = nullptr;
    TVectorPanel* ClientPanel = nullptr;
    TQuickMemo* MsgMemo = nullptr;
    TQuickLabel* IconLabel = nullptr;
    TVectorCheckBox* DSTITFBox = nullptr;
    TQuickLabel* ErLabel1 = nullptr;
    TQuickLabel* ErLabel2 = nullptr;
    int32_t Flags = 0;
    float FX_Step = 0;
    std::u16string ErLabel2S;

    // Caption, body (or the file it names), buttons, icon and check box of the box.
    void SetProperties(const TMsgBoxContent& Box);
    TQuickFocusBtn* CreateBtn(const std::u16string& SetCaption, int32_t ModalResult);
    void ArrangeControls();
    // Laid out, centred on the screen and run modally; the modal result.
    int32_t Execute();
    void WndProc(TMessage& Message) override;
    // The key a global command stands for, 0 for none; false for a command the box ignores.
    static bool GlobalCommandKey(int32_t Command, int32_t Value, uint16_t& Key);

private:
    void DesignControls();
    void InitButtonsAndIcon(const TMsgBoxContent& Box);
    void FormShow();
    void FormCanResize(int32_t& NewHeight);
};

// The presenter: one box shown for the call, the check box's state left in the content.
int32_t PresentMsgForm(TMsgBoxContent& Box);
// Makes PresentMsgForm the presenter when the windows are on a desktop; a run without one keeps
// recording its boxes.
void InstallMsgForm();
