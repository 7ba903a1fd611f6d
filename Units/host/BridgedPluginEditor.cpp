/*
 * Turns the host's editor calls into commands to the bridge program and reads the results back
 * from the plugin information it shares. Open settles position and kind first, then sends the
 * command, attaches a placeholder for an external window and rereads the properties. IsExternal,
 * set there, steers the later calls: Show and Close treat the placeholder and the program's window
 * differently. Close saves the window's position before it sends its command, because the next
 * external Open may fall back on it.
 */
#include "Units/host/BridgedPluginEditor.h"

#include <atomic>
#include <cstdio>

#include "Units/host/BridgedPlugin.h"
#include "platform/win/ByteOrder.h"
#include "platform/win/CodePage.h"
#include "platform/win/WindowBackend.h"

TBridgedEditorPlaceholderMaker MakeBridgedEditorPlaceholder;

namespace {

constexpr int64_t EditorFlagExternal = 2;
constexpr int64_t ShowEditorIntoView = 2;

// The atomic load yields a whole value even while the program writes it, which needs Info + At
// aligned for an int32_t. Left and top are separate loads, so a pair read during a drag may mix
// two positions.
int32_t ReadEditorPosition(const uint8_t* Info, int64_t At)
{
    // The bridge program moves it while the user drags the window.
    return std::atomic_ref<int32_t>(*reinterpret_cast<int32_t*>(const_cast<uint8_t*>(Info + At))).load();
}

} // namespace

TBridgedEditor::TBridgedEditor(TBridgedPlugin* SetPlugin) : TBaseAudioPluginEditor(SetPlugin) { Implemented = true; }

TWrapperBridge& TBridgedEditor::Bridge() { return static_cast<TBridgedPlugin*>(Plugin)->Bridge(); }

uint64_t TBridgedEditor::EditorHandle()
{
    // 0 stands both for absent plugin information and for a window not created; Open and Show test
    // for it.
    const uint8_t* Info = Bridge().PluginInfo;
    return Info ? GetLE64(Info + BridgePluginInfo::EditorHandleAt) : 0;
}

void TBridgedEditor::Open(TWinControl* SetParentControl, HWND SetParentHandle, int32_t SetLeft, int32_t SetTop,
                          bool OpenExternal)
{
    // Read before the base's Open, so the remembered position survives if that call replaces it.
    const int32_t OldLeft = Left, OldTop = Top;
    TBaseAudioPluginEditor::Open(SetParentControl, SetParentHandle, SetLeft, SetTop, OpenExternal);
    IsExternal = OpenExternal;
    // An external editor opened without a position goes back where the user left it.
    if (IsExternal && Left == 0 && Top == 0) {
        Left = OldLeft;
        Top = OldTop;
    }
    if (!IsOpen) {
        // The plugin draws into the desktop's window behind ours: 0 where there is none.
        const uint64_t Native = SetParentHandle ? WindowBackend().NativeHandleOf(SetParentHandle) : 0;
        Bridge().Send_OpenEditor(int64_t(Native), IsExternal ? EditorFlagExternal : 0, Left, Top);
        // An embedded editor counts as open once the program has published a window handle; an
        // external one counts as soon as the command was sent.
        IsOpen = IsExternal || EditorHandle() != 0;
    }
    if (IsExternal && !DummyForm && MakeBridgedEditorPlaceholder)
        DummyForm = MakeBridgedEditorPlaceholder([this] {
            if (IsExternal)
                Bridge().Send_ShowEditor(ShowEditorIntoView);
        });
    if (IsExternal && DummyForm)
        DummyForm->AttachTo(SetParentControl, SetParentHandle);
    if (IsOpen)
        RetrieveProperties();
}

void TBridgedEditor::Close()
{
    if (IsExternal)
        if (const uint8_t* Info = Bridge().PluginInfo) {
            Left = ReadEditorPosition(Info, BridgePluginInfo::EditorPosLeftAt);
            Top = ReadEditorPosition(Info, BridgePluginInfo::EditorPosTopAt);
        }
    // The parent's handle in share 3 goes with the command, as long as the program listens.
    Bridge().Send_CloseEditor();
    if (IsExternal && DummyForm) {
        DummyForm->Detach();
        DummyForm.reset();
    }
    TBaseAudioPluginEditor::Close();
}

void TBridgedEditor::Show(bool SetVisible)
{
    TBaseAudioPluginEditor::Show(SetVisible);
    if (!IsOpen)
        return;
    // Only the placeholder follows the host's visibility; the external window gets no command
    // here.
    if (IsExternal) {
        if (DummyForm)
            DummyForm->SetPanelVisible(SetVisible);
        return;
    }
    // The plugin's window belongs to the bridge program's connection: it shows or hides it.
    if (EditorHandle() != 0)
        Bridge().Send_ShowEditor(SetVisible ? 1 : 0);
}

void TBridgedEditor::RetrieveProperties()
{
    const uint8_t* Info = Bridge().PluginInfo;
    if (!Info)
        return;
    using namespace BridgePluginInfo;
    // With a placeholder the size is that of its panel in the host, while the position below is
    // still the program's window.
    if (IsExternal && DummyForm) {
        Width = DummyForm->PanelWidth();
        Height = DummyForm->PanelHeight();
    } else {
        Width = int32_t(GetLE32(Info + EditorWidthAt));
        Height = int32_t(GetLE32(Info + EditorHeightAt));
    }
    Left = ReadEditorPosition(Info, EditorPosLeftAt);
    Top = ReadEditorPosition(Info, EditorPosTopAt);
    char Line[96];
    std::snprintf(Line, sizeof Line, "Editor RetrieveProps - left=%d top=%d", Left, Top);
    Plugin->AddToLog(AnsiToUnicode(Line), false, 0, false);
}

HWND TBridgedEditor::GetWindowHandle() { return reinterpret_cast<HWND>(uintptr_t(EditorHandle())); }

void TBridgedEditor::Invalidate() { Bridge().Send_Invalidate(); }
