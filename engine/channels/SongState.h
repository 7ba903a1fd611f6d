#pragma once
// The song's state: its time base (PPQ and the tick sizes derived from it), the tempo chain that
// ends in the samples-per-tick factor the mix routine advances by, the transport position with
// the position as heard, the song's global event channels and marker list, the locks that guard
// them, and the project-wide event scan. The program holds one; tests make their own.
//
// Lock order: mixer -> notes, time-marker -> notes, tempo -> position.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/channels/CtrlRecChannel.h"
#include "engine/channels/EventScan.h"
#include "engine/channels/InternalClipboard.h"
#include "engine/channels/NoteRecChannel.h"
#include "engine/channels/OutputPosition.h"
#include "engine/channels/PLTracks.h"
#include "engine/channels/Patterns.h"
#include "engine/channels/SongTimeLinks.h"
#include "engine/channels/TimeMarkers.h"
#include "platform/win/PICriticalSection.h"

class TMixResources;
class TUndoHistory;

constexpr int32_t MinTempoBPM = 10;
constexpr int32_t MaxTempoBPM = 522;
constexpr int32_t MinProjectPPQ = 4; // below it a step has no tick
constexpr int32_t PositionChangeCapacity = 64;
constexpr int32_t RecPLEventsCapacity = 128;

// A jump as the mix routine made it: the output sample at which it is heard and the mix sample
// count of tick 0 after it.
struct TPositionChange {
    int64_t OutputSample;
    int64_t Tick0Sample;
};

// A tick split for display; Step counts beats when the display counts beats.
struct TSplitTime {
    int32_t Bar, Step, Tick;
    int32_t StepDigits, TickDigits;
};

// What the time panel shows: minutes, seconds, hundredths, or bar, step, tick counted from 1.
struct TTimeDisplayValues {
    bool Minutes = false;
    int32_t Values[3] = {};
    int32_t StepDigits = 1, TickDigits = 1;
};

class TSongState : public TScanLocking {
public:
    TSongState(TMixResources& Mix, TSongTimeLinks& Links, TAudioOutputPosition& Output, TMillisecondClock& Clock);
    ~TSongState() override;
    TSongState(const TSongState&) = delete;
    TSongState& operator=(const TSongState&) = delete;

    // Conversions.
    double SamplesToTicks(double Samples) const { return (Samples - TickOffsetSamples) / SamplesPerTick; }
    int64_t TicksToSamples(double Ticks) const;
    double SamplesToTicksF(double X) const { return X / SamplesPerTick; }
    double TicksToSamplesF(double X) const { return X * SamplesPerTick; }
    double QuartersToTicks(double X) const { return X * PPQ; }
    double TicksToMS(double Ticks) const { return Ticks * 60000 / (MixTempo * PPQ); }
    double MSToTicks(double MS) const { return MS * MixTempo * PPQ * (1.0 / 60000); }
    int32_t ScaleTicksFrom48(int32_t Value) const { return int32_t(int64_t(Value) * TicksPerStep / 48); }

    // Positions.
    double GetSongPosTicks() const;
    int32_t GetSongPosTicksInt() const;
    int64_t GetOutputSamplePos();
    int64_t GetHeardSamplePos();
    double GetSongPlayTime();
    int32_t GetPlayPosTicks();
    int32_t GetRecordTime();
    double GetPlayTimeMS();
    // The mix routine's relocation, on the audio thread: never allocates; when the list is full
    // the newest entry replaces the last.
    void AddPositionChange(int64_t OutputSample, int64_t Tick0Sample);
    void ClearPositionChanges();
    // What the changes not heard yet will take off the MIDI clock's last tick once they are.
    int32_t UnheardClockShift();
    int32_t PositionChangeCount();
    TPositionChange PositionChange(int32_t Index);
    // The output's sample counters moved back by By near their 32-bit limit: the position
    // changes and the heard base follow, so that output time still maps to the same song time.
    void WrapSamplePositions(int64_t By);

    // Tempo and time base.
    double GetProjectTempo() const { return ProjectTempo / 1000.0; }
    void SetProjectTempo(double BPM, bool UpdateEditors);
    // False, changing nothing, for a PPQ below 4: the caller rejects what it came from.
    [[nodiscard]] bool SetProjectPPQ(int32_t NewPPQ);
    void SetSwing(int32_t Amount);
    static std::u16string GetTempoText(double BPM);

