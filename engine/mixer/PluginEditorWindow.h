#pragma once
// What the plugin slots ask of a plugin's editor window; the window itself comes with the
// editor GUI, which installs its factory in the plugin links.
#include <cstdint>
#include <string>

// The program's own mouse-wheel message, which editor windows pass on as they get it.
inline constexpr uint32_t OwnWheelMessage = 45123;

class TDSPPlugin;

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
};
