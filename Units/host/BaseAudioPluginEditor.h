#pragma once
// One editor view of a hosted plugin: where it sits in its parent and whether it is open. The
// plugin kinds' editors build the real view on it.
#include <cstdint>
#include <string>

#include "platform/win/WinTypes.h"

class TBaseAudioPlugin;
class TWinControl;

class TBaseAudioPluginEditor {
public:
    explicit TBaseAudioPluginEditor(TBaseAudioPlugin* SetPlugin) : Plugin(SetPlugin) {}
    virtual ~TBaseAudioPluginEditor() = default;
    TBaseAudioPluginEditor(const TBaseAudioPluginEditor&) = delete;
    TBaseAudioPluginEditor& operator=(const TBaseAudioPluginEditor&) = delete;

    // An open editor is closed first. IsOpen is for descendants to set once the view exists.
    virtual void Open(TWinControl* aParentControl, HWND aParentHandle, int32_t aLeft, int32_t aTop, bool OpenExternal);
    virtual void Close();
    virtual void Show(bool SetVisible);
    virtual void SetPosition(int32_t x, int32_t y);
    virtual void SetPositionAndSize(int32_t x, int32_t y, int32_t w, int32_t h);
    virtual void UpdateSize();
    // Descendants read the view's size again here.
    virtual void RetrieveProperties();
    virtual HWND GetWindowHandle();
    // No limits to the size, no snapping.
    virtual void GetConstraints(TRect& MinMaxR, TPoint& Snap);
    virtual void Invalidate();
    virtual void Idle();

    TBaseAudioPlugin* Plugin; // not owned
    std::string Name;
    std::string HelpFile;
    int32_t HelpContext = 0;
    bool Implemented = false;
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    bool IsOpen = false;
    HWND ParentHandle = nullptr;
    bool WantParentControl = false;
    bool IsPluginEditor = true; // the plugin's own view, skipped by InvalidateEditors(false)
    bool IsVisible = true;
};
