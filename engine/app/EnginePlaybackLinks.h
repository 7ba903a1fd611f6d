#pragma once
// Song playback's links: clips start their voices, the rack's channels, values through the
// event-value service, clip ranges as the clips keep them. Controls being held, recording and
// the live view are the windows' and the transport's: nothing is held or recorded until they
// exist. Audio thread, under the mixer and notes locks.
#include "engine/channels/PLClipPlayback.h"

class TEngineObjects;

class TEnginePlaybackLinks : public TClipPlayingLinks {
public:
    explicit TEnginePlaybackLinks(TEngineObjects& E);
    int32_t GetPLClipTrack(const TPLEvent& Clip) override;
    TChannel* ChannelAt(int32_t Index) override;
    int32_t SetEventValue(int32_t ID, int32_t Value, int32_t Flags) override;
    double GetEventValue(int32_t ID) override;
    bool IsControlTouched(int32_t ID) override;
    void TouchedControlTime(int32_t, int32_t) override {}
    void TouchControl(int32_t ID) override;
    int32_t RecordingFlags() override { return 0; }
    void CloseRecordedNotes() override {}
    void GetPLClipSourceRange(const TPLEvent& Clip, int32_t& Start, int32_t& End) override;
    void SetPLClipSourceRange(TPLEvent& Clip, int32_t Start, int32_t End) override;
    void RefreshLiveView() override {}

private:
    TEngineObjects& E;
};