    // Display.
    TSplitTime SplitTimeForDisplay(int32_t Time, int32_t TicksPerBarArg, bool StepsOnly) const;
    void UpdateSongTimeCounter();
    void UpdateTimeDisplayValues();
    void UpdateMainPositionDisplays();
    void UpdatePositionDisplays();
    void SendMIDISongPos();

    // The scan's locks.
    void Enter(TScanLock Lock) override;
    void Leave(TScanLock Lock) override;

    // Time base (defaults: 96 PPQ, 4/4).
    int32_t BeatsPerBar = 4;
    int32_t StepsPerBeat = 4;
    int32_t StepsPerBar = 16;
    int32_t PPQ = 96;
    int32_t TicksPerStep = 24;
    int32_t TicksPerBeat = 96;
    int32_t PatTicksPerBar = 384;
    int32_t TicksPerBar = 384;
    int32_t PlayTicksPerBar = 384;
    float PPQScale = 0.125f;
    int32_t MinNoteLength = 4;
    int32_t SwingAmount = 0; // 0..256
    int32_t SwingTicks = 0;

    // Tempo.
    int32_t ProjectTempo = 140000; // thousandths of a BPM
    double TempoNudge = 1.0;
    double SyncTempoMul = 1.0;
    double TempoMul = 1.0;
    float PlayTempo = 140.0f;
    double MixTempo = 140.0; // quarter notes per minute, what every tick conversion uses
    double HostTempo = 140.0;
    double SamplesPerTick = 196.875;
    double TickOffsetSamples = 98.4375;

    // Transport, written by the mix routine and the transport.
    int32_t PlayState = 0; // 0 stopped, 1 playing, 2 precounting
    bool SongMode = false;
    int32_t SongPos = 0;
    int64_t MixSampleCount = 0;
    int64_t TickStartSampleCount = 0;
    double StoppedPos = 0;
    int32_t LastSetPos = 0;
    int64_t HeardBase = 0; // mix samples of tick 0 as heard
    int32_t HeardTickOffset = 0;
    int32_t SongStartTime = 0; // the song's Start marker, kept by the playlist's marker layout
    std::optional<uint32_t> MIDIMessageTimeMS; // arrival of the MIDI message being handled
    bool AllowEarlierRecordTimes = false;

    // Time display.
    int32_t DisplayTick = 0;
    int32_t DisplayMS = 0;
    int64_t DisplayMSBase = 0;
    TTimeDisplayValues DisplayValues;

    // Locks.
    TPICriticalSection NotesLock;
    TPICriticalSection TempoLock;
    TPICriticalSection PosLock;
    TPICriticalSection TimeMarkerLock;

    // Global event channels, in the order they are created.
    TPLRecChannel SongPlaylist;
    TPLRecChannel RecPLEvents;
    TCtrlRecChannel GlobalCtrlEvents;
    TCtrlRecChannel RecCtrlEvents;
    TNoteRecChannel RecNoteEvents;
    TNoteRecChannel ScoreLogNotes; // times in milliseconds
    TCtrlRecChannel SpareCtrlEvents;
    TNoteRecChannel SpareNoteEvents;

    TTimeMarkerChan SongMarkers;
    TEventScan Scan{*this};
    TInternalClipboard Clipboard{Scan};
    TUndoHistory* Undo = nullptr; // the project's history, once there is one

    // Recording: the offset of the current pattern's playing instance (none: 0x80000001) and
    // the last tick the mix routine played while recording (-1: none).
    int32_t RecStartOfs = NoReadStartTickPos;
    int32_t RecEndTime = -1;

    // Patterns and playlist tracks, by number.
    TPatternTable PatternTable;
    TPLTrackTable PLTrackTable;
    int32_t CurPatNum = 1;
    int32_t CurPatVisLength = 0; // VisPatLength of the current pattern

private:
    void ApplyPPQ(int32_t NewPPQ);
    void UpdateSamplesPerTick();
    int32_t MSSinceMIDIMessage();
    void RescaleHeardPositions(double Ratio);
    void RegisterScanSites();

    TMixResources& FMix;
    TSongTimeLinks& FLinks;
    TAudioOutputPosition& FOutput;
    TMillisecondClock& FClock;
    std::array<TPositionChange, PositionChangeCapacity> FPositionChanges{};
    int32_t FPositionChangeCount = 0;
};

// Points the envelopes' song timing at Song (nullptr: the start-up values).
void InstallSongTiming(const TSongState* Song);
