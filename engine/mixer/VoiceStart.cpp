/*
 * Turns a note trigger into a playing voice. StartVoiceFromTrigger first settles key range, cut
 * groups, layers, gate and polyphony, then takes a voice from the pool, resets it, gives it a
 * monophonic or arpeggio role and sets it up for its channel kind. Layer children and echoes go
 * back through StartOrQueueTrigger, so starting one note can start others recursively. Notes of
 * one channel and colour share a TColorParams group with the held voices, the sounding voice and
 * the last levels for portamento. A set-up that fails hands the voice back to the pool.
 */
#include "engine/mixer/VoiceStart.h"

#include "Units/audio/VoiceFilter.h"
#include "Units/base/Rounding.h"
#include "engine/channels/Channel.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/MixVoice.h"
#include "engine/mixer/TriggerQueue.h"
#include "engine/mixer/VoiceEngine.h"
#include "engine/mixer/VoiceLinks.h"
#include "engine/mixer/VoiceTrigger.h"

#include <algorithm>

namespace {

constexpr int32_t KnobOff = 1447;  // a gate or arpeggio time knob at its end: off
constexpr uint32_t PlugFlag_NewVoiceParams = 0x200000;
// An echo carries TF_NoKeyRange so that it does not echo again when it starts.
constexpr uint32_t EchoFlags = TF_NoKeyRange | TF_Echo;

int32_t VoiceGroupID(const TChannel* Channel, int32_t Color)
{
    return int32_t(uint32_t(reinterpret_cast<uintptr_t>(Channel)) + uint32_t(Color));
}

// The removal of a voice that did not start: it leaves every list it joined.
TMixVoice* Refuse(TVoiceEngine& Engine, TMixVoice* V)
{
    V->Kill();
    Engine.Mix.Voices->Deactivate(Engine.Mix.Voices->IndexOf(V));
    return nullptr;
}

void StartLayer(TVoiceEngine& Engine, TVoiceTrigger& T)
{
    TChannel& Layer = *T.Channel;
    Layer.PulseActivity();
    Engine.Links.PostItemActivity(T.SourceID);
    if (Layer.LayerList.empty())
        return;
    // Children get the layer in their trigger, so their voices share one LayerColorID and a slide
    // reaches them together. A child that is itself a layer puts its own channel here instead.
    T.LayerChannel = &Layer;
    const auto StartChild = [&](TChannel* Child) {
        TVoiceTrigger ChildT = T;
        ChildT.Channel = Child;
        if (Child->ChanEnabled)
            StartOrQueueTrigger(Engine, ChildT);
    };
    const int32_t N = int32_t(Layer.LayerList.size());
    if (Layer.LayerFlags & 1)
        StartChild(Layer.LayerList[size_t(Engine.Random->Random(N))]);
    else
        for (int32_t I = 0; I < N; ++I)
            StartChild(Layer.LayerList[size_t(I)]);
}

void ReleaseCutVoices(TVoiceEngine& Engine, const TVoiceTrigger& T)
{
    for (int32_t I = Engine.ActiveVoiceCount() - 1; I >= 0; --I) {
        TMixVoice* V = Engine.Voice(I);
        // Voices that started on the same tick are spared, so notes of one chord with the same cut
        // group do not silence each other.
        if (V->CutByNum == T.CutNum && V->StartPos < T.Start)
            V->Release();
    }
}

// A new note over the limit quick-releases a released voice of the channel, else its oldest.
void LimitPolyphony(TVoiceEngine& Engine, const TChannel& C)
{
    // The new voice is not in the pool yet, so four counted voices at a MaxPoly of 4 already make
    // one go. Voices in quick release or with a negative ShortProcess are not counted.
    int32_t Count = 0;
    TMixVoice* First = nullptr;
    TMixVoice* Released = nullptr;
    for (int32_t I = 0; I < Engine.ActiveVoiceCount(); ++I) {
        TMixVoice* V = Engine.Voice(I);
        if (V->ParentChannel != &C || V->MixState >= MS_QuickRelease || V->ShortProcess < 0)
            continue;
        ++Count;
        if (!First)
            First = V;
        if (V->MixState == MS_Released)
            Released = V;
    }
    TMixVoice* Candidate = Released ? Released : First;
    if (Count >= C.MaxPoly && Candidate)
        Candidate->QuickRelease();
}

// Gives a reused voice its starting state; what the previous note left in a field survives unless
// it is set here or in the set-up that follows.
void InitVoice(TVoiceEngine& Engine, TMixVoice& V, const TVoiceTrigger& T, int32_t End, int32_t Role)
{
    TChannel& C = *T.Channel;
    V.Engine = &Engine;
    V.SourceID = T.SourceID;
    V.ParentChannel = &C;
    V.VoiceHandle = -1;
    V.StartPos = T.Start;
    V.EndPos = End;
    V.CutByNum = T.CutByNum;
    V.WAVSample = C.WAVSample.get();
    V.MixState = MS_Playing;
    V.TargetFXTrack = C.TargetFXTrack();
    V.Color = int32_t(T.Flags & TF_ColorMask);
    V.ChanColorID = VoiceGroupID(&C, V.Color);
    V.LayerColorID = T.LayerChannel ? VoiceGroupID(T.LayerChannel, V.Color) : V.ChanColorID;
    V.Flags = T.Flags;
    V.ChildVoice = nullptr;
    V.IsOff = false;
    V.LinkVelocity = true;
    V.Declicker = nullptr;
    V.DeclickerMem = {};
    C.NumVoices.fetch_add(1, std::memory_order_relaxed);
    C.AbortSD();
    V.LayerChannel = T.LayerChannel;
    V.LayerIndex = -1;
    if (const TChannel* L = T.LayerChannel) {
        const auto It = std::find(L->LayerList.begin(), L->LayerList.end(), &C);
        if (It != L->LayerList.end())
            V.LayerIndex = int32_t(It - L->LayerList.begin());
    }
    V.SlideStep = 0;
    V.SlideSpeed = {};
    V.PitchOfs = T.FinePitch;
    V.RelVelocity = T.ReleaseVelocity;
    V.ShortProcess = SP_Render;
    V.ArpMode = ArpMode_None;
    V.IsArp = Role;
    V.IsMono = 0;
    V.VisualKeyNum = NoVisualKey;
    V.Mods = {};
    V.State = 0;
    V.LoopState = 0;
    V.FirstTime = 0;
    V.Filtered = V.RFDouble = V.FillLevels_Old = V.VolumeEnvelopeOn = false;
    V.LastLVol = V.LastRVol = 0;
    V.Levels.InitLevels = V.SlideToLevels = V.OrigLevels = T.Levels;
    // Arpeggio state.
    V.ArpStep = T.ArpStep;
    V.ArpEndPos = 0x7FFFFFFF;
    V.ArpPitch = V.ArpPitch_S = float(T.FinePitch);
    V.ArpPitchSpeed = 0;
    V.NewArpPitch = V.NextArpPitch = NoArpPitch;
    V.InvalidArpStep = false;
}

// The first held voice of the group sounds; a later one joins as a silent member and DoMonoSlide
// is called for its colour. Release may shorten HeldVoices, which is why the loop goes down and
// checks the size at every step.
void JoinMonoGroup(TMixVoice& V, TColorParams& Group)
{
    TChannel& C = *V.ParentChannel;
    V.IsMono = 1;
    // A live-held note: the notes held before it, but the sounding first one, let go.
    if (V.EndPos == HeldNoteEnd)
        for (size_t I = Group.HeldVoices.size(); I-- > 1;)
            if (I < Group.HeldVoices.size())
                static_cast<TMixVoice*>(Group.HeldVoices[I])->Release();
    // Pushing only into spare capacity keeps the audio thread from allocating; a voice beyond it
    // is not listed.
    if (Group.HeldVoices.size() < Group.HeldVoices.capacity())
        Group.HeldVoices.push_back(&V);
    if (Group.HeldVoices.size() == 1) {
        Group.MonoVoice = &V;
        return;
    }
    V.ShortProcess = SP_MonoMember;
    C.DoMonoSlide(V.Color);
    V.IsArp = Arp_None;
}

// Returns false when no portamento may follow (a joining member).
bool TakeArpRole(TVoiceEngine& Engine, TMixVoice& V, TColorParams& Group)
{
    const TChannel& C = *V.ParentChannel;
    if (V.IsArp > 0) {
        auto& Held = Group.HeldVoices;
        const float Pitch = V.Levels.InitLevels.Pitch;
        // Held voices stay sorted by rising pitch: 6400 goes between 6000 and 6700, and an equal
        // pitch goes before the one already there.
        const auto At = std::find_if(Held.begin(), Held.end(), [Pitch](const TArpVoice* H) { return H->InitLevels().Pitch >= Pitch; });
        if (Held.size() < Held.capacity())
            Held.insert(At, &V);
        Group.Stale = 1;
    }
    if (V.IsArp == Arp_Member) {
        V.ShortProcess = SP_ArpMember;
        return false;
    }
    if (V.IsArp == Arp_Master)
        Group.MonoVoice = &V;
    V.ArpNextPos = V.ArpEndPos = Engine.MixTick;
    if (C.ArpTime >= KnobOff) {
        V.ArpMode = ArpMode_Hold;
    } else if (!C.ArpSlide) {
        V.ShortProcess = SP_ArpMaster;
        V.ArpMode = ArpMode_Spawn;
    } else {
        V.ArpMode = ArpMode_Slide;
        V.ArpSlidePos = Engine.MixTick;
    }
    return true;
}

void SetUpFilter(TMixVoice& V, int32_t FType)
{
    // Types outside 0..7 take the nearest entry. A kind of type 0 starts unfiltered, though
    // Process can switch the fast low-pass on later.
    const TVoiceFilterKind Kind = VoiceFilterKinds[std::clamp(FType, 0, 7)];
    V.RFParams = {};
    V.RFParams.FType = Kind.FType;
    V.RFDouble = Kind.Doubled;
    ResetFilterState(V.RFParams);
    V.Filtered = Kind.FType > 0;
}

// A sampler or host-sampler plugin voice; false when it cannot sound.
bool SetUpSampleVoice(TVoiceEngine& Engine, TMixVoice& V)
{
    TChannel& C = *V.ParentChannel;
    V.Declicker = Engine.Mix.Declickers[std::clamp<int32_t>(C.DeclickMode, 0, DeclickerPresetCount - 1)].get();
    V.Declicker->Reset(V.DeclickerMem, false);
    V.LastOut[0] = V.LastOut[1] = 0;
    TResampler& R = V.Resampler;
    R.FAudioRenderer = &Engine.Mix.MainRenderer;
    R.FMode = C.StretchMode < 0 ? 1 : 0;
    TChanWAVSample* S = V.WAVSample;
    if (C.GenType == GenType_None) {
        if (!S || S->Length < 1 || S->SolidLength < 1)
            return false;
        // The binding keeps the points set here: a pooled voice's first binding sets up no
        // sinc kernel that the quality would replace at once.
        R.SetIPNumPoints(Engine.InterpolationPoints());
        const TSongState& Song = Engine.Song;
        if ((V.Flags & TF_SyncedPreview) && C.StretchTime >= 1 && Song.PlayState == 1) {
            R.SetWAVSample(S, true, -1, -1, 0, S->Length - 1);
            // A synced preview starts inside its loop as if it had run since song position 0.
            // StretchTime 768 at 24 ticks per step and a factor of 1 gives L = 384, so at position
            // 1000 Advance gets 232.
            const int64_t L = Round(double(C.StretchTime) * Song.TicksPerStep / 48 * C.StretchMulFactor);
            if (L > 0)
                V.Advance(int32_t(Song.SongPos % L), false);
        } else {
            R.SetWAVSample(S, S->Looped && S->LoopRegion.SampleStart >= 0);
        }
        V.State = 0;
        V.LoopState = R.GetLooped() ? 1 : 0;
    } else {
        if (!V.GetVoiceHandle())
            return false;
        V.State = -1;
        V.LoopState = 1;
    }
    V.LastLVol = V.LastRVol = 0;
    if (S) {
        for (int32_t I = 0; I < etTargetCount; ++I)
            StartEnvelope(V.EnvParams[I], S->Envelopes.Env[I]);
        V.VolumeEnvelopeOn = S->Envelopes.VolEnv().Enabled;
    }
    // A sample without a loop plays to its own end, so the gate, the volume envelope and the
    // arpeggio lose their hold on it.
    if (V.LoopState == 0) {
        V.VolumeEnvelopeOn = false;
        V.ArpMode = ArpMode_None;
        V.EndPos = SampleEnd;
    }
    // This must follow the block above, which can switch the volume envelope off. Only a volume
    // envelope still at or before its attack fades in from silence; otherwise the first slice
    // starts at full gain.
    V.FirstTime = !V.VolumeEnvelopeOn || V.EnvParams[etVolume].Mode > emAttack ? 2 : 1;
    SetUpFilter(V, C.FType);
    return true;
}

// Returns false when the voice cannot sound.
bool SetUpKind(TVoiceEngine& Engine, TMixVoice& V)
{
    TChannel& C = *V.ParentChannel;
    if (C.GenType == GenType_OwnVoices) {
        V.ShortProcess = SP_NotRendered;
        return V.GetVoiceHandle();
    }
    if (C.GenType == GenType_AutoClip) {
        TQuickList& List = *Engine.Mix.AutomationClipVoices;
        if (!C.ACArticulator || List.Count() >= List.Capacity())
            return false;
        V.ShortProcess = SP_AutomationClip;
        C.ACArticulator->Params_Init(V.ACArtParams);
        V.ACPos = 0;
        V.ACMaxPos = C.ACArticulator->GetLength();
        V.ACLastOutLevel = 0x7FFFFFFF;
        List.Add(&V);
        return true;
    }
    if (C.ChanType == ChanType_KV720) {
        V.ShortProcess = SP_NotRendered;
        if (C.KV720)
            C.KV720->StartEnvelope();
        return true;
    }
    return SetUpSampleVoice(Engine, V);
}

// Bends a level X in -1..1 towards -1 below knob 128 and towards 1 above it: for X = 0, knob 64
// gives -0.5 and knob 192 gives 0.5. Each echo feeds on the last result, so with knob 64 the
// second lands at -0.75.
float EchoFilterLevel(float X, int32_t Knob)
{
    if (Knob < 128)
        return (X + 1) * float(Knob) / 128 - 1;
    if (Knob > 128)
        return 1 - (1 - X) * float(256 - Knob) / 128;
    return X;
}

// Makes DelayNum echoes, or twice as many in fat mode, where the second pass mirrors the pan and
// pitch steps. In fat mode the echoes are equally loud; otherwise each is Feedback times the one
// before, as 0.5, 0.25, 0.125.
void StartEchoes(TVoiceEngine& Engine, const TVoiceTrigger& T, const TVoiceTrigger& Echo, int32_t End, float Feedback,
                 bool Fat)
{
    const TChannel& C = *T.Channel;
    float PanStep = float(C.DelayPan - 12800) / 6400;
    float PitchStep = float(C.DelayPitch);
    const int32_t Passes = Fat ? 2 : 1;
    for (int32_t Pass = 0; Pass < Passes; ++Pass) {
        TVoiceTrigger X = Echo;
        X.Flags |= EchoFlags;
        if (Pass == 1) {
            X.Levels = T.Levels;
            // The passes interleave their steps: from -1 the first pass uses 1, 3, 5 and the
            // second 0, 2, 4.
            X.ArpStep = T.ArpStep - 1;
            PanStep = -PanStep;
            PitchStep = -PitchStep;
        }
        if (Fat)
            X.Levels.Vol *= Feedback;
        for (int32_t I = 1; I <= C.DelayNum; ++I) {
            // Each start is counted from the note, so rounding does not add up, and the product is
            // taken in 64 bits. A DelayTime of 96 at 24 ticks per step puts echoes 48 ticks apart.
            X.Start = T.Start + int32_t(int64_t(I) * C.DelayTime * Engine.Song.TicksPerStep / 48);
            if (End < OpenNoteEnd)
                X.End = X.Start + (End - T.Start);
            // Each echo moves to the next cut group, 5 becoming 6 and then 7, so it cuts the same
            // echo of an earlier note and not the note itself.
            if (X.CutNum != 0)
                ++X.CutNum;
            if (X.CutByNum != 0)
                ++X.CutByNum;
            // The limit applies to the pan with the channel's own included, whose share is then
            // taken off again. With flag 2, a step of 0.5 from the centre goes 0.5, 1, 0.5.
            const float Pan = std::clamp(X.Levels.Pan + PanStep + C.Levels.Pan, -1.0f, 1.0f);
            if ((C.DelayFlags & 2) && (Pan == 1.0f || Pan == -1.0f))
                PanStep = -PanStep;
            X.Levels.Pan = Pan - C.Levels.Pan;
            if (Fat)
                X.ArpStep += 2;
            else
                X.Levels.Vol *= Feedback;
            if (C.StretchTime == 0)
                X.Levels.Pitch += PitchStep;
            X.Levels.FCut = EchoFilterLevel(X.Levels.FCut, C.DelayFCut);
            X.Levels.FRes = EchoFilterLevel(X.Levels.FRes, C.DelayFRes);
            StartOrQueueTrigger(Engine, X);
        }
    }
}

} // namespace

