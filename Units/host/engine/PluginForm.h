#pragma once
// A plugin's window: the editor of a mixer effect slot, or a channel's settings window. It
// hosts the plugin's own editor window on its plugin sheet at the size the editor allows,
// offers a channel's sheets, and handles the keys, the wheel, focus, drops and the messages
// that reach it. Created hidden by its slot, bound once with SetPlugin. GUI thread.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "Units/gui/ChildVectorForm.h"
#include "Units/host/engine/PluginChannelControls.h"
#include "Units/host/engine/PluginEnvSheet.h"
#include "Units/host/engine/PluginSampleSheet.h"
#include "Units/host/engine/PluginFormLinks.h"
#include "engine/mixer/DSP_Plugins.h"
#include "engine/mixer/PluginEditorWindow.h"

class TCustomVectorPanel;
class TCustomWheel;
class TNewCaption;
class TQuickBtn;
class TQuickSheetSelector;
class TVectorSheet;
class TPublicChannel;
class TExPlugin;

// Posted or sent to the window: step the preset by WParam; open the preset browser.
constexpr UINT WM_PLUGINPRESETSTEP = 1357;
constexpr UINT WM_PLUGINBROWSEPRESETS = 1358;

// What the window asks of a native plugin (its Dispatcher IDs).
enum : intptr_t {
    PlugMsg_EditorLimits = 5,     // Index: the limits rectangle; Value: the sizing step
    PlugMsg_FileChosen = 18,      // Value: the file name (8-bit)
    PlugMsg_WindowActive = 22,    // Value: 1 active, 0 inactive
    PlugMsg_GlobalCommand = 23,   // Index: the command; Value: its value; above 0 handled
    PlugMsg_EditorSheet = 29,     // Value: 1 on the settings sheet, 0 on the plugin sheet
    PlugMsg_EditorBackColor = 33, // the result: the editor's background, 0 the default
};

// The info flag that sends the wheel to the editor also gives it its window's key messages first.
constexpr int32_t PlugFlag_KeysToEditor = PlugFlag_WheelToEditor;
// The global command that opens the plugin menu.
constexpr WPARAM GlobalCommand_PluginMenu = 90;
// A file dropped on a channel loads with these flags; one on an effect slot as this preset.
constexpr uint32_t DroppedSampleFlags = 7;
constexpr int32_t DroppedPresetNum = -3;

// The default background of a plugin's editor (COLORREF).
constexpr TColor DefaultEditorBackColor = TColor(0x00231F19);

// The sheets in tab order; SheetIndex 0 is the plugin's own editor.
enum TPluginSheet : int32_t { psPlugin, psVST, psKV720, psIns, psSmp, psFunc, PluginSheetCount };

class TPluginForm : public TChildVectorForm, public TPluginEditorWindow {
public:
    TPluginForm(TComponent* AOwner, TPluginFormLinks& Links);
    ~TPluginForm() override;

