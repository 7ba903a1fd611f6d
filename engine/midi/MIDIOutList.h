#pragma once
// The outputs the program's MIDI goes to, addressed by port number. The list changes only under
// the MIDI output lock's write side; these walk it under its read side, held by the caller.
#include <cstddef>
#include <cstdint>
#include <vector>

class TMIDIOutDevice;

using TMIDIOutList = std::vector<TMIDIOutDevice*>;

// Msg: the port number in the top byte, a short message in the low three. A port linked to a
// script hands it to the script.
void SendMIDIToPort(const TMIDIOutList& Outputs, uint32_t Msg);
// A system-exclusive block to every output on Port, straight to its port.
void SendSysExToPort(const TMIDIOutList& Outputs, int32_t Port, const uint8_t* Msg, size_t Length);
// All notes off on the 16 channels of every output without a script.
void AllMIDINotesOff(const TMIDIOutList& Outputs);
