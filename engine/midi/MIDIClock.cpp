/*
 * Sends MIDI synchronisation while the song plays, as timing clock or as time code, and passes
 * queued song MIDI to the outputs. StartMIDIThread copies the settings, prepares the shared state
 * and starts a thread that runs Execute; StopMIDIThread ends it and flushes the queue. Each pass
 * compares the play position with the last one handled and sends what lies between. The output
 * lists are read under FOutLock, while the tick, beat and light values are atomics.
 */
#include "engine/midi/MIDIClock.h"

#include <algorithm>
#include <limits>

#include "Units/base/VistaUtil.h"
#include "engine/midi/MIDIClockPacer.h"
#include "engine/midi/MIDIOutDevice.h"
#include "engine/midi/MIDIThread.h"

namespace {

constexpr uint32_t MIDITimingClock = 0xF8;
constexpr uint32_t MIDIStart = 0xFA;
constexpr uint32_t MIDIContinue = 0xFB;
constexpr uint32_t MIDIStop = 0xFC;
constexpr uint32_t MTCQuarterFrame = 0xF1;
// Differs from any count, so that the first pass sends.
constexpr int32_t NoQuarterFrames = int32_t(0x80000001);

// Holds the read side of the lock for a scope, so early returns release it too.
class TReadSide {
public:
    explicit TReadSide(TRWLockRecord& Lock) : FLock(Lock) { LockBeginRead(FLock); }
    ~TReadSide() { LockEndRead(FLock); }
    TReadSide(const TReadSide&) = delete;
    TReadSide& operator=(const TReadSide&) = delete;

private:
    TRWLockRecord& FLock;
};

} // namespace

TMIDIClock::TMIDIClock(TRWLockRecord& OutLock, const TMIDIOutList& SyncOutputs, const TMIDIOutList& MIDIOutputs,
                       TMIDIClockLinks& Links, TMIDIClockPacer& Pacer)
    : FOutLock(OutLock), FSyncOutputs(SyncOutputs), FMIDIOutputs(MIDIOutputs), FLinks(Links), FPacer(Pacer)
{
}

TMIDIClock::~TMIDIClock() { StopMIDIThread(); }

bool TMIDIClock::SendsSongPos()
{
    TReadSide Read(FOutLock);
    return ClockMode() && !FSyncOutputs.empty();
}

void TMIDIClock::SendSongPos(uint32_t Msg)
{
    // Stored before sending, so that Execute can repeat the position when its thread begins.
    FSongPosMsg.store(Msg);
    SendToSyncOutputs(Msg);
}

void TMIDIClock::SendToSyncOutputs(uint32_t Msg)
{
    TReadSide Read(FOutLock);
    for (TMIDIOutDevice* Out : FSyncOutputs)
        Out->MIDIOutMsg(Msg);
}

void TMIDIClock::StartMIDIThread(const TMIDIClockStart& Start)
{
    // A second start while the thread exists changes nothing; the running settings stay.
    if (Start.Rendering || FThread)
        return;
    bool SyncOutputs = false;
    {
        // The scope ends before the sends further down, which take the read side themselves.
        TReadSide Read(FOutLock);
        SyncOutputs = !FSyncOutputs.empty();
        if (!SyncOutputs && FMIDIOutputs.empty())
            return;
    }
    FStart = Start;
    // Below 24 ticks a quarter a step has fewer than 6 ticks: a clock then goes on every tick.
    FStart.TicksPerClock = std::max(Start.TicksPerClock, 1);
    FStart.TicksPerHalfBeat = std::max(Start.TicksPerHalfBeat, 1);
    FStart.StepsPerBeat = std::max(Start.StepsPerBeat, 1);
    // One tick before the start, so that the first pass includes StartTick itself.
    FLastMIDITick.store(Start.StartTick - 1);
    if (!ClockMode()) {
        FRate = MTCRateOf(Start.SyncType);
        FQuarterFrame = 0;
        FLastQuarterFrames = NoQuarterFrames;
    }
    FQueue.Activate();
    // Zero means no position to repeat, so one left from an earlier run is not sent again.
    FSongPosMsg.store(0);
    // Before the thread exists, so that its own song position and continue come after these.
    if (ClockMode() && SyncOutputs) {
        SendToSyncOutputs(MIDIStart);
        SendToSyncOutputs(MIDIStop);
        FLinks.SendMIDISongPos();
    }
    FThread = std::make_unique<TMIDIThread>([this](const std::atomic<bool>& Terminated) { Execute(Terminated); });
}

