#pragma once
// What the mix routine calls of parts built elsewhere: the transport and recording of the main
// window, the offline render, the metronome, tempo-synced modulation, ASIO inputs, the bass
// synth, delay lines and the master volume. The engine installs its own; tests install
// recording fakes. All of it is called on the audio thread under the mixer lock: nothing here
// may block or allocate.
#include <cstdint>
#include <string>

class TMixRoutineLinks {
public:
    virtual ~TMixRoutineLinks() = default;

    // Transport: the precount ended; a play range waits to be applied; playback stopped (the
    // plugins are told); the song reached its end (the main window clears its end mark).
    virtual void PrecountEnded() = 0;
    virtual bool IsPlayRangePending() = 0;
    virtual void PlaybackStopped() = 0;
    virtual void SongEndReached() = 0;
    // Recording: whether it is on; closes the held recorded notes (recording state back to 1);
    // ends the wait for input; the event channels' read positions follow a jump.
    virtual bool IsRecording() = 0;
    virtual void CloseRecordedNotes() = 0;
    virtual void EndRecordOnInputWait() = 0;
    virtual void SeekAllEventChannels(int32_t SongPos) = 0;
    // The playlist numbers bars by its bar-override markers.
    virtual bool BarsByOverrideMarkers() = 0;

    // The offline render: a region marker in the rendered file; the capture begins.
    virtual void AddSliceMarker(const std::u16string& Name) = 0;
    virtual void BeginRenderCapture() = 0;

    // Kind 0 a beat, 1 a bar start.
    virtual void PlayMetronomeTick(int32_t Kind) = 0;
    // Tempo-synced channel envelopes and LFOs move on one tick.
    virtual void AdvanceTempoSyncedModulation() = 0;

    // Per slice: the recorded ASIO inputs' audio; the bass-synth voices (when a channel uses the
    // synth); the input delay lines; the master gain ramp towards Goal over the slice.
    virtual void FetchASIOInputs(int32_t SliceStart, int32_t SliceLength) = 0;
    virtual void RenderBassSynthVoices(int32_t SliceLength) = 0;
    virtual void RunInputDelayLines(int32_t SliceLength) = 0;
    virtual void StartMasterGainRamp(float Goal, int32_t SliceLength) = 0;
};
