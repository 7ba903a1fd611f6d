// One mixer track for one slice.
#include "engine/mixer/MixerProcessing.h"

#include "Units/audio/SoundProcs.h"
#include "Units/audio/VolPan.h"
#include "Units/base/ParallelFileStream.h"
#include "engine/mixer/FXRecordFormats.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/PluginHosting.h"
#include "engine/mixer/PluginRacks.h"
#include "engine/mixer/TrackFileAppend.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr float SmartDisableSilence = 1e-6f;
constexpr int32_t TempOutputBuffer = 4;

// Holds a track's buffer lock for a scope, or nothing if Take is false. Copying is barred because
// two holders would leave the lock twice.
class TOptionalLock {
public:
    TOptionalLock(TFXTrack& Track, bool Take) : FTrack(Take ? &Track : nullptr)
    {
        if (FTrack)
            FTrack->LockBuffer();
    }
    ~TOptionalLock()
    {
        if (FTrack)
            FTrack->UnlockBuffer();
    }
    TOptionalLock(const TOptionalLock&) = delete;
    TOptionalLock& operator=(const TOptionalLock&) = delete;

private:
    TFXTrack* FTrack;
};

} // namespace

// Scaled by the sample rate so that ramps last equally long: 0.001 at 44100, 0.0005 at 88200.
float TMixerProcessing::LevelStep() const { return 0.001f * 44100.0f / float(Mixer.Hosting.Mix.MixSampleRate); }

// Runs effects, EQ, levels and the post delay in that order, then records and sends the result.
// Tracks that feed this one must have been processed before, since their sends fill its buffer and
// set Used.
void TMixerProcessing::ProcessFXTrack(TLocalRenderer& Renderer, int32_t Index)
{
    TFXTrack& T = Mixer.Track(Index);
    const int32_t Len = Slice.SliceLength;
    T.Renderer = &Renderer;
    T.Filled = T.Used > 0;
    // With no input and no tail left the buffer is not processed, though recording, ramps and
    // MixProc below are still served.
    if (!T.Filled && T.EQActive == 0) {
        if (Slice.MetersShown)
            T.AudioMeter.Process_32FS(nullptr, Len);
    } else {
        bool Check = true;
        if (Index != MasterFXTrack) {
            // Read before Used is reset for the next slice. Only a value of 2 means audio arrived
            // now; a lower one lets RunEffects assume silence without scanning.
            Check = T.Used > 1;
            T.Used = T.UsedReset;
        }
        // EQActive counts the samples still to run after the input stops. From 1000 with slices of
        // 512 it falls to 488 and then 0, so two more slices are processed and the third is idle.
        T.EQActive = std::max(T.EQActive - Len, 0);
        RunEffects(T, Renderer, Check);
        const bool EQRan = RunEQ(T);
        // Filled still means "had input" here; it takes on the meaning "has output" further down.
        if (T.Filled)
            T.EQActive = T.FinalDelayS + (EQRan ? Mixer.Hosting.Mix.EQTailSamples : 0);
        ApplyLevels(T, Renderer);
        if (T.DelayLine && T.DelayPost)
            T.DelayLine->Process_Normal(T.Buffer(), Len);
        if (Slice.MetersShown)
            T.AudioMeter.Process_32FS(T.Buffer(), Len);
        // Muting comes after the meter, which therefore still gets the track's signal.
        if (!T.Enabled) {
            ClearStereoBuffer(T.Buffer(), Len);
            T.Filled = false;
        } else {
            T.Filled = true;
        }
    }
    // The view is processed by the same method; excluding its own index keeps the recursion one
    // level deep. Its Filled result then decides whether this track is sent.
    if (Index == Mixer.MirroredFXTrack && Index != CurrentFXTrackView) {
        TFXTrack& View = Mixer.Track(CurrentFXTrackView);
        if (T.Filled)
            View.Used = 2;
        ProcessFXTrack(Renderer, CurrentFXTrackView);
        T.Filled = View.Filled;
    }
    WriteRecording(T, Renderer);
    if (T.Filled)
        Send(T);
    else
        Mixer.SnapFXTrackRamps(Index);
    if (T.MixProc)
        T.MixProc(Index);
}

void TMixerProcessing::RunEffects(TFXTrack& T, TLocalRenderer& Renderer, bool Check)
{
    const int32_t Len = Slice.SliceLength;
    const int32_t SDLimit = Mixer.Hosting.SmartDisableSamples();
    float* Buffer = T.Buffer();
    for (TPluginRack* Slot : T.EnabledPluginsT) {
        // An effect rests after enough silence. With a limit of 1000 and slices of 512, two silent
        // slices still render and bring the counter to 1024, and the third is skipped. Any sound
        // resets the counter.
        if (Slot->IsSDNow()) {
            const bool Silent = !Check || IsBufferSilent(Buffer, 2 * Len, SmartDisableSilence);
            if (!Silent)
                Slot->SDCounter.store(0, std::memory_order_relaxed);
            else if (Slot->SDCounter.load(std::memory_order_relaxed) < SDLimit)
                Slot->SDCounter.fetch_add(Len, std::memory_order_relaxed);
            else
                continue;
        }
        // The mix volume here is the dry share. If it is 0 now and was 0 before, no dry signal is
        // needed and the effect may write over its input.
        const bool InPlace = Slot->LastMixVol == 0 && Slot->GoalMixVol == 0;
        float* Out = InPlace ? Buffer : Renderer.TempMixBuffer[TempOutputBuffer];
        Slot->Renderer = &Renderer;
        {
            // The lock covers the render call alone and is released before the mixing below.
            TOptionalLock Lock(T, !Slot->IsTPNow());
            Slot->BrivoPlug->Eff_Render(reinterpret_cast<PWAV32FS>(Buffer), reinterpret_cast<PWAV32FS>(Out), Len);
        }
        if (InPlace)
            continue;
        float Step, Dry;
        SetupRamp(Step, Slot->LastMixVol, Dry, Slot->GoalMixVol, LevelStep(), Len);
        if (Step == 0) {
            // The dry signal is scaled before the wet one is added, or the wet would be scaled
            // too. With Dry 0.25 the effect comes in at 0.75; in a ramp the opposite steps keep
            // the sum at 1.
            CopyGain_32FS(Buffer, Buffer, Len, Dry);
            AddGainLR_32FS(Out, Buffer, Len, 1 - Dry, 1 - Dry);
        } else {
            CopyRamp_32FS(Buffer, Buffer, Len, Dry, Step);
            AddRampLR_32FS(Out, Buffer, Len, 1 - Dry, 1 - Dry, -Step, -Step);
        }
    }
}

