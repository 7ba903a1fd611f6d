/*
 * Shows the floating hint bar, fades it out and lets clicks through everywhere but its handle. A
 * shared demand count says whether the bar is wanted: while it is above zero, each visibility
 * update restarts the fade clock. Animate advances that clock, dims the bar when the mouse comes
 * near and hides it once the fade is over. Painting takes its text from the main window's info
 * label and the shared second line, and leaves the help topic in a global.
 */
#include "engine/mainwindow/VNHintBar.h"

#include <algorithm>
#include <cmath>

#include "Units/base/Rounding.h"
#include "Units/controls/CommonQuickControls_Label.h"
#include "Units/controls/WAVScope.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/SharedGUISettings.h"
#include "Units/gui/SizingZones.h"
#include "Units/gui/TouchTools.h"
#include "Units/host/engine/PlugListForm.h"
#include "engine/app/MainForms.h"
#include "engine/mainwindow/MainForm.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Screen.h"
#include "platform/win/Keyboard.h"
#include "platform/win/Messages.h"
#include "platform/win/MouseInput.h"
#include "platform/win/Painting.h"
#include "platform/win/Regions.h"

// Above zero while something wants the bar. ChangeHintBarDemand counts it up and down, but
// SetHintBarShown overwrites it.
int32_t HintBarDemand = 0;
std::u16string HintBarLine2;
std::u16string HintBarHelpTopic;

namespace {

constexpr int32_t MinAlpha = 48;
constexpr int32_t HoldMS = 10000;
constexpr int32_t FadeAfterDemandMS = 1000;
constexpr int32_t MouseNearMargin = 6;
constexpr int32_t SearchInputMessages = 64;

TTamborelMainForm* MainWindow() { return dynamic_cast<TTamborelMainForm*>(AppForm(TAppForm::MainForm)); }

} // namespace

TVNHintBarForm::TVNHintBarForm(TComponent* AOwner) : TLayeredForm(AOwner)
{
    SetName(u"VNHintBarForm");
    UpdateFormProperties();
    Relocate({Left(), Top(), Left() + Painter.Width(), Top() + Painter.Height()}, false);
}

TVNHintBarForm::~TVNHintBarForm()
{
    // The shared state outlives the form, so it is reset here; a later bar starts without old
    // demand or text.
    HintBarDemand = 0;
    HintBarLine2.clear();
    HintBarHelpTopic.clear();
}

void TVNHintBarForm::UpdateFormProperties()
{
    TTamborelMainForm* Main = MainWindow();
    // With the lock menu checked the bar is not solid, and even its handle lets clicks through.
    IntSolid = Main && Main->TBLockMenu && Main->TBLockMenu->Checked() ? 0 : 1;
    UpdateWindowStyles();
    if (HandleAllocated())
        DeclareMargin();
    Invalidate();
}

bool TVNHintBarForm::InHandle(TPoint Client) const { return PtInRect(HandleR(), Client); }

// Only the handle takes clicks, and only while the bar is solid.
void TVNHintBarForm::DeclareMargin()
{
    TRect Window;
    if (!GetWindowRect(Handle(), Window))
        return;
    HRGN Through = CreateRectRgn(0, 0, Window.Right - Window.Left, Window.Bottom - Window.Top);
    if (IntSolid > 0) {
        const TRect& H = HandleR();
        HRGN Handle = CreateRectRgn(H.Left, H.Top, H.Right, H.Bottom);
        // Cuts the handle out of the pass-through region; when the bar is not solid the region
        // stays the whole window.
        CombineRgn(Through, Through, Handle, RGN_DIFF);
        DeleteObject(Handle);
    }
    SendMessage(this->Handle(), WM_VN_PASSTHROUGH, 0, reinterpret_cast<LPARAM>(Through));
    // SendMessage returns only after the message has been handled, so the region exists throughout
    // and is freed here.
    DeleteObject(Through);
}

// -2 is the handle's zone, also used to choose its cursor, and 0 means no hit. MouseDown and
// Animate treat a nonzero FHitWhere as the bar being held.
int32_t TVNHintBarForm::GetHitZone(int32_t X, int32_t Y) { return IntSolid != 0 && InHandle({X, Y}) ? -2 : 0; }

void TVNHintBarForm::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_NCHITTEST: {
        const TPoint P = PointFromLParam(Message.LParam);
        // The message carries screen coordinates, while the handle is measured from the bar's
        // corner. HTTRANSPARENT passes the hit to a window below in the same thread.
        const TPoint Client{P.X - Pos().Left, P.Y - Pos().Top};
        Message.Result = IntSolid != 0 && InHandle(Client) ? HTCLIENT : HTTRANSPARENT;
        return;
    }
    case WM_SETCURSOR:
        ::SetCursor(Screen->Cursors(ZoneCursor(-2)));
        Message.Result = 1;
        return;
    }
    TLayeredForm::WndProc(Message);
}

void TVNHintBarForm::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    TLayeredForm::MouseDown(Button, Shift, X, Y);
    if (FHitWhere == 0)
        return;
    // Held to be dragged: fully shown and no fade.
    MaxAlpha = 255;
    AnimStep = 0;
    SetAlpha(255);
}

