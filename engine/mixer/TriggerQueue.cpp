/*
 * Keeps note triggers sorted by start tick and starts the due ones from the back of the list. The
 * functions that take a channel build a trigger at the current mix tick and hand it to
 * QueueVoiceTrigger, all under one hold of the mixer lock. Inserting and draining share
 * Engine.TriggerQueueIndex, so the entry being started is still found if the queue grows
 * meanwhile.
 */
#include "engine/mixer/TriggerQueue.h"

#include "engine/channels/Channel.h"
#include "engine/channels/RecEvents.h"
#include "engine/mixer/VoiceEngine.h"
#include "engine/mixer/VoiceStart.h"
#include "engine/mixer/VoiceTrigger.h"

namespace {

TVoiceTrigger& QueuedTrigger(TBufList& Queue, int32_t Index) { return *static_cast<TVoiceTrigger*>(Queue.Get(Index)); }

constexpr int32_t MetronomeCutNum = 0x20040;

} // namespace

void QueueVoiceTrigger(TVoiceEngine& Engine, const TVoiceTrigger& Trigger)
{
    TBufList& Queue = *Engine.Mix.TriggerQueue;
    if (!Engine.Mix.OutputOpen || Queue.Count() >= Queue.Capacity())
        return;
    // Equal starts go behind the ones already queued: adding 20 to 30, 20, 10 puts it just before
    // the 10, so it starts before the older 20.
    int32_t I = Queue.Count();
    while (I > 0 && QueuedTrigger(Queue, I - 1).Start < Trigger.Start)
        --I;
    *static_cast<TVoiceTrigger*>(Queue.InsertOne(I)) = Trigger;
    // An insertion at or before the entry being started moves that entry up by one. Outside a
    // drain the index is -1 and stays so.
    if (Engine.TriggerQueueIndex >= I)
        ++Engine.TriggerQueueIndex;
}

void DrainTriggerQueue(TVoiceEngine& Engine)
{
    TBufList& Queue = *Engine.Mix.TriggerQueue;
    while (Queue.Count() > 0) {
        Engine.TriggerQueueIndex = Queue.Count() - 1;
        // Copied, because an insertion during the start could move the entry.
        const TVoiceTrigger T = QueuedTrigger(Queue, Engine.TriggerQueueIndex);
        if (T.Start > Engine.MixTick)
            break;
        StartVoiceFromTrigger(Engine, T);
        // Deletes by the tracked index, not the last position, which a newly queued trigger may
        // have taken.
        Queue.Delete(Engine.TriggerQueueIndex);
    }
    Engine.TriggerQueueIndex = -1;
}

void QueueChannelNote(TVoiceEngine& Engine, TChannel& Channel, float Volume, int32_t CutNum, int32_t CutByNum,
                      int32_t Note, int32_t Length)
{
    TPICriticalSectionLock Lock(Engine.Mix.MixLock);
    TVoiceTrigger T;
    InitVoiceTrigger(T, &Channel);
    T.Start = Engine.MixTick;
    // OpenNoteEnd is a marker, so the tick must not be added to it.
    T.End = Length == OpenNoteEnd ? OpenNoteEnd : Engine.MixTick + Length;
    T.CutNum = CutNum;
    T.CutByNum = CutByNum;
    T.Levels = {0, Volume, float(Note * 100), 0, 0};
    T.FinePitch = 0;
    T.Flags = Channel.IsSyncedPreview ? uint32_t(TF_SyncedPreview) : 0u;
    QueueVoiceTrigger(Engine, T);
}

void QueueNoteEvent(TVoiceEngine& Engine, TChannel& Channel, const TNoteEvent& Note, int32_t NoteCutBy)
{
    TPICriticalSectionLock Lock(Engine.Mix.MixLock);
    TVoiceTrigger T;
    InitVoiceTrigger(T, &Channel);
    SetTriggerFromNote(T, Note);
    T.CutNum = T.CutByNum = NoteCutBy;
    T.Start = Engine.MixTick;
    T.End = Note.Length < 0 ? OpenNoteEnd : Engine.MixTick + Note.Length;
    QueueVoiceTrigger(Engine, T);
}

void PlayMetronomeTick(TVoiceEngine& Engine, TChannel& Metronome, int32_t Kind)
{
    QueueChannelNote(Engine, Metronome, Kind == 0 ? 1.6f : 2.4f, MetronomeCutNum, MetronomeCutNum, 60 + 2 * Kind,
                     OpenNoteEnd);
}
