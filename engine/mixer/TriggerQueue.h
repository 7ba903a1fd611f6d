#pragma once
// The time-ordered trigger queue: descending start ticks, the earliest at the end, which the
// mix routine drains at each tick. Callers hold the mixer lock.
#include <cstdint>

class TChannel;
class TVoiceEngine;
struct TNoteEvent;
struct TVoiceTrigger;

// Dropped while no output is open, or when the reserved queue is full (nothing may allocate
// on the audio thread).
void QueueVoiceTrigger(TVoiceEngine& Engine, const TVoiceTrigger& Trigger);
// Starts every queued trigger due by the mix tick; late ones start now.
void DrainTriggerQueue(TVoiceEngine& Engine);

// Take the mixer lock themselves.
void QueueChannelNote(TVoiceEngine& Engine, TChannel& Channel, float Volume, int32_t CutNum, int32_t CutByNum,
                      int32_t Note, int32_t Length);
// An editor's preview of a stored note on Channel, cut by the channel's cut group for it.
void QueueNoteEvent(TVoiceEngine& Engine, TChannel& Channel, const TNoteEvent& Note, int32_t NoteCutBy);
// Kind 0 a beat, 1 a bar start.
void PlayMetronomeTick(TVoiceEngine& Engine, TChannel& Metronome, int32_t Kind);
