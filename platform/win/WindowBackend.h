#pragma once
// What the window core asks of the system under it: a clock, a way to block a thread until
// its queue has work, and the display and cursor. The headless backend has a virtual clock and
// scripted display values, for tests and runs without a display; a backend for real windows
// installs itself before the first window is made.
#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win/Input.h"
#include "platform/win/WinTypes.h"

struct TDragData;

// A thread's wait for messages: the core holds Lock while it checks the queue, then waits.
struct TMessageWait {
    std::mutex Lock;
    std::condition_variable Signal;
};

// A display: its whole area and work area (without bars) in screen coordinates, the
// pixels per inch the program should use and those the panel really has.
struct TMonitorDesc {
    TRect Area;
    TRect Work;
    uint32_t Ppi = 96;
    uint32_t RawPpi = 96;
    bool operator==(const TMonitorDesc&) const = default;
};

// What a desktop backend shows of a top-level or popup window; child windows never reach it.
struct TWindowMirror {
    TRect Rect;
    bool Visible = false;
    uint32_t Style = 0;
    uint32_t ExStyle = 0;
    HWND Owner = nullptr;
    std::u16string Title; // the window's text, which the desktop shows
};

// What a top-level or popup window shows: its whole back buffer (premultiplied BGRA,
// top-down, 32 bits), the rectangles of it that changed, and how it is laid over what is below.
// PixelsOwner keeps Pixels alive; the core leaves them unchanged until it next presents the
// window or calls WindowPixelsChanging, so a backend may copy them when it needs them.
struct TPresentation {
    const uint32_t* Pixels = nullptr;
    std::shared_ptr<const void> PixelsOwner;
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<TRect> Dirty;
    uint8_t Alpha = 255;        // constant alpha
    bool PerPixelAlpha = false; // the pixels' own alpha counts too
    bool Shaped = false;        // only Shape (window coordinates) is shown
    std::vector<TRect> Shape;
};

// What the user does during a drag and drop: moves the pointer (with the buttons and keys of
// MK_ flags held), presses Escape, or lets the button go. AfterMs is the time since the step
// before.
struct TDragStep {
    enum TKind { Move, Escape, Release } Kind = Move;
    TPoint At;
    DWORD Keys = 0x0001; // MK_LBUTTON
    uint32_t AfterMs = 0;
};