void TVNHintBarForm::Animate(int32_t IntervalMS)
{
    if (!Visible() || FHitWhere != 0)
        return;
    if (!GetCapture()) {
        TPoint Mouse;
        const int32_t M = MainDispMetrics->ScalePixels(MouseNearMargin);
        const TRect Near{Pos().Left - M, Pos().Top - M, Pos().Right + M, Pos().Bottom + M};
        // Near the mouse the limit falls by 2 for each millisecond, down to 48; away from it, it
        // recovers at half that speed. From 255 to 48 takes about 104 ms, and the way back 207 ms.
        if (GetCursorPos(Mouse) && PtInRect(Near, Mouse))
            MaxAlpha = std::max(MinAlpha, MaxAlpha - 2 * IntervalMS);
        else
            MaxAlpha = std::min(255, MaxAlpha + IntervalMS);
    }
    AnimStep += IntervalMS;
    int32_t Alpha = MaxAlpha;
    if (AnimStep > HoldMS) {
        // b runs from 0 at 10000 ms to 1 at 15000 ms, where the bar hides. Half way, at 12500 ms,
        // b is 0.5 and a limit of 255 gives an alpha of 205.
        const float b = float(AnimStep - HoldMS) * 0.0002f;
        if (b >= 1) {
            Hide();
            return;
        }
        // Faster and faster, over five seconds.
        Alpha = int32_t(Round((16.0f - (std::pow(17.0f, b) - 1.0f)) * float(MaxAlpha) / 16.0f));
    }
    SetAlpha(Alpha);
}

bool TVNHintBarForm::AbortSearch()
{
    if (!Visible())
        return false;
    if (InputDeviceType != 0) {
        // Touch input reaches the bar only through its waiting messages; the search is stuck meanwhile.
        const int32_t Saved = IntSolid;
        // -1 still passes the tests against 0, so the handle keeps taking input while these
        // messages are dispatched.
        IntSolid = -1;
        TMsg Msg;
        // The limit keeps a steady stream of input from holding the caller here.
        for (int32_t I = 0; I < SearchInputMessages; ++I) {
            if (!PeekMessage(Msg, Handle(), WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE))
                break;
            DispatchMessage(Msg);
        }
        IntSolid = Saved;
    }
    TPoint Mouse;
    // The high bit tells whether the left button is held; the search is aborted only if it is held
    // over the handle.
    if (!(GetKeyState(VK_LBUTTON) & 0x8000) || !GetCursorPos(Mouse))
        return false;
    return InHandle({Mouse.X - Pos().Left, Mouse.Y - Pos().Top});
}

void TVNHintBarForm::Paint()
{
    TTamborelMainForm* Main = MainWindow();
    const std::u16string Hint = Main && Main->InfoLabel ? Main->InfoLabel->Caption() : std::u16string();
    THQWAVScope* Preview = Main ? Main->PreviewWAVScope : nullptr;
    const THintBarPainted Painted = Painter.Paint(*FDIB, Hint, HintBarLine2, Preview, IntSolid != 0);
    HintBarHelpTopic = Painted.HelpTopic;
    if (Painted.Progress > 0 && Main)
        Main->TaskbarProgress(Round(Painted.Progress * 65536), 65536);
}

TVNHintBarForm* HintBar() { return dynamic_cast<TVNHintBarForm*>(AppForm(TAppForm::HintBar)); }

void SetHintBarShown(uint8_t Shown)
{
    HintBarDemand = Shown;
    // Zero does not always hide the bar: CloseHintBar leaves it up while the main window is in
    // use.
    if (Shown != 0)
        UpdateHintBarVisibility();
    else
        CloseHintBar();
}

void ChangeHintBarDemand(bool Up)
{
    if (Up) {
        // Raising the demand does not show the bar by itself; the next UpdateHintBarVisibility
        // does.
        ++HintBarDemand;
        return;
    }
    --HintBarDemand;
    if (HintBarDemand <= 0 && HintBar())
        FadeHintBarAfter(FadeAfterDemandMS);
}

void FadeHintBarAfter(int32_t DelayMS)
{
    if (TVNHintBarForm* Bar = HintBar())
        Bar->AnimStep = std::max(Bar->AnimStep, HoldMS - DelayMS);
}

void CloseHintBar()
{
    TVNHintBarForm* Bar = HintBar();
    if (!Bar)
        return;
    TTamborelMainForm* Main = MainWindow();
    const bool Interactive = Main && !Application->Terminated() && Main->Visible() && Main->Enabled() &&
                             Main->WindowState() != TWindowState::wsMinimized;
    if (!Interactive)
        Bar->Hide();
}

void UpdateHintBarVisibility()
{
    // Hints switched off, or the picker covering the work area (the bar would sit over it).
    if (!Application->ShowHint || PlugListForm || !SharedShowHints)
        return;
    TVNHintBarForm* Bar = HintBar();
    if (!Bar || (HintBarDemand <= 0 && !Bar->Visible()))
        return;
    // Without demand a bar that is still visible is only repainted, and its fade runs on. The
    // alpha is set before showing, so the bar does not appear half faded, and it is shown without
    // taking the focus.
    if (HintBarDemand > 0) {
        Bar->AnimStep = 0;
        Bar->SetAlpha(Bar->MaxAlpha);
        if (!Bar->Visible())
            Bar->ShowNoActivate();
    }
    Bar->Invalidate();
}

void InstallHintBar()
{
    // Only registers how to make the bar; none is created here.
    SetAppFormMaker(TAppForm::HintBar, [](TComponent* Owner) { return new TVNHintBarForm(Owner); });
}
