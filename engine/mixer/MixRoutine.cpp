/*
 * Renders the song into the mix buffers slice by slice, cutting the output at tick borders so that
 * events fall on the first sample of a slice. In each slice the tick counters and the voice list
 * are brought up to date first, then the song position and its events, then the voices and
 * generators are rendered, and last the mixer tracks are processed. Rendering may be spread over
 * worker threads, which draw jobs from a shared countdown; the mix thread waits for them before it
 * goes on to the mixer. Song position, tick counters and voice list are changed on the mix thread
 * while no job runs.
 */
#include "engine/mixer/MixRoutine.h"

#include "Units/base/Rounding.h"
#include "engine/channels/Channel.h"
#include "engine/channels/ChannelLinks.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/AutomationClipVoices.h"
#include "engine/mixer/KV720.h"
#include "engine/mixer/MixRoutineLinks.h"
#include "engine/mixer/MixerProcessing.h"
#include "engine/mixer/PluginHosting.h"
#include "engine/mixer/PluginRacks.h"
#include "engine/mixer/TriggerQueue.h"
#include "engine/mixer/VoiceBulkOps.h"
#include "engine/mixer/VoiceEngine.h"
#include "engine/mixer/VoiceStart.h"
#include "engine/mixer/VoiceTrigger.h"

#include <algorithm>
#include <cmath>

namespace {

// The synth plays the channel's one voice itself: a released voice ends once the synth is
// silent, the voice fades fast, or a newer mono note took over; a sounding one lends its levels.
// (A mono voice stays its colour's mono voice until killed, so only another one counts.)
void StepBassSynthVoice(TMixVoice& V)
{
    TKV720* Synth = V.ParentChannel->KV720->Synth();
    if (!Synth)
        return;
    // The first test keeps a voice that is still playing out of the kill conditions.
    if (V.MixState > MS_Playing &&
        (Synth->EMode > KVEnvRelease || V.MixState > MS_Released ||
         (V.ColorGroup().MonoVoice && V.ColorGroup().MonoVoice != &V)))
        V.QuickKill();
    else
        Synth->CurLevels = V.Levels.FinalLevels;
}

enum : int32_t { Refresh_SongEnd = 9, Refresh_Jump = 16, Refresh_PauseMarker = 19 };
constexpr int32_t PrecountBars = 16;

TChanPlugin& ThreadedGenerator(TPluginHosting& Hosting, int32_t Index)
{
    // A void pointer has to go back to the type it was stored as, here TDSPPlugin, before the step
    // down to TChanPlugin; a direct cast could yield a wrong address.
    return *static_cast<TChanPlugin*>(static_cast<TDSPPlugin*>(Hosting.ThreadedGenList.Get(Index)));
}

} // namespace

TMixRoutine::TMixRoutine(TVoiceEngine& Voices, TMixRoutineLinks& Links, TSongPlaybackLinks& PlaybackLinks)
    : Voices(Voices), Links(Links), Playback(Voices, PlaybackLinks), Glides(PlaybackLinks, Voices.Posts, Voices.Song)
{
}

