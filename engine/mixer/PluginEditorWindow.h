#pragma once
// What the plugin slots ask of a plugin's editor window; the window itself comes with the
// editor GUI, which installs its factory in the plugin links.
#include <cstdint>
#include <string>

// The program's own mouse-wheel message, which editor windows pass on as they get it.
inline constexpr uint32_t OwnWheelMessage = 45123;

class TControl;
class TDSPPlugin;

// The switches of a channel's envelope page, as one envelope target's envelope sets them.
struct TEnvSwitches {
    bool UseEnv = false, EnvTempo = false, LFOTempo = false, LFOGlobal = false;
    int32_t LFOShape = 0;
};

class TPluginEditorWindow {
public:
    virtual ~TPluginEditorWindow() = default;
    virtual void SetPlugin(TDSPPlugin* Plugin) = 0;
    virtual bool Visible() const = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void Focus() = 0;
    // Parented: a child of the main window's work area; else a top-level window.
    virtual bool Parented() const = 0;
    virtual void SetParented(bool Value) = 0;
    // Moves between the work area and the desktop keeping the screen position.
    virtual void MoveParentKeepingPosition(bool Parented) = 0;
    virtual bool Maximized() const = 0;
    virtual void SetMaximized(bool Value) = 0;
    virtual bool CaptionOnly() const = 0;
    virtual void SetCaptionOnly(bool Value) = 0;
    virtual void MakeResizable() = 0;
    virtual int32_t SheetIndex() const = 0;  // 0 = the plugin's own editor page
    virtual void SetSheetIndex(int32_t Value) = 0;
    virtual void SetSettingsButtonDown(bool Value) = 0;
    virtual void SetSettingsButtonVisible(bool Value) = 0;
    virtual int32_t ClientLeft() const = 0;
    virtual int32_t ClientTop() const = 0;
    virtual void MoveClientTo(int32_t Left, int32_t Top) = 0;
    virtual void RunShowHandler() = 0;
    virtual void SetPlugEditorVisible(bool Value) = 0;
    virtual void SetNoResize(int32_t Flags) = 0;
    virtual void SetCaption(const std::u16string& Caption) = 0;
    virtual void SetCaptionHint(const std::u16string& Hint) = 0;
    virtual void UnhookEvents() = 0;  // activate, deactivate, resize, show and hide
    // Refreshes the controls with the automatic re-layout suspended, then re-lays out.
    virtual void RefreshControlsAndLayout() = 0;
    virtual void UpdateControls() = 0;
    // Re-reads the editor's size limits and resizes to them.
    virtual void UpdateSize() = 0;
    // The caption bar: right edges of its settings and menu buttons (client pixels), its
    // height, and where its text starts.
    virtual int32_t SettingsButtonRight() const = 0;
    virtual int32_t MenuButtonRight() const = 0;
    virtual int32_t CaptionHeight() const = 0;
    virtual void SetCaptionTextLeft(int32_t X) = 0;
    // The pixel density the window draws at.
    virtual int32_t CanvasPPI() const = 0;

    // A channel's window: the envelope target its envelope page shows, and that page's switches.
    virtual int32_t EnvTarget() const = 0;
    virtual void ShowEnvSwitches(const TEnvSwitches& Switches) = 0;
    // A channel's window: its mixer-track selector, where it shows, takes over Button (0 left,
    // 1 right, 2 middle, 3 and 4 the extra buttons) held on From at (X, Y) and drags; or it
    // turns by a wheel's Delta and the mixer shows at its track.
    virtual void DragMixerTrackSelector(TControl& From, int32_t Button, int32_t X, int32_t Y) = 0;
    virtual void WheelMixerTrackSelector(int32_t Delta) = 0;
};
