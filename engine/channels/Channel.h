#pragma once
// A channel of the rack as the engine sees it: kind, levels, voice and time settings, sample,
// arpeggiator state per colour group, cut groups, and the owned bass synth or automation
// articulator; the generator plugin comes through the plugin slot it derives from. The preview
// channel is a plain TChannel; the project's channels are TPublicChannel.
#include "Units/base/QuickLists.h"
#include "engine/channels/ACArticulator.h"
#include "engine/channels/ArpTable.h"
#include "engine/channels/ChanWAVSample.h"
#include "engine/channels/ChannelKinds.h"
#include "engine/channels/ChannelLinks.h"
#include "engine/channels/ChannelParams.h"
#include "engine/mixer/PluginRacks.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TChannelRack;
class TMidiTrack;

inline constexpr int32_t KV720EventIDs = 256;          // + 256 .. + 511
inline constexpr int32_t ArticulatorEventIDs = 1536;   // + 1536 .. + 1791
inline constexpr int32_t ChannelEventIDRange = 0x10000;
inline constexpr int32_t LayerCrossfadeFlag = 2;

// The settings an undo step of a channel's settings exchanges with the channel, named one by
// one so that reordering the channel's fields never changes what an undo restores.
struct TChannelUndoSettings {
    int32_t FXValue = 0, FXSineVolValue = 0, FXSineValue = 0, FXCutValue = 0, FXResValue = 0, FXPreampValue = 0;
    int32_t FXDecayValue = 0, FXAttackValue = 0, FXStDelValue = 0, FX3Value = 0, FXRevValue = 0, FXRevType = 0;
    int32_t TargetFXTrack = 0;
    bool FXReverseStereo = false, FXFade = false, FXReverseSample = false;
    int32_t LayerFlags = 0;
    int32_t CutNum = 0, CutByNum = 0, SSTempo = 0;
    bool SSUseRiff = false, FXCenterDC = false;
    uint8_t DelayFlags = 0;
    bool Pitchable = false;
    int32_t SSNote = 0;
    TDSParams DSParams;
    bool ArpSlide = false;
    uint8_t Dummy2 = 0;
    bool PortaNoGate = false, AddPitchToKey = false;
    int32_t GateTime = 0, LayerMinKey = 0, LayerMaxKey = 0, LayerFadeLevel = 0;
    bool FXNormalize = false, FXFlipY = false;
    uint8_t Dummy3 = 0, DeclickMode = 0;
    int32_t FXSmoothLoopValue = 0, FXTrimValue = 0;
    int32_t StretchTime = 0, PitchShift = 0, StretchMul = 0, StretchMode = 0, PitchRange = 0;
    int32_t MaxPoly = 0;
    uint8_t Monophonic = 0;
};

class TChannel : public TChanPlugin, public TChannelParams {
public:
    explicit TChannel(TChannelRack& Rack);
    ~TChannel() override;

    // Under the mixer lock: silences the channel, gives it a new empty sample and restores
    // every setting.
    void SetDefaults();
    void ChanReset();
    // Name, or Name with the first " #n" free among the other channels' names; "" for "".
    std::u16string FindUniqueChanName(const std::u16string& Name) const;
    std::u16string GetEditorCaption(int32_t Flags) const override;
    void SetName(const std::u16string&) override {}

    // Frees what the kind owned: voices, audio, synth, plugin, articulator.
    virtual void FreeResources();
    // The preview channel never changes kind.
    virtual void SetType(int32_t, bool /*AdjustName*/) {}
    void SetType(int32_t Value) override { SetType(Value, false); }
    // Under the mixer lock (ChanMixerTrack.cpp).
    virtual void SetTargetFXTrack(int32_t Value);
    int32_t TargetFXTrack() const override { return FTargetFXTrack; }
    virtual void SetChanIndex(int32_t) {}
    virtual void PulseActivity() {}
    virtual void UpdateKV720Controls(int32_t /*RecFlags*/) {}
    // Handing the sample to the voices.
    virtual void PublishSample() {}
    // Through the rack's sample work; without one (no processed samples) nothing changes.
    virtual void SetStretchTime(int32_t Value, bool Process);
    virtual void AfterLoaded();

    // Undo of the channel's settings (ChannelUndoSettings.cpp); the exchange under the mixer lock.
    TChannelUndoSettings UndoSettings() const;
    void ExchangeUndoSettings(TChannelUndoSettings& Saved);

    // Plugin opening.
    void SetGenType(int32_t Value) override { GenType = Value; }
    void SetIsMIDIOut(bool Value) override { IsMIDIOut = Value; }
    void SetCutByItself() override { SetCutByItself(true); }
    // A bass synth of an old project plays monophonic with a long glide, cutting itself.
    virtual void TranslateKV720();
    void SetMaxPoly(int32_t Value) override;
    void ApplyStretchTime() override { SetStretchTime(StretchTime, false); }
    void RefreshProcessedSample() override;
    int32_t VoiceCount() const override { return NumVoices.load(std::memory_order_relaxed); }

    // Cut groups: with Value the channel cuts itself with a group no other channel uses. With
    // SaveUndo the change can be undone.
    void SetCutByItself(bool Value, bool SaveUndo = false);
    int32_t GetUnusedCutNum() const;

    // Levels (ChannelLevels.cpp).
    void UpdateLevels();
    void UpdateLevels_Pan();
    void UpdateLevels_Vol();
    virtual void UpdateLevels_Pitch();
    void UpdateLevels_Filter();
    void UpdateLevels_AutoClip();
    void UpdateLevels_TrackMiddle();
    void UpdateLevels_Track();
    void UpdateLevels_Crossfade();
    void UpdateTimes();
    void UpdateEnvelopes();

    // Arpeggio and mono slide per colour group.
    TArpSettings ArpSettings() const { return {ArpDir, ArpRange, ArpChord, ArpRepeat}; }
    // GUI thread, under the mixer lock, after the arpeggiator settings changed.
    void InvalidateArpTable(int32_t SetColor);
    // Audio thread.
    void BuildArpTable(int32_t SetColor);
    void DoMonoSlide(int32_t SetColor);

    TChannelRack& Rack;

    int32_t ChanType = ChanType_Sampler;
    TLevelParams Levels{};
    int32_t MaxPoly = 0;
    std::atomic<int32_t> NumVoices{0};
    std::vector<TChannel*> LayerList;    // a layer's children
    std::vector<double> LayerLevels;      // their crossfade weights
    int32_t LayerFlags = 0;
    int32_t CutNum = 0, CutByNum = 0;
    bool Selected = false;
    std::unique_ptr<TChanWAVSample> WAVSample;
    std::unique_ptr<TChannelBassSynth> KV720;
    std::unique_ptr<TACArticulator> ACArticulator;
    float LastLVol = 0, LastRVol = 0;
    TMidiTrack* MIDITrack = nullptr;
    TColorParams ColorParams[ColorGroupCount];
    int32_t FinalGateTime = 0, FinalShiftTime = 0, FinalArpTime = 0, FinalPortaTime = 0;
    int32_t AUSmpRate = 44100;
    bool IsMIDIOut = false;
    bool TrackingEnabled = false;

protected:
    int32_t FTargetFXTrack = 0;

private:
    void SendMIDIOut(int32_t EventID, int32_t Value, int32_t Second);
};
