#pragma once
// The mix routine's links: the offline render's capture and markers, the plugins told that
// playback stopped, the channels' global LFOs, the ASIO inputs, the bass-synth voices, the
// input delay lines and the master gain ramp, the transport's count-in and recording state. The
// metronome and the playlist's bar markers are the main window's and the playlist's: until they
// exist nothing is pending.
// Audio thread, under the mixer lock: nothing here blocks or allocates.
#include "engine/mixer/MixRoutineLinks.h"

class TEngineObjects;
class TKV720Links;

class TEngineRoutineLinks : public TMixRoutineLinks {
public:
    explicit TEngineRoutineLinks(TEngineObjects& E) : E(E) {}
    void PrecountEnded() override;
    bool IsPlayRangePending() override { return false; }
    void PlaybackStopped() override;
    void SongEndReached() override {}
    bool IsRecording() override;
    void CloseRecordedNotes() override;
    void EndRecordOnInputWait() override {}
    void SeekAllEventChannels(int32_t SongPos) override;
    bool BarsByOverrideMarkers() override { return false; }
    void AddSliceMarker(const std::u16string& Name) override;
    void BeginRenderCapture() override;
    void PlayMetronomeTick(int32_t) override {}
    void AdvanceTempoSyncedModulation() override;
    void FetchASIOInputs(int32_t SliceStart, int32_t SliceLength) override;
    void RenderBassSynthVoices(int32_t SliceLength) override;
    void RunInputDelayLines(int32_t SliceLength) override;
    void StartMasterGainRamp(float Goal, int32_t SliceLength) override;

    // The rack's bass synths, once the rack and the tracks exist.
    TKV720Links* BassSynths = nullptr;

private:
    TEngineObjects& E;
};
