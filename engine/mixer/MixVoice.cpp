/*
 * Carries a note voice from sounding to removal and keeps its levels and playing speed current.
 * Release goes through Off, which settles the voice's shared duties in its colour group (held
 * list, mono voice, arpeggio child) before the mix state moves on; QuickKill only marks the voice,
 * while Kill undoes its counts and plugin handle. At each tick StepTick runs arpeggio, slide and
 * levels in that order, and ComputeStretch then reads the final pitch. The colour group's lists
 * and the child pointers refer to pooled voices, so a voice has to be taken out of them before it
 * goes.
 */
#include "engine/mixer/MixVoice.h"

#include "Units/base/Rounding.h"
#include "engine/channels/ChannelKinds.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/VoiceEngine.h"
#include "engine/mixer/VoiceLinks.h"
#include "engine/mixer/VoiceTrigger.h"

#include <algorithm>

TMixVoice::TMixVoice()
{
    Resampler.FFullProcess = true;
}

TColorParams& TMixVoice::ColorGroup() const { return ParentChannel->ColorParams[Color]; }

namespace {

bool HoldsOtherVoices(const TColorParams& Group, const TArpVoice* Voice)
{
    for (const TArpVoice* V : Group.HeldVoices)
        if (V != Voice)
            return true;
    return false;
}

} // namespace

// Does nothing for a voice not in the list, so a second call can't release the mono voice again.
// When the last held voice leaves, the colour's mono voice is released, and that may be this very
// voice: callers must expect Release, and so Off, to run again inside this call.
void TMixVoice::LeaveHeldList(TColorParams& Group)
{
    auto& Held = Group.HeldVoices;
    const auto It = std::find(Held.begin(), Held.end(), static_cast<TArpVoice*>(this));
    if (It == Held.end())
        return;
    Held.erase(It);
    if (Held.empty() && Group.MonoVoice)
        static_cast<TMixVoice*>(Group.MonoVoice)->Release();
}

// Voices are reused from the pool, so a parent still pointing here would later release a
// stranger's note.
void TMixVoice::ClearChildReferences()
{
    for (int32_t I = 0; I < Engine->ActiveVoiceCount(); ++I) {
        TMixVoice* V = Engine->Voice(I);
        if (V->ChildVoice == this)
            V->ChildVoice = nullptr;
    }
}

// Can run more than once for a voice. A mono voice turned off while other notes are held returns
// false and keeps sounding; when the last held note leaves, Release calls in again, finds no
// others, and the IsOff test returns true without repeating the one-time steps below.
bool TMixVoice::Off()
{
    TChannel& C = *ParentChannel;
    TColorParams& Group = ColorGroup();
    bool MayRelease = true;
    if (Group.MonoVoice == this && HoldsOtherVoices(Group, this)) {
        // It keeps sounding for the notes still held.
        EndPos = HeldNoteEnd;
        MayRelease = false;
    } else {
        ArpMode = ArpMode_None;
    }
    if (IsArp > 0) {
        // Set before leaving the list, so that a nested Off through LeaveHeldList skips this
        // block.
        IsArp = Arp_Chord;
        LeaveHeldList(Group);
        Group.Stale = 1;
        if (Group.HeldVoices.empty() && ChildVoice)
            ChildVoice->Release();
    }
    if (IsOff)
        return MayRelease;
    // Set before the mono part, where LeaveHeldList may release this voice and enter Off again.
    IsOff = true;
    if (IsMono == 1) {
        IsMono = -1;
        LeaveHeldList(Group);
        C.DoMonoSlide(Color);
    }
    if (C.KV720)
        C.KV720->ReleaseEnvelope();
    Visual_Off();
    if (Flags & TF_ArpChild) {
        ClearChildReferences();
        Flags &= ~TF_ArpChild;
    }
    return MayRelease;
}

