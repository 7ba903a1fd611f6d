#pragma once
// The mixer window: the 105 track strips in three dock panels, the shared panel of the current
// track, the caption bar with the view-mode selector, the current track and the selection,
// docking, and which strip or slot lies under a point. The track table's window hooks land
// here. GUI thread.
#include "Units/gui/ChildVectorForm.h"
#include "Units/base/mt19937.h"
#include "engine/mixer/FXMeters.h"
#include "engine/mixer/MixerEQView.h"
#include "engine/mixer/MixerCables.h"
#include "engine/mixer/MixerLayout.h"
#include "engine/mixer/MixerTrackLinks.h"
#include "platform/vcl/Gestures.h"
#include "platform/vcl/MenuShortCuts.h"

#include <array>
#include <functional>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

class TCustomSelector;
class TCustomVectorPanel;
class TFXSendBtn;
class TFXSendWheel;
class TDIBmp;
class TMixerTrackBtn;
class TMixerTracks;
class TNewCaption;
class TPlugNameBtn;
class TPopupMenu;
class TMenuItem;
class TQuickMenuItem;
class TQuickPopupMenu;
class TFXTrackStateFiles;
struct TOutputBoxItem;
class TAudioOutput;
class TPluginRack;
class TQuickBtn;
class TQuickCombo;
class TQuickFont;
class TQuickLabel;
class TQuickPaintBox;
class TStringList;
class TVectorSlider;
class TVectorWheel;
class TWinControl;

// What the window asks of the main window.
class TFXFormLinks {
public:
    virtual ~TFXFormLinks() = default;
    // The automatic project backup.
    virtual void AutoSaveProject(int32_t /*Mode*/) {}
    // The main window's controls that show mixer state (latencies, the current track).
    virtual void RefreshMixerDependents() {}
    // Another track became the current one.
    virtual void CurrentFXTrackChanged() {}
    // A mixer-track state file opened into Track.
    virtual void LoadFXTrackState(int32_t /*Track*/, const std::u16string& /*FileName*/) {}
    // The main window's plugin menu for Slot at a screen point.
    virtual void PopupPluginMenu(TPluginRack& /*Slot*/, TPoint /*Screen*/) {}
    // One of the window's menus, set up, at a screen point.
    virtual void PopupMenu(TPopupMenu& Menu, TPoint Screen);
    // The main window's menu hint handler: an item of the window's menu hovered (nullptr: none).
    virtual void MenuSelectItem(TMenuItem* /*Item*/) {}
    // The mixer track state files that the file commands save and open; none leaves them off.
    virtual TFXTrackStateFiles* MixStateFiles() { return nullptr; }
    // The device whose input and output lists the selectors show; none leaves them as set.
    virtual const TAudioOutput* AudioOutput() { return nullptr; }
    // The main window's value handler of the send knobs: Value to the event ID.
    virtual void FrontVolWheelChange(int32_t /*ID*/, int32_t /*Value*/) {}
    // The plugin of Slot on Track moved to slot NewIndex (modulo 10) of the track, the event
    // IDs following it; the slot it landed in (Slot when nothing moved).
    virtual int32_t MoveSlotPlugin(int32_t /*Track*/, int32_t Slot, int32_t /*NewIndex*/) { return Slot; }
    // The help at a context.
    virtual void ShowHelpContext(int32_t /*Context*/) {}
    // Where the window docks: the main window's work area; none leaves it where it is.
    virtual TWinControl* WorkArea() { return nullptr; }
    // The controller-link window on these parameters.
    virtual void ShowRemoteControlForm(const std::vector<int32_t>& /*EventIDs*/) {}
    // The audio editor plugin on Track, from the channel template TemplateName.
    virtual void OpenAudioEditor(int32_t /*Track*/, const std::u16string& /*TemplateName*/) {}
    // The delay compensation's automatic set-up of every track's delay.
    virtual void AutoSetupPDC(bool /*Interactive*/, bool /*Force*/) {}
    // The tracks armed for recording, and the render dialog that renders each to its own file.
    virtual int32_t CountArmedFXTracks() { return 0; }
    virtual void ShowMixerRenderDialog() {}
};

// One row of the shared panel's slot list.
struct TFXSlotControls {
    TQuickBtn* MenuBtn = nullptr;
    TQuickBtn* EnableBtn = nullptr;
    TPlugNameBtn* NameBtn = nullptr;
    TVectorWheel* MixWheel = nullptr;
};

