/*
 * Fills note triggers, turning a stored note's integer fields into the float levels a voice works
 * with.
 */
#include "engine/mixer/VoiceTrigger.h"

#include "Units/audio/AudioRenderer.h"
#include "engine/channels/RecEvents.h"

#include <cmath>

void InitVoiceTrigger(TVoiceTrigger& Trigger, TChannel* Channel)
{
    // Start, End, the cut numbers, Levels, FinePitch and Flags are left to the caller.
    Trigger.SourceID = -1;
    Trigger.Channel = Channel;
    Trigger.ArpStep = -1;
    Trigger.LayerChannel = nullptr;
    Trigger.ReleaseVelocity = 0.5f;
}

float VelocityToVolume(int32_t Velocity)
{
    float C = float(Velocity) * 0.01f;
    // Velocity 0 gives 0, 50 about 0.23 and 127 about 2; 100 skips the curve to stay exactly 1.
    if (C != 1.0f)
        C = (std::exp(C * Ln11) - 1.0f) * 0.1f;
    return C;
}

void SetTriggerFromNote(TVoiceTrigger& Trigger, const TNoteEvent& Note)
{
    Trigger.Levels.Pan = float(Note.Levels.Pan - 64) * 0.015625f;
    Trigger.Levels.Vol = VelocityToVolume(Note.Levels.Velocity);
    Trigger.Levels.Pitch = float(Note.NoteNum * 100);
    Trigger.Levels.FCut = float(Note.Levels.FCut - 128) * 0.0078125f;
    Trigger.Levels.FRes = float(Note.Levels.FRes - 128) * 0.0078125f;
    // A PitchOfs of 120 means no offset.
    Trigger.FinePitch = Note.PitchOfs * 10 - 1200;
    Trigger.ReleaseVelocity = float(Note.Release) * 0.0078125f;
    Trigger.Flags = Note.SpecialFlags;
}
