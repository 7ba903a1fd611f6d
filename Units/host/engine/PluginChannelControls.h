#pragma once
// A channel's own controls on its plugin window: the top panel's levels, pitch and mixer track,
// and the function sheet's panels (keyboard root, cut groups, polyphony, timing, tracking,
// arpeggiator, echo, level offsets, layering, automation clip LFO). Value controls with a Tag of
// 0 or more stand for the channel's event RECEventID + Tag and go through the event-value
// setter, so that automation, controllers and undo treat them like any other parameter; the
// rest write the channel's fields. GUI thread.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TControl;
class TCustomSelector;
class TCustomVectorPanel;
class TPluginForm;
class TPluginKeyboard;
class TPublicChannel;
class TQuickBtn;
class TQuickCheckBox;
class TQuickCombo;
class TWinControl;

// The setter flags of a user's change: the top panel's levels and track and the clip LFO show
// it back on their own control; the others do not.
constexpr int32_t UserChangeFlags_Shown = 989;
constexpr int32_t UserChangeFlags = 973;
// A refresh reads the value and lets the control follow.
constexpr int32_t RefreshReadFlags = 26;

// The function sheet's panels, in their order down the sheet.
enum TFuncPanel : int32_t {
    fpKeyboard, fpCut, fpPoly, fpTime, fpTrack, fpArp, fpDelay, fpOfs, fpLayer, fpACLFO, FuncPanelCount
};

// Tracking targets of the middle-value slider.
struct TTrackTarget {
    const char16_t* Name;
    int32_t Max, Default, MoveSpeed, RulerStep;
};
inline constexpr TTrackTarget TrackTargets[2] = {{u"Vol", 128, 100, 8, 0}, {u"Key", 120, 60, 4, 10}};

// An echo preset of the fat mode: feedback / 100, panning / 100, pitch, time, echoes, fat, ping-pong.
struct TFatDelayPreset {
    uint8_t Feed, Pan, Pitch, Time, Num, Fat, PingPong;
};
inline constexpr TFatDelayPreset FatDelayPresets[4] = {
    {224, 160, 3, 0, 2, 1, 0}, {224, 160, 6, 0, 2, 1, 0}, {224, 160, 3, 1, 2, 1, 0}, {224, 144, 2, 0, 4, 1, 0}};

class TPluginChannelControls {
public:
    explicit TPluginChannelControls(TPluginForm& Form);
    ~TPluginChannelControls();

    // The controls show Channel (nullptr: an effect slot, nothing to show).
    void Bind(TPublicChannel* Channel) { FChannel = Channel; }
    TPublicChannel* Channel() const { return FChannel; }

    // Ranges, captions and texts for the channel's kind, then every bound value read back.
    void Refresh();
    // The control of a channel item takes Value quietly; false when no control shows it.
    bool RefreshEvent(int32_t Item, int32_t Value);
    // The event a control stands for (its Tag, tracking on the current target's page).
    int32_t EventItem(const TControl& Control) const;

    // The function sheet's handlers.
    void SetTrackTarget(int32_t Target);
    // False when the user cancelled the warning about no channel selected.
    bool LayerSet();

    TControl* ControlByName(const std::u16string& Name) const;
    TControl* ControlByTag(int32_t Tag) const;
    TCustomVectorPanel& Panel(TFuncPanel Which) const { return *FPanels[size_t(Which)]; }
    TPluginKeyboard& Keyboard() const { return *FKeyboard; }
    int32_t TrackTargetNum = 1;

    // A control found again by its name.
    void Keep(TControl& Control, const std::u16string& Name);
    // An undo step named after the control, when the user changed it.
    void SaveUndo(const TControl& Control);
    void MarkChanged();

private:
    struct TBound {
        TControl* Control;
        TCustomSelector* Selector;  // nullptr for the chord list
        int32_t Tag;
        int32_t Flags;
    };
    void CreateTopPanel();
    void CreateFuncSheet();
    // The echo panel's presets, a menu item each, opened from the button.
    void CreateFatPresetMenu(TQuickBtn& Opener);
    TCustomSelector& AddValue(int32_t Kind, TWinControl& Parent, const std::u16string& Name, int32_t Tag, int32_t Flags);
    TQuickCheckBox& AddBox(TFuncPanel P, const std::u16string& Name, const std::u16string& Caption,
                           const std::u16string& Hint, void (TPluginChannelControls::*Handler)(bool));
    TQuickBtn& AddButton(TFuncPanel P, const std::u16string& Name, const std::u16string& Caption);
    void Layout();
    void UserChanged(const TBound& B);
    void TakeRange(TCustomSelector& S, int32_t Tag);
    void RefreshTopPanel();
    void RefreshBoxes();
    void FillChordList();
    void ReadBack(const TBound& B);
    bool Checked(const std::u16string& Name) const;

    void PitchableChanged(bool On);
    void AddToKeyChanged(bool On);
    void PingPongChanged(bool On);
    // Fat mode off puts the echo wheels back to their defaults.
    void FatChanged(bool On);
    void ApplyFatPreset(int32_t Index);
    void ArpSlideChanged(bool On);
    void MonoChanged(bool On);
    void GlideChanged(bool On);
    void PortaNoGateChanged(bool On);
    void LayerRandChanged(bool On);
    void LayerFadeChanged(bool On);
    void ACUseLFOChanged(bool On);
    void ACLFOMulChanged(bool On);
    void PitchRangeChanged();
    void MaxPolyChanged();
    void CutChanged();
    void TrackMiddleChanged();
    void FXRouteChanged();

    TPluginForm& FForm;
    TPublicChannel* FChannel = nullptr;
    bool FRefreshing = false;
    std::vector<TBound> FBound;
    std::map<int32_t, size_t> FByTag;
    std::map<std::u16string, TControl*> FByName;
    TCustomVectorPanel* FPanels[FuncPanelCount] = {};
    TQuickCombo* FChordList = nullptr;
    std::unique_ptr<TPluginKeyboard> FKeyboard;
};
