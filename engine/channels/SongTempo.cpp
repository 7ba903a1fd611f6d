/*
 * Keeps the song's time base: tempo and PPQ go in, samples per tick and the tick sizes of a step,
 * beat and bar come out. A tempo change scales the tempo by nudge, sync and half-tempo factors,
 * derives the tick length, moves the heard positions to match and then tells plugins, envelopes
 * and MIDI capture. A PPQ change sets the tick sizes first, because the tempo, swing and note
 * rescaling that follow read them.
 */
#include <algorithm>
#include <cstdio>

#include "Units/base/Rounding.h"
#include "engine/channels/PPQRescale.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/MixResources.h"

namespace {

constexpr uint8_t TempoMetaEvent = 0x51;

// Copies char by char without decoding, so it suits ASCII text such as digits and "BPM".
std::u16string Widen(const std::string& S) { return std::u16string(S.begin(), S.end()); }

} // namespace

int64_t TSongState::TicksToSamples(double Ticks) const { return Round(Ticks * SamplesPerTick); }

void TSongState::UpdateSamplesPerTick()
{
    // A step is a quarter of a beat, hence 15 seconds over the tempo: at 44100 Hz, 120 BPM and 24
    // ticks per step a tick lasts 229.6875 samples.
    SamplesPerTick = FMix.MixSampleRate * 15.0 / (MixTempo * TicksPerStep);
    TickOffsetSamples = SamplesPerTick * 0.5;
}

// Positions already mixed keep their tick: sample counts measured back from the mix counter
// stretch with the tick.
void TSongState::RescaleHeardPositions(double Ratio)
{
    const int64_t C = MixSampleCount;
    // The distance back from the counter is scaled, not the position: with C 1000, a base of 400
    // and ratio 0.5 the base becomes 700.
    HeardBase = Round(double(C) - double(C - HeardBase) * Ratio);
    TPICriticalSectionLock Pos(PosLock);
    for (int32_t I = 0; I < FPositionChangeCount; ++I) {
        int64_t& S = FPositionChanges[size_t(I)].Tick0Sample;
        S = Round(double(C) - double(C - S) * Ratio);
    }
}

void TSongState::SetProjectTempo(double BPM, bool UpdateEditors)
{
    // An imposed tempo refuses other values unless the transport follows the project; nothing has
    // been changed yet at this point.
    if (FLinks.IsTempoImposed() && BPM != HostTempo && !FLinks.TempoFollowsProject())
        return;
    BPM = std::clamp(BPM, double(MinTempoBPM), double(MaxTempoBPM));
    if (UpdateEditors) {
        FLinks.SetEditorTempoWheels(int32_t(Round(BPM)));
        FLinks.PostVisualUpdate(12);
    }
    // Locks nest as MixLock, TempoLock, then PosLock inside RescaleHeardPositions; code taking
    // several of them must keep that order to avoid a deadlock.
    TPICriticalSectionLock Mix(FMix.MixLock);
    {
        TPICriticalSectionLock Tempo(TempoLock);
        TempoMul = TempoNudge * SyncTempoMul;
        if (FLinks.IsTwiceSlower())
            TempoMul *= 0.5;
        PlayTempo = float(BPM * TempoMul);
        MixTempo = double(PlayTempo) * StepsPerBeat / 4;
        // Read before UpdateSamplesPerTick overwrites it, since the ratio needs both tick lengths.
        const double OldSamplesPerTick = SamplesPerTick;
        UpdateSamplesPerTick();
        RescaleHeardPositions(SamplesPerTick / OldSamplesPerTick);
    }
    FLinks.UpdateTempoAllPlugins();
    FLinks.UpdateChannelEnvelopes();
    if (FLinks.IsCapturingMIDISong()) {
        // A tempo meta event holds microseconds per quarter note in three bytes, high byte first:
        // 120 BPM gives 500000, sent as 07 A1 20.
        const int64_t MicrosPerQuarter = Round(60000000 / MixTempo);
        FLinks.AddCaptureMetaEvent(std::max(FLinks.MIDICaptureTime(), 0), TempoMetaEvent,
                                   {uint8_t(MicrosPerQuarter >> 16), uint8_t(MicrosPerQuarter >> 8),
                                    uint8_t(MicrosPerQuarter)});
    }
}

void TSongState::SetSwing(int32_t Amount)
{
    SwingAmount = Amount;
    // Amount is in 256ths of a step, rounded down: 128 on a 24-tick step gives 12 ticks.
    SwingTicks = (TicksPerStep * SwingAmount) >> 8;
}

void TSongState::ApplyPPQ(int32_t NewPPQ)
{
    PPQ = NewPPQ;
    // Integer division drops a remainder, and beat and bar build on the result: PPQ 96 with 4
    // steps and 4 beats gives 24, 96 and 384.
    TicksPerStep = NewPPQ / 4;
    TicksPerBeat = TicksPerStep * StepsPerBeat;
    TicksPerBar = TicksPerBeat * BeatsPerBar;
    PatTicksPerBar = TicksPerBar;
    PlayTicksPerBar = SongMode ? TicksPerBar : PatTicksPerBar;
}

bool TSongState::SetProjectPPQ(int32_t NewPPQ)
{
    if (NewPPQ < MinProjectPPQ)
        return false;
    const int32_t OldPPQ = PPQ, OldTicksPerBeat = TicksPerBeat, OldPlayTicksPerBar = PlayTicksPerBar;
    ApplyPPQ(NewPPQ);
    FLinks.RemeasureTempoDisplay();
    // With an unchanged PPQ, beat or bar can still differ after a change of StepsPerBeat or
    // BeatsPerBar; then the block for a new PPQ is skipped.
    if (PPQ == OldPPQ && TicksPerBeat == OldTicksPerBeat && PlayTicksPerBar == OldPlayTicksPerBar)
        return true;
    FLinks.UpdateTimeSigAllPlugins();
    if (PPQ != OldPPQ) {
        SetProjectTempo(MixTempo, true);
        // The amount stays, but its length in ticks depends on the new TicksPerStep.
        SetSwing(SwingAmount);
        MinNoteLength = std::max(1, TicksPerStep / 6);
        PPQScale = float(PPQ / 768.0);
        FLinks.UpdateChannelPitchLevels();
        // PPQRescaleFilter is passed on without the two resolutions, so they are set before the
        // scans that use it.
        SetPPQRescale(OldPPQ, PPQ, &ScoreLogNotes);
        Scan.ScanAllRecChannels(PPQRescaleFilter);
        FLinks.FilterPianoRollClipboard(PPQRescaleFilter);
        FLinks.UpdatePLEventLengths();
        SetProjectTempo(GetProjectTempo(), false);
        FLinks.UpdateChannelTickTimes();
        FLinks.SelectPPQInChooser(Widen(std::to_string(PPQ)));
        FLinks.EditorsFollowCurrentPattern();
        FLinks.StopPlayback();
        FLinks.RefreshSongPosSlider();
    }
    FLinks.ReapplyEditorZooms();
    FLinks.EditorLengthsChanged();
    return true;
}

std::u16string TSongState::GetTempoText(double BPM)
{
    char Text[48];
    std::snprintf(Text, sizeof Text, "%.3f BPM", BPM);
    return Widen(Text);
}