    // TPluginEditorWindow.
    void SetPlugin(TDSPPlugin* Value) override;
    bool Visible() const override { return TControl::Visible(); }
    void Show() override;
    void Hide() override;
    void Focus() override;
    bool Parented() const override { return Parent() != nullptr; }
    void SetParented(bool Value) override;
    void SetParent(TWinControl* AParent) override;
    void MoveParentKeepingPosition(bool Value) override;
    bool Maximized() const override { return GetMaximized(); }
    void SetMaximized(bool Value) override;
    bool CaptionOnly() const override { return Visible() ? GetCaptionized() : FCaptionOnlyWhenShown; }
    void SetCaptionOnly(bool Value) override;
    void MakeResizable() override { SetResize(); }
    int32_t SheetIndex() const override;
    void SetSheetIndex(int32_t Value) override;
    void SetSettingsButtonDown(bool Value) override;
    void SetSettingsButtonVisible(bool Value) override;
    int32_t ClientLeft() const override { return Left(); }
    int32_t ClientTop() const override { return Top(); }
    void MoveClientTo(int32_t X, int32_t Y) override { SetBounds(X, Y, Width(), Height()); }
    void RunShowHandler() override { FormResize(); }
    void SetPlugEditorVisible(bool Value) override { PlugEditorVisible = Value; }
    void SetNoResize(int32_t Flags) override { NoResize = Flags; }
    void SetCaption(const std::u16string& Value) override { TControl::SetCaption(Value); }
    void SetCaptionHint(const std::u16string& Value) override;
    void UnhookEvents() override { FHooked = false; }
    void RefreshControlsAndLayout() override;
    // Sheets, panels and the channel's controls for the slot (PluginFormSheets.cpp).
    void UpdateControls() override;
    void UpdateSize() override;
    int32_t SettingsButtonRight() const override;
    int32_t MenuButtonRight() const override;
    int32_t CaptionHeight() const override;
    void SetCaptionTextLeft(int32_t X) override;
    int32_t CanvasPPI() const override;
    int32_t EnvTarget() const override { return EnvTargetNum; }
    // The channel's row: the envelope page's switches, the mixer-track selector (PluginFormSheets.cpp).
    void ShowEnvSwitches(const TEnvSwitches& Switches) override;
    void DragMixerTrackSelector(TControl& From, int32_t Button, int32_t X, int32_t Y) override;
    void WheelMixerTrackSelector(int32_t Delta) override;

    // Editor size and placement (PluginFormSizing.cpp).
    void UpdateEditorMetrics();
    void RelocatePluginEditor();
    // The editor's place within the plugin sheet (the whole sheet when maximized).
    TRect GetEditorRect();
    void UpdatePlugEditorVisible();
    void EnableResizeUpdate(bool Value);
    void FormResize();

    void SelectMixerTrack() { if (Plugin) FLinks.SelectMixerTrack(*Plugin); }
    void UpdateHelpContext();
    void ClipWindowPos(int32_t& X, int32_t& Y, int32_t W, int32_t H) override;
    bool DropFiles(TStringList& FileList, TPoint DropPoint, int32_t& Effect) override;

    // Input (PluginFormInput.cpp), public for the window core and the tests' scripted input.
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    void KeyUp(uint16_t& Key, TShiftState Shift) override;
    void MouseWheelHandler(TMessage& Message) override;
    void WndProc(TMessage& Message) override;
    void SheetSelectChange(bool ByUser);

    TDSPPlugin* Plugin = nullptr;
    bool PlugEditorVisible = false;
    int32_t NoResize = 2;  // bit 0: no layout on resize; bit 1: hidden
    TRect EditorMinMax{0, 0, 0, 0};  // minimum width and height, maximum width and height
    TPoint EditorSizingSnap{1, 1};
    int32_t HelpContext = 0;
    // The envelope or LFO target the channel's pages show (the tracking target is the channel
    // controls').
    int32_t EnvTargetNum = 1;

