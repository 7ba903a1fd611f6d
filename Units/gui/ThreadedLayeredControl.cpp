/*
 * Creating a window runs LayeredClassWndProc, which stores the handle in the control and routes
 * later messages through FCallStub to the virtual WndProc. Pictures take one path: SetPos sizes
 * FDIB, PaintDIB draws into it, and UpdateLayered uploads it together with place and opacity. A
 * threaded control adds a TLayeredControlThread that creates the window, pumps its messages and
 * ticks the animation, while a message window on the starting thread receives the release. FState
 * moves from 0 to 1 when the control begins to end, and the two threads meet through atomics and
 * the thread object's lock.
 */
#include "Units/gui/ThreadedLayeredControl.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "Units/base/SysTools.h"
#include "Units/base/VistaUtil.h"
#include "Units/base/WindowTools.h"
#include "Units/gui/AnimClockConnection.h"
#include "Units/gui/PrivateWindowClass.h"
#include "Units/gui/QuickTimers.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/vcl/Threads.h"
#include "platform/win/Keyboard.h"
#include "platform/win/MouseInput.h"
#include "platform/win/Painting.h"
#include "platform/win/TimerQueues.h"

namespace {

const char* const LayeredClass = "TLightweightLayeredControl";

// New pixels are transparent, as in a fresh section of the desktop's own.
void ClearPixels(TDIB& DIB)
{
    std::memset(DIB.PBits(), 0, size_t(DIB.Size()));
}

} // namespace

// The thread of a threaded control: it owns the control's window, a message loop and the
// parasite that brings the shared clock's ticks into that loop.
class TLayeredControlThread : public TThread {
public:
    TLayeredControlThread(TThreadedLayeredControl& Control, TSharedAnimTimer* Clock)
        : LayeredControl(Control), FClock(Clock)
    {
        SetPriority(TThreadPriority::tpLower);
    }
    ~TLayeredControlThread() override { Finish(); }

    // Ends the loop (or keeps it from starting) and waits for the thread.
    void Finish()
    {
        // Terminate and the reading of FLoopWnd share one lock with EnterLoop. Either EnterLoop
        // sees the termination and never starts the loop, or the handle is already here and
        // WM_QUIT can be posted to it.
        HWND Loop;
        {
            std::lock_guard<std::mutex> Guard(FLock);
            Terminate();
            Loop = FLoopWnd;
        }
        if (Loop)
            PostMessage(Loop, WM_QUIT, 0, 0);
        // Waits with the lock released, because Execute takes FLock in its last steps and would
        // otherwise never finish.
        WaitFor();
    }

    // GUI thread.
    void WaitForWindow()
    {
        std::unique_lock<std::mutex> Held(FLock);
        // FEnded is part of the condition so that a failed window creation or an early end also
        // lets the caller go.
        FChanged.wait(Held, [this] { return LayeredControl.FWndCreated || FEnded; });
    }
    // The control's thread: its window has been created.
    void WindowCreated()
    {
        // FWndCreated was set without the lock. Taking it before the notification means a waiter
        // is either already asleep and gets woken, or has yet to test the flag and finds it set.
        std::lock_guard<std::mutex> Guard(FLock);
        FChanged.notify_all();
    }

