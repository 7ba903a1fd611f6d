// The messages that reach the engine from outside: other programs' transport and automation
// messages, files a second start or another program hands over, media and browser keys, and
// display, device and tablet-mode changes.
#include "engine/mainwindow/MainForm.h"

#include "Units/base/GenericTransport.h"
#include "Units/controls/MyTransBtn_SysBtn.h"
#include "Units/controls/QuickDock_ToolBar.h"
#include "Units/gui/QuickPopup.h"
#include "Units/gui/WPControl.h"
#include "engine/app/AppReady.h"
#include "engine/app/BrivoInstance.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineStart.h"
#include "engine/app/LayoutSection.h"
#include "engine/app/VisualUpdates.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/ChannelSampleLoad.h"
#include "engine/channels/NamingPrompts.h"
#include "engine/channels/PublicChannel.h"
#include "engine/mainwindow/CopyDataFile.h"
#include "engine/mainwindow/GlobalCommandLinks.h"
#include "engine/mainwindow/GlobalCommands.h"
#include "engine/mainwindow/MainWindowLayout.h"
#include "platform/midi/MIDIPorts.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/win/Input.h"
#include "platform/win/Keyboard.h"
#include "platform/win/Monitors.h"
#include "platform/win/RegisteredMessages.h"
#include "platform/win/SystemNotices.h"

namespace {

// An automation message with this LParam asks for the value instead of setting it, so 0x7FFFFFFF
// itself cannot be set this way.
constexpr int32_t AskCurrentValue = 0x7FFFFFFF;
// The window's system menu, asked for by the task bar at a screen point.
constexpr UINT WM_SystemMenuPopup = 0x0313;
// The work area's top window takes the focus.
constexpr UINT WM_FocusOnWP = 1369;
// A plugin's MIDI message for the host, posted from the plugin's thread.
constexpr UINT WM_PluginMIDIMsg = 1371;
// The current pattern's name asked for at a screen point (WParam, LParam).
constexpr UINT WM_PromptPatName = 1373;
// Other programs send these numbers in dwData, so they must not be renumbered.
enum : uintptr_t { CopyData_ChannelSample = 1, CopyData_OpenProject = 10, CopyData_BrowseTo = 11 };

// The first selected channel in rack order, or nullptr when none is selected. With several
// selected, a received sample goes to this one alone.
TPublicChannel* FirstSelectedChannel()
{
    const TChanList& Channels = EngineObjects->Rack().ChanList;
    for (int32_t I = 0; I < Channels.Count(); ++I)
        if (Channels.GetChannel(I)->Selected)
            return Channels.GetChannel(I);
    return nullptr;
}

// "C:/Kits/kick.wav" has its last separator at 7, so the name starts at 8: "kick.wav". Without a
// separator npos + 1 wraps to 0 and the whole text is returned.
std::u16string WithoutFolder(const std::u16string& Path) { return Path.substr(Path.find_last_of(u"/\\") + 1); }

const char* TabletYesNo(bool Value) { return Value ? "yes" : "no"; }

bool IsCaptionButton(TSysCommand Command)
{
    return Command == TSysCommand::scMinimize || Command == TSysCommand::scMaximize || Command == TSysCommand::scClose;
}

} // namespace