// Acts only on a playing voice. The state is tested again after Off because a nested Release may
// already have moved it on, and the plugin must not be told twice.
void TMixVoice::Release()
{
    // Off may release this voice itself (as the colour's current voice).
    if (MixState != MS_Playing || !Off() || MixState != MS_Playing)
        return;
    MixState = MS_Released;
    TChannel& C = *ParentChannel;
    if (VoiceHandle != -1 && C.BrivoPlug)
        C.BrivoPlug->Voice_Release(VoiceHandle);
    if (C.GenType == GenType_OwnVoices)
        return;
    if (WAVSample)
        for (int32_t I = etVolume; I < etTargetCount; ++I)
            ReleaseEnvelope(EnvParams[I], WAVSample->Envelopes.Env[I]);
    const bool FadesItself = VoiceHandle != -1 && (C.PluginInfoFlags() & PlugFlag_NoReleaseFade);
    // Without a volume envelope, or a plugin that fades its own voice, nothing would bring the
    // sound down, so the declicker's short decay does it.
    if (!VolumeEnvelopeOn && !FadesItself)
        QuickRelease();
}

// Accepts playing and released voices only, so the state never steps back from killed. A decay
// already under way (DecPos 0 or more) goes on from where it is instead of restarting.
void TMixVoice::QuickRelease()
{
    if (MixState > MS_Released)
        return;
    MixState = MS_QuickRelease;
    if (DeclickerMem.DecPos < 0) {
        DeclickerMem.DecPos = 0;
        DeclickerMem.DecDelay = 0;
    }
}

// Only marks the voice as finished and not to be rendered; the counts, the group and the plugin
// handle are left to Kill.
void TMixVoice::QuickKill()
{
    EndPos = 0;
    MixState = MS_Killed;
    ShortProcess = SP_NotRendered;
}

void TMixVoice::Kill()
{
    TChannel& C = *ParentChannel;
    C.NumVoices.fetch_sub(1, std::memory_order_relaxed);
    TColorParams& Group = ColorGroup();
    // Cleared before Off, so that Off treats this as an ordinary voice and leaving the held list
    // can't release it through the group.
    if (Group.MonoVoice == this)
        Group.MonoVoice = nullptr;
    Off();
    if (VoiceHandle != -1 && C.BrivoPlug)
        C.BrivoPlug->Voice_Kill(VoiceHandle);
    VoiceHandle = -1;
    if (C.GenType == GenType_AutoClip)
        Engine->Mix.AutomationClipVoices->Remove(this);
}

void TMixVoice::HostKillVoice(bool KillHandle)
{
    if (!KillHandle)
        VoiceHandle = -1;
    // With the handle forgotten, a later Kill makes no Voice_Kill call for a voice the plugin has
    // already ended.
    MixState = MS_Killed;
    EndPos = NoPosition;
}

void TMixVoice::Advance(int32_t Ticks, bool IsRefreshing)
{
    TChannel& C = *ParentChannel;
    if (C.GenType == GenType_AutoClip) {
        ACPos += Ticks * C.ACArticulator->Envelope->TimeScale();
        if (ACPos >= ACMaxPos)
            QuickKill();
        else
            C.ACArticulator->Params_Process(ACArtParams, Ticks);
        return;
    }
    // The part of the tick still ahead of the mix position is left out: with 500 samples per tick,
    // MixPos 1000 and NextTickPos 1100, one tick moves the sample 400. The result never goes below
    // 0.
    const double Samples = std::max(Engine->Song.TicksToSamplesF(Ticks) + Engine->MixPos - Engine->NextTickPos, 0.0);
    ComputeStretch();
    Resampler.Advance(Samples);
    if (Declicker) {
        // A refresh carries the declicker along with the sample. Otherwise the voice begins inside
        // the sample, so an attack is started if none is running and the declicker has one.
        if (IsRefreshing)
            Declicker->Advance(DeclickerMem, int32_t(Samples));
        else if (DeclickerMem.AttPos == TDeclickerMem::NoAttack && Declicker->ADParams[TDeclicker::Attack].Mode != DM_None)
            DeclickerMem.AttPos = 0;
    }
    if (!Resampler.GetLooped() && Resampler.GetPosition() >= Resampler.ZoneX2)
        QuickKill();
}

bool TMixVoice::GetVoiceHandle()
{
    TBrivoPlug* Plug = ParentChannel->BrivoPlug;
    if (!Plug)
        return false;
    // The plugin is shown the pitch the note is heading for, slide included, in both level
    // formats. The real levels are put back after the call, so the slide still starts from its own
    // pitch.
    const TLevelParams Saved = Levels.InitLevels;
    const int32_t SavedOld = Levels_Old.InitLevels.Pitch;
    const float Best = GetBestPitch();
    Levels.InitLevels.Pitch = Best;
    Levels_Old.InitLevels.Pitch = int32_t(Round(Best));
    PVoiceParams Params = FillLevels_Old ? reinterpret_cast<PVoiceParams>(&Levels_Old) : &Levels;
    VoiceHandle = Plug->TriggerVoice(Params, reinterpret_cast<intptr_t>(this));
    Levels.InitLevels = Saved;
    Levels_Old.InitLevels.Pitch = SavedOld;
    return VoiceHandle != -1;
}