void StartOrQueueTrigger(TVoiceEngine& Engine, const TVoiceTrigger& T)
{
    // A slide is queued even when it falls on the current tick.
    if (T.Start == Engine.MixTick && !T.IsSlide())
        StartVoiceFromTrigger(Engine, T);
    else
        QueueVoiceTrigger(Engine, T);
}

void SlideGroupVoices(TVoiceEngine& Engine, const TLevelParams& Goal, int32_t LayerColorID, int32_t Length)
{
    for (int32_t I = 0; I < Engine.ActiveVoiceCount(); ++I) {
        TMixVoice* V = Engine.Voice(I);
        if (V->LayerColorID == LayerColorID && V->MixState <= MS_Released)
            V->SlideTo(Goal, Length, Goal.Pitch);
    }
}

void KillAndRemove(TVoiceEngine& Engine, int32_t Index)
{
    TMixVoice* V = Engine.Voice(Index);
    V->Kill();
    // The last playing voice moves into Index, so a caller walking the list should go from the end
    // down. V itself stays valid, as the pool owns it.
    Engine.Mix.Voices->Deactivate(Index);
    V->Resampler.SetWAVSample(nullptr, false);
    V->Resampler.LockData.DeInit();
}

TMixVoice* StartVoiceFromTrigger(TVoiceEngine& Engine, TVoiceTrigger T)
{
    TChannel& C = *T.Channel;
    const int32_t Color = int32_t(T.Flags & TF_ColorMask);
    TColorParams& Group = C.ColorParams[Color];

    if (!(T.Flags & TF_NoKeyRange)) {
        const int64_t Key = Round(T.Levels.Pitch * 0.01);
        if (Key < C.LayerMinKey || Key > C.LayerMaxKey)
            return nullptr;
    }
    if (T.CutNum > 0) {
        if (T.IsSlide()) {
            C.PulseActivity();
            const int32_t GroupID = VoiceGroupID(T.LayerChannel ? T.LayerChannel : &C, Color);
            SlideGroupVoices(Engine, T.Levels, GroupID, T.End);
            Engine.Links.PostItemActivity(T.SourceID);
            return nullptr;
        }
        ReleaseCutVoices(Engine, T);
    }
    if (C.ChanType == ChanType_Layer) {
        StartLayer(Engine, T);
        return nullptr;
    }

    int32_t End = T.End;
    // The sum is taken in 64 bits, as a late start plus the gate could pass the 32-bit range.
    // Start 1000, end 5000 and a gate of 240 end at 1240.
    if (C.GateTime < KnobOff && !(C.PortaNoGate && (T.Flags & TF_PortaToggle)))
        End = int32_t(std::min<int64_t>(T.End, int64_t(T.Start) + C.FinalGateTime));

    int32_t Role = Arp_None;
    if (C.ArpDir != 0 && !(T.Flags & TF_NoArpMono)) {
        if (C.ArpChord >= 0) {
            Role = Arp_Chord;
        } else {
            // The flag set here also keeps these arpeggio notes from echoing, from joining the
            // monophonic group and from making note markers.
            T.Flags |= TF_NoKeyRange;
            Role = Group.HeldVoices.empty() ? Arp_Master : Arp_Member;
        }
    }
    if (!(C.Monophonic & 1) && C.MaxPoly != 0 && C.GenType != GenType_OwnVoices)
        LimitPolyphony(Engine, C);

    bool Echo = C.DelayFeed >= 1 && !(T.Flags & TF_NoKeyRange);
    TVoiceTrigger EchoT = T;
    float Feedback = 0;
    const bool Fat = (C.DelayFlags & 4) != 0;
    const float NoteVolume = T.Levels.Vol;
    if (Echo) {
        EchoT.End = End;
        Feedback = float(C.DelayFeed) / 12800;
        if (Fat) {
            // The note and its 2 * DelayNum echoes sum to 1.5 times the note's volume. Full feed
            // with DelayNum 2 gives 1 / ((3 + 1) * 2) = 0.125 per echo, four making 0.5, and
            // leaves the note at 1.5 - 0.5 = 1.
            Feedback /= (float(C.DelayNum) * 1.5f + 1) * 2;
            T.Levels.Vol *= 1.5f - Feedback * float(C.DelayNum) * 2;
        }
    }

    TMixVoice* V = Engine.Mix.Voices->Activate();
    if (!V)
        return nullptr;
    InitVoice(Engine, *V, T, End, Role);

    const bool PortaOn = (C.Monophonic & 2) != 0;
    bool Porta = PortaOn != ((T.Flags & TF_PortaToggle) != 0) && Group.HasLastNote() && C.FinalPortaTime >= 1 &&
                 Role == Arp_None && C.DelayFeed == 0;
    if ((C.Monophonic & 1) && !(T.Flags & (TF_NoKeyRange | TF_NoArpMono)) && Role < Arp_Master) {
        JoinMonoGroup(*V, Group);
        Echo = false;
    }
    if (V->IsArp != Arp_None && !TakeArpRole(Engine, *V, Group))
        Porta = false;
    if (C.BrivoPlug)
        V->FillLevels_Old = !(C.PluginInfoFlags() & PlugFlag_NewVoiceParams);
    V->ComputeLevels();
    if (V->ShortProcess >= 0 && !SetUpKind(Engine, *V))
        return Refuse(Engine, V);

    if (Porta) {
        V->Levels.InitLevels = Group.LastLevels;
        V->SlideTo(T.Levels, C.FinalPortaTime, T.Levels.Pitch);
    } else {
        Group.LastLevels = T.Levels;
    }
    if (V->StartPos < V->EndPos)
        V->Visual_On();
    if (Engine.Rendering && Engine.RenderNoteMarkers && V->ShortProcess >= 0 && !(T.Flags & TF_NoKeyRange))
        Engine.Links.AddNoteMarker(C);
    if (Echo) {
        // The second fat pass copies T.Levels, so the note's volume must be back in place.
        T.Levels.Vol = NoteVolume;
        StartEchoes(Engine, T, EchoT, End, Feedback, Fat);
    }
    return V;
}