void TMIDIClock::StopMIDIThread()
{
    if (FThread) {
        const bool RealTime = FThread->RealTime();
        // RealTime had to be read first, as the thread object is gone after this.
        FThread.reset();
        BeatValue.store(1);
        SyncLight.store(-1);
        if (ClockMode())
            SendToSyncOutputs(MIDIStop);
        if (!RealTime && !FLoggedNoRealTime) {
            FLoggedNoRealTime = true;
            FLinks.DebugLog("MIDI clock: the system gave its thread no real-time scheduling");
        }
    }
    if (FQueue.Active()) {
        FQueue.Deactivate();
        TReadSide Read(FOutLock);
        // The largest tick makes everything still queued due, so that events scheduled after the
        // stop position, such as note-offs, are not left behind.
        FQueue.SendQueuedMIDI(std::numeric_limits<int32_t>::max(), FMIDIOutputs);
    }
}

void TMIDIClock::Execute(const std::atomic<bool>& Terminated)
{
    FPacer.Begin();
    // Read from the start, which the GUI thread made: the song's position moves on its own.
    if (const uint32_t SongPos = FSongPosMsg.load())
        SendToSyncOutputs(SongPos);
    // A negative position means playback has not reached the start; Continue waits for it.
    while (!Terminated.load() && FLinks.PlayPosTicks() < 0)
        FPacer.Sleep();
    if (ClockMode())
        SendToSyncOutputs(MIDIContinue);
    while (!Terminated.load()) {
        TickPass();
        if (!ClockMode())
            TimeCodePass();
        FPacer.Sleep();
    }
}

void TMIDIClock::TickPass()
{
    const int32_t Current = FLinks.PlayPosTicks();
    int32_t Last = FLastMIDITick.load();
    // A failed exchange reloads Last, so the loop ends either with this call owning the range
    // after Last or with the position already covered. On success Last keeps the old value, which
    // the loop below starts from.
    while (Current > Last && !FLastMIDITick.compare_exchange_weak(Last, Current)) {
    }
    if (Current <= Last)
        return;
    {
        TReadSide Read(FOutLock);
        // Ticks skipped between passes are made up one by one. With 4 ticks per clock, going from
        // 7 to 12 sends clocks for 8 and 12.
        for (int32_t Tick = Last + 1; Tick <= Current; ++Tick) {
            if (ClockMode() && Tick % FStart.TicksPerClock == 0)
                for (TMIDIOutDevice* Out : FSyncOutputs)
                    Out->MIDIOutMsg(MIDITimingClock);
            if (FStart.SongMIDIOut)
                FQueue.SendQueuedMIDI(Tick, FMIDIOutputs);
        }
    }
    const int32_t HalfBeats = 2 * FStart.StepsPerBeat;
    // With 4 steps a beat the value cycles through 0..7: at 12 ticks per half beat and no offset,
    // tick 90 gives 7 and tick 96 returns to 0.
    const int32_t Beat = ((Current - FStart.BeatOffset) / FStart.TicksPerHalfBeat) % HalfBeats;
    BeatValue.store(Beat);
    if (ClockMode())
        SyncLight.store(Beat);
}

void TMIDIClock::TimeCodePass()
{
    const int64_t Position = std::max<int64_t>(FLinks.HeardSamplePos(), 0);
    const float Seconds = float(Position) / float(FLinks.SampleRate()) + float(FStart.MTCOffset);
    const int32_t QuarterFrames = MTCQuarterFrameCount(Seconds, FRate.FrameRate);
    // Passes come more often than quarter frames, so an unchanged count sends nothing.
    if (QuarterFrames == FLastQuarterFrames)
        return;
    // The time is taken once per group of eight, because the receiver joins the eight pieces into
    // a single time code.
    if (FQuarterFrame == 0)
        FTimeCode = MTCTimeCodeAt(Seconds, FRate);
    // The status byte sits lowest and the data byte above it, as in the other short messages.
    SendToSyncOutputs(MTCQuarterFrame | uint32_t(MTCQuarterFrameData(FTimeCode, FQuarterFrame)) << 8);
    // At 30 frames a second the light value is 0 for frames 0..14 and 1 for 15..29.
    if (FQuarterFrame == 0)
        SyncLight.store(FTimeCode.Frames >= FRate.FrameRate / 2 ? 1 : 0);
    FQuarterFrame = (FQuarterFrame + 1) & 7;
    FLastQuarterFrames = QuarterFrames;
}
