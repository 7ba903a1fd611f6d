/*
 * Opens a plugin's editor for a host in another process and keeps its window, size and position in
 * a shared block the host reads. Open closes what was open, makes a frame if the editor is
 * external, hands the parent window to Kind, then publishes the values and starts the idle timer;
 * Close undoes this. IsOpen guards the calls in between: without an open editor, showing,
 * repainting, resizing and idling do nothing. A resize writes the new size before it calls
 * OnChanged, so the host finds it when told.
 */
#include "Units/host/qvbridge/BridgeEditorView.h"

#include <atomic>

#include "Units/host/BaseAudioPlugin.h"
#include "Units/host/qvbridge/PluginXWindows.h"
#include "platform/win/ByteOrder.h"
#include "platform/win/CodePage.h"
#include "platform/win/Focus.h"
#include "platform/win/Messages.h"
#include "platform/win/WindowBackend.h"
#include "platform/win/WindowTree.h"

namespace {

constexpr char EditorFrameClass[] = "VNBridgeEditorFrame";
constexpr char EditorTickerClass[] = "VNBridgeEditorTicker";
constexpr UINT_PTR IdleTimerID = 1;
// About thirty idle calls a second, as plugins expect of a host.
constexpr UINT IdleInterval = 33;
// A bit tested within Flags, whereas ShowBringIntoView is compared with the whole value of How.
constexpr int64_t OpenExternal = 2;
constexpr int64_t ShowBringIntoView = 2;
constexpr int32_t FallbackEditorSize = 200;

// Open can run many times in one program, but a class name can be registered only once, so a class
// that exists is left alone.
void RegisterOnce(const char* ClassName)
{
    TWndClass Existing;
    if (GetClassInfo(ClassName, Existing))
        return;
    TWndClass Class;
    Class.lpszClassName = ClassName;
    // Each window's own procedure is put in place right after it is made.
    Class.lpfnWndProc = DefWindowProc;
    RegisterClass(Class);
}

} // namespace

TBridgeEditorView::TBridgeEditorView(TWrapperBridge& SetBridge, TBaseAudioPlugin& SetPlugin,
                                     std::unique_ptr<TBridgedEditorKind> SetKind, std::function<void()> SetOnChanged)
    : Bridge(SetBridge), Plugin(SetPlugin), Kind(std::move(SetKind)), OnChanged(std::move(SetOnChanged))
{
}

// The window procedures set in Open hold a pointer to this object, so the windows must go before
// it does.
TBridgeEditorView::~TBridgeEditorView() { Close(); }

void TBridgeEditorView::Open(uint64_t ParentHandle, int64_t Flags, int32_t Left, int32_t Top)
{
    // Also sets the published handle to 0, so a failed open leaves the host no old window to use.
    Close();
    IsExternal = Flags & OpenExternal;
    int32_t Width = FallbackEditorSize, Height = FallbackEditorSize;
    // A failed GetSize may have changed one of the two values already, so both are set again.
    if (!Kind->GetSize(Width, Height))
        Width = Height = FallbackEditorSize;
    uint64_t Parent = ParentHandle;
    if (IsExternal) {
        RegisterOnce(EditorFrameClass);
        Frame = CreateWindowEx(0, EditorFrameClass, AnsiToUnicode(Plugin.Name), WS_POPUP | WS_CAPTION | WS_SYSMENU,
                               Left, Top, Width, Height, nullptr, 0, nullptr, nullptr);
        if (!Frame)
            return;
        SubclassWindow(Frame, [this](HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
            return FrameProc(Wnd, Msg, WParam, LParam);
        });
        // The size given at creation included the caption and edges, so the frame is now enlarged
        // until its client area has the editor's size.
        SizeFrame(Width, Height);
        ShowWindow(Frame, SW_SHOWNORMAL);
        Parent = WindowBackend().NativeHandleOf(Frame);
    }
    if (Parent != 0)
        Kind->Open(Parent);
    // Looked up only now, because the plugin makes its window inside the parent during Kind->Open.
    // An external editor counts as open even if none is found, since its frame exists; an embedded
    // one does not.
    EditorWindow = FindPluginXWindow(Parent);
    IsOpen = IsExternal || EditorWindow != 0;
    if (!IsOpen) {
        // The plugin made no window in the host's: it is told to let go of its editor.
        if (Parent != 0)
            Kind->Close();
        return;
    }
    WriteHandle(EditorWindow);
    WriteSize(Width, Height);
    WritePosition();
    RegisterOnce(EditorTickerClass);
    // A message-only window: it is not shown and serves just to receive the timer.
    Ticker = CreateWindowEx(0, EditorTickerClass, u"", 0, 0, 0, 0, 0, HWND_MESSAGE, 0, nullptr, nullptr);
    SubclassWindow(Ticker, [this](HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) -> LRESULT {
        if (Msg != WM_TIMER)
            return DefWindowProc(Wnd, Msg, WParam, LParam);
        if (IsOpen)
            Kind->Idle();
        return 0;
    });
    SetTimer(Ticker, IdleTimerID, IdleInterval);
}

