/*
 * Turns a run of taps into a tempo and steers playback by it. RegisterTempoTap is the centre: it
 * updates the running sums, restarts them on an irregular tap, then sets the tempo, resyncs, ticks
 * and hints as the flags ask. TapCount counts intervals, not taps, so the tap that starts a run
 * leaves it at 0.
 */
#include "engine/mainwindow/TempoTap.h"

#include "Units/base/Rounding.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/Transport.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixRoutine.h"
#include "engine/mixer/TriggerQueue.h"
#include "platform/win/CodePage.h"
#include "platform/win/PICriticalSection.h"
#include "platform/win/TimerQueues.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double MinTapBPM = 30, MaxTapBPM = 360;
// An interval this far off the mean starts the count again.
constexpr double MinTapRatio = 2.0 / 3, MaxTapRatio = 4.0 / 3;
// Taps after which the tempo counts as settled.
constexpr int32_t SettledTaps = 15;
constexpr int32_t MuteTaps = 4;
constexpr int32_t MuteBeats = 7;

} // namespace

TTapResync TapResyncAdjust(double PlayTicks, int32_t Grid, int32_t PPQ)
{
    const double Target = double(Round(PlayTicks / Grid)) * Grid;
    const double Delta = Target - PlayTicks;
    // At 350 ticks with Grid 384 and PPQ 96, Target is 384 and Delta 34, so N is 272 and the
    // factor 272 / 238, about 1.14: 272 ticks pass in the time of 238, which gains the missing 34.
    int32_t N = std::min(Grid, RoundInt32(std::fabs(Delta) * 8));
    N = std::max(N, PPQ);
    return {N, N / (N - Delta)};
}

TTempoTap::TTempoTap(TEngineObjects& Engine, TTempoTapLinks& Links) : E(Engine), FLinks(Links) {}

double TTempoTap::TapTime() const
{
    const auto& MIDITime = E.Song().MIDIMessageTimeMS;
    return MIDITime ? double(*MIDITime) : double(timeGetTime());
}

void TTempoTap::Restart()
{
    // LastTapTime stays, so the tap that caused the restart begins the next interval.
    IntervalSum = 0;
    TapCount = 0;
}

double TTempoTap::RegisterTempoTap(int32_t Flags)
{
    TSongState& Song = E.Song();
    const double T = TapTime();
    const double D = T - LastTapTime;
    LastTapTime = T;
    IntervalSum += D;
    ++TapCount;
    // Three intervals of 500 ms give 3 * 60000 / 1500 = 120 BPM; the floor of 1 ms avoids a
    // division by zero.
    const double BPM = TapCount * 60000.0 / std::max(IntervalSum, 1.0);
    double Result = -1.0;
    if (BPM < MinTapBPM || BPM > MaxTapBPM) {
        Restart();
    } else {
        if (IntervalSum > 0) {
            // The last interval over the mean: after 500 and 500, one of 900 gives 900 * 3 / 1900
            // = 1.42, above 4/3, and restarts the count.
            const double Ratio = D * TapCount / IntervalSum;
            if (Ratio < MinTapRatio || Ratio > MaxTapRatio)
                Restart();
        }
        if (TapCount > 0) {
            Result = BPM;
            if (Flags & Tap_SetTempo) {
                FLinks.SetMainTempo(double(Round(BPM)), false);
                if ((Flags & Tap_Mute) && TapCount <= MuteTaps)
                    StartTapMute(MuteBeats * Song.TicksPerBeat, false);
            }
        }
    }
    TTransport& Transport = E.Transport();
    if ((Flags & Tap_Resync) && ((TapCount - 1 >= SettledTaps && Transport.WaitForInputActive) ||
                                 Song.PlayState == PlayState_Playing)) {
        // A tap that starts a run is pulled to the nearest bar line, a later one only to the
        // nearest beat.
        ResyncToTap(TapCount == 0 ? Song.TicksPerBar : Song.TicksPerBeat, Flags);
        Transport.StartPlaybackOnInput();
    }
    if ((Flags & Tap_Tick) || E.Routine().MetronomeOn)
        PlayMetronomeTick(E.Voices(), E.MetronomeChannel(),
                          int64_t(TapCount) * Song.TicksPerBeat % Song.TicksPerBar == 0 ? 1 : 0);
    if (Flags & Tap_Hint)
        FLinks.ShowGaugeHint(HintText(Result), TapCount + 1, TapGaugeMax);
    // Stored before the display call, since the tap window reads it to show the new number.
    LastTempo = Result;
    FLinks.TapDisplayChanged();
    return Result;
}

std::u16string TTempoTap::HintText(double Tempo) const
{
    std::u16string Text = u"Tapping... ";
    if (Tempo > 0) {
        char Number[32];
        std::snprintf(Number, sizeof Number, "%.3f", Tempo);
        Text = u"^^" + Utf8ToUtf16(Number) + u" ^" + Text;
    }
    return Text + (TapCount <= SettledTaps ? u"waiting for more..." : u"stabilized.");
}

void TTempoTap::StartTapMute(int32_t Ticks, bool Force)
{
    if (E.Song().PlayState != PlayState_Playing || !(TapMuteOption || Force))
        return;
    TMixRoutine& R = E.Routine();
    TPICriticalSectionLock Lock(E.Mix().MixLock);
    R.TempoFadeFlags |= TempoFade_Start;
    R.FadeLevel = 1.0;
    // The full level of 1.0 is spread over Ticks, so 672 ticks make a step of 1/672; Ticks must
    // not be 0.
    R.FadeStep = 1.0 / Ticks;
}

void TTempoTap::ResyncToTap(int32_t Grid, int32_t Flags)
{
    TSongState& Song = E.Song();
    const double PlayTicks = Song.GetSongPlayTime();
    if (Song.PlayState != PlayState_Playing) {
        E.Transport().SetSongPos(PlayTicks, 2);
        return;
    }
    const TTapResync Adjust = TapResyncAdjust(PlayTicks, Grid, Song.TicksPerBeat);
    {
        // The count and the factor belong together, so both are written under one hold of the
        // lock.
        TPICriticalSectionLock Lock(E.Mix().MixLock);
        TMixRoutine& R = E.Routine();
        R.TempoFadeFlags |= TempoFade_SyncCountdown;
        R.SyncTempoCount = -Adjust.Ticks;
        Song.SyncTempoMul = Adjust.SpeedFactor;
    }
    // A pull of just one beat stays unmuted.
    if ((Flags & Tap_Mute) && Adjust.Ticks > Song.TicksPerBeat)
        StartTapMute(Adjust.Ticks, false);
}