    TSharedAnimTimer* Clock() const { return FClock; }
    TQuickTimerParasite Timer{nullptr};

protected:
    void Execute() override
    {
        // Floating-point control state belongs to each thread, so both resets have to run here and
        // not in the thread that starts this one.
        ResetFPU();
        ResetMXCSR();
        try {
            // A window belongs to the thread that creates it, so creating it here brings its
            // messages, its first painting and its show onto this thread.
            if (!Terminated() && LayeredControl.CreateHandle()) {
                StartTimer();
                if (EnterLoop()) {
                    TMsg Msg;
                    // GetMessage returns 0 on WM_QUIT, which is how Finish ends the loop. Messages
                    // that the timer parasite takes as its own are not dispatched.
                    while (GetMessage(Msg, nullptr, 0, 0))
                        if (!Timer.ProcessWindowMessage(Msg)) {
                            TranslateMessage(Msg);
                            DispatchMessage(Msg);
                        }
                }
            }
        } catch (...) {
            // A failing step ends the thread; its timer and window still go below.
        }
        // Reached on every way out, even when no window or timer came about. The clock is
        // disconnected before the window that its ticks are aimed at goes away.
        StopTimer();
        // DestroyWindow works only on the thread that created the window, so this cannot be left
        // to the control's destructor.
        LayeredControl.DestroyHandle();
        std::lock_guard<std::mutex> Guard(FLock);
        FEnded = true;
        FChanged.notify_all();
    }

private:
    // Needs the window to exist, since the parasite is given its handle. Without a clock the loop
    // still runs, but nothing is connected to tick it.
    void StartTimer()
    {
        Timer.SetWindow(LayeredControl.Handle());
        Timer.OnTimer = [this](TObject&) { LayeredControl.ThreadTimerTick(); };
        if (FClock)
            Timer.ConnectTo(*FClock);
    }
    void StopTimer()
    {
        if (FClock)
            Timer.DisconnectFrom(*FClock);
    }
    // False when the end was asked for before the loop could be told of it.
    bool EnterLoop()
    {
        // Counterpart of the locked block in Finish: the check for termination and the publishing
        // of the handle must not be separated.
        std::lock_guard<std::mutex> Guard(FLock);
        if (Terminated())
            return false;
        FLoopWnd = LayeredControl.Handle();
        return true;
    }

    // Must outlive the thread, which is why EndThread waits for the thread before the control is
    // taken apart.
    TThreadedLayeredControl& LayeredControl;
    TSharedAnimTimer* const FClock;
    // Guards FLoopWnd and FEnded, and orders Terminate against EnterLoop.
    std::mutex FLock;
    std::condition_variable FChanged;
    HWND FLoopWnd = nullptr; // the window whose loop ends on WM_QUIT, once it runs
    bool FEnded = false;
};

TLightweightLayeredControl::TLightweightLayeredControl(TComponent* AOwner) : TComponent(AOwner)
{
    EnsureWindowClass(LayeredClass, LayeredClassWndProc);
    // The virtual WndProc lets derived classes answer first. CM_RELEASE is caught before it, and
    // after the deletion nothing of the control may be touched, so the stub returns at once.
    FCallStub = [this](HWND, UINT Msg, WPARAM WParam, LPARAM LParam) -> LRESULT {
        if (Msg != CM_RELEASE)
            return WndProc(Msg, WParam, LParam);
        delete this;
        return 0;
    };
}

TLightweightLayeredControl::~TLightweightLayeredControl()
{
    // From here a Release finds the control already ending and does nothing, so it cannot be freed
    // twice.
    FState = 1;
    DestroyHandle();
}

LRESULT TLightweightLayeredControl::LayeredClassWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    // Messages that precede WM_NCCREATE have no control to go to yet. WM_NCCREATE carries the this
    // pointer that CreateHandle passed as the creation parameter.
    if (Msg != WM_NCCREATE)
        return DefWindowProc(Wnd, Msg, WParam, LParam);
    auto& Control = *static_cast<TLightweightLayeredControl*>(reinterpret_cast<TCreateStruct*>(LParam)->lpCreateParams);
    // Stored now, because WM_CREATE and others arrive before CreateWindowEx returns and WndProc
    // already uses FWnd.
    Control.FWnd = Wnd;
    SubclassWindow(Wnd, Control.FCallStub);
    return 1;
}

LRESULT TLightweightLayeredControl::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    switch (Msg) {
    case WM_CREATE: FWndCreated = true; return 1;
    case WM_PAINT: { // the picture comes from the uploads
        TPaintStruct Paint;
        // The empty pair validates the update region; without it Windows would keep sending
        // WM_PAINT.
        BeginPaint(FWnd, Paint);
        EndPaint(FWnd, Paint);
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    // Each ordinary position change is turned into a move to the top. SetZOrder avoids this by
    // suppressing the message.
    case WM_WINDOWPOSCHANGING: reinterpret_cast<TWindowPos*>(LParam)->hwndInsertAfter = HWND_TOP; return 0;
    // Not passed on to DefWindowProc, which would derive WM_MOVE and WM_SIZE from it.
    case WM_WINDOWPOSCHANGED: return 0;
    default: return DefWindowProc(FWnd, Msg, WParam, LParam);
    }
}

void TLightweightLayeredControl::Start()
{
    CreateHandle();
}

