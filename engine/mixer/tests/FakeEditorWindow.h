/*
 * Stands in for the plugin editor window so that tests need no real one. Setters store their value
 * where the matching getter finds it, some calls are counted or logged, and the rest do nothing.
 * Tests read the public fields after driving the code that owns the window, and may set them
 * beforehand to feed the getters.
 */
#pragma once
// An editor window that keeps what the slot and the channel ask of it.
#include <string>
#include <vector>

#include "engine/mixer/PluginEditorWindow.h"

class TFakeEditorWindow : public TPluginEditorWindow {
public:
    // Only the pointer is kept; the fake neither owns nor dereferences the plugin.
    void SetPlugin(TDSPPlugin* P) override { Plugin = P; }
    bool Visible() const override { return IsVisible; }
    void Show() override { IsVisible = true; }
    void Hide() override { IsVisible = false; }
    void Focus() override { ++Focused; }
    bool Parented() const override { return IsParented; }
    void SetParented(bool V) override { IsParented = V; }
    // Leaves the same flag as SetParented, so Moves is what tells a test which of the two was
    // called.
    void MoveParentKeepingPosition(bool V) override { IsParented = V; ++Moves; }
    bool Maximized() const override { return IsMaximized; }
    void SetMaximized(bool V) override { IsMaximized = V; }
    bool CaptionOnly() const override { return IsCaptionOnly; }
    void SetCaptionOnly(bool V) override { IsCaptionOnly = V; }
    void MakeResizable() override {}
    int32_t SheetIndex() const override { return Sheet; }
    void SetSheetIndex(int32_t V) override { Sheet = V; }
    void SetSettingsButtonDown(bool V) override { SettingsDown = V; }
    void SetSettingsButtonVisible(bool) override {}
    int32_t ClientLeft() const override { return Left; }
    int32_t ClientTop() const override { return Top; }
    void MoveClientTo(int32_t L, int32_t T) override { Left = L, Top = T; }
    void RunShowHandler() override {}
    void SetPlugEditorVisible(bool) override {}
    void SetNoResize(int32_t) override {}
    void SetCaption(const std::u16string& C) override { Caption = C; }
    void SetCaptionHint(const std::u16string&) override {}
    void UnhookEvents() override {}
    void RefreshControlsAndLayout() override {}
    void UpdateControls() override { ++ControlUpdates; }
    void UpdateSize() override { ++SizeUpdates; }
    // Fixed layout numbers, so positions worked out from them can be predicted in a test.
    int32_t SettingsButtonRight() const override { return 40; }
    int32_t MenuButtonRight() const override { return 20; }
    int32_t CaptionHeight() const override { return 20; }
    void SetCaptionTextLeft(int32_t X) override { CaptionTextLeft = X; }
    int32_t CanvasPPI() const override { return 96; }
    int32_t EnvTarget() const override { return Target; }
    void ShowEnvSwitches(const TEnvSwitches& S) override { Switches.push_back(S); }
    void DragMixerTrackSelector(TControl&, int32_t Button, int32_t X, int32_t Y) override
    {
        // Drags and wheel turns share one list, which keeps their relative order. Button 0 at 5, 7
        // is logged as "Drag 0 5,7".
        SelectorCalls.push_back("Drag " + std::to_string(Button) + " " + std::to_string(X) + "," + std::to_string(Y));
    }
    void WheelMixerTrackSelector(int32_t Delta) override { SelectorCalls.push_back("Wheel " + std::to_string(Delta)); }

    TDSPPlugin* Plugin = nullptr;
    // A new window is hidden but already parented.
    bool IsVisible = false, IsParented = true, IsMaximized = false, IsCaptionOnly = false, SettingsDown = false;
    int32_t Sheet = 0, Left = 0, Top = 0, Focused = 0, Moves = 0;
    // CaptionTextLeft starts at -1 so that a call setting it to 0 can be told from no call.
    int32_t ControlUpdates = 0, SizeUpdates = 0, CaptionTextLeft = -1;
    std::u16string Caption;
    // No method changes this; a test assigns it to choose what EnvTarget returns.
    int32_t Target = 1;
    std::vector<TEnvSwitches> Switches;
    std::vector<std::string> SelectorCalls;
};
