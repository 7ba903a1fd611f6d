/*
 * Ends the voices that match a condition, either killing them out of the pool or releasing them.
 * The public functions hold the mixer lock across the voices and the queue, so no trigger can
 * start in between. Depending on the function, queued triggers are emptied, deleted or shortened;
 * the functions for samples and playlist clips leave the queue as it is.
 */
#include "engine/mixer/VoiceBulkOps.h"

#include "engine/channels/Channel.h"
#include "engine/mixer/MixVoice.h"
#include "engine/mixer/VoiceEngine.h"
#include "engine/mixer/VoiceStart.h"
#include "engine/mixer/VoiceTrigger.h"

namespace {

TVoiceTrigger& Queued(TVoiceEngine& Engine, int32_t Index)
{
    return *static_cast<TVoiceTrigger*>(Engine.Mix.TriggerQueue->Get(Index));
}

template <class TPred>
void KillAndRemoveWhere(TVoiceEngine& Engine, TPred Pred)
{
    // Goes backwards and checks the index again, so it stays valid even if one removal shrinks the
    // pool by more than one voice.
    for (int32_t I = Engine.ActiveVoiceCount() - 1; I >= 0; --I)
        if (I < Engine.ActiveVoiceCount() && Pred(*Engine.Voice(I)))
            KillAndRemove(Engine, I);
}

template <class TPred>
void ReleaseWhere(TVoiceEngine& Engine, TPred Pred)
{
    for (int32_t I = Engine.ActiveVoiceCount() - 1; I >= 0; --I) {
        TMixVoice& V = *Engine.Voice(I);
        if (Pred(V))
            V.Release();
    }
}

template <class TPred>
void ShortenQueuedWhere(TVoiceEngine& Engine, TPred Pred)
{
    // Only the end changes, so the queue keeps its order by start tick and its indices stay valid.
    for (int32_t I = 0; I < Engine.Mix.TriggerQueue->Count(); ++I) {
        TVoiceTrigger& T = Queued(Engine, I);
        if (Pred(T))
            T.End = T.Start;
    }
}

void EmptyQueue(TVoiceEngine& Engine) { Engine.Mix.TriggerQueue->SetCount(0); }

// The comparison is strict: a voice whose end is SampleEnd itself plays its sample out and does
// not count as open.
bool IsOpenEnded(const TMixVoice& V) { return V.EndPos < SampleEnd; }

} // namespace

void KillAllVoices(TVoiceEngine& Engine)
{
    TPICriticalSectionLock Lock(Engine.Mix.MixLock);
    KillAndRemoveWhere(Engine, [](const TMixVoice&) { return true; });
    EmptyQueue(Engine);
}

void KillSampleVoices(TVoiceEngine& Engine, const TChanWAVSample* Sample)
{
    TPICriticalSectionLock Lock(Engine.Mix.MixLock);
    KillAndRemoveWhere(Engine, [Sample](const TMixVoice& V) { return V.WAVSample == Sample; });
}

void KillPluginVoices(TVoiceEngine& Engine, const TChanPlugin* Plugin)
{
    TPICriticalSectionLock Lock(Engine.Mix.MixLock);
    // A plugin can be the voice's own channel or the layer channel it was started through; either
    // one is a match.
    const auto Plays = [Plugin](const TChannel* Channel, const TChannel* Layer) {
        return static_cast<const TChanPlugin*>(Channel) == Plugin ||
               (Layer && static_cast<const TChanPlugin*>(Layer) == Plugin);
    };
    KillAndRemoveWhere(Engine, [&](const TMixVoice& V) { return Plays(V.ParentChannel, V.LayerChannel); });
    TBufList& Queue = *Engine.Mix.TriggerQueue;
    // Deleted rather than shortened, since a shortened trigger would stay queued and still point
    // at the plugin. Going backwards keeps the indices yet to be visited unchanged.
    for (int32_t I = Queue.Count() - 1; I >= 0; --I) {
        const TVoiceTrigger& T = Queued(Engine, I);
        if (Plays(T.Channel, T.LayerChannel))
            Queue.Delete(I);
    }
}