// Positions are in samples. From position 0 with 230.4 samples per tick and EndPos 512, the slices
// run 0 to 230, 230 to 461 and 461 to 512; the next call carries on at 512, with the next tick due
// at 691.
void TMixRoutine::RenderMixToPos(int32_t EndPos)
{
    TMixResources& Mix = Voices.Mix;
    while (MixPos < EndPos) {
        SliceStart = MixPos;
        Voices.AtTick = MixPos >= NextTickPos;
        if (Voices.AtTick)
            StartTick();

        // At least one sample per slice, so the loop moves on even if the next tick position is
        // not ahead of MixPos.
        MixPos = std::min(std::max(NextTickPos, MixPos + 1), EndPos);
        SliceLength = MixPos - SliceStart;
        Voices.SliceLength = SliceLength;
        Voices.MixPos = MixPos;
        Voices.NextTickPos = NextTickPos;
        // Has to come before any buffer pointer is used in this slice, since growing moves the
        // track buffers and zeroes them.
        Mix.FitSlice(SliceLength);

        VoiceHousekeeping();
        if (Voices.Song.PlayState == PlayState_Playing && Voices.AtTick)
            SongPositionAtTick();

        // Renewed for each slice, because the mirrored track's pointer can change with FitSlice
        // or, for the master, with each slice.
        if (Mixer)
            Mix.MixBlock.Tracks[CurrentFXTrackView].Buffer = Mix.MixBlock.Tracks[Mixer->Mixer.MirroredFXTrack].Buffer;
        Links.FetchASIOInputs(SliceStart, SliceLength);
        if (Voices.AtTick)
            TickEvents();
        RenderVoices();

        Links.StartMasterGainRamp(MainVolume * FadeGain, SliceLength);
        Links.RunInputDelayLines(SliceLength);
        if (Mixer) {
            // ProcessMixerTracks works from this record, so it is filled right before the call.
            TMixSliceInfo& Slice = Mixer->Slice;
            Slice.SliceLength = SliceLength;
            Slice.SongPos = Voices.Song.SongPos;
            Slice.StartsTick = Voices.AtTick;
            Slice.PlayState = Voices.Song.PlayState;
            Mixer->ProcessMixerTracks();
        }
        // Two floats per frame. Only the master advances; the other tracks use the same buffer
        // again for the next slice.
        Mix.MixBlock.Tracks[MasterFXTrack].Buffer += 2 * SliceLength;
        // While rendering, the call returns after a slice that starts a tick, so MixPos may still
        // be short of EndPos.
        if (Voices.Rendering && Voices.AtTick)
            break;
    }
    Mix.MixBlock.ResetMasterPos();
}

void TMixRoutine::StartTick()
{
    TSongState& Song = Voices.Song;
    PrevTickPos = TickPos;
    // TickPos keeps the fraction and only NextTickPos is rounded, so rounding errors do not add up
    // over the ticks.
    TickPos += Song.SamplesPerTick;
    NextTickPos = RoundedTickPos();
    ++Voices.MixTick;

    if (Song.PlayState == PlayState_Precount) {
        if (--PrecountTicksLeft >= 0) {
            // Counts up so that the last precount tick ends on a bar line.
            const int32_t U = Song.TicksPerBar * PrecountBars - PrecountTicksLeft - 1;
            // With 384 ticks per bar and 96 per beat, 383 ticks left give U = 6144 - 383 - 1 =
            // 5760, a bar line; 287 left give 5856, a plain beat; 0 left gives 6143, one short of
            // the next bar line.
            if (U % Song.TicksPerBeat == 0)
                Links.PlayMetronomeTick(U % Song.TicksPerBar == 0 ? 1 : 0);
            // The song position stands still during the precount.
            return;
        }
        // The tick that finds the count used up is already the first song tick, so it goes on to
        // advance SongPos.
        Song.PlayState = PlayState_Playing;
        Links.PrecountEnded();
    }
    ++Song.SongPos;
    if (Voices.Rendering && RenderState != RenderState_Tail) {
        // A stopped render turns to its tail only when the last voice has gone.
        if (Song.PlayState == PlayState_Stopped && Voices.ActiveVoiceCount() == 0)
            RenderState = RenderState_Tail;
        if (Song.SongMode)
            for (const TTimeMarker& M : Song.SongMarkers.Markers)
                if (M.Time == Song.SongPos)
                    Links.AddSliceMarker(M.Name);
    }
}

void TMixRoutine::RemoveVoice(int32_t Index) { KillAndRemove(Voices, Index); }

