#pragma once
// The one door through which automation, controllers, undo, the clipboard, the state reader and
// the windows' controls read and change any automatable value, addressed by its event ID.
#include <cstdint>

// Flags of SetEventValue; every flag is also passed on to a native plugin's ProcessParam.
enum : int32_t {
    EV_Write = 0x1,           // write the value into the model
    EV_Read = 0x2,            // when not writing: the result is the current value
    EV_ShowHint = 0x4,        // show the value in the hint bar
    EV_PassOn = 0x8,          // for plugins only
    EV_UpdateControl = 0x10,  // the control that shows the value follows
    EV_Normalised = 0x20,     // the value is 0..65536: mapped into the target's range first
    EV_Tweak = 0x40,          // a user tweak: recorded while recording
    EV_Modified = 0x80,       // marks the project modified
    EV_RecordedList = 0x100,  // joins the IDs recorded in this take (and overridden, unless 0x800)
    EV_InitValue = 0x200,     // a tweak that first records the value at time 0
    EV_SongPosTime = 0x800,   // record at the song position; not overridden
    EV_KeepGlide = 0x2000,    // record at the song position; a glide in progress goes on
    EV_NotLastTweaked = 0x4000,
};

// No ID, and the answer for a channel or plugin that is not there.
inline constexpr int32_t NoEventID = 0x7FFFFFFF;

// The result is the value after scaling (writing), the value read (EV_Read) or the scaled input;
// NoEventID for a missing channel or plugin parameter; an unknown ID gives Value back.
int32_t SetEventValue(int32_t ID, int32_t Value, int32_t Flags);
