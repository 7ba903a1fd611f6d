#pragma once
// The sync stream while the song plays: one thread follows the heard position tick by tick and
// sends MIDI clock (start, continue, stop and the song position) or MIDI time code quarter
// frames to the sync outputs, releases the plugin MIDI that waits for its tick, and publishes
// the half-beat counter of the beat lights and the sync light's value. Start and stop on the
// GUI thread, with the transport.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/midi/MIDIDelayedQueue.h"
#include "engine/midi/MIDIOutList.h"
#include "engine/midi/MTCTimeCode.h"

class TMIDIClockPacer;
class TMIDIThread;
struct TRWLockRecord;

// What the clock reads of the song and the output; called on the clock thread.
class TMIDIClockLinks {
public:
    virtual ~TMIDIClockLinks() = default;
    // The heard position in ticks, rounded, and in samples of the mixing rate.
    virtual int32_t PlayPosTicks() = 0;
    virtual int64_t HeardSamplePos() = 0;
    virtual int32_t SampleRate() = 0;
    // The song position pointer to the sync outputs (clock mode), through SendSongPos. GUI thread.
    virtual void SendMIDISongPos() = 0;
    // GUI thread.
    virtual void DebugLog(const std::string& /*Line*/) {}
};

// The clock state the transport sets at each start.
struct TMIDIClockStart {
    int32_t SyncType = SyncType_MIDIClock;  // 1..6 MIDI time code
    int32_t MTCOffset = 0;                  // seconds added to the song time
    int32_t TicksPerClock = 4;
    int32_t TicksPerHalfBeat = 48;
    int32_t StepsPerBeat = 4;
    int32_t StartTick = 0;
    // Subtracted from the position for the beat lights: a song played from its start marker.
    int32_t BeatOffset = 0;
    bool SongMIDIOut = false;  // plugin MIDI waits for its tick only then
    bool Rendering = false;
};

class TMIDIClock {
public:
    // SyncOutputs and MIDIOutputs change only under OutLock's write side.
    TMIDIClock(TRWLockRecord& OutLock, const TMIDIOutList& SyncOutputs, const TMIDIOutList& MIDIOutputs,
               TMIDIClockLinks& Links, TMIDIClockPacer& Pacer);
    ~TMIDIClock();
    TMIDIClock(const TMIDIClock&) = delete;
    TMIDIClock& operator=(const TMIDIClock&) = delete;

    // Nothing while rendering, while running, or with both lists empty.
    void StartMIDIThread(const TMIDIClockStart& Start);
    void StopMIDIThread();
    bool Running() const { return FThread != nullptr; }

    // Plugin MIDI made at Tick, from any thread without blocking; false when it is to be sent
    // at once because the clock is not running.
    bool QueueMIDIOut(int32_t Tick, uint32_t Msg) noexcept { return FQueue.Push(Tick, Msg); }
    // The heard position jumped by Ticks (a loop or a seek): the ticks still to handle follow it.
    void ShiftLastTick(int32_t Ticks) noexcept { FLastMIDITick.fetch_add(Ticks); }
    // The last tick handled: its clock and queued MIDI have gone out.
    int32_t LastTick() const noexcept { return FLastMIDITick.load(); }

    // Clock mode with a sync output: what the song position pointer goes to.
    bool SendsSongPos();
    // The song position pointer (F2 packed): the thread sends the one of its start again.
    void SendSongPos(uint32_t Msg);
    void SendToSyncOutputs(uint32_t Msg);

    // Read by the GUI refresh: the half-beat counter and the sync light (-1 off).
    std::atomic<int32_t> BeatValue{0};
    std::atomic<int32_t> SyncLight{-1};

private:
    void Execute(const std::atomic<bool>& Terminated);
    void TickPass();
    void TimeCodePass();
    bool ClockMode() const { return FStart.SyncType == SyncType_MIDIClock; }

    TRWLockRecord& FOutLock;
    const TMIDIOutList& FSyncOutputs;
    const TMIDIOutList& FMIDIOutputs;
    TMIDIClockLinks& FLinks;
    TMIDIClockPacer& FPacer;
    TMIDIDelayedQueue FQueue;
    TMIDIClockStart FStart;
    std::atomic<int32_t> FLastMIDITick{-1};
    std::atomic<uint32_t> FSongPosMsg{0};
    // Time code: the cycle's place, the last quarter-frame count and the code being sent.
    TMTCRate FRate{};
    int32_t FQuarterFrame = 0;
    int32_t FLastQuarterFrames = 0;
    TMTCTimeCode FTimeCode;
    bool FLoggedNoRealTime = false;
    std::unique_ptr<TMIDIThread> FThread;
};