// After a removal the index stays, since another voice may now stand in that place. A voice past
// its EndPos is released first and removed once it is killed.
void TMixRoutine::VoiceHousekeeping()
{
    for (int32_t I = 0; I < Voices.ActiveVoiceCount();) {
        TMixVoice& V = *Voices.Voice(I);
        if (Voices.MixTick >= V.EndPos) {
            if (V.MixState == MS_Killed) {
                RemoveVoice(I);
                continue;
            }
            V.Release();
            V.Visual_Off();
        }
        // Voices with a negative ShortProcess are not rendered and have no sound to fade, so they
        // go as soon as they are past playing.
        if (V.ShortProcess < 0) {
            if (V.MixState > MS_Playing) {
                RemoveVoice(I);
                continue;
            }
            if (Voices.AtTick && V.ShortProcess == SP_ArpMaster)
                V.ProcessArpStep();
        }
        ++I;
    }
}

// LoopEnd may move the song position, so tempo, metronome and events follow it and work from the
// new one. If it reports that playback has stopped, they are left out for this tick.
void TMixRoutine::SongPositionAtTick()
{
    if (Voices.Song.SongPos >= SegmentEnd && !LoopEnd())
        return;
    TempoAndFade();
    MetronomeAtTick();
    Playback.PlayEvents();
}

bool TMixRoutine::LoopEnd()
{
    TSongState& Song = Voices.Song;
    bool Playing = true;
    if (Voices.Rendering && Song.SongPos >= SongEndTick) {
        // Reaching the song end while capturing ends playback. In any other state the capture is
        // begun here and the code below still wraps the position.
        if (RenderState == RenderState_Capturing) {
            StopPlayback();
            if (RenderTailMode != RenderTail_Leave)
                RenderState = RenderState_Tail;
            return false;
        }
        Links.BeginRenderCapture();
    }

    // Read before the range wraps the position back: a range that ends at the song end passes it.
    const bool AtSongEnd = Song.SongPos == SongEndTick;
    bool Jumped = false;
    // A pending jump takes precedence over a loop marker and is used once.
    if (PendingJump >= 0) {
        Jumped = SetSongPosWrapped(PendingJump);
        PendingJump = -1;
        Voices.Posts.PostVisualUpdate(Refresh_Jump);
    } else if (!Voices.Rendering && !Links.IsPlayRangePending() && Song.SongMode) {
        // A loop marker loops back from where its segment ends: the next marker or the range's end.
        const auto& Markers = Song.SongMarkers.Markers;
        // Looks from the back for the last marker before the position, which relies on the markers
        // being in time order. With markers at 0, 384 and 768 and the position at 768, the one at
        // 384 is found; if it is a loop marker, playback returns to 384. Earlier markers are not
        // considered.
        for (auto M = Markers.rbegin(); M != Markers.rend(); ++M)
            if (M->Time < Song.SongPos) {
                if (M->Mode == MarkerModeLoop)
                    Jumped = SetSongPosWrapped(M->Time);
                break;
            }
    }
    // The call stands left of the || so that the position is wrapped even when a jump has already
    // happened.
    Jumped = SetSongPosWrapped(Song.SongPos) || Jumped;
    if (Song.SongMode && MarkerActions)
        Playing = FollowMarkerActions(Jumped);
    if (AtSongEnd || Song.SongPos == SongEndTick) {
        Links.SongEndReached();
        Voices.Posts.PostVisualUpdate(Refresh_SongEnd);
    }
    ApplyPlayRange();
    // Comes last, so that the event channels seek to the final position and not to one in between.
    if (Jumped)
        AfterSongJump();
    return Playing;
}

bool TMixRoutine::FollowMarkerActions(bool& Jumped)
{
    TSongState& Song = Voices.Song;
    const auto& Markers = Song.SongMarkers.Markers;
    const int32_t Count = int32_t(Markers.size());
    // Skip markers may chain; one pass per marker at most, so a ring of them cannot hang.
    for (int32_t Pass = 0; Pass < Count; ++Pass) {
        int32_t Found = -1;
        // If several markers share the position, the first one in the list that ends a segment
        // decides.
        for (int32_t I = 0; I < Count && Found < 0; ++I)
            if (Markers[size_t(I)].Time == Song.SongPos && MarkerEndsSegment(Markers[size_t(I)].Mode, Voices.Rendering))
                Found = I;
        if (Found < 0)
            break;
        if (Markers[size_t(Found)].Mode == MarkerModePause) {
            StopPos = Markers[size_t(Found)].Time;
            Voices.Posts.PostVisualUpdate(Refresh_PauseMarker);
            StopPlayback();
            // Returning false keeps the events at the pause position from being played on this
            // tick.
            return false;
        }
        // The last marker leads on to the first: with three markers, index 2 gives (2 + 1) % 3 =
        // 0.
        Jumped = SetSongPosWrapped(Markers[size_t((Found + 1) % Count)].Time) || Jumped;
    }
    return true;
}

