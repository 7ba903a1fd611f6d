#pragma once
// What song playback calls of parts built elsewhere: audio and automation clips, value
// setting, the channel rack, the controls being touched, recording and the playlist's clip
// ranges. The engine installs its own; tests install recording fakes. Called on
// the audio thread under the mixer and notes locks: nothing here may block or allocate.
#include <cstdint>

class TChannel;
struct TPLEvent;

class TSongPlaybackLinks {
public:
    virtual ~TSongPlaybackLinks() = default;

    // An audio or automation clip starts on its channel, Time ticks after the clip's start.
    virtual void PlayPLClip(TChannel& Channel, const TPLEvent& Clip, int32_t Time) = 0;
    // The playlist track (1..199) a clip lies on.
    virtual int32_t GetPLClipTrack(const TPLEvent& Clip) = 0;
    // The channel of index Index, nullptr when there is none.
    virtual TChannel* ChannelAt(int32_t Index) = 0;
    // As the event-value service: the value after writing, or the current one with flag 2.
    virtual int32_t SetEventValue(int32_t ID, int32_t Value, int32_t Flags) = 0;
    // The current value of ID in 0..1.
    virtual double GetEventValue(int32_t ID) = 0;

    // A control the user holds: playback leaves it alone; while recording it only learns the time.
    virtual bool IsControlTouched(int32_t ID) = 0;
    virtual void TouchedControlTime(int32_t ID, int32_t Time) = 0;
    // ID joins the controls touched in this take: playback leaves it until the stop.
    virtual void TouchControl(int32_t ID) = 0;
    // The recording flags (bit 3: the playlist is recorded; 0 not recording).
    virtual int32_t RecordingFlags() = 0;
    // Closes the recorded notes still held and ends the wait for input before recording.
    virtual void CloseRecordedNotes() = 0;
    // A clip's source range in ticks, moved forward when a live clip starts late.
    virtual void GetPLClipSourceRange(const TPLEvent& Clip, int32_t& Start, int32_t& End) = 0;
    virtual void SetPLClipSourceRange(TPLEvent& Clip, int32_t Start, int32_t End) = 0;
    virtual void RefreshLiveView() = 0;
};
