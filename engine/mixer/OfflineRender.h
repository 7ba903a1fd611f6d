#pragma once
// An offline render: the song (or the current pattern) played by a render thread through the
// same mix routine as the sound card, faster or slower than real time, into a file per chosen
// format for the master, a WAV file per mixer track when splitting, a MIDI file of the MIDI-out
// channels, and slice markers for the WAV files. Starting prepares the engine (the device
// released, 4096-frame slices, the render's options applied) and ending finishes the files and
// restores the engine; both run on the GUI thread under the mixer lock.
#include "Units/base/mt19937.h"
#include "engine/mixer/FXTrack.h"
#include "engine/mixer/OutputConversion.h"
#include "engine/mixer/RenderFileFinish.h"
#include "engine/mixer/RenderLinks.h"
#include "engine/mixer/RenderOptions.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TAudioOutput;
class TChannel;
class TChannelRack;
class TDelayCompensation;
class TFXTrackRecording;
class TMidiTrack;
class TMixRoutine;
class TMixerThread;
class TMixerTracks;
class TRenderThread;
class TRenderTrackFiles;

inline constexpr int32_t RenderState_Finished = -1;
enum : uint8_t { MIDIExport_Off = 0, MIDIExport_Asked = 1, MIDIExport_Capturing = 2 };
inline constexpr int32_t RenderBlockFrames = 4096;
// How the last render ended, for an opener that answers for it (a render from the command line).
enum class TRenderEnd : uint8_t { None, Completed, Failed, Cancelled, Refused };

class TOfflineRender {
public:
    TOfflineRender(TMixRoutine& Routine, TMixerTracks& Mixer, TFXTrackRecording& Recording, TDelayCompensation& Delays,
                   TAudioOutput& Output, TChannelRack& Channels, TRenderLinks& Links);
    // A render still running is cancelled and finished first.
    ~TOfflineRender();
    TOfflineRender(const TOfflineRender&) = delete;
    TOfflineRender& operator=(const TOfflineRender&) = delete;

    // GUI thread. FileName is the base name: each format puts its own extension in its place.
    void StartRendering(const std::u16string& FileName, const TRenderOptions& Options);
    // The loop stops after the current block; the end finishes what was written.
    void Cancel();
    // Cancels a render in progress and waits until it has ended as it would have.
    void StopRendering();
    // From the start until the render thread is gone.
    // Any thread: a host's requests are refused while it is true.
    bool Rendering() const { return FRunning.load(std::memory_order_acquire); }
    TRenderEnd LastEnd() const { return FLastEnd; }
    void EndRendering();

    // The mix routine, on the render thread under the mixer lock.
    void BeginRenderCapture();
    void AddRegionMarker(const std::u16string& Name);
    void AddNoteMarker(TChannel& Channel);
    // What a MIDI-out channel sends while the MIDI file is captured.
    void AddMIDIOutEvent(const TChannel& Channel, uint8_t Status, uint8_t Data1, uint8_t Data2);
    // The output hook of the master and of every track with a file.
    void WriteRenderSlice(int32_t TrackNum);

    // The render thread: one block of the loop at the render's priority; false once the
    // render has ended.
    bool RenderBlock(TMixerThread& Thread);
    // The render thread, after its loop: the end handed to the GUI thread (with the message of
    // what failed), then the thread freed there.
    void RenderThreadDone(bool Failed, const std::u16string& Failure);

    // Read by the gauge between blocks (under the mixer lock).
    int32_t RenderStartPos = 0;
    int32_t RenderedFrames = 0;
    int32_t RenderedSongFrames = 0;
    int32_t GaugeMax = 0;
    int32_t GaugeStartTick = 0;
    uint8_t MIDIExportState = MIDIExport_Off;

private:
    bool OpenOutputs();
    bool OpenTrackFile(int32_t Track, const std::u16string& FileName);
    bool OpenEncoders();
    void StartMIDIFile();
    void RecordMIDITempo();
    void PrepareEngine();
    void RestoreEngine();
    void AbortRenderStart();
    void ApplySmartDisabling();
    void SetPlayPosition(int32_t Tick);
    void WriteLeadingSilence(TFXTrack& T);
    void WriteMasterFormats(const float* Frames, const int16_t* Frames16, int32_t Count);
    bool TailsWritten() const;

    TMixRoutine& FRoutine;
    TMixerTracks& FMixer;
    TFXTrackRecording& FRecording;
    TDelayCompensation& FDelays;
    TAudioOutput& FOutput;
    TChannelRack& FChannels;
    TRenderLinks& FLinks;
    std::unique_ptr<TRenderTrackFiles> FTrackFiles;

    TRenderOptions FOptions;
    TRenderFiles FFiles;
    // Each track dithers with its own noise and memory: tracks render in parallel.
    struct TTrackDither {
        explicit TTrackDither(uint32_t Seed) : Random(Seed), Dither(Random) {}
        Tmt19937 Random;
        TOutputDither Dither;
    };
    std::vector<std::unique_ptr<TTrackDither>> FDithers;
    std::vector<TMidiTrack*> FMIDITracks;  // per channel of the rack; null: no MIDI out
    int32_t FMIDITickBase = 0;
    std::vector<TFXTrackMixProc> FOldMixProcs;  // the tracks' hooks before the render

    // What the render changed, given back at its end.
    bool OldUseMetronome = false, OldMIDIIn = false, OldRemSeekTime = false, OldAlignTicks = false;
    int32_t OldSynced = 0, OldMixSliceLength = 0, OldLoopTickPos = -1, OldMix_IP = 0, OldRecordingState = 0;
    int32_t OldSongEndTick = 0;
    uint32_t OldPriorityClass = 0;
    std::vector<int32_t> OldMaxPoly;

    std::unique_ptr<TRenderThread> RenderThread;
    std::atomic<bool> FRunning{false};
    TRenderEnd FLastEnd = TRenderEnd::None;
};
