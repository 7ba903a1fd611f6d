/*
 * Turns a channel's decoded source into the sample the channel plays. UpdateSample fills the work
 * sample from the preview channel's cached source, and UpdateSampleEffects then resamples,
 * stretches and applies the effects to it before swapping its audio into the channel's sample
 * under the mixer lock. Loads use the same work sample and enter the chain at UpdateSampleEffects.
 * Because the install gives the work sample's audio away, it has to be filled again before each
 * run of the chain.
 */
#include "engine/channels/ChannelSample.h"

#include <cmath>

#include "Units/audio/TimeStretcher.h"
#include "Units/base/AllTools_Text.h"
#include "Units/base/Rounding.h"
#include "Units/base/SysTools.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/DataFileLocating.h"
#include "engine/channels/PreviewCache.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SampleEffects.h"
#include "engine/channels/SampleLinks.h"
#include "engine/channels/SamplePublishing.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/VoiceBulkOps.h"
#include "platform/vcl/SysUtils.h"

namespace {

// In this mode a synth preset is not stretched as audio but rendered again at another note and
// tempo.
constexpr int32_t ReRenderStretchMode = TS_Auto;
constexpr int32_t SynthPresetFile = 2;

// The processed sample takes everything of the work sample but the file names.
constexpr TCopyFromFlags InstallFlags = CF_CopyStrings | CF_CopySampleRate | CF_CopyLoop | CF_CopyRegions |
                                        CF_CopyTempo | CF_CopySampler | CF_CopyLoaderFlags | CF_CopyMisc |
                                        CF_SwapAudio | CF_CopyChanSettings;
constexpr TCopyFromFlags AllButAudio = InstallFlags & ~CF_SwapAudio;

std::u16string FileNameOf(const TWAVSample& S) { return ExtractFileNameLower(S.SampleFileName); }

// The synth preset rendered again at the note and tempo that give length L.
void ReRenderSynthPreset(TSampleWork& Work, TChannel& C, int32_t L)
{
    TChanWAVSample& S = *Work.WorkSample;
    // PitchShift is in cents and only whole semitones count here: 300 on base note 60 gives note
    // 63.
    const int32_t Note = std::max<int32_t>(1, int32_t(Round(C.PitchShift / 100.0)) + C.SSBaseNote);
    // A shorter target needs a faster tempo: 88200 samples at tempo 120 become 44100 at 240. Past
    // the limits of 30 and 240 the length L is not reached.
    const int32_t Tempo = std::clamp<int32_t>(int32_t(Round(double(C.SSTempo) * S.Length / L)), 30, 240);
    // The cached source already has this note and tempo, so the work sample can stay as it is.
    if (Note == C.SSNote && Tempo == C.SSTempo)
        return;
    TChannelRenderRequest Render;
    Render.Note = Note;
    Render.Tempo = Tempo;
    Render.UseRiff = C.SSUseRiff;
    // The channel's own note and tempo stay: they are what its cached source was rendered with.
    Work.Links.ReadSampleFile(S, LocateDataFile(C.WAVSample->SampleFileName), Render);
}

void Stretch(TSampleWork& Work, TChannel& C)
{
    TChanWAVSample& S = *Work.WorkSample;
    const TSongState& Song = Work.Rack.Song;
    const double MixRate = C.Hosting.Mix.MixSampleRate;
    // StretchTime counts 48ths of a step. With 24 ticks a step and 200 samples a tick, 192 is 96
    // ticks or 19200 samples at the mixer's rate; a sample at half that rate needs 9600. The
    // multiplier applies in both cases.
    const int32_t L = int32_t(C.StretchTime == 0
                                  ? Round(S.Length * C.StretchMulFactor)
                                  : Round(double(C.StretchTime) * Song.TicksPerStep / 48 * Song.SamplesPerTick *
                                          (S.FSmpRate / MixRate) * C.StretchMulFactor));
    if (L <= 0)
        return;
    Work.Links.SetBusyCursor(true);
    Work.Links.ShowHint(u"Stretching: " + FileNameOf(S));
    if (C.FileType == SynthPresetFile && C.StretchMode == ReRenderStretchMode) {
        ReRenderSynthPreset(Work, C, L);
    } else {
        const double Beats = S.GetNumBeats();
        // Cents become a frequency ratio, 1200 giving 2. The last argument is the length of a beat
        // in the result, 0 when the beats are unknown.
        StretchSample(S, L, std::pow(2.0, C.PitchShift / 1200.0), C.StretchMode, Beats > 0 ? L / Beats : 0);
    }
    Work.Links.ShowHint(u"");
    Work.Links.SetBusyCursor(false);
}

} // namespace

