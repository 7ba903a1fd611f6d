/*
 * Makes the engine follow the host's clock and tempo. A reported time is turned into ticks and
 * stored as the requested position, and a refresh on the GUI thread is asked for where the engine
 * has to move. In keep-in-sync mode that happens only once the engine has drifted too far from the
 * host. Both entry points work under the mixer lock, and the tempo stored by one scales the time
 * in the other.
 */
#include "engine/app/HostSongTime.h"

#include "Units/base/Rounding.h"
#include "engine/app/AppReady.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineProjectReset.h"
#include "engine/app/Transport.h"
#include "engine/app/VisualUpdates.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixRoutine.h"
#include "engine/pianoroll/SongPosText.h"

#include <cmath>

namespace {

constexpr int32_t Refresh_HostSongPos = 8;

// Only while the engine has its own position (playing, nothing pending, not free to move):
// the engine's exact tick against the host's.
bool DriftedFromHost(TEngineObjects& E, double Requested)
{
    const TSongState& Song = E.Song();
    const TMixRoutine& Routine = E.Routine();
    if (Song.PlayState == PlayState_Stopped || E.VisualUpdates().Pending(Refresh_HostSongPos) || Routine.SongPosFree)
        return false;
    // The engine's tick with its fraction: SongPos 100 and 64 samples into a tick of 128 give
    // 100.5, and against a requested 98 the difference is 2.5.
    double Difference =
        Song.SongPos + double(Song.MixSampleCount - Song.TickStartSampleCount) / Song.SamplesPerTick - Requested;
    // The count-in is taken off the engine's position before it is compared with the host's.
    if (Song.PlayState == PlayState_Precount && E.Transport().PrecountTicks > 0)
        Difference -= E.Transport().PrecountTicks;
    const double Drift = std::fabs(Difference);
    if (Drift < HostResyncTicks)
        return false;
    // In a looping pattern a drift of nearly the whole loop means that only one side has wrapped.
    // With a length of 384, the engine at 383.5 and the host at 0.5 differ by 383, which is no
    // real drift if HostResyncTicks is at least 1. A song has no such wrap.
    return Song.SongMode || Drift < Routine.PlayLength - HostResyncTicks;
}

} // namespace

// While a pattern plays, the position is folded into its loop and keeps its fraction: 1000.5 with
// a length of 384 loses 768 and becomes 232.5.
void FollowHostSongTime(TEngineObjects& E, double Time, int32_t Playing, int32_t Flags)
{
    if (!IsAppNotBusy())
        return;
    TMixResources& Mix = E.Mix();
    Mix.EnterMixLock();
    const TSongState& Song = E.Song();
    const int32_t PlayLength = E.Routine().PlayLength;
    double Requested = Time * Song.PPQ;
    // With a tempo of its own the project covers a different number of ticks in the same time: 240
    // ticks at host tempo 120 are 120 ticks at project tempo 60.
    if (!E.MainWindowLinks().TempoFollowsHost())
        Requested = Requested * Song.GetProjectTempo() / Song.HostTempo;
    // A loop of no length has nothing to wrap into.
    if (!Song.SongMode && Song.PlayState == PlayState_Playing && PlayLength > 0)
        Requested -= double((int32_t(float(Requested)) / PlayLength) * PlayLength);
    TVisualUpdates& Updates = E.VisualUpdates();
    Updates.RequestedSongPos.store(Requested);
    if (!(Flags & HostTimeKeepInSync)) {
        // The play state is stored before the refresh is requested, so the refresh finds it in
        // place.
        Updates.RequestedPlayState.store(Playing);
        Updates.RunOnGUIThread(Refresh_HostSongPos);
    } else if (DriftedFromHost(E, Requested)) {
        Updates.RequestedPlayState.store(Playing);
        Updates.RunOnGUIThread(Refresh_HostSongPos);
        Updates.ShowHintMsgDelayed(u"Resynchronizing to " +
                                   FormatSongPosBST(Song, int32_t(Round(Requested)), Song.TicksPerBar, false));
    }
    Mix.LeaveMixLock();
}

void FollowHostTempo(TEngineObjects& E, float Value)
{
    TSongState& Song = E.Song();
    TMixResources& Mix = E.Mix();
    Mix.EnterMixLock();
    // Kept even when the project does not follow the host, because FollowHostSongTime divides by
    // it.
    Song.HostTempo = Value;
    if (E.MainWindowLinks().TempoFollowsHost() && IsAppNotBusy() && Value != Song.GetProjectTempo()) {
        // ProjectTempo is held in thousandths: 128.5 is stored as 128500.
        Song.ProjectTempo = int32_t(Round(Value * 1000.0));
        Song.SetProjectTempo(Value, true);
    }
    Mix.LeaveMixLock();
}
