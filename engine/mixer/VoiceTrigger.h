#pragma once
// The note trigger: a fixed record that says when a voice starts and ends, on which channel,
// with which levels. Copied by value into the trigger queue.
#include <cstdint>

class TChannel;

struct TVoiceTrigger {
    int32_t Start;          // mix tick at which the voice starts
    int32_t End;            // mix tick of the note's end; a slide trigger's slide length
    int32_t SourceID;       // playlist item that played it, -1 none
    TChannel* Channel;
    int32_t CutNum;         // 0x7FFFFFFF marks a slide trigger
    int32_t CutByNum;
    float Levels[5];        // pan, volume, pitch (cents), filter cut-off, filter resonance
    int32_t FinePitch;      // cents
    float ReleaseVelocity;  // 0..2, 1 nominal
    uint32_t Flags;
    int32_t ArpStep;        // -1 none
    TChannel* LayerChannel;
};