TSampleWork::TSampleWork(TVoiceEngine& SetEngine, TChannelRack& SetRack, TSampleLinks& SetLinks)
    : Engine(SetEngine), Rack(SetRack), Links(SetLinks),
      WorkSample(std::make_unique<TChanWAVSample>(Rack.Hosting.Mix.MainRenderer, Rack.Song)),
      PreviewChannel(std::make_unique<TChannel>(Rack))
{
    // The reset comes first because the default envelope is read from the preview channel's
    // sample.
    ResetPreviewChannel(*this);
    DefaultVolumeEnvelope = PreviewChannel->WAVSample->Envelopes.VolEnv();
    Rack.SampleWork = this;
}

// Cleared first: the preview channel goes after this body and must not reach back.
TSampleWork::~TSampleWork() { Rack.SampleWork = nullptr; }

void TSampleWork::ChannelDestroyed(const TChannel& Channel)
{
    // Only the ownership ends; the preview channel keeps its audio.
    if (CacheOwner == &Channel)
        CacheOwner = nullptr;
}

bool IsStretched(const TChannel& C)
{
    return C.StretchMode > 0 && (C.PitchShift != 0 || C.StretchMul != 0 || C.StretchTime != 0);
}

int32_t IsTempoStretched(const TChannel& C)
{
    if (C.FileType == SynthPresetFile && (C.SSUseRiff || IsStretched(C)))
        return 2;
    // A pitch shift or multiplier alone does not count: only StretchTime ties the length to the
    // song's tempo.
    return C.StretchMode > 0 && C.StretchTime != 0 ? 1 : 0;
}

bool AnyChannelTempoStretched(const TChannelRack& Rack)
{
    for (int32_t i = 0; i < Rack.ChanList.Count(); ++i)
        if (IsTempoStretched(*Rack.ChanList.GetChannel(i)) != 0)
            return true;
    return false;
}

void SetStretchTime(TSampleWork& Work, TChannel& C, int32_t Value, bool Update)
{
    C.StretchTime = Value;
    if (C.ChanType == ChanType_Generator)
        Work.Links.TellPluginStretch(C, float(Value) / 192);
    // 10000 doubles the length and -10000 halves it.
    C.StretchMulFactor = C.StretchMul == 0 ? 1.0f : float(std::pow(2.0, C.StretchMul / 10000.0));
    // OldIsStretched covers a stretch just switched off, whose channel would otherwise keep
    // playing the stretched audio.
    if (Update && (IsStretched(C) || C.OldIsStretched))
        UpdateSample(Work, C);
}

void UpdateSampleEffects(TSampleWork& Work, TChannel& C)
{
    ResetFPU();
    TChanWAVSample& S = *Work.WorkSample;
    int32_t ProcessedOrigLength = 0;
    if (!S.IsEmpty()) {
        S.OrigLength = S.Length;
        S.CheckRegions(false, false, RM_All);
        if (S.Tempo == 0)
            S.GuessTempo();
        const double MixRate = C.Hosting.Mix.MixSampleRate;
        if (S.Resample && S.FSmpRate != MixRate) {
            Work.Links.ShowHint(u"Resampling: " + FileNameOf(S));
            S.SetSmpRate(MixRate, IP_Sinc32);
        }
        C.OldIsStretched = IsStretched(C);
        if (C.OldIsStretched)
            Stretch(Work, C);
        // Kept aside because the install copies the work sample's settings; an empty sample leaves
        // it 0.
        ProcessedOrigLength = ApplySampleEffects(S, C);
    }
    S.ComputeSolidLength();

    {
        TPICriticalSectionLock Lock(C.Hosting.Mix.MixLock);
        // Voices go before the swap takes the audio they are playing, and both happen under one
        // lock.
        KillSampleVoices(Work.Engine, C.WAVSample.get());
        C.WAVSample->CopyFrom(S, InstallFlags);
        C.WAVSample->OrigLength = ProcessedOrigLength;
        C.WAVSample->Upload();
        C.UpdateLevels();
        PublishChannelSample(Work, C);
    }
    ResetFPU();
}

void GetFXSampleFromCache(TSampleWork& Work, TChannel& C)
{
    TChannel& Preview = *Work.PreviewChannel;
    LoadSampleIntoPreviewChannel(Work, C, LocateDataFile(C.WAVSample->SampleFileName));
    TChanWAVSample& Source = *Preview.WAVSample;
    TChanWAVSample& S = *Work.WorkSample;
    S.CopyFrom(Source, AllButAudio | CF_CopyFileNames);
    // Audio in RAM is copied, so the cache can serve the next change of settings without decoding.
    if (Source.IsInRAM()) {
        S.CopyFrom(Source, CF_CopyAudio);
    } else {
        // The mapping moves over; the preview channel has nothing left to give.
        S.CopyFrom(Source, CF_SwapAudio);
        ResetPreviewChannel(Work);
    }
}

void UpdateSample(TSampleWork& Work, TChannel& C)
{
    if (Work.SettingControls)
        return;
    GetFXSampleFromCache(Work, C);
    UpdateSampleEffects(Work, C);
    Work.Links.ProjectChanged();
}