class TWindowBackend {
public:
    virtual ~TWindowBackend() = default;
    // Milliseconds, wrapping at 2^32.
    virtual uint32_t TickCount() = 0;
    // Called with Wait.Lock held: returns after Wake (Wait) or when the tick count reaches
    // Deadline; it may return early. A backend with its own event source pumps it here.
    virtual void WaitForMessages(TMessageWait& Wait, std::unique_lock<std::mutex>& Held,
                                 std::optional<uint32_t> Deadline) = 0;
    // A message arrived for the thread that waits on Wait; called with Wait.Lock held.
    virtual void Wake(TMessageWait& Wait) = 0;
    // False when the display settings cannot be read.
    virtual bool DisplayFrequency(uint32_t& Hertz) = 0;
    virtual bool CursorPos(TPoint& Position) = 0;
    virtual void MoveCursor(TPoint Position) = 0;
    // The first is the primary display; never empty.
    virtual std::vector<TMonitorDesc> Monitors() = 0;
    // The SM_DIGITIZER flags and the SM_MAXIMUMTOUCHES count; 0 without a touch screen.
    virtual uint32_t DigitizerFlags() = 0;
    virtual uint32_t MaximumTouches() = 0;
    virtual bool CursorShadow() = 0;
    // The side of the system's cursors in pixels (SM_CXCURSOR, SM_CYCURSOR).
    virtual int32_t CursorSize() { return 32; }
    // Whether a compositor blends the windows, so that translucent ones show what is below.
    virtual bool Composited() { return false; }
    // 100-nanosecond ticks of a monotonic clock.
    virtual uint64_t PerformanceCounter() = 0;
    // Top-level and popup windows as they change and when they go.
    virtual void MirrorWindow(HWND, const TWindowMirror&) {}
    virtual void ForgetWindow(HWND) {}
    // Shows what a window painted.
    virtual void PresentWindow(HWND, const TPresentation&) {}
    // The presented pixels are about to change or go, without a present at once.
    virtual void WindowPixelsChanging(HWND) {}
    // Another program asked for this shown window: raise it on the desktop and give it the
    // keyboard focus, as when the user comes back to it.
    virtual void RaiseToUser(HWND) {}
    // The window's handle on the desktop, for another program to draw into; 0 where it has none.
    virtual uint64_t NativeHandleOf(HWND) { return 0; }
    // A native child window (NativeChildWindows.h) at InRoot, in its top-level window Root's
    // coordinates (the whole window), above Root's own pixels.
    virtual void PlaceNativeChild(HWND /*Wnd*/, HWND /*Root*/, const TRect& /*InRoot*/, bool /*Visible*/) {}
    // The parts of a top-level window (window coordinates) that take clicks from the desktop;
    // clicks elsewhere go to what lies below, in this program or another.
    virtual void SetInputShape(HWND, const std::vector<TRect>&) {}
    // During a drag this program started: the user's next step, false when the drag cannot go
    // on. Called on the dragging thread between its pumps of messages.
    virtual bool NextDragStep(TDragStep&) { return false; }
    // What a drop target of another program under the pointer answers (DROPEFFECT_ flags).
    virtual DWORD OutsideDropEffect(TPoint, DWORD /*Keys*/, DWORD /*Allowed*/, bool /*Drop*/) { return 0; }
    // A drag this program starts, before its first step, with what other programs may take
    // of it; and its end, after the last step, on the same thread.
    virtual void DragStarting(const TDragData&, DWORD /*Allowed*/) {}
    virtual void DragEnded() {}
    // The cursor the core shows now (0 or not Showing: none).
    virtual void ShowCursor(HCURSOR, bool /*Showing*/) {}
    // The program puts the cursor somewhere itself (SetCursorPos), before the move is routed.
    virtual void CursorPlaced(TPoint) {}
    // The window that holds the mouse capture, nullptr once none does: while one does, the
    // desktop's clicks anywhere come to this program.
    virtual void CaptureChanged(HWND) {}
    // The character the desktop's keyboard map gives a key the core does not translate itself,
    // with KeyState as ToAscii takes it; 0 for none.
    virtual char16_t KeyCharacter(uint16_t /*VirtualKey*/, const std::array<uint8_t, 256>& /*KeyState*/) { return 0; }
    // The thread's caret moved to a point of Wnd's client area: input methods show their text
    // there.
    virtual void CaretPlaced(HWND /*Wnd*/, TPoint /*ClientPoint*/) {}
};

class TRealClock;

class THeadlessBackend : public TWindowBackend {
public:
    // The virtual clock moves only when told to or when a thread would wait for a timer; the
    // real one (for program runs without a display) is the monotonic clock, and waits sleep.
    enum TClock : uint8_t { VirtualClock, RealClock };
    explicit THeadlessBackend(TClock Clock = VirtualClock);
    ~THeadlessBackend() override;

    uint32_t TickCount() override;
    // Virtual clock: never sleeps for a timer: a thread that would wait for one moves the clock
    // to its time.
    void WaitForMessages(TMessageWait& Wait, std::unique_lock<std::mutex>& Held,
                         std::optional<uint32_t> Deadline) override;
    void Wake(TMessageWait& Wait) override;
    bool DisplayFrequency(uint32_t& Hertz) override;
    bool CursorPos(TPoint& Position) override;
    void MoveCursor(TPoint Position) override;
    std::vector<TMonitorDesc> Monitors() override;
    uint32_t DigitizerFlags() override;
    uint32_t MaximumTouches() override;
    bool CursorShadow() override;
    bool Composited() override;
    uint64_t PerformanceCounter() override; // follows the virtual clock

    // Moves the clock; timer-queue callbacks that fall due on the way run, in order, each at
    // its own time, before it returns.
    void AdvanceClock(uint32_t Milliseconds);
    void SetDisplayFrequency(uint32_t Hertz); // 0: the settings cannot be read (the default)
    // Only moves the cursor; routed mouse input goes through InputFeed.h.
    void SetCursorPos(TPoint Position);
    // Default: one 1920 x 1080 display at 96 pixels per inch, a 40-pixel bar at the bottom.
    void SetMonitors(std::vector<TMonitorDesc> Monitors);
    void SetDigitizer(uint32_t Flags, uint32_t MaximumTouches);
    void SetCursorShadow(bool On);
    void SetComposited(bool On); // off by default

