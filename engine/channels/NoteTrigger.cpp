/*
 * Turns notes into voice triggers, and releases or slides the voices they started. A live note
 * takes a negative cut number computed from channel, input channel and note; its release computes
 * the same number again, so the two need no shared record of sounding notes. Song notes instead
 * carry their own end and the channel's cut group. Channels that pass the one-shot test use their
 * cut groups on both paths.
 */
#include "engine/channels/NoteTrigger.h"

#include "engine/channels/Channel.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/RecEvents.h"
#include "engine/mixer/MixVoice.h"
#include "engine/mixer/TriggerQueue.h"
#include "engine/mixer/VoiceBulkOps.h"
#include "engine/mixer/VoiceEngine.h"
#include "engine/mixer/VoiceStart.h"
#include "engine/mixer/VoiceTrigger.h"

namespace {

constexpr int32_t SlideNoteKind = 8;
constexpr int32_t NoteKindMask = 0xF;
constexpr int32_t CutGroupShift = 5;
constexpr uint32_t EchoVoiceFlag = TF_Echo;
constexpr float NoteRefPitch = 6000;  // note 60

float CentredLevel(uint8_t Byte, int32_t Centre) { return float(int32_t(Byte) - Centre) / float(Centre); }

} // namespace

int32_t ComputeNoteCutBy(const TChannel& Channel, int32_t SetNote, int32_t SetChan)
{
    // One input channel spans 4096 numbers (128 notes of 32) and one public channel 0x11000, which
    // is 17 such spans. Channels of other kinds share the numbers from -0x22000 down: note 60 on
    // input channel 0 gives -141184.
    if (const auto* Public = dynamic_cast<const TPublicChannel*>(&Channel))
        return -(SetNote * LiveNoteCutBlock) - Public->ChanIndex * 0x11000 - SetChan * 4096 - 0x33000;
    return -(SetNote * LiveNoteCutBlock) - SetChan * 4096 - 0x22000;
}

bool OneShotCut(const TChannel& Channel, TVoiceTrigger& Params)
{
    if (Channel.ChanType != ChanType_Sampler && Channel.ChanType != ChanType_AudioClip)
        return false;
    if (Channel.CutNum <= 0 && Channel.CutByNum <= 0)
        return false;
    const TChanWAVSample* S = Channel.WAVSample.get();
    if (!S || (S->Looped && S->LoopRegion.SampleStart >= 0))
        return false;
    if (S->Envelopes.Env[etVolume].Enabled)
        return false;
    // Params is written only after every test has passed, so on false the caller sets both cut
    // numbers itself.
    Params.CutNum = Channel.CutNum << CutGroupShift;
    Params.CutByNum = Channel.CutByNum << CutGroupShift;
    return true;
}

TLevelParams LevelsFromWord(int32_t SetNote, uint32_t SetLevels)
{
    TNoteEventLevels L;
    L.SetWord(SetLevels);
    // Pan bytes 0, 64 and 128 become -1, 0 and 1. The last two centre on 128, so 255 ends just
    // below 1. Note 60 gives pitch 6000.
    return {CentredLevel(L.Pan, 64), VelocityToVolume(L.Velocity), float(SetNote * 100), CentredLevel(L.FCut, 128),
            CentredLevel(L.FRes, 128)};
}

void NoteOn(TVoiceEngine& Engine, TChannel& Channel, int32_t SetNote, uint32_t SetLevels, int32_t SetChan,
            int32_t SetColor)
{
    TVoiceTrigger T;
    InitVoiceTrigger(T, &Channel);
    if (!OneShotCut(Channel, T))
        T.CutNum = T.CutByNum = ComputeNoteCutBy(Channel, SetNote, SetChan);
    T.End = OpenNoteEnd;
    T.Levels = LevelsFromWord(SetNote, SetLevels);
    T.FinePitch = 0;
    T.Flags = uint32_t(SetColor) | (Channel.IsSyncedPreview ? uint32_t(TF_SyncedPreview) : 0u);
    TPICriticalSectionLock Lock(Engine.Mix.MixLock);
    // Read under the lock, so the mixer can't move on between taking the tick and queueing the
    // trigger.
    T.Start = Engine.MixTick;
    QueueVoiceTrigger(Engine, T);
}

