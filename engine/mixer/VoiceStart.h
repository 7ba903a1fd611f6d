#pragma once
// Starting a voice from a note trigger: key range, cut groups, layers, gate, polyphony,
// monophonic and portamento handling, arpeggio roles, the set-up of each channel kind and the
// note echo. On the audio thread, or under the mixer lock for a trigger at the current tick.
#include <cstdint>

class TChannel;
class TMixVoice;
class TVoiceEngine;
struct TLevelParams;
struct TVoiceTrigger;

// The started voice, or nullptr when nothing sounds (or the trigger only managed other voices).
TMixVoice* StartVoiceFromTrigger(TVoiceEngine& Engine, TVoiceTrigger T);
// Starts a trigger of the current tick now, and queues any other.
void StartOrQueueTrigger(TVoiceEngine& Engine, const TVoiceTrigger& T);
// Playing and released voices of one voice group glide to Goal over Length ticks.
void SlideGroupVoices(TVoiceEngine& Engine, const TLevelParams& Goal, int32_t LayerColorID, int32_t Length);
// Removes the active voice at Index from the pool: kills it and lets go of its sample.
void KillAndRemove(TVoiceEngine& Engine, int32_t Index);
