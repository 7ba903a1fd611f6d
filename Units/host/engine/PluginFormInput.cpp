// The plugin window's keys, wheel and messages.
#include "Units/host/engine/PluginForm.h"

#include "Units/controls/QuickTabSelector_Sheets.h"
#include "Units/gui/GlobalCommandMessage.h"
#include "engine/channels/PublicChannel.h"
#include "engine/mixer/DSP_Plugins.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/vcl/KeyChain.h"
#include "platform/win/Input.h"
#include "platform/win/Keyboard.h"
#include "platform/win/MouseInput.h"

namespace {

// Bit 30 of a key message's data: the key was down already (an automatic repeat).
bool IsKeyRepeat(LPARAM KeyData) { return (KeyData >> 30) & 1; }

// Key messages come in two ranges: the plain ones, and the same numbers shifted by CN_BASE when a
// control's keys are sent back to it as notifications.
bool IsKeyMessage(UINT Msg)
{
    return (Msg >= WM_KEYDOWN && Msg <= WM_KEYLAST) || (Msg >= CN_KEYDOWN && Msg <= CN_BASE + WM_KEYLAST);
}

} // namespace

void TPluginForm::KeyDown(uint16_t& Key, TShiftState Shift)
{
    if (!Parent()) {
        FLinks.MainKeyDown(Key, Shift);
        if (Key == 0)
            return;
    }
    const bool Repeat = IsKeyRepeat(LastKeyData);
    // Away from the plugin sheet, a first Enter plays the channel, and is swallowed for an effect
    // slot. A repeated Enter falls through to the switch, which leaves it unhandled.
    if (Key == VK_RETURN && !Repeat && !PluginSheetShown()) {
        if (TPublicChannel* C = Channel())
            FLinks.PreviewChannel(*C);
        Key = 0;
        return;
    }
    // While a control holds the mouse capture, the window's shortcuts stay off.
    if (GetCaptureControl() || !Plugin)
        return;
    switch (Key) {
    case VK_RETURN:
        if (Repeat || !EditorMaximizable())
            return;  // left to others
        SetMaximized(!GetMaximized());
        break;
    case VK_ESCAPE: Close(); break;
    case VK_PRIOR:
    case VK_NEXT: {
        const int32_t Step = Key == VK_PRIOR ? -1 : 1;
        // Page Up and Page Down step through the track's plugins, or with Ctrl through the
        // channels; Ctrl on an effect slot does nothing, but the key is still consumed.
        if (!(Shift & ssCtrl))
            FLinks.FocusNextTrackPlugin(*Plugin, Step);
        else if (TPublicChannel* C = Channel())
            FLinks.SelectNextChannel(*C, Step);
        break;
    }
    case VK_LEFT:
    case VK_RIGHT: FSheetSelect->NextTab(Key == VK_LEFT ? -1 : 1); break;
    default: return;
    }
    // Only handled keys get here; zero tells the caller that the key is used up.
    Key = 0;
}

void TPluginForm::KeyUp(uint16_t& Key, TShiftState Shift)
{
    if (!Parent())
        FLinks.MainKeyUp(Key, Shift);
}

void TPluginForm::MouseWheelHandler(TMessage& Message)
{
    LRESULT Answer = 0;
    if (Plugin && Plugin->EditorParent && Plugin->ForwardPluginWheelMessage(Message.WParam, Message.LParam, Answer)) {
        Message.Result = Answer;
        return;
    }
    if (!GetCaptureControl()) {
        // The high word is a signed distance: 0xFF88 becomes -120 and selects the next tab, while
        // 120 selects the previous one.
        const int16_t Delta = int16_t(uint16_t(Message.WParam >> 16));
        FSheetSelect->NextTab(Delta > 0 ? -1 : 1);
    }
    Message.Result = 1;
}

bool TPluginForm::EditorTookKey(TMessage& Message)
{
    if (!IsKeyMessage(Message.Msg) || !Plugin || !Plugin->IsNative() || !(Plugin->PluginInfoFlags() & PlugFlag_KeysToEditor))
        return false;
    const HWND Editor = EditorHandle();
    if (!Editor)
        return false;
    // Both ranges end up as the CN_ form: WM_KEYDOWN and CN_KEYDOWN each send CN_KEYDOWN. An
    // answer of 0 means the editor did not want the key.
    const UINT Notification = CN_BASE + (Message.Msg >= CN_BASE ? Message.Msg - CN_BASE : Message.Msg);
    const LRESULT Answer = SendMessage(Editor, Notification, Message.WParam, Message.LParam);
    if (Answer == 0)
        return false;
    Message.Result = Answer;
    return true;
}

void TPluginForm::WndProc(TMessage& Message)
{
    // This must come before the dispatch below, or the form's own shortcuts would act on keys the
    // editor wants.
    if (EditorTookKey(Message))
        return;
    switch (Message.Msg) {
    // WParam is unsigned, so the casts bring back a negative step such as -1.
    case WM_PLUGINPRESETSTEP: StepPreset(int32_t(intptr_t(Message.WParam))); return;
    case WM_PLUGINBROWSEPRESETS: BrowsePresets(); return;
    case WM_GLOBALCOMMAND: Message.Result = GlobalCommand(Message.WParam, Message.LParam); return;
    case WM_PAINT:
        TChildVectorForm::WndProc(Message);
        RepaintEditor();
        return;
    default: TChildVectorForm::WndProc(Message);
    }
}