// The fonts the strips paint with.
enum TStripFont : int32_t { sfNumber, sfCurrentNumber, sfName, sfSlot, sfGlyph, sfIcon, StripFontCount };

// One strip's controls.
struct TFXTrackControls {
    TRect MeterR;  // in the strip's coordinates
    TMeterMarks Marks;
    TVectorSlider* VolSlider = nullptr;
    TVectorWheel* PanWheel = nullptr;
    TVectorWheel* SSWheel = nullptr;
    TFXSendWheel* SendWheel = nullptr;
    TFXSendBtn* SendBtn = nullptr;
    TQuickBtn* RecBtn = nullptr;
    TQuickBtn* PluginsBtn = nullptr;
    TQuickBtn* MuteBtn = nullptr;
    TQuickBtn* DelBtn = nullptr;
    TQuickBtn* FlipYBtn = nullptr;
    TQuickBtn* RevSBtn = nullptr;
    TMixerTrackBtn* BackBtn = nullptr;

    void Free();
    void Invalidate();
};

struct TTracksPanel {
    TCustomVectorPanel* Panel = nullptr;
    TQuickPaintBox* CablesPanel = nullptr;
    std::vector<TCablePoints> Points;  // the cables this panel's box draws
};

// "|^d" and the slot's number, or its latency in samples and ms.
std::u16string FXSlotHint(int32_t Slot, int32_t Latency, int32_t SampleRate);

// "(нет) ", or the delay in ms and in samples at Rate.
std::u16string FXDelayLabelText(float DelayMS, int32_t Rate);

class TFXForm : public TChildVectorForm, public TMixerTrackLinks {
public:
    TFXForm(TComponent* AOwner, TMixerTracks& Mixer, TFXFormLinks& Links);
    ~TFXForm() override;

    // The current track. Flags bit 0 scrolls its strip into view, bit 1 (with bit 0) jumps there
    // in the middle panel, bit 2 keeps the selection when the track is selected.
    void SetCurrentFXTrack(int32_t Value, int32_t Flags);
    void IncCurrentFXTrack(int32_t Value);
    void SelectFXTrack(int32_t TrackNum, bool Value);
    void DeselectAllFXTracks();
    // The length of the separator-bounded group of TrackNum, -1 when no separator bounds it;
    // Flags bit 0 selects it.
    int32_t SelectFXTrackGroup(int32_t TrackNum, int32_t Flags);
    void AutoScrollFXTrack(int32_t TrackNum);

    // Screen points.
    int32_t GetFXTrackAt(TPoint P);
    // Flags bit 0: the strips' slot lists; bit 1: the shared panel's.
    TPluginRack* GetPluginAt(TPoint P, int32_t Flags);
    // The row of the shared panel's slot list under a screen point, -1 when none.
    int32_t SharedSlotRowAt(TPoint P);
    TPluginRack* FocusCurrentFXTrackPlugin(int32_t Step);
    // DropPoint in the form's coordinates; true when the first file was a track or slot state
    // and was loaded.
    bool DropFiles(TStringList& FileList, TPoint DropPoint, int32_t& Effect) override;

    // Menus.
    void FXViewModeSelectChange();
    void CompPlugListMenuClick();
    void StripLinesMenuClick();
    // The item to check in the dock submenu: the current track's side; checked as it opens.
    int32_t DockToMenuCheckedSide() const;
    void DockToMenuClick();
    void DockToLMenuClick(int32_t Side);
    void Select1MenuClick();  // the tracks the selection sends to
    void Select2MenuClick();  // the tracks that send to the selection
    void SelectGroupMenuClick() { SelectFXTrackGroup(CurrentFXTrack(), 1); }

    // Layout.
    void RebuildTracksPanels();
    void AdjustPanels();
    const TMixerLayout& Layout() const { return FLayout; }

    // The track table's window hooks.
    void RefreshStrip(int32_t Track) override { UpdateFXTrackPanel(Track, 26); }
    void RefreshMixerControls() override;
    void UpdateAll() override;
    void ScrollToTrack(int32_t Track) override { AutoScrollFXTrack(Track); }
    void RepaintSlotList(int32_t Track) override;
    void RefreshSlotButtons(int32_t Track, int32_t Slot) override;
    // A routing change: the send controls and cables show the sends again.
    void RepaintCables() override { UpdateRouteControls(); }