void NoteOff_String(TVoiceEngine& Engine, TChannel& Channel, int32_t SetNote, int32_t SetRelVelocity,
                    int32_t SetChan)
{
    const int32_t N = ComputeNoteCutBy(Channel, SetNote, SetChan);
    const float Velocity = SetRelVelocity >= 0 ? float(SetRelVelocity) / 128 : -1.0f;
    // N is the lowest number of the note's block. One-shot voices carry group numbers instead, so
    // this range misses them.
    ReleaseVoicesInCutRange(Engine, N, N + LiveNoteCutBlock - 1, Velocity);
}

void TriggerVoice(TVoiceEngine& Engine, TChannel& Channel, int32_t SetPos, const TNoteEvent& NoteEvent,
                  int32_t SetSourceID)
{
    TVoiceTrigger T;
    InitVoiceTrigger(T, &Channel);
    SetTriggerFromNote(T, NoteEvent);
    T.Start = SetPos + Channel.FinalShiftTime;
    T.Flags |= TF_Song;
    T.SourceID = SetSourceID;
    if ((NoteEvent.ID & NoteKindMask) == SlideNoteKind) {
        // For a slide, End holds the length itself, not an end tick.
        T.End = NoteEvent.Length;
        T.CutNum = SlideCutNum;
        T.CutByNum = 0;
    } else {
        // End must be set before the self-cut test below reads it. In group 2 cut by group 2, a
        // note of length 96 gets CutNum 64 and CutByNum 0; one of length 0 stays open and gets 64
        // for both.
        T.End = NoteEvent.Length == 0 ? OpenNoteEnd : WrapAddTime(T.Start, NoteEvent.Length);
        if (!OneShotCut(Channel, T)) {
            T.CutNum = Channel.CutNum << CutGroupShift;
            // A channel that cuts itself leaves its own notes of fixed length alone.
            const bool SelfCutFixed = Channel.CutByNum == Channel.CutNum && T.End != OpenNoteEnd;
            T.CutByNum = SelfCutFixed ? 0 : Channel.CutByNum << CutGroupShift;
        }
    }
    StartOrQueueTrigger(Engine, T);
}

void SlideTo(TVoiceEngine& Engine, TChannel&, TLevelParams& GoalLevels, int32_t SetColor, int32_t Length,
             int32_t Offset)
{
    if (Offset == 0) {
        SlideGroupVoices(Engine, GoalLevels, SetColor, Length);
        return;
    }
    bool Found = false;
    float Reference = NoteRefPitch;
    for (int32_t I = 0; I < Engine.ActiveVoiceCount(); ++I) {
        const TMixVoice& V = *Engine.Voice(I);
        if (V.LayerColorID != SetColor || V.MixState > MS_Playing || (V.Flags & EchoVoiceFlag))
            continue;
        const float Pitch = V.Levels.InitLevels.Pitch;
        // The first voice found replaces the default even when it is lower than note 60.
        if (!Found || Pitch > Reference)
            Reference = Pitch;
        Found = true;
    }
    // With a goal of 6700 and a highest voice at 6400 the difference is 300, so voices started at
    // 6000 and 6400 slide to 6300 and 6700 and the chord keeps its intervals.
    GoalLevels.Pitch -= Reference;
    // The second pass doesn't skip echoes. When no reference was found, they are the only voices
    // of the group it can still move.
    const int32_t LastMovingState = Found ? MS_Released : MS_Playing;
    for (int32_t I = 0; I < Engine.ActiveVoiceCount(); ++I) {
        TMixVoice& V = *Engine.Voice(I);
        if (V.LayerColorID == SetColor && V.MixState <= LastMovingState)
            V.SlideTo(GoalLevels, Length, V.Levels.InitLevels.Pitch + GoalLevels.Pitch);
    }
}
