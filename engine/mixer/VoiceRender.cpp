/*
 * Renders one slice of a voice and adds it to its mixer track. A sample voice is read through the
 * resampler and a plugin voice asks its plugin; both then go through the filter, the declicker and
 * a gain ramp. Gains, filter stiffness and the last plugin frame stay in the voice, so a slice
 * continues where the previous one stopped. When a voice ends, only the declicker's decay is
 * started; the voice is killed once that decay has run out.
 */
#include "engine/channels/Channel.h"
#include "engine/mixer/LocalRenderer.h"
#include "engine/mixer/MixVoice.h"
#include "engine/mixer/PluginHosting.h"
#include "engine/mixer/VoiceEngine.h"

#include "Units/audio/SoundProcs.h"
#include "Units/audio/VoiceFilter.h"
#include "Units/audio/VolPan.h"
#include "Units/base/Rounding.h"

#include <algorithm>

namespace {

// A pitch envelope or LFO at full amount moves the pitch by an octave.
constexpr float PitchModRange = 1200;

// Steps each target's envelope by one tick and then combines level and LFO with their amounts, so
// a second call in the same tick would run the envelopes too fast. With a pitch level of 0.5, an
// amount of 0.5 and no LFO the result is 0.25 * 1200 = 300 cents.
TVoiceModulation StepEnvelopes(TEnvelopeParams* States, const TEnvelopes& Envs, bool VolumeEnvelopeOn)
{
    for (int32_t I = 0; I < etTargetCount; ++I)
        ProcessEnvelopeTick(Envs.Env[I], States[I]);
    const auto Mod = [&](int32_t I) {
        return States[I].Level * Envs.Env[I].ModAmt_S + States[I].LFOLevel * Envs.Env[I].LFOAmt_S;
    };
    TVoiceModulation M;
    M.Pan = States[etPanning].Level * Envs.Env[etPanning].ModAmt_S * 2;
    const TEnvelopeParams& Vol = States[etVolume];
    // The LFO scales the envelope level here instead of adding to it, and a negative product is
    // held at 0 so that the phase cannot flip.
    M.VolGain = VolumeEnvelopeOn ? std::max(Vol.Level * (1 + Vol.LFOLevel * Envs.Env[etVolume].LFOAmt_S), 0.0f) : 1.0f;
    M.FCut = Mod(etFilterCutoff);
    M.FRes = Mod(etFilterResonance);
    M.Pitch = Mod(etPitch) * PitchModRange;
    return M;
}

void CopyFrame(float* Dst, const float* Frame, int32_t From, int32_t To)
{
    for (int32_t I = From; I < To; ++I) {
        Dst[2 * I] = Frame[0];
        Dst[2 * I + 1] = Frame[1];
    }
}

// Between the attack and the decay the declicker leaves the voice as it is.
bool DeclickerAtWork(const TDeclicker& D, const TDeclickerMem& M)
{
    return M.AttPos < D.ADParams[TDeclicker::Attack].Length || M.DecPos >= 0;
}

} // namespace

