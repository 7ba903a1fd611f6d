#pragma once
// What an external bridged editor leaves in the host's window: a panel telling the user the
// editor is detached, with a button that brings it into view. The program installs the maker
// (its placeholder form); without one an external editor leaves nothing there.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/win/WinTypes.h"

class TWinControl;

class TBridgedEditorPlaceholder {
public:
    virtual ~TBridgedEditorPlaceholder() = default;
    // The panel into Control, or without one into the window Wnd.
    virtual void AttachTo(TWinControl* Control, HWND Wnd) = 0;
    // The panel back into the placeholder's own window.
    virtual void Detach() = 0;
    virtual void SetPanelVisible(bool Visible) = 0;
    virtual int32_t PanelWidth() = 0;
    virtual int32_t PanelHeight() = 0;
};

// OnShowEditor: the user asks for the editor.
using TBridgedEditorPlaceholderMaker =
    std::function<std::unique_ptr<TBridgedEditorPlaceholder>(std::function<void()> OnShowEditor)>;
extern TBridgedEditorPlaceholderMaker MakeBridgedEditorPlaceholder;
