#pragma once
// A channel of the project: a TChannel with its place in the rack (number, filter group,
// selection), its name and colour as the row shows them, the settings of the row's knobs,
// the activity light and the hold state of held notes. The row's widgets read these.
#include "engine/channels/Activity.h"
#include "engine/channels/Channel.h"
#include "engine/channels/StepGrid.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

inline constexpr int32_t HoldNoteCount = 132;
// HoldNoteT states.
inline constexpr uint8_t HoldKeyDown = 0, HoldKeyDeferred = 1, HoldKeyUntouched = 2;
inline constexpr int32_t MIDIPatchChannels = 128;

class TMixerTracks;

class TPublicChannel : public TChannel {
public:
    TPublicChannel(TChannelRack& Rack, int32_t Index);
    ~TPublicChannel() override;

    void FreeResources() override;
    void SetType(int32_t Value, bool AdjustName) override;
    using TChannel::SetType;
    void SetChanIndex(int32_t Value) override;
    void UpdateLevels_Pitch() override;
    void AfterLoaded() override;
    void PulseActivity() override { Activity.Level = 1.0f; }
    // Audio thread: a voice became audible (+1) or stopped (-1). A stop after a reset of the
    // count leaves it at 0.
    void RefActivity(int32_t Value);
    void ResetActivity();

    std::u16string GetDefaultName(int32_t Flags) const override;
    void SetName(const std::u16string& NewName) override;
    void SetColor(int32_t Value) override;
    // The rename dialog at a screen point: name, colour and icon.
    void PromptName(int32_t X, int32_t Y, int32_t Options) override;
    // The row's name button stays pressed exactly while the settings window shows.
    void ShowEditor(int32_t Value) override;
    void DestroyEditorForm(bool NotFully) override;
    void RandomColor();
    // The settings window's envelope page, when the window exists, shows its target's envelope
    // anew: the knobs through their events, then the switches.
    void UpdateEnvControls();
    bool IsInChanFilter() const;
    void UpdateStepSeqControls() { RowKnobs = RowKnobsForType(ChanType); }
    // What the row's name button shows.
    std::u16string SetBtnCaption() const { return Zipped ? std::u16string() : GetValidName(0); }
    std::u16string SetBtnHint() const;

    // Place in the list (ChanListEditing.cpp): the channel moves to ChanNum (clamped to the
    // list) and every reference follows the new numbering.
    void MoveTo(int32_t ChanNum);
    // Row, selection, solo and filter group (ChanListSelection.cpp).
    void Zip(bool Value);
    bool Select(bool SetSelected);
    // Flags: only the channels of this channel's filter group count.
    bool IsSolo(bool Flags) const;
    void Solo(bool Flags);
    // The mute button's click: the enabled item through SetEventValue.
    void SetMuteButton(bool Enabled);
    void SetFilterNum(int32_t Value);
    void SwitchToFilter(bool OnlyIfNotAll);
    void AutoScroll();
    // Layers (ChanLayers.cpp).
    void LayerWithSelected();
    void SplitChildren();
    // The children alone selected and unfolded, the filter off when it hides one of them.
    void SelectChildren();
    // Mixer track (ChanMixerTrack.cpp).
    bool IsRoutedToMixer() const;
    // Only an unnamed track takes the channel's look and name.
    void AutoFXTrack(TMixerTracks& Mixer, int32_t TrackNum);
    void SetTargetFXTrack(int32_t Value) override;

    int32_t ActivityColor = 0;  // opaque BGRA pixel
    int32_t ChanIndex = 0;
    int32_t FilterNum = 0;
    TActivity Activity;
    int32_t IsHolding = 0;  // 0 none, 1 hold, 2 and more sostenuto
    std::array<uint8_t, HoldNoteCount> HoldNoteT{};
    int32_t NoteColor = 0;  // pixel colour of the channel's notes
    bool IsPLClip = false;
    TRowKnobs RowKnobs = RowKnobsForType(ChanType_Sampler);
    // The front knobs' positions and the mute button's state as loaded.
    int32_t FrontPan = DefaultChannelLevels.Pan, FrontVol = DefaultChannelLevels.Vol;
    bool MuteBtnDown = true;
    TStepGrid SSGrid;

private:
    void EnterType(int32_t Value);
};
