#pragma once
// Raw MIDI messages as text for the MIDI monitor and the debug log, the controller names read
// at start-up, and the acceleration of jog wheels.
#include <cstdint>
#include <string>
#include <vector>

// Empty until start-up fills it.
extern std::vector<std::string> GMControllerNames;

// A packed short message: status in bits 0..7, the data bytes above.
std::string NameMIDIMessage(uint32_t Msg);
// The monitor's line of a message as a device of that controller type received it.
std::string MIDIMonitorLine(const char* CtrlTypeName, uint32_t Msg);
// How far a message got (State 1 not handled, 2 first chance, 3 last chance) and the value it
// carried: IsIncrement 0 absolute on 0..65536, 1 a step, 2 a switch.
std::string HandledStateLine(int32_t State, int32_t IsIncrement, int32_t OutEV);
// The factor a jog movement of Step is multiplied by; Step becomes its sign.
double AccelerateIncrement(int32_t& Step);