    void MirrorWindow(HWND Wnd, const TWindowMirror& Mirror) override;
    void ForgetWindow(HWND Wnd) override;
    // Keeps what a window presents where it is and copies it only once it is read, or before
    // the core changes it without presenting; so a window's pixels read while its thread is
    // painting may already show the paint under way.
    void PresentWindow(HWND Wnd, const TPresentation& Presentation) override;
    void WindowPixelsChanging(HWND Wnd) override;
    void RaiseToUser(HWND Wnd) override; // counted in TShownWindow::Raises
    void SetInputShape(HWND Wnd, const std::vector<TRect>& Shape) override;
    bool NextDragStep(TDragStep& Step) override;
    DWORD OutsideDropEffect(TPoint At, DWORD Keys, DWORD Allowed, bool Drop) override;
    void ShowCursor(HCURSOR Cursor, bool Showing) override;
    void CursorPlaced(TPoint At) override;

    // What the program did to the cursor: hid it (or set cursor 0), showed it again, or put it
    // somewhere.
    struct TCursorEvent {
        enum TKind { Hide, Show, Place } Kind = Place;
        TPoint At;
        bool operator==(const TCursorEvent&) const = default;
    };
    std::vector<TCursorEvent> TakeCursorLog(); // emptied

    // The steps of the next drags, taken in order; the clock moves by each step's AfterMs.
    void ScriptDrag(std::vector<TDragStep> Steps);
    // The other programs' drop targets: their answer by position; none by default.
    using TDragPeer = std::function<DWORD(TPoint At, DWORD Keys, DWORD Allowed, bool Drop)>;
    void SetDragPeer(TDragPeer Peer);

    // What the desktop shows of a window, as the last presents left it.
    struct TShownWindow {
        TWindowMirror Mirror;
        std::vector<uint32_t> Pixels;
        int32_t Width = 0;
        int32_t Height = 0;
        uint8_t Alpha = 255;
        bool PerPixelAlpha = false;
        bool Shaped = false;
        std::vector<TRect> Shape;
        std::vector<TRect> InputShape;
        uint32_t Presents = 0;
        std::vector<TRect> LastDirty;
        uint32_t Raises = 0;
    };
    std::optional<TShownWindow> Shown(HWND Wnd);
    // The screen's pixels within Area as 0xAARRGGBB, top-down: the shown windows from the bottom
    // of the z-order up over a dark grey desktop.
    std::vector<uint32_t> ComposeScreen(const TRect& Area);

private:
    // Runs due timer-queue callbacks up to Target, moving the clock to each one's time.
    void RunClockTo(uint32_t Target);
    // Presented pixels not copied yet: where they are and which part of the window they cover.
    struct TPendingPixels;
    // Copies a window's pending pixels into what is shown; FLock held.
    void TakePendingLocked(HWND Wnd);

    std::unique_ptr<TRealClock> FRealClock;
    std::mutex FLock;
    uint32_t FClock = 0;
    uint32_t FDisplayFrequency = 0;
    TPoint FCursor;
    std::vector<TMonitorDesc> FMonitors{{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96, 96}};
    uint32_t FDigitizer = 0;
    uint32_t FMaxTouches = 0;
    bool FCursorShadow = true;
    bool FComposited = false;
    std::unordered_map<HWND, TShownWindow> FShown;
    std::unordered_map<HWND, std::shared_ptr<TPendingPixels>> FPending;
    std::deque<TDragStep> FDragSteps;
    std::vector<TCursorEvent> FCursorLog;
    bool FCursorShowing = true;
    TDragPeer FDragPeer;
};

TWindowBackend& WindowBackend();
// The headless backend, or nullptr when another one is installed.
THeadlessBackend* HeadlessBackend();
// Installs a backend before any window or message exists.
void SetWindowBackend(std::unique_ptr<TWindowBackend> Backend);
