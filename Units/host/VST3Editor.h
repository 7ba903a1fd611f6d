#pragma once
// A VST3 plugin's own editor view, attached to a child window (TVST3Panel) of the owner's window:
// opened, placed, shown and closed here, keys and the plugin's size requests passed on. Runs on
// the owner's GUI thread.
#include <cstdint>
#include <functional>
#include <memory>

#include "Units/host/BaseAudioPluginEditor.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/vst/VST3ViewIntf.h"

class TVST3Panel;
class TVST3PlugFrame;
class TVST3Plugin;

// The display scaling a view is asked to draw at; the program installs the main window's.
float VST3Unscaled();
extern float (*VST3ViewScaling)();

class TVST3Editor : public TBaseAudioPluginEditor {
public:
    explicit TVST3Editor(TVST3Plugin* SetPlugin);
    ~TVST3Editor() override;

    void Open(TWinControl* aParentControl, HWND aParentHandle, int32_t aLeft, int32_t aTop,
              bool OpenExternal) override;
    void Close() override;
    void Show(bool SetVisible) override;
    void SetPosition(int32_t x, int32_t y) override;
    void RetrieveProperties() override;
    HWND GetWindowHandle() override;

    // The controller's view, made once: nil when it has none for our platform type.
    void CreateAndInitView();
    // True when the key went to the view; a key for a focused edit, button or list of the
    // plugin's window does not.
    bool SendKeyEvent(bool IsKeyDown, uint16_t Key, TShiftState Shift);
    // The plugin lets go of its controller: the view goes first.
    void PluginWillBeUnloaded();
    // The plugin asks for a new size of its view.
    tresult ResizeView(IPlugView* aView, const ViewRect& NewSize);

    IPlugView* View = nullptr;
    IEditController* EditController = nullptr; // the plugin's, while the view lives
    TVST3PlugFrame* EditorFrame;
    // Non-zero while the editor itself places its window.
    int32_t Resizing = 0;
    std::unique_ptr<TVST3Panel> MyPanel;
    // Without a panel (the bridge program attaches the view to the host's window itself) the
    // plugin's size requests go here; it answers whether the window took the size.
    std::function<bool(int32_t Width, int32_t Height)> OnSizeWindow;

private:
    void PlacePanel(int32_t x, int32_t y);
    void PanelResized();
    TVST3Plugin& VST3Plugin();
};
