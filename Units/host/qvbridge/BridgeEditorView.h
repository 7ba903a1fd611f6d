#pragma once
// The bridge program's side of a bridged plugin's editor: the plugin's own editor (VST2 or VST3)
// opened into the host's X window (embedded) or into a window of this program (external), its
// window, size and position kept in share 3 for the host, and its idle calls on a timer. The
// plugin's requests for a new size reach the host as an editor change.
#include <cstdint>
#include <functional>
#include <memory>

#include "Units/host/BridgedPlug.h"
#include "Units/host/qvbridge/BridgedEditorKinds.h"
#include "platform/win/WinTypes.h"

class TBaseAudioPlugin;

class TBridgeEditorView {
public:
    // OnChanged tells the host that the editor's size or position changed.
    TBridgeEditorView(TWrapperBridge& SetBridge, TBaseAudioPlugin& SetPlugin, std::unique_ptr<TBridgedEditorKind> SetKind,
                      std::function<void()> SetOnChanged);
    ~TBridgeEditorView();
    TBridgeEditorView(const TBridgeEditorView&) = delete;
    TBridgeEditorView& operator=(const TBridgeEditorView&) = delete;

    // Flags 2: external. ParentHandle: the host's X window for an embedded editor.
    void Open(uint64_t ParentHandle, int64_t Flags, int32_t Left, int32_t Top);
    void Close();
    // 0 hides, 1 shows, 2 brings an external editor into the user's view.
    void Show(int64_t How);
    void Invalidate();
    // The plugin's own request; false when no editor is open.
    bool Resize(int32_t Width, int32_t Height);

private:
    void WriteSize(int32_t Width, int32_t Height);
    void WriteHandle(uint64_t Handle);
    void WritePosition();
    LRESULT FrameProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
    void SizeFrame(int32_t Width, int32_t Height);

    TWrapperBridge& Bridge;
    TBaseAudioPlugin& Plugin;
    std::unique_ptr<TBridgedEditorKind> Kind;
    std::function<void()> OnChanged;
    bool IsOpen = false;
    bool IsExternal = false;
    uint64_t EditorWindow = 0;
    // The external editor's window, and the window that carries the idle timer.
    HWND Frame = nullptr;
    HWND Ticker = nullptr;
};
