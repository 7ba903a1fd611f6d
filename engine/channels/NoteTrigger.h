#pragma once
// Where every note of a channel becomes a voice: live notes start at the mixer's current tick
// and end when released by their cut number; song notes start at their tick. Cut numbers of
// live notes are negative blocks of 32 per (channel, input channel, note), apart from the
// channels' positive cut groups (group n is n shl 5).
#include "Units/host/BrivoPlugIntf.h"  // TLevelParams

#include <cstdint>

class TChannel;
class TVoiceEngine;
struct TNoteEvent;
struct TVoiceTrigger;

inline constexpr int32_t LiveNoteCutBlock = 32;

// The cut number of a live note: the block its note-off releases.
int32_t ComputeNoteCutBy(const TChannel& Channel, int32_t SetNote, int32_t SetChan);
// A sampler or audio clip with a cut group, no loop and no volume envelope plays its notes to
// the sample's end in its cut groups, which Params then carries; the note-off is ignored.
bool OneShotCut(const TChannel& Channel, TVoiceTrigger& Params);
// The five start levels of a note levels word (pan, velocity, mod X, mod Y bytes) for SetNote.
TLevelParams LevelsFromWord(int32_t SetNote, uint32_t SetLevels);

// Live notes, from any thread: the mixer lock is taken only around queueing and releasing.
void NoteOn(TVoiceEngine& Engine, TChannel& Channel, int32_t SetNote, uint32_t SetLevels, int32_t SetChan,
            int32_t SetColor);
// SetRelVelocity 0..128, or negative to keep each voice's own release velocity.
void NoteOff_String(TVoiceEngine& Engine, TChannel& Channel, int32_t SetNote, int32_t SetRelVelocity,
                    int32_t SetChan);

// Audio thread, inside the mix routine (which holds the mixer lock): no lock, no allocation.
void TriggerVoice(TVoiceEngine& Engine, TChannel& Channel, int32_t SetPos, const TNoteEvent& NoteEvent,
                  int32_t SetSourceID);
// Slides the voices of the voice group SetColor. With Offset the goal pitch is relative to the
// group's highest playing pitch (note 60 when none plays) and GoalLevels.Pitch becomes that
// difference.
void SlideTo(TVoiceEngine& Engine, TChannel& Channel, TLevelParams& GoalLevels, int32_t SetColor, int32_t Length,
             int32_t Offset);