// True means the message is finished and Message.Result holds the answer; false leaves it to the
// caller, even where a case has already reacted to it.
bool TTamborelMainForm::HandleOutsideMessage(TMessage& Message)
{
    // Registered messages get their numbers at run time, so they cannot be case labels and are
    // compared here, ahead of the switch.
    if (Message.Msg >= FirstRegisteredMessage) {
        if (Message.Msg == TransportMsg) {
            Message.Result = ExecuteGlobalCommand(int32_t(Message.WParam), int32_t(Message.LParam), GetCommandFlags(),
                                                  GC_All);
            return true;
        }
        if (Message.Msg == AutomationMsg) {
            const int32_t Value = int32_t(Message.LParam);
            // The value is passed along even when it is the request mark; the last argument tells
            // the two apart. Without an instance the sender gets 0.
            Message.Result =
                BrivoInstanceW ? BrivoInstanceW->RemoteControl(int32_t(Message.WParam), Value, Value == AskCurrentValue)
                               : 0;
            return true;
        }
        return false;
    }
    switch (Message.Msg) {
    case WM_COPYDATA:
        // The sender's data is valid only while this message is being handled, so nothing may keep
        // the pointer. WMCopyData works from its own string. The answer is 1 even when the file is
        // then ignored.
        TVectorForm::WndProc(Message);
        if (Message.LParam)
            WMCopyData(*reinterpret_cast<const COPYDATASTRUCT*>(Message.LParam));
        Message.Result = 1;
        return true;
    case WM_APPCOMMAND:
        if (!WMAppCommand(GET_APPCOMMAND_LPARAM(Message.LParam)))
            return false;
        Message.Result = 1;
        return true;
    case WM_SETTINGCHANGE:
        // This case and the three after it are system notices: each reacts and still returns
        // false, so the usual handling is not cut off.
        if (Message.LParam)
            WMSettingChange(reinterpret_cast<const char16_t*>(Message.LParam));
        return false;
    case WM_DISPLAYCHANGE:
        WMDisplayChange();
        return false;
    case WM_DEVICECHANGE:
        if (Message.WParam == DBT_DEVNODES_CHANGED)
            GlobalCommandLinks().MIDIDevicesChanged();
        return false;
    case WM_DWMCOMPOSITIONCHANGED:
        GlobalCommandLinks().ApplySmoothUpdates();
        return false;
    case WM_NCACTIVATE:
        // The base form handles the activation first, then the caption buttons in the control bar
        // follow the new state.
        TVectorForm::WndProc(Message);
        ShowCaptionButtonsActive(Message.WParam != 0);
        return true;
    case WM_SystemMenuPopup:
        if (Enabled() && SysMenu) {
            const TPoint At = PointFromLParam(Message.LParam);
            SysMenu->PopupEx(At.X, At.Y);
        }
        return true;
    case WM_MOUSEACTIVATE:
        if (!CtrlKeyBtnMouseActivate())
            return false;
        // The window is not activated, but the click still reaches the button, so the focus stays
        // where the user was typing.
        Message.Result = MA_NOACTIVATE;
        return true;
    case WM_FocusOnWP: FocusTopWorkWindow(); return true;
    case WM_PromptPatName:
        if (EngineObjects)
            PromptPatternName(EngineObjects->Patterns(), int32_t(Message.WParam), int32_t(Message.LParam), -1);
        return true;
    case CM_DIALOGKEY:
        // Tab moves the focus as in any form; the other dialog keys are the work area's windows'.
        if (Message.WParam == VK_TAB || !WorkPanel)
            return false;
        Message.Result = 0;
        // The children are asked in turn until one answers with a nonzero result. If none does,
        // the result stays 0 but the message still counts as finished.
        for (int32_t I = 0; I < WorkPanel->ControlCount() && Message.Result == 0; ++I)
            Message.Result = WorkPanel->Controls(I)->Perform(Message.Msg, Message.WParam, Message.LParam);
        return true;
    case CM_CHILDKEY:
        if (Message.WParam != VK_ESCAPE || !Message.LParam)
            return false;
        // LParam carries the control the key came from. Escape goes back to it as an ordinary key
        // press, and the 1 reports it as handled.
        reinterpret_cast<TControl*>(Message.LParam)->Perform(WM_KEYDOWN, VK_ESCAPE, 0);
        Message.Result = 1;
        return true;
    case WM_PluginMIDIMsg:
        // The message was posted, so this runs on the window's thread and not on the plugin's. The
        // whole MIDI message travels in WParam.
        if (BrivoInstanceW)
            BrivoInstanceW->MIDIOut(int32_t(Message.WParam));
        return true;
    default: return false;
    }
}

void TTamborelMainForm::WMCopyData(const COPYDATASTRUCT& Data)
{
    if (!EngineObjects)
        return;
    // An empty name ends the matter, so the cases below can count on having one.
    const std::u16string FileName = CopyDataFileName(Data.dwData, Data.lpData, Data.cbData);
    if (FileName.empty())
        return;
    switch (Data.dwData) {
    case CopyData_ChannelSample:
        // Each kind has its own readiness test, and a file that arrives too early is dropped, not
        // kept for later. The hint appears only when a selected channel took the sample.
        if (!IsAppReady())
            return;
        if (TPublicChannel* Channel = FirstSelectedChannel()) {
            LoadPublicChannelSample(EngineObjects->SampleWork(), *Channel, FileName, LS_AdjustName | LS_UpdateVisual);
            ShowHintMsg(u"Received " + WithoutFolder(FileName));
        }
        return;
    case CopyData_OpenProject:
        if (IsAppReady() && BrivoInstanceW)
            BrivoInstanceW->OpenProject(FileName.c_str(), 1);
        return;
    case CopyData_BrowseTo:
        if (IsAppNotBusy() && GlobalCommandLinks().BrowserVisible())
            GlobalCommandLinks().BrowserJumpToFile(FileName);
        return;
    default: return;
    }
}

