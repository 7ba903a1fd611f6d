/*
 * Answers where the song is in three senses: how far the mix routine has got, which sample the
 * output is playing, and which tick is being heard. The heard position is the output sample
 * counted from HeardBase, the mix sample of tick 0, and jumps wait in a short queue until the
 * output reaches them. Reading the heard position therefore also changes state: it applies the
 * jumps that are due and moves HeardTickOffset and the MIDI clock with them.
 */
#include <algorithm>
#include <cstdlib>

#include "Units/base/Rounding.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/MixResources.h"

namespace {

constexpr uint32_t MaxElapsedMS = 65536;
constexpr int64_t DevicePositionLag = 4096; // frames

// How far the heard ticks move when tick 0 moves from one mix sample to another.
int32_t HeardTicksBetween(int64_t FromTick0, int64_t ToTick0, double SamplesPerTick)
{
    return int32_t(Round(double(ToTick0 - FromTick0) / SamplesPerTick));
}

} // namespace

double TSongState::GetSongPosTicks() const
{
    if (PlayState == 0)
        return StoppedPos;
    // Adds the part of the current tick already mixed: at 196.875 samples per tick, 63 samples
    // past TickStartSampleCount give SongPos + 0.32.
    return std::max(double(LastSetPos), SongPos + double(MixSampleCount - TickStartSampleCount) / SamplesPerTick);
}

int32_t TSongState::GetSongPosTicksInt() const
{
    if (PlayState == 0)
        return int32_t(Round(StoppedPos));
    return std::max(SongPos, LastSetPos);
}

int64_t TSongState::GetOutputSamplePos()
{
    const TOutputPosReading R = FOutput.ReadOutputPosition();
    switch (R.Kind) {
    case TOutputPosKind::Timed: {
        // The unsigned difference stays right when the millisecond counter wraps: stored at
        // 0xFFFFFFFB and read at 5 gives 10 ms, or 441 samples at 44100 Hz.
        const uint32_t Elapsed = std::min(FClock.NowMS() - R.StoredAtMS, MaxElapsedMS);
        return R.SamplePos + Round(Elapsed * double(FMix.MixSampleRate) / 1000) - R.Latency;
    }
    case TOutputPosKind::DevicePosition:
        return R.BufferStartPos + R.DeviceBytePos / R.FrameSize - DevicePositionLag -
               (R.Wrapped ? DevicePositionLag : 0) - R.Latency;
    case TOutputPosKind::Counter:
        break;
    }
    return R.SamplePos;
}

// A jump becomes part of the heard position only once the output has played up to it.
int64_t TSongState::GetHeardSamplePos()
{
    const int64_t Out = GetOutputSamplePos();
    TPICriticalSectionLock Tempo(TempoLock);
    TPICriticalSectionLock Pos(PosLock);
    int32_t Due = 0;
    while (Due < FPositionChangeCount && FPositionChanges[size_t(Due)].OutputSample <= Out) {
        const int64_t S = FPositionChanges[size_t(Due)].Tick0Sample;
        // Tick 0 moving 196875 samples later, at 196.875 samples per tick, adds 1000 to
        // HeardTickOffset and takes 1000 off the MIDI clock's tick.
        const int32_t D = HeardTicksBetween(HeardBase, S, SamplesPerTick);
        HeardTickOffset += D;
        FLinks.ShiftMIDIClockTickOffset(-D);
        HeardBase = S;
        ++Due;
    }
    if (Due) {
        std::copy(FPositionChanges.begin() + Due, FPositionChanges.begin() + FPositionChangeCount,
                  FPositionChanges.begin());
        FPositionChangeCount -= Due;
    }
    return Out - HeardBase;
}

int32_t TSongState::UnheardClockShift()
{
    TPICriticalSectionLock Tempo(TempoLock);
    TPICriticalSectionLock Pos(PosLock);
    int32_t Shift = 0;
    int64_t Base = HeardBase;
    for (int32_t I = 0; I < FPositionChangeCount; ++I) {
        // Rounds each jump on its own, as GetHeardSamplePos does, so the sum equals what that
        // method will apply at the same tempo.
        Shift += HeardTicksBetween(Base, FPositionChanges[size_t(I)].Tick0Sample, SamplesPerTick);
        Base = FPositionChanges[size_t(I)].Tick0Sample;
    }
    return Shift;
}

void TSongState::AddPositionChange(int64_t OutputSample, int64_t Tick0Sample)
{
    TPICriticalSectionLock Pos(PosLock);
    if (FPositionChangeCount < PositionChangeCapacity)
        ++FPositionChangeCount;
    // Replacing the last entry of a full list still leaves HeardBase right in the end, because
    // entries hold absolute tick 0 samples and not differences.
    FPositionChanges[size_t(FPositionChangeCount - 1)] = {OutputSample, Tick0Sample};
}

void TSongState::ClearPositionChanges()
{
    TPICriticalSectionLock Pos(PosLock);
    FPositionChangeCount = 0;
}

int32_t TSongState::PositionChangeCount()
{
    TPICriticalSectionLock Pos(PosLock);
    return FPositionChangeCount;
}

TPositionChange TSongState::PositionChange(int32_t Index)
{
    TPICriticalSectionLock Pos(PosLock);
    return FPositionChanges[size_t(Index)];
}

void TSongState::WrapSamplePositions(int64_t By)
{
    TPICriticalSectionLock Pos(PosLock);
    for (int32_t I = 0; I < FPositionChangeCount; ++I) {
        FPositionChanges[size_t(I)].OutputSample -= By;
        FPositionChanges[size_t(I)].Tick0Sample -= By;
    }
    HeardBase -= By;
}

double TSongState::GetSongPlayTime() { return std::max(SamplesToTicksF(double(GetHeardSamplePos())), double(LastSetPos)); }

int32_t TSongState::GetPlayPosTicks() { return int32_t(Round(SamplesToTicks(double(GetHeardSamplePos())))); }

// Signed, so that a time stamp a little ahead of the clock is no jump of 49 days.
int32_t TSongState::MSSinceMIDIMessage() { return int32_t(FClock.NowMS() - *MIDIMessageTimeMS); }

int32_t TSongState::GetRecordTime()
{
    double Ticks = SamplesToTicks(double(GetHeardSamplePos()));
    // A message handled late is dated back to its arrival: 10 ms at 140 BPM and 96 PPQ take off
    // 2.24 ticks.
    if (MIDIMessageTimeMS)
        Ticks -= MSToTicks(MSSinceMIDIMessage());
    const int32_t Time = int32_t(Round(Ticks));
    return AllowEarlierRecordTimes ? Time : std::max(Time, LastSetPos);
}

double TSongState::GetPlayTimeMS()
{
    double MS = double(GetOutputSamplePos()) * 1000 / FMix.MixSampleRate;
    if (MIDIMessageTimeMS)
        MS -= MSSinceMIDIMessage();
    return MS;
}