// SetLength must be 0 or more, as the step count SetLength + 1 is the divisor. From pitch 6000 to
// 6100 with SetLength 4, five steps of 20 are taken. GoalPitch replaces the pitch in Goal, and the
// goal also becomes the colour's last levels.
void TMixVoice::SlideTo(const TLevelParams& Goal, int32_t SetLength, float GoalPitch)
{
    if (ParentChannel->DelayFeed > 0)
        return;
    SlideStep = SetLength + 1;
    const TLevelParams& Cur = Levels.InitLevels;
    const auto Speed = [this](float To, float From) { return To != From ? (To - From) / float(SlideStep) : 0.0f; };
    SlideSpeed = {Speed(Goal.Pan, Cur.Pan), Speed(Goal.Vol, Cur.Vol), Speed(GoalPitch, Cur.Pitch),
                  Speed(Goal.FCut, Cur.FCut), Speed(Goal.FRes, Cur.FRes)};
    SlideToLevels = Goal;
    SlideToLevels.Pitch = GoalPitch;
    ColorGroup().LastLevels = SlideToLevels;
}

void TMixVoice::SlideLevels()
{
    TLevelParams& L = Levels.InitLevels;
    const auto Add = [](float& X, float Speed) {
        if (Speed != 0)
            X += Speed;
    };
    Add(L.Pan, SlideSpeed.Pan);
    Add(L.Vol, SlideSpeed.Vol);
    Add(L.Pitch, SlideSpeed.Pitch);
    Add(L.FCut, SlideSpeed.FCut);
    Add(L.FRes, SlideSpeed.FRes);
    if (FillLevels_Old)
        FillOldLevels();
}

// Adds the steps still to come to the present levels; with SlideStep 0 these are the present
// levels themselves.
TLevelParams TMixVoice::GetSlideGoalLevels() const
{
    const TLevelParams& L = Levels.InitLevels;
    const float N = float(SlideStep);
    return {L.Pan + SlideSpeed.Pan * N, L.Vol + SlideSpeed.Vol * N, L.Pitch + SlideSpeed.Pitch * N,
            L.FCut + SlideSpeed.FCut * N, L.FRes + SlideSpeed.FRes * N};
}

float TMixVoice::GetBestPitch() const
{
    // The final pitch already contains the arpeggio, so only the other branch adds it. This branch
    // relies on ComputeLevels having run.
    float P = ParentChannel->AddPitchToKey ? Levels.FinalLevels.Pitch + 6000
                                           : Levels.InitLevels.Pitch + ArpPitch - float(PitchOfs);
    if (SlideStep > 0)
        P += SlideSpeed.Pitch * float(SlideStep);
    return P;
}

void TMixVoice::ComputeLevels()
{
    const TChannel& C = *ParentChannel;
    const TLevelParams& I = Levels.InitLevels;
    TLevelParams& F = Levels.FinalLevels;
    F.Vol = LinkVelocity ? I.Vol * C.Levels.Vol : C.Levels.Vol;
    F.Pitch = I.Pitch + C.Levels.Pitch + ArpPitch;
    F.Pan = I.Pan + C.Levels.Pan;
    F.FCut = I.FCut + C.Levels.FCut;
    F.FRes = I.FRes + C.Levels.FRes;
    // Tracking reads volume and pitch before the layer is added, so layer settings don't alter the
    // tracked pan and filter values.
    if (C.TrackingEnabled) {
        const TTrackRow& Vel = C.TrackLevels[VelocityTrackRow];
        const TTrackRow& Key = C.TrackLevels[KeyTrackRow];
        const float V = F.Vol + Vel.MiddleOffset;
        const float K = F.Pitch + Key.MiddleOffset;
        F.Pan += V * Vel.Factors[0] + K * Key.Factors[0];
        F.FCut += V * Vel.Factors[1] + K * Key.Factors[1];
        F.FRes += V * Vel.Factors[2] + K * Key.Factors[2];
    }
    // Volumes multiply and the rest add up: note 0.5, channel 0.8 and layer 0.5 give 0.2. An index
    // outside LayerLevels leaves out the per-child factor.
    if (const TChannel* L = LayerChannel) {
        F.Vol *= L->Levels.Vol;
        F.Pitch += L->Levels.Pitch + 6000;
        F.Pan += L->Levels.Pan;
        F.FCut += L->Levels.FCut;
        F.FRes += L->Levels.FRes;
        if (LayerIndex >= 0 && size_t(LayerIndex) < L->LayerLevels.size())
            F.Vol *= float(L->LayerLevels[size_t(LayerIndex)]);
    }
    if (FillLevels_Old)
        FillOldLevels();
}

