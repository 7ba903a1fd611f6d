#pragma once
// The host's side of a bridged plugin's editor, which lives in the bridge program: it asks the
// program to open, show, repaint and close it, and reads its window, size and position from the
// plugin information the program shares. An embedded editor is drawn into the host's window; an
// external one is a window of the bridge program and leaves a placeholder in the host's.
#include <cstdint>
#include <memory>

#include "Units/host/BaseAudioPluginEditor.h"
#include "Units/host/BridgedEditorPlaceholder.h"

class TBridgedPlugin;
class TWrapperBridge;

class TBridgedEditor : public TBaseAudioPluginEditor {
public:
    explicit TBridgedEditor(TBridgedPlugin* SetPlugin);

    void Open(TWinControl* SetParentControl, HWND SetParentHandle, int32_t SetLeft, int32_t SetTop,
              bool OpenExternal) override;
    void Close() override;
    void Show(bool SetVisible) override;
    void RetrieveProperties() override;
    HWND GetWindowHandle() override;
    void Invalidate() override;

    bool IsExternal = false;
    std::unique_ptr<TBridgedEditorPlaceholder> DummyForm;

private:
    TWrapperBridge& Bridge();
    uint64_t EditorHandle();
};