bool TLightweightLayeredControl::CreateHandle()
{
    // False also means that a window already exists, not just that creation failed.
    if (FWnd)
        return false;
    const HWND Owner = (FOptions & LLC_OwnedByApp) && Application ? Application->Handle() : nullptr;
    const bool Created =
        CreateWindowEx(WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT | WS_EX_TOPMOST |
                           WS_EX_NOPARENTNOTIFY,
                       LayeredClass, u"", WS_POPUP, FPos.Left, FPos.Top, FPos.Right - FPos.Left,
                       FPos.Bottom - FPos.Top, Owner, 0, nullptr, this) != nullptr;
    if (Created)
        FirstShow();
    else
        DestroyHandle();
    return Created;
}

void TLightweightLayeredControl::DestroyHandle()
{
    // FWnd is cleared after the call, since the messages sent during destruction still pass
    // through WndProc and need the handle.
    if (const HWND Wnd = FWnd)
        DestroyWindow(Wnd);
    FWnd = nullptr;
    FDIB.reset();
}

void TLightweightLayeredControl::FirstShow()
{
    // While FVisible is still false this paints the image but uploads nothing; SetVisible then
    // shows the window and makes the first upload.
    SetPos(FPos, true);
    SetVisible(true);
}

void TLightweightLayeredControl::SetVisible(bool Value)
{
    FVisible = Value;
    if (!FWnd)
        return;
    if (Value) {
        ShowWindow(FWnd, SW_SHOWNOACTIVATE);
        UpdateLayered();
    } else {
        ShowWindow(FWnd, SW_HIDE);
    }
}

bool TLightweightLayeredControl::SetPos(const TRect& R, bool Repaint)
{
    // Does not move the window itself: the new place takes effect with the next upload. An empty
    // rectangle such as 10,10,10,40 becomes 1 wide and 30 high.
    FPos = R;
    FPos.Right = std::max(R.Right, R.Left + 1);
    FPos.Bottom = std::max(R.Bottom, R.Top + 1);
    const bool Made = EnsureDIBSize(FPos.Right - FPos.Left, FPos.Bottom - FPos.Top);
    if (Repaint)
        this->Repaint();
    return Made;
}

bool TLightweightLayeredControl::EnsureDIBSize(int32_t W, int32_t H)
{
    // An unchanged size keeps the old pixels. Any other size clears the whole image, so it stays
    // blank until it is painted again.
    if (FDIB && FDIB->Width() == W && FDIB->Height() == H)
        return false;
    if (FDIB)
        FDIB->SetSize(W, H, 32);
    else
        FDIB = std::make_unique<TDIBmp>(W, H, 32, false);
    ClearPixels(*FDIB);
    return true;
}

void TLightweightLayeredControl::Repaint()
{
    PaintDIB();
    UpdateLayered();
}

bool TLightweightLayeredControl::UpdateLayered()
{
    if (!FVisible || !FDIB)
        return false;
    const TPoint To{FPos.Left, FPos.Top};
    const TSize Size{FDIB->Width(), FDIB->Height()};
    // With FAlpha 255, a multiplier of 256 gives 255 and one of 128 gives 127. The product is
    // formed before the shift.
    return UploadLayered(&To, &Size, FDIB->CanvasDC(), uint8_t(FAlpha * FAlphaMul >> 8));
}

BOOL TLightweightLayeredControl::UploadLayered(const TPoint* To, const TSize* Size, HDC Src, uint8_t Alpha)
{
    const TPoint From{0, 0};
    // AC_SRC_ALPHA makes Windows expect colours already multiplied by their alpha; Alpha then
    // scales the whole picture on top of that.
    const TBlendFunction Blend{AC_SRC_OVER, 0, Alpha, AC_SRC_ALPHA};
    const TPoint* SrcPoint = Src ? &From : nullptr;
    // Tested as a pointer, so where the function is not available the older call does the same
    // upload.
    if (::UpdateLayeredWindowIndirect) {
        const TUpdateLayeredWindowInfo Info{80, nullptr, To, Size, Src, SrcPoint, 0, &Blend, ULW_ALPHA, nullptr};
        return ::UpdateLayeredWindowIndirect(FWnd, &Info);
    }
    return UpdateLayeredWindow(FWnd, nullptr, To, Size, Src, SrcPoint, 0, &Blend, ULW_ALPHA);
}