    // The send buttons and knobs, and the cables, of the current track's sends.
    void UpdateRouteControls();
    void InvalidateCables();
    void CablesPanelMPaint(int32_t Side);
    void StartCableWobble();
    void StepCableWobble();
    float CableWobbleAmplitude() const { return FWobbleA; }
    bool CableWobbleRunning() const { return FWobbleRunning; }
    // Seeds the wobble's phase, for repeatable runs.
    void SeedCableWobble(uint32_t Seed) { FWobbleRandom.init_genrand(Seed); }
    // The send button of Track clicked, with the modifier keys held now.
    void SendBtnClick(int32_t Track);
    void SendWheelChange(TVectorWheel& Wheel);

    // The routing menus: selected to this and back with the channel links (the effects menu's
    // routing submenu), the send buttons' menu, and the input and output lists' reset and
    // auto-assign menu.
    TPopupMenu& SendMenu() { return *FSendMenu; }
    TPopupMenu& OutMenu() { return *FOutMenu; }
    TMenuItem& RouteMenuItem(const std::u16string& Name);
    void RouteToOnlyMenuClick(int32_t Tag);  // for the track of the send button that opened it
    // The device's lists, separators and the last item (none) included.
    void SetMixIOItems(const std::vector<TOutputBoxItem>& Outputs, const std::vector<TOutputBoxItem>& Inputs,
                       bool InputsEnabled, const std::string& InputHint);
    void MixOutSelectChange();
    void MixInSelectChange();
    void MixOutSelectGetItemFlags(int32_t ItemIndex, uint8_t& Flags);
    void OutMenuPopup();
    void AutoIOMenuClick(int32_t Tag);

    // Keys: true when handled (the key is then consumed). Nothing while the mouse is captured.
    bool FormKeyDown(uint16_t Key, TShiftState Shift);
    // The navigation message's codes 7 (current track by LParam), 8 (the selected tracks
    // moved), 90 (the effects menu), 91 (the input list dropped down); true when handled.
    bool NavigateMessage(int32_t Code, int32_t Param);
    // Only Slot of Track enabled, or all ten again when it already was the only one.
    void SoloFXSlot(int32_t Track, int32_t Slot);
    // The current track's slot enable button pressed: Ctrl solos the slot, else toggles it.
    void FXSlotEnableBtnClick(int32_t Slot, bool Ctrl);

    // Strip controls. Right, Ctrl or Alt on the mute button solos (with sources on Alt).
    void MuteBtnClick(int32_t Track, TMouseButton Button, TShiftState Shift);
    void PluginsBtnClick(int32_t Track);
    // Right: the editors of the track's plugins shown, or hidden when all show; middle: current.
    void PluginsBtnMouseUp(int32_t Track, TMouseButton Button);
    // Tag: the track, + 0x10000 for the swap button.
    void RevSBtnClick(intptr_t Tag, bool Down);
    // A level control's value through its event ID; a volume in a group drag moves the others.
    void MixLevelChange(int32_t ID, int32_t Value);
    void MixLevelMouseDown(int32_t ID, TMouseButton Button);
    void MixLevelMouseUp() { FGroupDragID = -1; }
    bool GroupDragging() const { return FGroupDragID >= 0; }
    // The pan and separation wheels' fill right of centre.
    static int32_t StripWheelColor(bool SeparationWheel, double Normalized, int32_t Proposed);

