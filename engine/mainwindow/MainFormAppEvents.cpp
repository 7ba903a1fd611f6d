// The application's events as the main window handles them, and the first-time set-up that
// the first activation runs: the command line's projects and switches, the first run's demo
// project and the audio device prompt.
#include <algorithm>
#include <cstdio>

#include "Units/base/CommandLine.h"
#include "Units/base/ProgramPaths.h"
#include "Units/base/WindowTools.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/CommonQuickControls_Splitter.h"
#include "Units/gui/WPControl.h"
#include "Units/host/engine/PlugListForm.h"
#include "engine/app/AppSettings.h"
#include "engine/app/BrivoIntf.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineShutdown.h"
#include "engine/app/EngineStart.h"
#include "engine/app/Transport.h"
#include "engine/channels/TypedNotes.h"
#include "engine/mainwindow/AppEventLinks.h"
#include "engine/mainwindow/GUIRefresh.h"
#include "engine/mainwindow/MainForm.h"
#include "engine/mainwindow/ProjectCommands.h"
#include "engine/mixer/AudioOutput.h"
#include "engine/mixer/OfflineRender.h"
#include "engine/mixer/WAVRenderForm.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Synchronize.h"
#include "platform/win/Focus.h"
#include "platform/win/Input.h"
#include "platform/win/Keyboard.h"
#include "platform/win/Painting.h"
#include "platform/win/WindowBackend.h"
#include "platform/win/WindowTree.h"

namespace {

// The settings window's audio output box with no device chosen.
const char16_t NoAudioDeviceText[] = u"(нет) ";
constexpr int32_t AudioSettingsPage = 1;
// The edge strip leaves this much of the work area's height out at its top and bottom.
constexpr int32_t EdgeStripInset = 64;

std::u16string DemoProjectFileName() { return ProgramFolder + u"Data/Projects/NewStuff.vnp"; }

bool IsKeyRelease(UINT Message) { return Message == WM_KEYUP || Message == WM_SYSKEYUP; }

bool IsModifierKey(WPARAM Key) { return Key == VK_SHIFT || Key == VK_CONTROL || Key == VK_MENU; }

TRect UnionOf(const TRect& A, const TRect& B)
{
    return {std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right), std::max(A.Bottom, B.Bottom)};
}

// A render dialog whose start was refused stays open for the user to change it; without a
// display nobody can, so it closes.
void CloseRefusedRenderDialog()
{
    if (WAVRenderForm && EngineObjects->Render().LastEnd() == TRenderEnd::Refused)
        WAVRenderForm->ModalResult = mrCancel;
}

} // namespace

void TTamborelMainForm::HookApplicationEvents()
{
    if (PluginMode) {
        AppActivate();
        return;
    }
    if (Hosted)
        return;
    Application->OnActivate = [this](TObject&) { AppActivate(); };
    Application->OnDeactivate = [this](TObject&) { AppDeactivate(); };
    Application->OnMinimize = [this](TObject&) { AppMinimize(); };
    Application->OnModalBegin = [this](TObject&) { AppModalBegin(); };
    Application->OnGetActiveFormHandle = [this](HWND& Handle) { AppGetActiveFormHandle(Handle); };
    Application->OnMessage = [this](TMsg& Msg, bool& Handled) { AppMessage(Msg, Handled); };
    Application->OnIdle = [this](TObject&, bool&) {
        // Where nothing activates the window (no display, no window manager) the set-up runs
        // once the shown window is idle, so that a file named on the command line still opens.
        if (FirstTimeStuffPending && Visible() && !ShuttingDown)
            ProcessFirstTimeStuff();
        AppIdle();
    };
}

void TTamborelMainForm::UnhookApplicationEvents()
{
    if (!Application || PluginMode || Hosted)
        return;
    Application->OnActivate = nullptr;
    Application->OnDeactivate = nullptr;
    Application->OnMinimize = nullptr;
    Application->OnModalBegin = nullptr;
    Application->OnGetActiveFormHandle = nullptr;
    Application->OnMessage = nullptr;
    Application->OnIdle = nullptr;
}

void TTamborelMainForm::AppActivate()
{
    if (ShuttingDown)
        return;
    if (FirstTimeStuffPending)
        ProcessFirstTimeStuff();
    TAppEventLinks& Links = AppEventLinks();
    // A render releases the device itself and takes it back at its end.
    if (!EngineObjects->Rendering() && Links.ReleaseDeviceWhenInactive())
        EngineObjects->Output().ReacquireAudioDevice();
    Links.FocusInfoForm();
    PaintWorkBackground();
}

void TTamborelMainForm::AppDeactivate()
{
    TAppEventLinks& Links = AppEventLinks();
    if (!ShuttingDown && !EngineObjects->Rendering() && Links.ReleaseDeviceWhenInactive())
        EngineObjects->Output().ReleaseAudioDevice();
    HidePluginPicker();
    Links.CloseInfoForm();
    if (ShuttingDown || !IsIconic(Handle()))
        Links.CloseHintBarPopup();
    FreeSmoothHackControl();
    PaintWorkBackground();
}