// The numbers are Windows' APPCOMMAND values. True makes the caller answer 1, which ends the
// command; false leaves it to the default handling.
bool TTamborelMainForm::WMAppCommand(int32_t Command)
{
    TGlobalCommandLinks& Links = GlobalCommandLinks();
    // The flags are fetched anew for each command, since they may differ from one to the next.
    const auto Run = [](int32_t N) { ExecuteGlobalCommand(N, 1, GetCommandFlags(), GC_All); };
    switch (Command) {
    // Taken without doing anything, so the command does not travel any further.
    case 1:
    case 2: return true;
    case 3: Links.BrowserReread(); return true;
    case 5:
    case 28: Links.BrowserSmartSearch(); return true;
    case 6:
    case 15:
    case 17:
        // Before the program is ready the command is still taken, just without effect.
        if (IsAppReady())
            Links.TogglePicker(0);
        return true;
    case 7: Links.BrowserCollapse(); return true;
    case 11:
    case 12: {
        // Command 11 becomes global command 6 and direction 1, command 12 becomes 5 and -1. A
        // plugin window or popup menu gets the first chance; the song jumps to a marker only when
        // neither takes it.
        const int32_t Direction = Command == 11 ? 1 : -1;
        if (ExecuteGlobalCommand(Command == 11 ? 6 : 5, 1, PME_System, GC_PluginWindow | GC_PopupMenu) == GC_NotTaken)
            Links.JumpToMarker(Direction, false);
        return true;
    }
    case 13: Run(11); return true;
    case 16:
    case 18:
        if (IsAppReady())
            Links.TogglePicker(1);
        return true;
    case 29: Links.NewProjectMenuClick(); return true;
    case 32: Run(92); return true;
    case 34:
    case 35: Links.UndoMenuClick(); return true;
    case 36: Run(51); return true;
    case 37: Run(50); return true;
    case 38: Run(52); return true;
    case 46:
    case 47: Run(10); return true;
    case 48: Run(12); return true;
    case 49: Run(14); return true;
    case 50: Run(13); return true;
    case 51: Run(5); return true;
    case 52: Run(6); return true;
    default: return false;
    }
}

void TTamborelMainForm::WMSettingChange(const char16_t* Setting)
{
    // Windows sends this message for many settings and names the changed one. Just these two names
    // lead to a log line. The view points into the message's text and must not outlive the call.
    const std::u16string_view Name(Setting);
    if (Name != u"ConvertibleSlateMode" && Name != u"SystemDockMode")
        return;
    // This metric is 0 in slate mode and nonzero in laptop mode, hence the opposite test to the
    // docked one below.
    const bool Slate = GetSystemMetrics(SM_CONVERTIBLESLATEMODE) == 0;
    const bool Docked = GetSystemMetrics(SM_SYSTEMDOCKED) != 0;
    if (EngineObjects)
        EngineObjects->VisualUpdates().AppendDebugLogLine(std::string("Tablet mode changed - slate: ") +
                                                          TabletYesNo(Slate) + " / docked: " + TabletYesNo(Docked));
}

void TTamborelMainForm::WMDisplayChange()
{
    // A hosted window is left as it stands, and without the settings file there is no stored
    // layout to restore from.
    if (Hosted || !AppSettingsFile)
        return;
    BuildLayoutSectionName();
    RestoreLayoutAfterDisplayChange(*this, *AppSettingsFile);
}

void TTamborelMainForm::ShowCaptionButtonsActive(bool Active)
{
    if (!ControlToolBar)
        return;
    // The buttons are found by type and command on every call, so it does not matter where they
    // sit in the bar. System buttons with other commands keep their look.
    for (int32_t I = 0; I < ControlToolBar->ControlCount(); ++I)
        if (auto* Button = dynamic_cast<TSysBtn*>(ControlToolBar->Controls(I)); Button && IsCaptionButton(Button->SysCommand()))
            Button->SetShowDisabled(!Active);
}

bool TTamborelMainForm::FocusTopWorkWindow()
{
    if (!WorkPanel)
        return false;
    // Counts down because later children lie above earlier ones. Hidden windows and controls that
    // are not windows are passed over; if nothing is left, the focus does not move and the result
    // is false.
    for (int32_t I = WorkPanel->ControlCount() - 1; I >= 0; --I)
        if (auto* Window = dynamic_cast<TWinControl*>(WorkPanel->Controls(I)); Window && Window->Visible()) {
            Window->SetFocus();
            return true;
        }
    return false;
}