bool TLightweightLayeredControl::MoveToCursor(TPoint Offset)
{
    TRect R = FPos;
    TPoint Cursor;
    // The size is kept: a 16 x 16 control with the cursor at 100,200 and an offset of 8,8 goes to
    // 108,208,124,224.
    if (FAlpha > 0 && GetCursorPos(Cursor))
        R = {Cursor.X + Offset.X, Cursor.Y + Offset.Y, Cursor.X + Offset.X + (R.Right - R.Left),
             Cursor.Y + Offset.Y + (R.Bottom - R.Top)};
    return SetPos(R, true);
}

void TLightweightLayeredControl::SetZOrder(HWND WndAfter)
{
    HWND After = WndAfter;
    // Windows inserts below the window it is given, so the one just above the target is looked up.
    // If there is none, the null result equals HWND_TOP.
    if (After != HWND_TOP && After != HWND_BOTTOM && After != HWND_TOPMOST && After != HWND_NOTOPMOST)
        After = GetWindow(GetAncestorRoot(WndAfter), GW_HWNDPREV);
    // Already just above that window: placing it after itself would lift it to the top.
    if (FState != 0 || !FWnd || After == FWnd)
        return;
    // SWP_NOSENDCHANGING is essential: WM_WINDOWPOSCHANGING would let WndProc replace the
    // requested order with the top.
    SetWindowPos(FWnd, After, 0, 0, 0, 0, SWP_NOSENDCHANGING | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
}

bool TLightweightLayeredControl::BeginEnding()
{
    int32_t Alive = 0;
    // The exchange succeeds for one caller only, even when two threads release at the same moment.
    return FState.compare_exchange_strong(Alive, 1);
}

void TLightweightLayeredControl::Release()
{
    if (!BeginEnding())
        return;
    // Posting defers the deletion to the window's own thread, after the handlers now running have
    // returned.
    if (FWnd)
        PostMessage(FWnd, CM_RELEASE, 0, 0);
    else
        delete this;
}

void UnregisterLayeredClass()
{
    UnregisterClass(LayeredClass);
}

TThreadedLayeredControl::TThreadedLayeredControl(TComponent* AOwner) : TLightweightLayeredControl(AOwner) {}

TThreadedLayeredControl::~TThreadedLayeredControl()
{
    // Comes first because the thread still calls into this object. After a release through MsgWnd
    // it has already been done and finds no thread.
    EndThread();
    if (MsgWnd)
        DeallocateHWnd(MsgWnd);
    DisconnectSharedAnimTimer_ByObj(this);
}

void TThreadedLayeredControl::Start()
{
    if (!FThreaded) {
        TLightweightLayeredControl::Start();
        ConnectSharedAnimTimer({&TThreadedLayeredControl::AnimTimerTick, this}, true);
        return;
    }
    // The shared clock is set up here so that SharedAnimTimer can be handed to the thread's
    // constructor.
    InitSharedAnimTimer();
    // Created on the starting thread, so the deletion runs there. The control's own thread could
    // not do it, as EndThread waits for that thread to finish.
    MsgWnd = AllocateHWnd([this](HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) -> LRESULT {
        if (Msg != CM_RELEASE)
            return DefWindowProc(Wnd, Msg, WParam, LParam);
        EndThread(); // before any destructor takes away what its steps read
        delete this;
        return 0;
    });
    // Thread is assigned before it starts running, because WndProc and the frame functions test it
    // from the new thread.
    Thread = std::make_unique<TLayeredControlThread>(*this, SharedAnimTimer());
    Thread->Start();
}

void TThreadedLayeredControl::EndThread()
{
    // May be called repeatedly, by derived destructors and by the base: later calls find Thread
    // empty.
    FState = 1;
    // Ended while Thread still names it: its last steps may ask for it.
    if (Thread)
        Thread->Finish();
    Thread.reset();
}

void TThreadedLayeredControl::Release()
{
    // Not started yet, nothing holds it: it goes at once.
    if (!MsgWnd)
        TLightweightLayeredControl::Release();
    else if (BeginEnding())
        PostMessage(MsgWnd, CM_RELEASE, 0, 0);
}

void TThreadedLayeredControl::WaitForWindow()
{
    if (FThreaded && FState == 0 && Thread)
        Thread->WaitForWindow();
}

LRESULT TThreadedLayeredControl::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    // The base call sets FWndCreated, which the waiter tests, so it must precede the wake-up. This
    // happens inside CreateWindowEx, so a waiter may return before the control is placed and
    // painted.
    const LRESULT Result = TLightweightLayeredControl::WndProc(Msg, WParam, LParam);
    if (Msg == WM_CREATE && Thread)
        Thread->WindowCreated();
    return Result;
}