    TNewCaption& NewCaption() { return *FNewCaption; }
    TQuickBtn& CaptionizeBtn() { return *FCaptionizeBtn; }
    TQuickBtn& MaxBtn() { return *FMaxBtn; }
    TQuickBtn& CloseBtn() { return *FCloseBtn; }
    TQuickBtn& MenuBtn() { return *FMenuBtn; }
    TQuickBtn& PrevPresetBtn() { return *FPrevPresetBtn; }
    TQuickBtn& NextPresetBtn() { return *FNextPresetBtn; }
    TQuickBtn& SettingsBtn() { return *FSettingsBtn; }
    TVectorSheet& Sheet(TPluginSheet Which) { return *FSheets[size_t(Which)]; }
    TCustomVectorPanel& TopPanel() { return *FTopPanel; }
    TQuickSheetSelector& SheetSelect() { return *FSheetSelect; }
    TPluginFormLinks& Links() { return FLinks; }
    TPluginChannelControls& ChannelControls() { return *FChannelControls; }
    // A channel event's value changed elsewhere: its control follows, if it shows it.
    void RefreshEventControl(int32_t Item, int32_t Value);
    TPluginEnvSheet& EnvSheet() { return *FEnvSheet; }
    TPluginSampleSheet& SampleSheet() { return *FSampleSheet; }
    int32_t TopPanelHeight() const { return FTopPanelHeight; }

protected:
    // The window takes files dropped on it (PluginFormDrops.cpp).
    void CreateWnd() override;
    void Activate() override;
    void Deactivate() override;
    void DoShow() override;
    void DoHide() override;
    void DoClose(TCloseAction& Action) override;

private:
    static uint32_t ColorLuma(TColor Color);
    int32_t ScaledPixels(float V) const;
    void RevokeDropTarget();
    void CreateFormControls();
    void LayoutControls();
    // Active: the sheet shown before the sheets were enabled anew.
    void ShowChannelSheets(TPublicChannel& C, int32_t Active);
    void ShowSlotSheets(int32_t Active);
    // The keyboard panel goes with the envelope sheet or the function sheet, whichever shows.
    void PlaceKeyboardPanel();
    // The smallest client size: room for the keyboard panel where it shows.
    TPoint KeyboardPanelExtent();
    // The sheet remembered for the channel's kind.
    int32_t& KindSheet(int32_t ChanType);
    bool PluginSheetShown();
    bool PanWheelShown() const;
    bool EditorMaximizable() const { return EditorMinMax.Right >= 8192 && EditorMinMax.Bottom >= 8192; }
    HWND EditorHandle() const;
    // The window paints its sheets through, over the plugin's own editor window: that paints again.
    void RepaintEditor();
    TExPlugin* Slot() const;
    // The channel's mixer-track selector while the window and it show; else nullptr.
    TCustomWheel* ShownMixerTrackSelector() const;
    TPublicChannel* Channel() const;
    void StepPreset(int32_t Step);
    // Right: the plugin menu at its presets; middle: the preset browser.
    void PresetBtnMouseDown(TQuickBtn& Btn, TMouseButton Button, int32_t X, int32_t Y);
    void BrowsePresets();
    LRESULT GlobalCommand(WPARAM Command, LPARAM Value);
    // Keys of a plugin that takes its window's keys first: true when its editor took this one.
    bool EditorTookKey(TMessage& Message);
    void CaptionMouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    void CaptionDblClick();

    TPluginFormLinks& FLinks;
    bool FHooked = true;
    bool FSheetFromCode = false;  // the sheet changes without the user
    // A hidden window has no editor limits to collapse to yet: it collapses as it shows.
    bool FCaptionOnlyWhenShown = false;
    TNewCaption* FNewCaption = nullptr;
    TQuickBtn* FCaptionizeBtn = nullptr;
    TQuickBtn* FMaxBtn = nullptr;
    TQuickBtn* FCloseBtn = nullptr;
    TQuickBtn* FMenuBtn = nullptr;
    TQuickBtn* FPrevPresetBtn = nullptr;
    TQuickBtn* FNextPresetBtn = nullptr;
    TQuickBtn* FSettingsBtn = nullptr;
    std::array<TVectorSheet*, PluginSheetCount> FSheets{};
    TCustomVectorPanel* FTopPanel = nullptr;
    TQuickSheetSelector* FSheetSelect = nullptr;
    std::unique_ptr<TPluginChannelControls> FChannelControls;
    std::unique_ptr<TPluginEnvSheet> FEnvSheet;
    std::unique_ptr<TPluginSampleSheet> FSampleSheet;
    int32_t FTopPanelHeight = 0;
    // Kinds 0 and 4, kind 1, kind 2 and the others.
    std::array<int32_t, 4> FKindSheets{psSmp, psKV720, psPlugin, psFunc};
    // The editor window measured last, to see when the plugin made a new one.
    HWND FMeasuredEditor = nullptr;
};