void KillPLClipVoicesNotFading(TVoiceEngine& Engine)
{
    TPICriticalSectionLock Lock(Engine.Mix.MixLock);
    KillAndRemoveWhere(Engine, [](const TMixVoice& V) {
        // Spares a clip voice whose declicker has a position of 0 or more, so a fade under way can
        // finish.
        return (V.Flags & TF_PLClip) && (!V.Declicker || V.DeclickerMem.DecPos < 0);
    });
}

void ReleaseAllVoices(TVoiceEngine& Engine)
{
    TPICriticalSectionLock Lock(Engine.Mix.MixLock);
    EmptyQueue(Engine);
    ReleaseWhere(Engine, [](const TMixVoice&) { return true; });
}

void ReleaseAllOpenVoices(TVoiceEngine& Engine)
{
    TPICriticalSectionLock Lock(Engine.Mix.MixLock);
    // The whole queue goes, including triggers with a fixed end, though only open-ended voices are
    // released.
    EmptyQueue(Engine);
    ReleaseWhere(Engine, IsOpenEnded);
}

void ReleaseSourceVoices(TVoiceEngine& Engine, int32_t SourceID)
{
    TPICriticalSectionLock Lock(Engine.Mix.MixLock);
    // Voices are released whatever their end; triggers of the same source are shortened so that
    // they do not sound for their full length later.
    ReleaseWhere(Engine, [SourceID](const TMixVoice& V) { return V.SourceID == SourceID; });
    ShortenQueuedWhere(Engine, [SourceID](const TVoiceTrigger& T) { return T.SourceID == SourceID; });
}

void ReleaseVoicesInCutRange(TVoiceEngine& Engine, int32_t Low, int32_t High, float Velocity)
{
    TPICriticalSectionLock Lock(Engine.Mix.MixLock);
    // Has its own loop because voices that end with their sample are treated differently. Both
    // ends of the cut range are included.
    for (int32_t I = Engine.ActiveVoiceCount() - 1; I >= 0; --I) {
        TMixVoice& V = *Engine.Voice(I);
        if (V.CutByNum < Low || V.CutByNum > High)
            continue;
        // Set before the release so that the release can use it; a negative velocity keeps the
        // voice's own.
        if (Velocity >= 0)
            V.RelVelocity = Velocity;
        // A voice that ends with its sample plays on; only its activity display goes off.
        if (V.EndPos == SampleEnd)
            V.Visual_Off();
        else
            V.Release();
    }
    ShortenQueuedWhere(Engine, [=](const TVoiceTrigger& T) { return T.CutByNum >= Low && T.CutByNum <= High; });
}

void ReleaseCutRange(TVoiceEngine& Engine, int32_t Low, int32_t High)
{
    TPICriticalSectionLock Lock(Engine.Mix.MixLock);
    // Unlike ReleaseVoicesInCutRange, this also releases voices that end with their sample, and it
    // leaves the release velocities alone.
    ReleaseWhere(Engine, [=](const TMixVoice& V) { return V.CutByNum >= Low && V.CutByNum <= High; });
    ShortenQueuedWhere(Engine, [=](const TVoiceTrigger& T) { return T.CutByNum >= Low && T.CutByNum <= High; });
}

void ReleaseChannelVoices(TVoiceEngine& Engine, const TChannel* Channel)
{
    TPICriticalSectionLock Lock(Engine.Mix.MixLock);
    // Voices with a fixed end or a sample end play on, while the channel's queued triggers are
    // shortened whatever their end.
    ReleaseWhere(Engine, [Channel](const TMixVoice& V) { return V.ParentChannel == Channel && IsOpenEnded(V); });
    ShortenQueuedWhere(Engine, [Channel](const TVoiceTrigger& T) { return T.Channel == Channel; });
}

void ReleasePLClipVoices(TVoiceEngine& Engine)
{
    TPICriticalSectionLock Lock(Engine.Mix.MixLock);
    ReleaseWhere(Engine, [](const TMixVoice& V) { return (V.Flags & TF_PLClip) != 0; });
}