void TMixVoice::Process(TLocalRenderer& Renderer)
{
    const int32_t Length = Engine->SliceLength;
    // The filter glide below divides by Length, so an empty slice must leave here.
    if (ShortProcess != SP_Render || Length <= 0)
        return;
    TChannel& C = *ParentChannel;
    // A voice that begins between ticks still gets its first modulation; other slices reuse Mods
    // until the next tick.
    if ((Engine->AtTick || FirstTime > 0) && WAVSample)
        Mods = StepEnvelopes(EnvParams, WAVSample->Envelopes, VolumeEnvelopeOn);

    float* Buffer;
    int32_t Produced;
    bool Ended;
    // A mono sample stays mono through the filter and into the track's mix; it is widened only
    // for a declicker at work, which works on stereo.
    bool Mono = State == 0 && Resampler.NumChans == 1;
    if (State == 0) {
        ComputeStretch();
        Buffer = Renderer.TempMixBuffer[3];
        // The resampler borrows the renderer's buffer for this call only and gets its own back
        // right after.
        Resampler.FGrowBuffer = &Renderer.TempGrowBuffer;
        Produced = Resampler.ProcessFileMap_32F(Buffer, Length, !Mono);
        Resampler.FGrowBuffer = &Resampler.LocalGrowBuffer;
        Ended = Produced < Length;
    } else {
        if (Engine->AtTick) {
            Levels.FinalLevels.Pitch += Mods.Pitch;
            Levels_Old.FinalLevels.Pitch = int32_t(Round(Levels.FinalLevels.Pitch));
        }
        Buffer = Renderer.TempMixBuffer[4];
        Produced = Length;
        Ended = C.BrivoPlug ? C.BrivoPlug->Voice_Render(VoiceHandle, Buffer, Produced) == 1 : true;
        Produced = std::clamp(Produced, 0, Length);
        if (Produced > 0) {
            LastOut[0] = Buffer[2 * Produced - 2];
            LastOut[1] = Buffer[2 * Produced - 1];
        }
        // The last frame is repeated so that the decay fades from a held level; with no frame
        // produced, the one kept from an earlier slice serves.
        CopyFrame(Buffer, LastOut, Produced, Length);
    }

    if (Ended || (MixState >= MS_Released && EnvParams[etVolume].Mode == emFinished)) {
        MixState = std::max(MixState, int32_t(MS_QuickRelease));
        // A decay already running keeps its position; a new one is delayed by the frames produced,
        // so it begins where the output stopped.
        if (DeclickerMem.DecPos < 0) {
            DeclickerMem.DecPos = 0;
            DeclickerMem.DecDelay = Produced;
        }
    }

    // The old gains must be taken before PanVolToLR overwrites them, as the ramp starts from them.
    float StartL = LastLVol, StartR = LastRVol;
    float StartFreq = RFParams.Freq;
    PanVolToLR(LastLVol, LastRVol, Levels.FinalLevels.Pan + Mods.Pan, Levels.FinalLevels.Vol * Mods.VolGain);

    const float Cutoff = Levels.FinalLevels.FCut + Mods.FCut;
    const float Resonance = Levels.FinalLevels.FRes + Mods.FRes;
    switch (RFParams.FType) {
    case IIR_FastLP:
        IIR_SetupFastLP(RFParams, Cutoff, Resonance);
        if (RFParams.Freq != 1 || RFParams.Q != 0)
            Filtered = true;
        break;
    case IIR_SVF_LP:
        IIR_SetupSVF(RFParams, Cutoff, Resonance);
        break;
    default:
        IIR_SetupBiquad(RFParams, Cutoff, Resonance);
        break;
    }

    // There is no earlier slice to glide from: 2 begins at full gain, 1 rises from silence.
    if (FirstTime > 0) {
        StartFreq = RFParams.Freq;
        if (FirstTime == 2) {
            StartL = LastLVol;
            StartR = LastRVol;
        } else {
            StartL = StartR = 0;
        }
        FirstTime = 0;
    }

    if (Filtered) {
        float* Out = Renderer.TempMixBuffer[4];
        switch (RFParams.FType) {
        case IIR_FastLP: {
            const float MaxStep = Renderer.Ramp_Res_Norm;
            const float Inc = std::clamp((RFParams.Freq - StartFreq) / float(Length), -MaxStep, MaxStep);
            (Mono ? SpringFollow_32FM : SpringFollow_32FS)(RFParams, Buffer, Out, Length, StartFreq, Inc);
            // The next slice glides on from the stiffness reached.
            RFParams.Freq = StartFreq + Inc * float(Length);
            break;
        }
        case IIR_SVF_LP: {
            const auto SVF = Mono ? IIR_SVF_32FM : IIR_SVF_32FS;
            SVF(RFParams, RFParams.Mem, Buffer, Out, Length);
            if (RFDouble) {
                // The second pass takes a Q moved a quarter of the way to 1, 0.2 becoming 0.4, and
                // the voice's own Q is put back after it.
                const float Q = RFParams.Q;
                RFParams.Q += (1 - Q) * 0.25f;
                SVF(RFParams, RFParams.Mem2, Out, Out, Length);
                RFParams.Q = Q;
            }
            break;
        }
        default: {
            const auto Biquad = Mono ? IIR_Biquad_32FM : IIR_Biquad_32FS;
            Biquad(RFParams, RFParams.Mem, Buffer, Out, Length);
            if (RFDouble) {
                Biquad(RFParams, RFParams.Mem2, Out, Out, Length);
                const float Compensation = 1 - RFParams.Q * (3.2f - RFParams.Freq) * 0.046875f;
                LastLVol *= Compensation;
                LastRVol *= Compensation;
            }
            break;
        }
        }
        Buffer = Out;
    }

    if (Declicker && DeclickerAtWork(*Declicker, DeclickerMem)) {
        if (Mono)
            MonoToStereoInPlace(Buffer, Length);
        Mono = false;
        Declicker->Process_32FS(DeclickerMem, Buffer, Length);
    }

    float IncL, IncR;
    SetupVoiceRamp(IncL, LastLVol, StartL, Renderer.Ramp_Res_Norm, Length);
    SetupVoiceRamp(IncR, LastRVol, StartR, Renderer.Ramp_Res_Norm, Length);

    TFXTrack& Track = Engine->Hosting.FXTracks[TargetFXTrack];
    if (float* Dst = Track.Buffer()) {
        Track.Used = 2;
        Track.LockBuffer();
        if (IncL == 0 && IncR == 0)
            (Mono ? AddGainLR_32FM_32FS : AddGainLR_32FS)(Buffer, Dst, Length, LastLVol, LastRVol);
        else
            (Mono ? AddRampLR_32FM_32FS : AddRampLR_32FS)(Buffer, Dst, Length, StartL, StartR, IncL, IncR);
        Track.UnlockBuffer();
    }

    // QuickKill comes after the mix so that the decay's last slice is still heard.
    if (Declicker && DeclickerMem.DecPos >= Declicker->ADParams[TDeclicker::Decay].Length)
        QuickKill();
}
