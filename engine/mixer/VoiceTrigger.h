#pragma once
// The note trigger: a fixed record that says when a voice starts and ends, on which channel,
// with which levels. Copied by value into the trigger queue.
#include "Units/host/BrivoPlugIntf.h"  // TLevelParams

#include <cstdint>

class TChannel;
struct TNoteEvent;

// Special end ticks of triggers and voices.
inline constexpr int32_t OpenNoteEnd = 0x7FFFFFFC;  // ends when released
inline constexpr int32_t HeldNoteEnd = 0x7FFFFFFD;  // held by an arpeggio or monophonic group
inline constexpr int32_t SampleEnd = 0x7FFFFFFE;    // plays until its sample ends
inline constexpr int32_t NoPosition = int32_t(0x80000001);
inline constexpr int32_t SlideCutNum = 0x7FFFFFFF;  // a slide trigger's cut number

// Trigger flags.
enum : uint32_t {
    TF_ColorMask = 0xF,
    TF_PortaToggle = 0x10,
    TF_NoKeyRange = 0x10000,  // no key-range check and no echo
    TF_ArpChild = 0x20000,
    TF_Echo = 0x40000,
    TF_NoArpMono = 0x80000,
    TF_PLClip = 0x100000,
    TF_SyncedPreview = 0x200000,
    TF_Song = 0x400000,
};

struct TVoiceTrigger {
    int32_t Start;          // mix tick at which the voice starts
    int32_t End;            // mix tick of the note's end; a slide trigger's slide length
    int32_t SourceID;       // playlist item that played it, -1 none
    TChannel* Channel;
    int32_t CutNum;         // SlideCutNum marks a slide trigger
    int32_t CutByNum;
    TLevelParams Levels;    // pan, volume, pitch (cents), filter cut-off, filter resonance
    int32_t FinePitch;      // cents
    float ReleaseVelocity;  // 0..2, 1 nominal
    uint32_t Flags;
    int32_t ArpStep;        // -1 none
    TChannel* LayerChannel;

    bool IsSlide() const { return CutNum == SlideCutNum; }
};

void InitVoiceTrigger(TVoiceTrigger& Trigger, TChannel* Channel);
// The levels, fine pitch, release velocity and flags of a stored note.
void SetTriggerFromNote(TVoiceTrigger& Trigger, const TNoteEvent& Note);
// A note velocity 0..127 (100 unity) on the level curve.
float VelocityToVolume(int32_t Velocity);
