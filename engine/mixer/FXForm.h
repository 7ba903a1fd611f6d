#pragma once
// The mixer window: the 105 track strips in three dock panels, the shared panel of the current
// track, the caption bar with the view-mode selector, the current track and the selection,
// docking, and which strip or slot lies under a point. The track table's window hooks land
// here. GUI thread.
#include "Units/gui/ChildVectorForm.h"
#include "engine/mixer/MixerLayout.h"
#include "engine/mixer/MixerTrackLinks.h"

#include <array>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

class TCustomVectorPanel;
class TDIBmp;
class TMixerTrackBtn;
class TMixerTracks;
class TNewCaption;
class TPluginRack;
class TQuickBtn;
class TQuickCombo;
class TQuickLabel;
class TQuickPaintBox;
class TStringList;
class TVectorSlider;
class TVectorWheel;

// What the window asks of the main window.
class TFXFormLinks {
public:
    virtual ~TFXFormLinks() = default;
    // The automatic project backup.
    virtual void AutoSaveProject(int32_t /*Mode*/) {}
    // The main window's controls that show mixer state (latencies, the current track).
    virtual void RefreshMixerDependents() {}
    // A mixer-track state file opened into Track.
    virtual void LoadFXTrackState(int32_t /*Track*/, const std::u16string& /*FileName*/) {}
};

// One strip's controls.
struct TFXTrackControls {
    TRect MeterR;  // in the strip's coordinates
    std::vector<uint32_t> MeterHistory;
    TVectorSlider* VolSlider = nullptr;
    TVectorWheel* PanWheel = nullptr;
    TVectorWheel* SSWheel = nullptr;
    TVectorWheel* SendWheel = nullptr;
    TQuickBtn* SendBtn = nullptr;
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
};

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
    TPluginRack* FocusCurrentFXTrackPlugin(int32_t Step);
    // DropPoint in the form's coordinates; true when the first file was a track or slot state
    // and was loaded.
    bool DropFiles(TStringList& FileList, TPoint DropPoint, int32_t& Effect) override;

    // Menus.
    void FXViewModeSelectChange();
    void CompPlugListMenuClick();
    void StripLinesMenuClick();
    // The item to check in the dock submenu: the current track's side.
    int32_t DockToMenuCheckedSide() const;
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

private:
    void CreateFormControls();
    TMixerLayoutInput LayoutInput() const;
    void CreateStripControls(int32_t Track, const TMixerStripPlace& Place);
    // True when it was made now; freed when not Wanted.
    template <class T> bool MakeStripControl(T*& Control, int32_t Track, bool Wanted);
    void PlaceStrip(int32_t Track, const TMixerStripPlace& Place);
    void ApplyFontSizes();
    void ResizeFont(float& Current, float Size);
    void UpdateMeterHistories();
    void RenderImageCaches();
    void PlaceWindowParts();
    void UpdateSharedPanel(int32_t Track);
    void SetControlsInPanel(int32_t Track, TWinControl* Panel);

    TMixerTracks& FMixer;
    TFXFormLinks& FLinks;
    TMixerLayout FLayout;
    std::array<TFXTrackControls, FXTrackCount> FControls{};
    std::array<TTracksPanel, MixerDockPanels> FTracksPanel{};
    TNewCaption* FNewCaption = nullptr;
    TQuickCombo* FViewModeSelect = nullptr;
    TCustomVectorPanel* FSharedPanel = nullptr;
    TCustomVectorPanel* FPluginsPanel = nullptr;
    TQuickCombo* FMixInSelect = nullptr;
    TQuickCombo* FMixOutSelect = nullptr;
    TQuickLabel* FDelayLabel = nullptr;
    TQuickBtn* FDelayPostBtn = nullptr;
    float FSlotFontSize = 0, FNumberFontSize = 0, FNameFontSize = 0;
    int32_t FHistoryRowsPerPixel = 1;
    bool FRebuilding = false;
    // The fader images for selected, enabled and disabled tracks, shared by every strip.
    std::array<std::unique_ptr<TDIBmp>, 3> FFaderImages;
};