    // Splitters: 0 right of the left panel, 1 left of the right panel. Outside the grip a click
    // collapses or restores the splitter's side panel (the right button takes the other along);
    // on the grip the right or middle button or a double click resets the meter-to-fader ratio,
    // a left drag changes it. Coordinates are the splitter box's.
    void SplitterBoxMouseDown(int32_t Splitter, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    void SplitterBoxMouseMove(int32_t Y);
    void SplitterBoxMouseUp();
    TRect SplitterGripRect(int32_t Splitter) const;
    TQuickPaintBox& SplitterBox(int32_t Splitter) { return *FSplitterBox[size_t(Splitter)]; }
    bool SidePanelCollapsed(int32_t Side) const { return FLayout.PanelWidth[size_t(Side)] == 0; }
    void ToggleSidePanels();

    // The caption bar: close, maximise or restore, roll up to the caption, the window's menu;
    // the view buttons toggle the waveform meters, multi-touch on the track panels, the stereo
    // controls and the shared panel (a right click there puts it on the other side).
    TNewCaption& NewCaption() { return *FNewCaption; }
    TQuickBtn& CloseBtn() { return *FCloseBtn; }
    TQuickBtn& MaxBtn() { return *FMaxBtn; }
    TQuickBtn& CaptionizeBtn() { return *FCaptionizeBtn; }
    TQuickBtn& MenuBtn() { return *FMenuBtn; }
    TQuickBtn& ViewWaveBtn() { return *FViewWaveBtn; }
    TQuickBtn& MultiTouchBtn() { return *FMultiTouchBtn; }
    TQuickBtn& ViewSSBtn() { return *FViewSSBtn; }
    TQuickBtn& ViewPPanelBtn() { return *FViewPPanelBtn; }
    // Unless a rebuild runs: the panels laid out again and the maximise glyph set by the state.
    void FormResize();
    void ViewWaveMenuClick();
    void ViewSSBtnClick();
    void ViewPPanelBtnClick();
    void MultiTouchBtnClick();

    // The shared panel laid out from its height: the slot rows' pitch, then the EQ panel.
    void AdjustSharedPanel();
    // The level sliders, frequency and width wheels and the band view below the slot list.
    void AdjustEQPanel();
    // The band view: frequencies of its columns, the bands' handles, a band dragged (frequency
    // and level, or width with the right button, Shift or Alt in the lower half) and the corner
    // that toggles the large view.
    void BandVisualPaint();
    void BandVisualMouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    void BandVisualMouseMove(int32_t X, int32_t Y);
    void EndBandDrag();
    const std::vector<float>& BandFreqTable() const { return FBandFreqTable; }
    const std::array<double, 3>& BandHandleX() const { return FBandHandleX; }
    TQuickPaintBox& BandVisual() { return *FBandVisual; }
    TVectorSlider& EQLevelSlider(int32_t Band) { return *FEQLevel[size_t(Band)]; }
    TVectorWheel& EQFreqWheel(int32_t Band) { return *FEQFreq[size_t(Band)]; }
    TVectorWheel& EQBWWheel(int32_t Band) { return *FEQBW[size_t(Band)]; }
    // The current track's band filters, copied under the mixer lock.
    TEQViewBands CurrentEQBands();

    // The window's menu: the track section and, unless it opens from a strip, the options.
    TQuickPopupMenu& EffectsMenu() { return *FEffectsMenu; }
    TMenuItem& EffectsMenuItem(const std::u16string& Name);
    TMenuItem& RoutingMenu() { return *FRoutingMenu; }
    void EffectsMenuPopup(bool FromStrip);
    void PopupEffectsMenu(TPoint Screen, bool FromStrip);
    // Track commands of the menu, on the current track and the selected ones.
    void SetNameMenuClick();
    // The name dialog at its colour or icon choice, for the current and the selected tracks.
    void SetColorMenuClick();
    void SetIconMenuClick();
    void IM0Click(int32_t Icon);
    void SeparatorMenuClick(bool Value);
    void CreateGroupMenuClick();
    void AutoColorGroupMenuClick();
    void SoloMenuClick(int32_t WithSources);
    // The current track's state file: saved through the save dialog (or, when the item was
    // dragged out of the menu, as a file the drop target gets), opened through the open dialog.
    void SaveMixStateMenuClick();
    void OpenMixStateMenuClick();
    // The audio editor on the current track: Tag 0 to edit, 1 to record.
    void EditAudioMenuClick(int32_t Tag);
    // The controller-link window on the volumes, then the pans, of tracks 0..103.
    void LinkParamsMenuClick();
    // Out of the main window's work area onto the desktop, or back.
    void FXDetachMenuClick();
    // Delay compensation: every track set up now, or the automatic set-up switched.
    void SetupPDCMenuClick();
    void AutoPDCMenuClick();
    // The armed tracks rendered, each to its own file.
    void RecRenderMenuClick();
    // Without inputs the list opens the help instead.
    void MixInSelectClick();

    // The track panels' gestures (pan, two-finger tap) and Shift+wheel track moves; true when
    // the wheel moved a track.
    void TracksPanelGesture(int32_t Side, const TGestureEventInfo& Info);
    bool TracksPanelShiftWheel(int32_t Delta, TPoint Screen);
    // The window's wheel: over the slot list the slot under the mouse moves up or down by one,
    // the pointer following it; elsewhere Shift moves the track under the mouse. True when
    // consumed.
    bool FormMouseWheel(TShiftState Shift, int32_t Delta, TPoint Screen);
    // The scroll position when a pan began.
    int32_t GScrollX = 0;

    // Each display frame: the meters, then the main window's mixer displays.
    void UpdateMixerControls() override;
    // Repaints the meters whose marks moved (every one while they show histories).
    void InvalidateFXMeters();
    // While hidden, meters are not repainted; showing resets them.
    void SetMetersVisible(bool Value);
    TFXMeters& Meters() { return FMeters; }
    TMixerTracks& Mixer() { return FMixer; }
    TFXFormLinks& Links() { return FLinks; }
    TFXSlotControls& SlotControls(int32_t Slot) { return FFXSlotControls[size_t(Slot)]; }
    // Points the shared panel's row of Slot at the current track's slot; other tracks' are left.
    void UpdateFXSlotRow(int32_t Track, int32_t Slot);
    void UpdateFXSlotRows();
    // Repaints the name buttons showing Slot.
    void InvalidatePluginSlotButtons(const TPluginRack& Slot);
    TQuickFont& StripFont(TStripFont Which) { return *FStripFonts[size_t(Which)]; }

    // The strip's body colour (pixel form) on a panel of PanelColor.
    uint32_t StripBottomColor(int32_t Track, uint32_t PanelColor) const;
    static std::u16string PluginsBtnHint(int32_t Used);
    static std::u16string DelBtnHint(float DelayMS);
    static std::u16string RecBtnHint(const TFXTrack& T);

    // Refreshes the strip from the track record (the values through their events with Flags);
    // painting and colours are the strip painter's.
    void UpdateFXTrackPanel(int32_t Track, int32_t Flags);

    int32_t CurrentFXTrack() const;
    TFXTrackControls& Controls(int32_t Track) { return FControls[size_t(Track)]; }
    TTracksPanel& TracksPanel(int32_t Side) { return FTracksPanel[size_t(Side)]; }
    TQuickCombo& FXViewModeSelect() { return *FViewModeSelect; }
    TQuickCombo& MixOutSelect() { return *FMixOutSelect; }
    TQuickCombo& MixInSelect() { return *FMixInSelect; }
    TQuickLabel& DelayLabel() { return *FDelayLabel; }
    TQuickBtn& DelayPostBtn() { return *FDelayPostBtn; }
    TCustomVectorPanel& SharedPanel() { return *FSharedPanel; }
    TCustomVectorPanel& PluginsPanel() { return *FPluginsPanel; }

    // Counts for the rebuild's promises: controls are made once, fonts resized only on change.
    int32_t ControlsCreated = 0;
    int32_t FontResizes = 0;
    // Meter repaints asked for, for the promise that only moved meters repaint.
    int32_t MeterInvalidations = 0;

protected:
    // Shown meters start from silence and repaint while the window shows.
    void DoShow() override;
    void DoHide() override;
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    void WndProc(TMessage& Message) override;
    // What no control under the mouse took.
    bool DoMouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint MousePos) override;

private:
    void CreateFormControls();
    void CreateCaptionButtons();
    // The bar down to Bottom with its buttons, the view-mode selector and the text's start.
    void PlaceCaption(int32_t Bottom);
    void CreateFXSlotControls();
    TMixerLayoutInput LayoutInput() const;
    // The widest of the 105 track names in the name font, in pixels.
    int32_t WidestTrackName() const;
    void CreateStripControls(int32_t Track, const TMixerStripPlace& Place);
    void WireStripControls(int32_t Track);
    void SetFXSlotEnabled(int32_t Track, int32_t Slot, bool Value);
    // True when it was made now; freed when not Wanted.
    template <class T> bool MakeStripControl(T*& Control, int32_t Track, bool Wanted);
    void PlaceStrip(int32_t Track, const TMixerStripPlace& Place);
    void ApplyFontSizes();
    void ResizeFont(float& Current, float Size);
    void UpdateMeterHistories();
    void BuildMeters();
    int32_t MeterKindOf(int32_t Track) const { return Track == CurrentFXTrackView ? CurrentMeter : NormalMeter; }
    void RenderImageCaches();
    void PlaceWindowParts();
    void UpdateSharedPanel(int32_t Track);
    void SetControlsInPanel(int32_t Track, TWinControl* Panel);
    void CreateRouteMenus();
    void CreateSplitterBoxes();
    void CreateEQControls();
    void CreateEffectsMenu();
    void WireTracksPanel(int32_t Side);
    // The track panels and every strip control on them take touch themselves while the
    // multi-touch button is down, else leave it to the system's gestures.
    void RegisterTracksPanelsTouch();
    TQuickMenuItem* AddEffectsItem(TMenuItem& Parent, const char16_t* Name, int32_t Tag, TShortCut Key,
                                   std::function<void(TMenuItem&)> OnClick);
    void DragMixStateOut(TFXTrackStateFiles& Files, int32_t Track);
    std::array<TCustomSelector*, 3> EQControls(int32_t Band);
    void UpdateEQControls(int32_t Track);
    bool InBandViewCorner(int32_t X, int32_t Y) const;
    void SplitterBoxPaint(int32_t Splitter);
    void CollapseSidePanel(int32_t Side, bool Value);
    bool OutMenuForOutputs() const;
    void ShapeSendBtn(int32_t Track, bool Active, bool Allowed);
    void UpdateSendWheel(int32_t Track, bool Active);
    TCableInput CableInput() const;
    static void CableWobbleTick(void* Self) { static_cast<TFXForm*>(Self)->StepCableWobble(); }