void TMixRoutine::TempoAndFade()
{
    TSongState& Song = Voices.Song;
    if (TempoFadeFlags & TempoFade_SyncCountdown) {
        // A negative count has not taken effect yet. From -3, the first tick turns it to 3 and
        // sets the tempo again, the next two count down to 1, and the fourth reaches 0 and puts
        // the multiplier back to 1.
        if (SyncTempoCount < 0) {
            SyncTempoCount = -SyncTempoCount;
            Song.SetProjectTempo(Song.GetProjectTempo(), false);
        } else if (SyncTempoCount > 0 && --SyncTempoCount < 1) {
            Song.SyncTempoMul = 1.0;
            Song.SetProjectTempo(Song.GetProjectTempo(), false);
            TempoFadeFlags &= ~TempoFade_SyncCountdown;
        }
    }
    if (TempoFadeFlags & TempoFade_Start) {
        FadeLevel -= FadeStep;
        if (FadeLevel > 0) {
            // FadeLevel falls towards 0 while the gain rises: level 1 gives G = 0 and gain 0.01,
            // level 0.5 gives G = 0.5 and about 0.012, and near 0 both approach 1. The ninth power
            // keeps the start very quiet.
            const double G = (1 - std::sin(FadeLevel * M_PI - M_PI / 2)) / 2;
            FadeGain = float(0.99 * std::pow(G, 9) + 0.01);
        } else {
            TempoFadeFlags &= ~TempoFade_Start;
            FadeGain = 1.0f;
        }
    }
}

void TMixRoutine::MetronomeAtTick()
{
    if (!MetronomeOn)
        return;
    TSongState& Song = Voices.Song;
    // In song mode beats are counted from SongStartTime, and positions before it make no tick.
    const int32_t B = Song.SongPos - (Song.SongMode ? Song.SongStartTime : 0);
    if (B < 0 || B % Song.TicksPerBeat != 0)
        return;
    bool Bar = B % Song.TicksPerBar == 0;
    // Here only a bar marker at this exact position makes a bar tick. The beat test above still
    // applies, so a marker between beats makes no sound.
    if (Links.BarsByOverrideMarkers()) {
        const auto& Markers = Song.SongMarkers.Markers;
        Bar = std::any_of(Markers.begin(), Markers.end(),
                          [&](const TTimeMarker& M) { return M.Mode == MarkerModeBar && M.Time == Song.SongPos; });
    }
    Links.PlayMetronomeTick(Bar ? 1 : 0);
}

void TMixRoutine::TickEvents()
{
    // Queued triggers are taken in before RenderVoices runs, so a note started on this tick sounds
    // from the slice's first sample.
    DrainTriggerQueue(Voices);
    StepAutomationClipVoices(Voices);
    TQuickList& NewTick = Voices.Hosting.NewTickList;
    for (int32_t I = 0; I < NewTick.Count(); ++I)
        static_cast<TBrivoPlug*>(NewTick.Get(I))->NewTick();
    // The notes lock is taken only when there are glides to step.
    if (!Glides.Empty()) {
        TPICriticalSectionLock Lock(Voices.Song.NotesLock);
        Glides.Step(Voices.Rendering);
    }
    Links.AdvanceTempoSyncedModulation();
}