void TBridgeEditorView::Close()
{
    // The timer goes first, so no idle call reaches an editor that is being closed.
    if (Ticker) {
        KillTimer(Ticker, IdleTimerID);
        DestroyWindow(Ticker);
        Ticker = nullptr;
    }
    if (IsOpen) {
        // Cleared before Kind->Close, so a resize the plugin asks for while closing is refused,
        // and a nested Close does not close the editor twice.
        IsOpen = false;
        Kind->Close();
    }
    // The frame outlives the editor, whose window lies inside it.
    if (Frame) {
        DestroyWindow(Frame);
        Frame = nullptr;
    }
    EditorWindow = 0;
    WriteHandle(0);
}

void TBridgeEditorView::Show(int64_t How)
{
    if (!IsOpen)
        return;
    if (!IsExternal) {
        ShowPluginXWindow(EditorWindow, How != 0);
        return;
    }
    if (How == ShowBringIntoView) {
        ShowWindow(Frame, SW_SHOWNORMAL);
        SetForegroundWindow(Frame);
        // Where the desktop shows it now.
        WritePosition();
    }
}

void TBridgeEditorView::Invalidate()
{
    if (IsOpen)
        RepaintPluginXWindow(EditorWindow);
}

bool TBridgeEditorView::Resize(int32_t Width, int32_t Height)
{
    if (!IsOpen || Width <= 0 || Height <= 0)
        return false;
    // An embedded editor has no frame here; for it just the published size changes and the host is
    // told.
    if (Frame)
        SizeFrame(Width, Height);
    WriteSize(Width, Height);
    if (OnChanged)
        OnChanged();
    return true;
}

void TBridgeEditorView::SizeFrame(int32_t Width, int32_t Height)
{
    // The client area holds the editor; the frame's own edges come on top.
    TRect Outer, Inner;
    GetWindowRect(Frame, Outer);
    GetClientRect(Frame, Inner);
    // With an outer size of 210 by 230 and a client area of 200 by 200, the edges take 10 and 30,
    // so an editor of 400 by 300 needs a frame of 410 by 330. SWP_NOMOVE makes the zero position
    // count for nothing.
    SetWindowPos(Frame, nullptr, 0, 0, Width + (Outer.Right - Outer.Left) - (Inner.Right - Inner.Left),
                 Height + (Outer.Bottom - Outer.Top) - (Inner.Bottom - Inner.Top),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT TBridgeEditorView::FrameProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    switch (Msg) {
    case WM_MOVE: WritePosition(); break;
    // Returning 0 keeps DefWindowProc from destroying the frame. IsOpen stays true, so Show can
    // bring the same editor back.
    case WM_CLOSE:
        // The user closes the window, not the editor: the host's placeholder brings it back.
        ShowWindow(Wnd, SW_HIDE);
        return 0;
    default: break;
    }
    return DefWindowProc(Wnd, Msg, WParam, LParam);
}

void TBridgeEditorView::WriteSize(int32_t Width, int32_t Height)
{
    if (uint8_t* Info = Bridge.GetData(BridgeShareInfo)) {
        PutLE32(Info + BridgePluginInfo::EditorWidthAt, uint32_t(Width));
        PutLE32(Info + BridgePluginInfo::EditorHeightAt, uint32_t(Height));
    }
}

void TBridgeEditorView::WriteHandle(uint64_t Handle)
{
    if (uint8_t* Info = Bridge.GetData(BridgeShareInfo))
        PutLE64(Info + BridgePluginInfo::EditorHandleAt, Handle);
}

void TBridgeEditorView::WritePosition()
{
    uint8_t* Info = Bridge.GetData(BridgeShareInfo);
    TRect R;
    // An embedded editor has no frame, so its published position is left as it is.
    if (!Info || !Frame || !GetWindowRect(Frame, R))
        return;
    // The host reads them while the user moves the window.
    std::atomic_ref<int32_t>(*reinterpret_cast<int32_t*>(Info + BridgePluginInfo::EditorPosLeftAt)).store(R.Left);
    // Each store is whole, so neither number can be read half written. atomic_ref needs both
    // offsets aligned for an int32_t.
    std::atomic_ref<int32_t>(*reinterpret_cast<int32_t*>(Info + BridgePluginInfo::EditorPosTopAt)).store(R.Top);
}