    TMixerTracks& FMixer;
    TFXFormLinks& FLinks;
    TMixerLayout FLayout;
    TFXMeters FMeters;
    bool FMetersVisible = false;
    std::array<TFXTrackControls, FXTrackCount> FControls{};
    std::array<TTracksPanel, MixerDockPanels> FTracksPanel{};
    std::array<TFXSlotControls, FXSlotCount> FFXSlotControls{};
    TNewCaption* FNewCaption = nullptr;
    TQuickBtn *FCloseBtn = nullptr, *FMaxBtn = nullptr, *FCaptionizeBtn = nullptr, *FMenuBtn = nullptr;
    TQuickBtn *FViewWaveBtn = nullptr, *FMultiTouchBtn = nullptr, *FViewSSBtn = nullptr, *FViewPPanelBtn = nullptr;
    TQuickCombo* FViewModeSelect = nullptr;
    TCustomVectorPanel* FSharedPanel = nullptr;
    TCustomVectorPanel* FPluginsPanel = nullptr;
    TQuickCombo* FMixInSelect = nullptr;
    TQuickCombo* FMixOutSelect = nullptr;
    TQuickLabel* FDelayLabel = nullptr;
    TQuickBtn* FDelayPostBtn = nullptr;
    float FSlotFontSize = 0, FNumberFontSize = 0, FNameFontSize = 0;
    std::array<std::unique_ptr<TQuickFont>, StripFontCount> FStripFonts;
    int32_t FHistoryRowsPerPixel = 1;
    bool FRebuilding = false;
    // The fader images for selected, enabled and disabled tracks, shared by every strip.
    std::array<std::unique_ptr<TDIBmp>, 3> FFaderImages;
    float FWobbleA = 0, FWobblePhi = 0;
    bool FWobbleRunning = false;
    Tmt19937 FWobbleRandom{19650218};
    bool FChangingCurrent = false;
    TQuickPopupMenu* FEffectsMenu = nullptr;
    TMenuItem* FRoutingMenu = nullptr;
    TPopupMenu* FSendMenu = nullptr;
    TPopupMenu* FOutMenu = nullptr;  // send knobs jump to their values meanwhile
    // The volume event of the strip a group drag moves, -1 when none.
    int32_t FGroupDragID = -1;
    int32_t FGestureStartX = 0;
    std::array<TQuickPaintBox*, 2> FSplitterBox{};
    struct TSplitterDrag {
        bool Active = false;
        int32_t StartY = 0;
        float StartRatio = 0;
    } FSplitterDrag;
    std::array<TVectorSlider*, FXEQBandCount> FEQLevel{};
    std::array<TVectorWheel*, FXEQBandCount> FEQFreq{}, FEQBW{};
    TQuickPaintBox* FBandVisual = nullptr;
    std::unique_ptr<TQuickFont> FEQLabelFont;
    std::vector<float> FBandFreqTable;
    std::array<double, 3> FBandHandleX{};
    std::vector<float> FCurveDB;  // reused by each paint
    int32_t FSelectedBand = -1, FDragBand = -1;
    bool FBandDragWidth = false;
    int32_t FBandDragStartY = 0, FBandDragStartBW = 0;
};