void TMixRoutine::RenderVoices()
{
    TMixResources& Mix = Voices.Mix;
    TQuickList& Jobs = *Mix.MixJobs;
    // Drops the voice jobs of the last slice but keeps the generator jobs, which
    // RebuildGeneratorJobs put at the front.
    Jobs.SetCount(GeneratorJobCount);
    const bool Precounting = Voices.Song.PlayState == PlayState_Precount;
    for (int32_t I = 0; I < Voices.ActiveVoiceCount(); ++I) {
        TMixVoice& V = *Voices.Voice(I);
        if (V.ShortProcess < 0)
            continue;
        if (Voices.AtTick) {
            // Stepped before the next test, so voices that are not rendered here still follow the
            // ticks.
            V.StepTick();
            if (V.ParentChannel && V.ParentChannel->KV720)
                StepBassSynthVoice(V);
        }
        if (V.ShortProcess >= SP_NotRendered)
            continue;
        // Playlist clip voices that are playing wait during the precount; released ones go on, so
        // that they can fade out.
        if (Precounting && (V.Flags & TF_PLClip) && V.MixState == MS_Playing)
            continue;
        // Only voices with State 0 may go to a worker. When the job list is full, a voice is
        // processed at once, so the list does not grow on the audio thread.
        if (V.State != 0 || !MultithreadGen)
            V.Process(Mix.MainRenderer);
        else if (Jobs.Count() < Jobs.Capacity())
            Jobs.AddI(VoiceJobBase + I);
        else
            V.Process(Mix.MainRenderer);
    }

    const int32_t JobCount = Jobs.Count();
    const bool Threaded = JobCount > 0 && Mix.ThreadBank && Mix.TaskGroup && Mix.TaskGroup->OnExecute.Code &&
                          !Mix.Renderers.empty();
    // The count must be in place before the group starts, since workers begin to claim jobs from
    // it at once.
    MixJobsLeft.store(JobCount, std::memory_order_release);
    if (Threaded) {
        // No more tasks than there are jobs, and no more than there are render contexts.
        Mix.TaskGroup->Count = std::min(int32_t(Mix.Renderers.size()), JobCount);
        Mix.ThreadBank->ExecuteTaskGroup(Mix.TaskGroup);
    }

    // The mix thread renders these generators and the bass synth itself while the workers are busy
    // with the jobs.
    TQuickList& Generators = Voices.Hosting.GenRenderList;
    for (int32_t I = 0; I < Generators.Count(); ++I)
        static_cast<TChanPlugin*>(static_cast<TDSPPlugin*>(Generators.Get(I)))->GenRender(true, SliceLength);
    Links.RenderBassSynthVoices(SliceLength);

    // The mixer tracks are processed next and need the finished output of each job.
    if (Threaded)
        Mix.ThreadBank->WaitForTaskGroup(Mix.TaskGroup);
    else if (JobCount > 0)
        RunJobs(-1);
}

// Job numbers below VoiceJobBase are places in ThreadedGenList, and those from it on are voices:
// VoiceJobBase + 5 is voice 5. Neither list may change while jobs run.
void TMixRoutine::RunMixJob(TLocalRenderer& Context, int32_t JobIndex)
{
    const int32_t Job = Voices.Mix.MixJobs->GetI(JobIndex);
    if (Job >= VoiceJobBase) {
        Voices.Voice(Job - VoiceJobBase)->Process(Context);
        return;
    }
    TChanPlugin& Generator = ThreadedGenerator(Voices.Hosting, Job);
    // Set for each job, as a different worker may take the generator in the next slice.
    Generator.Renderer = &Context;
    Generator.GenRender(false, SliceLength);
}

// Has to run after each change of ThreadedGenList, because the jobs hold places in that list.
void TMixRoutine::RebuildGeneratorJobs()
{
    TQuickList& Jobs = *Voices.Mix.MixJobs;
    GeneratorJobCount = Voices.Hosting.ThreadedGenList.Count();
    Jobs.SetCount(0);
    for (int32_t I = 0; I < GeneratorJobCount; ++I)
        Jobs.AddI(I);
}