void TThreadedLayeredControl::FirstShow()
{
    // Animation time counts from the first show, not from the construction of the control.
    ResetAnimTime();
    TLightweightLayeredControl::FirstShow();
}

int32_t TThreadedLayeredControl::GetStep_Frames()
{
    // A tick with no missed ones stands for 1 frame; with 2 overflows it stands for 3.
    return Thread ? Thread->Timer.OverflowCount() + 1 : GetSharedAnimStep_Frames();
}

int32_t TThreadedLayeredControl::GetFrameInterval()
{
    TSharedAnimTimer* Clock = Thread ? Thread->Clock() : SharedAnimTimer();
    return Clock ? Clock->Interval() : SharedAnimInterval;
}

void TThreadedLayeredControl::ResetAnimTime()
{
    FAnimStartTime = timeGetTime();
    FAnimTime = 0;
}

void TThreadedLayeredControl::UpdateAnimTime()
{
    // Unsigned subtraction stays right when timeGetTime wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
    const uint32_t T = timeGetTime() - FAnimStartTime;
    FStep_MS = T - FAnimTime;
    FAnimTime = T;
}

void TThreadedLayeredControl::AnimTimerTick(void* Control)
{
    static_cast<TThreadedLayeredControl*>(Control)->ThreadTimerTick();
}

void TThreadedLayeredControl::ThreadTimerTick()
{
    // Done before AnimTick, so that overrides read the length of the current step in FStep_MS.
    UpdateAnimTime();
    AnimTick();
}

TSmoothHackControl::TSmoothHackControl(TComponent* AOwner) : TLightweightLayeredControl(AOwner)
{
    // Called from this constructor and not the base one, so that the WndProc override below
    // already answers the creation messages.
    CreateHandle();
    SetWindowPos(FWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    SetVisible(true);
}

LRESULT TSmoothHackControl::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (Msg != WM_WINDOWPOSCHANGING)
        return TLightweightLayeredControl::WndProc(Msg, WParam, LParam);
    // The base answer, HWND_TOP, is replaced so that position changes keep asking for the topmost
    // band.
    reinterpret_cast<TWindowPos*>(LParam)->hwndInsertAfter = HWND_TOPMOST;
    return 0;
}

void TSmoothHackControl::Refresh(const TRect& R, uint8_t Alpha)
{
    if (!FVisible)
        return;
    const TPoint To{R.Left, R.Top};
    const TSize Size{R.Right - R.Left, R.Bottom - R.Top};
    const bool Moved = To.X != FPos.Left || To.Y != FPos.Top;
    const bool Resized = Size.cx != FPos.Right - FPos.Left || Size.cy != FPos.Bottom - FPos.Top;
    FPos = R;
    // A new size needs a new picture, so a fully transparent one is uploaded. Otherwise the old
    // picture stays: going from 0,0,100,50 to 10,0,110,50 sends just the new corner and the
    // opacity.
    if (Resized) {
        TDIB Transparent(Size.cx, Size.cy, 32, false);
        ClearPixels(Transparent);
        UploadLayered(&To, &Size, Transparent.CanvasDC(), Alpha);
    } else {
        UploadLayered(Moved ? &To : nullptr, nullptr, nullptr, Alpha);
    }
}

namespace {

class TSmoothHackCover final : public TSmoothRefreshCover {
public:
    void Cover(const TRect& R, uint8_t Alpha) override { FControl.Refresh(R, Alpha); }

private:
    TSmoothHackControl FControl{nullptr};
};

} // namespace

void InstallSmoothRefreshCoverHook()
{
    // Starts from the current hooks and changes one, so the others stay installed.
    TWindowToolsHooks Hooks = WindowToolsHooks();
    Hooks.MakeSmoothRefreshCover = [] { return std::make_unique<TSmoothHackCover>(); };
    SetWindowToolsHooks(std::move(Hooks));
}
