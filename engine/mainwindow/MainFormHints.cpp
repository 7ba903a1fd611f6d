#include "Units/controls/CommonQuickControls_Label.h"
#include "Units/controls/WAVScope.h"
#include "engine/commands/HintMessages.h"
#include "engine/mainwindow/MainForm.h"
#include "platform/win/Messages.h"

bool TTamborelMainForm::ShowHintMsg(const std::u16string& NewHint)
{
    // The sample preview shares the info area: a repeated hint still brings the label back.
    if (NewHint == LastHintText && !PreviewWAVScope->Visible())
        return false;
    PreviewWAVScope->SetVisible(false);
    // The label keeps the codes: they are drawn beside the text.
    InfoLabel->SetCaption(NewHint);
    LastHintText = NewHint;
    return true;
}

void TTamborelMainForm::ShowHintMsgDirect(const std::u16string& NewHint)
{
    if (!ShowHintMsg(NewHint))
        return;
    InfoLabel->Repaint();
    // Looked at, not taken: the window manager sees the thread alive during a long operation.
    TMsg Msg;
    PeekMessage(Msg, nullptr, 0, 0, PM_NOREMOVE);
}

void TTamborelMainForm::ShowHintValue_Gauge(const std::u16string& Name, int64_t Value, int64_t Max)
{
    ShowHintMsgDirect(HintValueGaugeText(Name, Value, Max));
}