// Worker -1: the mix thread itself, when there are no workers.
void TMixRoutine::RunJobs(int32_t WorkerIndex)
{
    TMixResources& Mix = Voices.Mix;
    TLocalRenderer& Context = WorkerIndex < 0 ? Mix.MainRenderer : *Mix.Renderers[size_t(WorkerIndex)];
    // Each worker claims an index by counting down, so no job is taken twice. A count of 3 hands
    // out 2, 1 and 0; the next claim yields -1 and ends the loop. The count may end below zero and
    // is stored anew for the next slice.
    for (int32_t J; (J = MixJobsLeft.fetch_sub(1, std::memory_order_acq_rel) - 1) >= 0;)
        RunMixJob(Context, J);
}

void TMixRoutine::MixTaskLoop(void* Data, TSTBTask* Task)
{
    // Lives on this stack frame, so WorkerGuard must have finished with it before it returns. Tag
    // selects the worker's render context, which no other running task may share.
    struct TRun {
        TMixRoutine* Self;
        int32_t Worker;
    } Run{static_cast<TMixRoutine*>(Data), int32_t(Task->Tag)};
    auto Body = [](void* Arg) {
        auto* R = static_cast<TRun*>(Arg);
        R->Self->RunJobs(R->Worker);
    };
    if (Run.Self->WorkerGuard)
        Run.Self->WorkerGuard(Body, &Run);
    else
        Body(&Run);
}

// Returns true only if the position really changed, which is what callers take as a jump.
bool TMixRoutine::SetSongPosWrapped(double Pos)
{
    TSongState& Song = Voices.Song;
    const int32_t Wrapped = int32_t(Round(WrapSongPos(Pos)));
    if (Wrapped == Song.SongPos)
        return false;
    // Done while SongPos still holds the old position.
    if (Links.IsRecording())
        Links.CloseRecordedNotes();
    Song.SongPos = Wrapped;
    return true;
}

void TMixRoutine::StopPlayback()
{
    // The state changes first, so the calls below already see a stopped song.
    Voices.Song.PlayState = PlayState_Stopped;
    Links.PlaybackStopped();
    ReleaseAllOpenVoices(Voices);
    ReleasePLClipVoices(Voices);
}

void TMixRoutine::AfterSongJump()
{
    TSongState& Song = Voices.Song;
    NotePositionJump(SliceStart, Song.SongPos);
    Links.EndRecordOnInputWait();
    // The channels seek with the number of the previous tick, and the count is put back right
    // after.
    --Voices.MixTick;
    Links.SeekAllEventChannels(Song.SongPos);
    ++Voices.MixTick;
}

void TMixRoutine::NotePositionJump(int32_t AtSample, double Ticks)
{
    TSongState& Song = Voices.Song;
    if (Voices.Rendering)
        return;
    // Stores the sample at which tick 0 would lie. At sample 5000, with ticks worth 2000 samples,
    // that is 3000.
    Song.AddPositionChange(AtSample, AtSample - Song.TicksToSamples(Ticks));
    Song.LastSetPos = int32_t(Round(Ticks));
}

// Sets the tick grid anew from the current sample. At MixPos 1000 with 200 samples per tick, half
// a tick ahead gives a next tick at 1100 and a previous one at 900.
void TMixRoutine::ReseedTickCounters(double TicksAhead)
{
    const double SamplesPerTick = Voices.Song.SamplesPerTick;
    TickPos = MixPos + TicksAhead * SamplesPerTick;
    PrevTickPos = TickPos - SamplesPerTick;
    NextTickPos = RoundedTickPos();
}

int32_t TMixRoutine::RoundedTickPos() const
{
    // With alignment, ticks fall on multiples of 8 samples: 230.4 becomes 28.8, rounds to 29 and
    // gives 232, against 230 without it.
    return AlignTicksTo8 ? int32_t(Round(TickPos * 0.125) * 8) : int32_t(Round(TickPos));
}

void TMixRoutine::ClearPositionChangeList() { Voices.Song.ClearPositionChanges(); }
