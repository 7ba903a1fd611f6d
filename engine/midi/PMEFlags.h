#pragma once
// How a MIDI event or a command reached the program, one bit each; the controller scripts, the
// global command entry and the note input read them.
#include <cstdint>

using TPMEFlags = uint8_t;
enum : TPMEFlags {
    PME_LiveInput = 0x01,
    PME_System = 0x02,      // the program may act on it at all
    PME_System_Safe = 0x04, // the program is ready for actions that change the project or open windows
    PME_PreviewNote = 0x08,
    PME_FromHost = 0x10,
    PME_FromMIDI = 0x20,    // it comes from controller input, inside MIDI processing
};