void TTamborelMainForm::AppMinimize() { FreeSmoothHackControl(); }

void TTamborelMainForm::AppModalBegin()
{
    AppEventLinks().CloseInfoForm();
    HidePluginPicker();
}

void TTamborelMainForm::AppGetActiveFormHandle(HWND& Handle)
{
    Handle = GetActiveWindow();
    // The information window floats over the main window, which stays the active form.
    const HWND Info = AppEventLinks().InfoFormHandle();
    if (Info && Handle == Info)
        Handle = this->Handle();
}

void TTamborelMainForm::AppMessage(TMsg& Msg, bool& Handled)
{
    if (Msg.message < WM_KEYDOWN || Msg.message > WM_SYSKEYUP)
        return;
    const bool Release = IsKeyRelease(Msg.message);
    TAppEventLinks& Links = AppEventLinks();
    if (Release && Links.TypingKeyboardOn() && Links.TypingKeyboardKeyUp(uint32_t(Msg.lParam)))
        Handled = true;
    if (IsModifierKey(Msg.wParam) && (Release || !(uint32_t(Msg.lParam) & KeyDataAutoRepeat)))
        UpdateModifierKeyButtons();
}

void TTamborelMainForm::UpdateModifierKeyButtons()
{
    CtrlKeyBtn->SetDown(GetKeyState(VK_CONTROL) < 0);
    AltKeyBtn->SetDown(GetKeyState(VK_MENU) < 0);
    ShiftKeyBtn->SetDown(GetKeyState(VK_SHIFT) < 0);
}

void TTamborelMainForm::AppIdle()
{
    // The refresh's fast-refresh request: the work area's right edge repainted.
    if (!Refresh || Refresh->FastRefreshRequest <= 0)
        return;
    if (HandleAllocated() && !IsIconic(Handle()) && !PlugListForm) {
        TRect MainBounds, FocusBounds;
        const HWND Focused = GetActiveWindow();
        if (Focused && GetWindowRect(Focused, FocusBounds) && GetWindowRect(Handle(), MainBounds))
            SmoothRefreshRect(UnionOf(FocusBounds, MainBounds));
        TControl* Edge = WorkSplitter && WorkSplitter->Visible() ? static_cast<TControl*>(WorkSplitter) : WorkPanel;
        const TPoint TopRight = ScreenToClient(Edge->ClientToScreen({Edge->Width(), 0}));
        const TRect Strip{TopRight.X - 1, TopRight.Y + EdgeStripInset, TopRight.X,
                          TopRight.Y + Edge->Height() - EdgeStripInset};
        RedrawWindow(Handle(), &Strip, nullptr, RDW_INVALIDATE);
    }
    Refresh->FastRefreshRequest = 0;
}

void TTamborelMainForm::ProcessFirstTimeStuff()
{
    if (!PluginMode)
        Application->ProcessMessages();
    FirstTimeStuffPending = false;
    if (!PluginMode) {
        const TCommandLine& Line = ProgramCommandLine();
        for (const std::u16string& File : Line.Files)
            ProjectCommands->OpenProject(File);
        if (Line.Has(TCommandSwitch::BMP))
            WPToPRMenu->SetVisible(true);
        if (!Line.RenderFile.empty())
            RenderFromCommandLine(Line.RenderFile);
        // The demo welcomes a first start, but never takes the place of a file it was handed.
        if (Settings && Settings->RunCounter == 0 && Line.Files.empty())
            ProjectCommands->OpenProject(DemoProjectFileName());
    }
    TAppEventLinks& Links = AppEventLinks();
    if (Links.AudioOutSelectText() == NoAudioDeviceText)
        Links.ShowSheetIndex(AudioSettingsPage, false);
    Links.CancelHotHint();
}

void TTamborelMainForm::RenderFromCommandLine(const std::u16string& FileName)
{
    const bool Headless = HeadlessBackend() != nullptr;
    if (Headless)
        QueueCall(CloseRefusedRenderDialog);
    // The project is its song, whichever mode the program started in.
    EngineObjects->Transport().SetSongMode(1, 0);
    ProjectCommands->RenderProjectAs(FileName, 1);
    if (!Headless)
        return;
    // A render from a script must end, and say whether it made its file.
    const TRenderEnd End = EngineObjects->Render().LastEnd();
    if (End == TRenderEnd::Cancelled || End == TRenderEnd::None)
        std::fprintf(stderr, "velvona: the render was cancelled\n");
    if (End != TRenderEnd::Completed && EngineHost)
        EngineHost->HostNotify(HostNotifyExitCode, 0, 1);
    PostMessage(Handle(), WM_CLOSE, 0, 0);
}
