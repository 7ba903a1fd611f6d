#pragma once
// What the event-value service calls of parts built elsewhere: the controls that show a value,
// the hint bar and its value texts, multi-link learning, the transport, recording, undo, the
// mix routine's value glides, controller links' formulas and the name editor. The defaults do
// nothing or answer the plainest text (a headless engine); those parts install their own.

#include <cstdint>
#include <string>

class TChannel;

// The mix routine's value glide list: records that move an ID's value to a goal (0..65536) over
// time. The caller holds the mixer lock and the notes lock.
class TValueGlides {
public:
    virtual ~TValueGlides() = default;
    virtual bool FindGoal(int32_t ID, int32_t& Goal) = 0;
    virtual void RemoveGlides(int32_t ID) = 0;
    virtual void AddSmoothedControl(int32_t ID, int32_t Target, int32_t Smoothing, int32_t Flags) = 0;
};

// A controller link's mapping formula over 0..1.
class TControllerLink {
public:
    virtual ~TControllerLink() = default;
    virtual double ApplyFormula(double X) = 0;
};

class TEventValueLinks {
public:
    virtual ~TEventValueLinks() = default;

    // The control showing ID takes Value without firing its change event; for a channel item
    // only while the channel's editor is open. These may come from the mix routine: post, never
    // paint there.
    virtual void RefreshControl(int32_t /*ID*/, int32_t /*Value*/) {}
    // A mixer track's volume label ("" hides the figure).
    virtual void SetFXTrackVolumeLabel(int32_t /*Track*/, const std::u16string& /*Text*/) {}
    // An open editor of the channel showing envelope target Target redraws its envelope or LFO.
    virtual void RedrawEnvelopeView(TChannel&, int32_t /*Target*/, bool /*LFO*/) {}

    // The hint bar: a value as a percentage of Max, as a volume, as a pan, as a time; a text
    // made elsewhere.
    virtual void ShowHintValue(const std::u16string& /*Caption*/, int32_t /*Value*/, int32_t /*Max*/) {}
    virtual void ShowHintValue_Vol(int32_t /*Value*/, int32_t /*Max*/) {}
    virtual void ShowHintValue_Pan(int32_t /*Value*/, int32_t /*Max*/) {}
    virtual void ShowHintValue_Time(const std::u16string& /*Caption*/, int32_t /*Value*/) {}
    virtual void ShowHintText(const std::u16string& /*Caption*/, const std::u16string& /*Text*/) {}
    // The bar's value texts.
    virtual std::u16string GetHintValue(int32_t Value, int32_t Max)
    {
        return ToU16(std::to_string(Max ? Value * 100 / Max : 0) + "%");
    }
    virtual std::u16string GetHintValue_Pan(int32_t Value, int32_t Max)
    {
        return GetHintValue(Value - Max / 2, Max / 2);
    }
    virtual std::u16string CentsToStr(int32_t Cents)
    {
        return ToU16((Cents > 0 ? "+" : "") + std::to_string(Cents) + " cent" + (Cents ? "s" : ""));
    }

    // Transport and recording.
    virtual bool IsRecordingValues() { return false; }
    virtual void StartPlaybackOnInput() {}
    // A value set by hand: playback leaves it alone until the stop (Held: also in the held list).
    virtual void TouchEvent(int32_t /*ID*/, bool /*Held*/) {}
    virtual bool IsMultiLinkLearning() { return false; }
    // Under the mixer lock: appends ID to the multi-link list when absent and tells the main
    // window (visual message 4).
    virtual void AddMultiLinkID(int32_t /*ID*/) {}

    // Voices: a disabled channel releases its open-ended voices and shortens its queued triggers.
    virtual void ReleaseChannelVoices(TChannel&) {}

    // The name editor; true when accepted.
    virtual bool EditName(const std::u16string& /*Title*/, std::u16string& /*Text*/) { return false; }

    // The glide list, nullptr until the mix routine installs it (values are then set at once).
    TValueGlides* Glides = nullptr;

protected:
    static std::u16string ToU16(const std::string& S) { return std::u16string(S.begin(), S.end()); }
};
