#pragma once
// The window core on the desktop: top-level and popup windows as undecorated GDK 3 windows on
// X11, painted from what the core presents, with the desktop's input fed back into the core.
// One display thread owns GDK; the core's threads hand it work and never wait for it, except
// for the few answers they ask for (cursor position), each with a time-out.
#include <mutex>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/win/RealClock.h"
#include "platform/win/WindowBackend.h"

typedef union _GdkEvent GdkEvent;
typedef struct _GdkEventConfigure GdkEventConfigure;

namespace gdkdesk {

class TEventTranslator;
class TGdkDragSource;
class TGdkDropTarget;
class TGdkDisplayThread;
class TGdkNativeChildren;
class TInputFeeder;
struct TNativeWindow;
struct TStaging;

class TGdkBackend : public TWindowBackend {
public:
    // nullptr when no display can be reached; Failure then says why.
    static std::unique_ptr<TGdkBackend> Open(std::string& Failure);
    ~TGdkBackend() override;

    uint32_t TickCount() override;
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
    int32_t CursorSize() override; // the desktop's default cursor size
    uint64_t PerformanceCounter() override;

    void MirrorWindow(HWND Wnd, const TWindowMirror& Mirror) override;
    void ForgetWindow(HWND Wnd) override;
    void PresentWindow(HWND Wnd, const TPresentation& Presentation) override;
    void RaiseToUser(HWND Wnd) override;
    void SetInputShape(HWND Wnd, const std::vector<TRect>& Shape) override;
    void DragStarting(const TDragData& Data, DWORD Allowed) override;
    bool NextDragStep(TDragStep& Step) override;
    DWORD OutsideDropEffect(TPoint At, DWORD Keys, DWORD Allowed, bool Drop) override;
    void DragEnded() override;
    void ShowCursor(HCURSOR Cursor, bool Showing) override;
    void CaptureChanged(HWND Wnd) override;
    char16_t KeyCharacter(uint16_t VirtualKey, const std::array<uint8_t, 256>& KeyState) override;
    void CaretPlaced(HWND Wnd, TPoint ClientPoint) override;
    // Where the input method was last told the caret is (its window's coordinates).
    TRect InputMethodCursor();

    // The X window showing a top-level window, 0 when it has none (yet); for plugin editors.
    unsigned long XWindowOf(HWND Wnd);
    uint64_t NativeHandleOf(HWND Wnd) override { return XWindowOf(Wnd); }
    void PlaceNativeChild(HWND Wnd, HWND Root, const TRect& InRoot, bool Visible) override;
    // Whether a compositing manager runs on the screen.
    bool Composited() override;
    // Returns once the display thread has handled everything asked of it so far and the events
    // the server had for it (their input is then on its way to the core); false on a time-out.
    bool Settle();

    TGdkDisplayThread& Display() { return *FDisplay; }
    TInputFeeder& Feeder() { return *FFeeder; }
    // On the display thread: the window core's window that a GDK window shows, nullptr for none.
    static HWND WindowOf(void* GdkWindow);

private:
    TGdkBackend();
    // Display thread: native windows by the core's window.
    TNativeWindow& NativeOf(HWND Wnd);
    void ApplyMirror(HWND Wnd, const TWindowMirror& Mirror);
    void Restack();
    void PaintPending(HWND Wnd);
    std::shared_ptr<TStaging> StagingOf(HWND Wnd);
    void HandleEvent(GdkEvent* Event);
    // A managed window's new place from the server.
    void Configured(HWND Wnd, const GdkEventConfigure& Configure);
    void RefreshDisplayFacts();

    std::unique_ptr<TGdkDisplayThread> FDisplay;
    std::unique_ptr<TInputFeeder> FFeeder;
    std::unique_ptr<TEventTranslator> FTranslator; // display thread only
    std::unique_ptr<TGdkDragSource> FDragSource;
    std::unique_ptr<TGdkDropTarget> FDropTarget; // display thread only
    void* FCursor = nullptr;                     // display thread only: the GdkCursor our windows show
    bool FCaptureGrab = false;                   // display thread only
    std::unordered_map<HWND, std::unique_ptr<TNativeWindow>> FNative; // display thread only
    std::unique_ptr<TGdkNativeChildren> FChildren;                    // display thread only

    std::mutex FStagingLock; // guards the map; each staging has its own lock
    std::unordered_map<HWND, std::shared_ptr<TStaging>> FStaging;

    std::mutex FFactsLock;
    std::vector<TMonitorDesc> FMonitors;
    uint32_t FRefreshHertz = 0;
    uint32_t FTouches = 0;
    bool FComposited = false;
    bool FFactsRead = false;

    TRealClock FClock;
};

} // namespace gdkdesk
