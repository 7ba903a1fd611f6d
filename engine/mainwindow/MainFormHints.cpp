#include "Units/controls/CommonQuickControls_Label.h"
#include "Units/controls/WAVScope.h"
#include "engine/commands/HintMessages.h"
#include "engine/mainwindow/GlobalCommandLinks.h"
#include "engine/mainwindow/MainForm.h"
#include "engine/mainwindow/VNHintBar.h"
#include "platform/vcl/Menus.h"
#include "platform/win/CodePage.h"
#include "platform/win/Input.h"
#include "platform/win/Messages.h"
#include "platform/win/TimerQueues.h"

namespace {

// Steps of one gauge closer together than this never pop the hint bar up.
constexpr uint32_t GaugePopupGapMS = 50;

std::u16string WithoutAmpersands(const std::u16string& Caption)
{
    std::u16string Text;
    for (char16_t C : Caption)
        if (C != u'&')
            Text += C;
    return Text;
}

} // namespace

bool TTamborelMainForm::ShowHintMsg(const std::u16string& NewHint)
{
    // The sample preview shares the info area: a repeated hint still brings the label back.
    if (NewHint == LastHintText && !PreviewWAVScope->Visible())
        return false;
    PreviewWAVScope->SetVisible(false);
    // The label keeps the codes: they are drawn beside the text.
    InfoLabel->SetCaption(NewHint);

    int32_t Flags;
    ParseHintPrefix(NewHint, Flags);
    bool Raised = false;
    if (Flags & hpPopup) {
        ChangeHintBarDemand(true);
        Raised = true;
    }
    // A gauge pops the bar up from its second step on, and only for steps far enough apart.
    if (HintBarDemand <= 0 && (Flags & hpGauge)) {
        const uint32_t Now = timeGetTime();
        if (LastGaugeHintTime != 0 && Now - LastGaugeHintTime > GaugePopupGapMS) {
            ChangeHintBarDemand(true);
            Raised = true;
        }
        LastGaugeHintTime = Now;
    } else {
        LastGaugeHintTime = 0;
    }
    UpdateHintBarVisibility();
    if (Raised)
        ChangeHintBarDemand(false);
    LastHintText = NewHint;
    return true;
}

void TTamborelMainForm::ShowHintMsgDirect(const std::u16string& NewHint)
{
    if (!ShowHintMsg(NewHint))
        return;
    InfoLabel->Repaint();
    if (TVNHintBarForm* Bar = HintBar(); Bar && Bar->Visible())
        Bar->RefreshNow();
    // Looked at, not taken: the window manager sees the thread alive during a long operation.
    TMsg Msg;
    PeekMessage(Msg, nullptr, 0, 0, PM_NOREMOVE);
}

void TTamborelMainForm::ShowHintValue_Gauge(const std::u16string& Name, int64_t Value, int64_t Max)
{
    ShowHintMsgDirect(HintValueGaugeText(Name, Value, Max));
}

void TTamborelMainForm::MainMenuSelectItem(TMenuItem* Item)
{
    if (!Item || !Item->Visible() || !Item->Enabled || Item->IsLine())
        return;
    const TMenuItem* Parent = Item->Parent();
    std::u16string Text = Parent && !Parent->Caption.empty() ? WithoutAmpersands(Parent->Caption) : u"Menu";
    Text += u" - " + WithoutAmpersands(Item->Caption);
    if (Item->Count() > 0)
        Text += u" ~";
    GlobalCommandLinks().SendControllerText(UnicodeToAnsi(Text));
}