void TMixVoice::FillOldLevels()
{
    const auto Old = [](const TLevelParams& L) {
        // The old format holds pan and pitch as whole numbers: pan -0.5 becomes -32.
        return TLevelParams_Old{int32_t(Round(L.Pan * 64)), L.Vol, int32_t(Round(L.Pitch)), L.FCut, L.FRes};
    };
    Levels_Old.InitLevels = Old(Levels.InitLevels);
    Levels_Old.FinalLevels = Old(Levels.FinalLevels);
}

void TMixVoice::ComputeStretch()
{
    const TChannel& C = *ParentChannel;
    const TSongState& Song = Engine->Song;
    if (C.StretchTime > 0) {
        // The sample is fitted to a musical length and the note's pitch is ignored. StretchTime 96
        // at 24 ticks per step and factor 1 gives 48 ticks; at 200 samples per tick that is 9600
        // samples, so an OrigLength of 19200 is read at step 2.
        const double Ticks = double(C.StretchTime) * Song.TicksPerStep / 48 * C.StretchMulFactor;
        Resampler.SetStep(WAVSample->OrigLength / (Ticks * Song.SamplesPerTick));
        return;
    }
    double RateFactor = WAVSample->FSmpRate / Engine->Mix.MixSampleRate;
    if (C.StretchMode <= 0 && C.StretchMul != 0)
        RateFactor /= C.StretchMulFactor;
    if (Flags & TF_PLClip)
        RateFactor *= Song.TempoMul;
    Resampler.SetPitch(Levels.FinalLevels.Pitch + Mods.Pitch, RateFactor);
}

void TMixVoice::StepTick()
{
    // The levels come last because they take in both the arpeggio pitch and the slid note levels.
    ProcessArpStep();
    if (SlideStep > 0) {
        --SlideStep;
        SlideLevels();
    }
    ComputeLevels();
}

void TMixVoice::Visual_On()
{
    auto* C = dynamic_cast<TPublicChannel*>(ParentChannel);
    if (!C) {
        VisualKeyNum = NoVisualKey;
        return;
    }
    C->PulseActivity();
    C->RefActivity(1);
    Engine->Links.PostItemActivity(SourceID);
    Engine->Links.RefPatternActivity(SourceID, 1);
    if (C->HasVisualKb) {
        VisualKeyNum = int32_t(Round(GetBestPitch() * 0.01));
        // The key is in the low 16 bits and 100 in the high ones; Visual_Off sends the same key
        // with 0xFFFF there.
        Engine->Posts.PushMsg(1, C->ChanIndex, int32_t(uint32_t(VisualKeyNum) | 100u << 16));
    } else {
        VisualKeyNum = VisualWithoutKey;
    }
}

void TMixVoice::Visual_Off()
{
    // NoVisualKey means that nothing was counted, or that it was already taken back, so each
    // Visual_On is undone at most once. VisualWithoutKey is one less: it passes here but posts no
    // key message below.
    if (VisualKeyNum >= NoVisualKey)
        return;
    // Only window-side channels count their activity.
    auto* C = static_cast<TPublicChannel*>(ParentChannel);
    C->RefActivity(-1);
    Engine->Links.RefPatternActivity(SourceID, -1);
    if (VisualKeyNum < VisualWithoutKey)
        Engine->Posts.PushMsg(1, C->ChanIndex, int32_t(uint32_t(VisualKeyNum) | 0xFFFFu << 16));
    VisualKeyNum = NoVisualKey;
}
