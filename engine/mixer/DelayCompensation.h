#pragma once
// Plugin delay compensation: the latency of each track's output from its sources, generators
// and effects, the compensation delay of each track with its delay line, the automatic set-up
// of all delays, the delay menu's actions and the total output latency the plugins are told.
#include "engine/mixer/MixerTracks.h"

#include <cstdint>
#include <string>
#include <vector>

// What the delay compensation asks of the output side and the GUI.
class TDelayCompensationLinks {
public:
    virtual ~TDelayCompensationLinks() = default;
    // The output's buffer length in frames, its playback tracking mode and the settings
    // window's tracking offset as a fraction of the buffer.
    virtual int32_t OutputBufferLength() { return 0; }
    virtual int32_t PlaybackTrackingMode() { return 0; }
    virtual double PlaybackTrackingOffset() { return 0; }
    virtual void RefreshSettingsFormatLabel() {}
    // A warning with a "do not show again" box kept under StoreName: IDOK to go on (also when
    // the box was ticked before). The default shows it through the message-box hook.
    virtual int32_t WarningWithDontShow(const std::u16string& Text, const std::u16string& StoreName);
    // The delay value dialog; false when cancelled.
    virtual bool EditDelayValue(const std::u16string& /*Caption*/, std::u16string& /*Text*/) { return false; }
};

// A track the delay menu offers to take the delay from.
struct TDelaySourceItem {
    int32_t Track = 0;
    std::u16string Caption;
    std::u16string Hint;
};

enum : int32_t { DelayInMSTag = 0, DelayInSamplesTag = 1, DelayInBeatsTag = 2 };

class TDelayCompensation {
public:
    TDelayCompensation(TMixerTracks& Mixer, TDelayCompensationLinks& Links);

    double FXTrackLatency(int32_t Index, bool WithSources);
    double FXTrackDownstreamLatency(int32_t Index, bool WithOwn);

    void UpdateFXTrackDelays();
    void SetFXTrackDelay(int32_t Index, double MS);
    void UpdateMasterLatency();
    void UpdateTotalOutputLatency();
    void ApplyPDC();
    void AutoSetupPDC(bool Interactive, bool Force);
    // The mix routine, before the tracks of a slice: the delay lines that run before effects.
    void RunPreDelayLines(int32_t SliceLength);

    // The delay menu of DelayMenuTrack.
    void DelayMenuPopup(int32_t Track);
    bool DelayResetEnabled() const;
    void DelayReset();
    void DelayFromSource(int32_t Source);
    void DelaySetInUnits(int32_t Tag);
    void DelayPostChanged(bool Post);

    std::vector<TFXTrack*> PreDelayTracks;
    double MasterLatencyMS = 0;
    int32_t TotalOutputLatency = 0;
    int32_t DelayMenuTrack = 0;
    std::vector<TDelaySourceItem> DelaySources;

private:
    double SamplesToMS(double Samples) const;
    double MSToSamples(double MS) const;
    double LatencyFrom(int32_t Index);
    double DownstreamFrom(int32_t Index);
    double OwnLatencyMS(int32_t Index) const;
    double GeneratorLatencySamples(int32_t Index, bool& Differ) const;
    void ForgetLatencies();
    void RefreshAfterDelayChange();

    TMixerTracks& FMixer;
    TDelayCompensationLinks& FLinks;
    // Latencies already worked out in the current computation, so that dense routing costs
    // one visit per track.
    double FLatency[FXTrackCount] = {};
    double FDownstream[FXTrackCount] = {};
    bool FHasLatency[FXTrackCount] = {};
    bool FHasDownstream[FXTrackCount] = {};
    bool FInSetup = false;
};