bool TMixerProcessing::RunEQ(TFXTrack& T)
{
    const int32_t Len = Slice.SliceLength;
    bool Ran = false;
    for (TFXEQBand& B : T.EQBandParams) {
        // Zero means finished, and -1 passes both this test and the countdown, so an active band
        // runs on.
        if (B.TailLeft == 0)
            continue;
        FilterEx_32FS(B.Filter, B.Filter.State, T.Buffer(), T.Buffer(), Len);
        Ran = true;
        if (B.TailLeft > 0) {
            B.TailLeft -= Len;
            if (B.TailLeft < 1) {
                B.TailLeft = 0;
                // Clearing the filter memory lets the band start from rest when it is next used.
                // This slice still counts as run.
                std::fill(std::begin(B.Filter.State), std::end(B.Filter.State), 0.0);
            }
        }
    }
    return Ran;
}

// All four gains ramp from their last values, so level, pan and stereo changes do not jump at a
// slice border.
void TMixerProcessing::ApplyLevels(TFXTrack& T, const TLocalRenderer& Renderer)
{
    const int32_t Len = Slice.SliceLength;
    TVolTable& G = T.GoalVolT;
    const float Step = Renderer.Ramp_Res_Norm;
    TVolTable Ramp;
    SetupRamp(Ramp.LRamp, G.LastLVol, Ramp.LVol, G.LVol, Step, Len);
    SetupRamp(Ramp.RRamp, G.LastRVol, Ramp.RVol, G.RVol, Step, Len);
    SetupRamp(Ramp.LRRamp, G.LastLRVol, Ramp.LRVol, G.LRVol, Step, Len);
    SetupRamp(Ramp.RLRamp, G.LastRLVol, Ramp.RLVol, G.RLVol, Step, Len);
    ApplyMatrix_32FS(T.Buffer(), T.Buffer(), Len, Ramp);
}

void TMixerProcessing::WriteRecording(TFXTrack& T, TLocalRenderer& Renderer)
{
    // The full-file flag is checked first among the states that can change during a recording, so
    // no more data is appended after it is set.
    if (!T.WAVStream || T.RecFileFull || Slice.PlayState != 1 || Slice.RecordingState <= 1)
        return;
    if (T.RecStartTime < 0) {
        // Recording waits for a slice that starts a tick, and that position is kept as the start
        // time.
        if (!Slice.StartsTick)
            return;
        T.RecStartTime = Slice.SongPos;
    }
    int32_t Frames = Slice.SliceLength;
    // The precount drops frames at the start. With 700 left and slices of 512, the first slice is
    // skipped whole; the second leaves -324, so its last 324 frames are written. A negative rest
    // lets later slices through in full.
    if (T.RecPrecount > 0) {
        T.RecPrecount -= Frames;
        if (T.RecPrecount >= 0)
            return;
        Frames = -T.RecPrecount;
    }
    const float* Src = T.Buffer() + 2 * (Slice.SliceLength - Frames);
    // This scratch buffer is also used in RunEffects, which has finished with it by now.
    void* Temp = Renderer.TempMixBuffer[TempOutputBuffer];
    const void* Bytes = ConvertRecordedFrames(T.WAVFormat, Src, Frames, Temp);
    const int32_t FrameBytes = T.WAVFormat == RecordFormatInt16 ? 4 : T.WFFrameSize;
    // A full file stops here; the GUI finishes it.
    AppendTrackFileData(T, Bytes, int64_t(Frames) * FrameBytes);
}

void TMixerProcessing::Send(TFXTrack& T)
{
    const int32_t Len = Slice.SliceLength;
    for (TFXRouteItem& Item : T.RouteItems) {
        // A send going to 0 still runs while LastVol is not 0, so that it can fade out.
        if (Item.Vol == 0 && Item.LastVol == 0)
            continue;
        float Step, Gain;
        SetupRamp(Step, Item.LastVol, Gain, Item.Vol, LevelStep(), Len);
        TFXTrack& Dest = Mixer.Track(Item.TrackNum);
        // Other threads may add to the same destination, so the lock is held for the addition and
        // for setting Used.
        TOptionalLock Lock(Dest, true);
        if (Step == 0)
            AddGainLR_32FS(T.Buffer(), Dest.Buffer(), Len, Gain, Gain);
        else
            AddRampLR_32FS(T.Buffer(), Dest.Buffer(), Len, Gain, Gain, Step, Step);
        Dest.Used = 2;
    }
}
