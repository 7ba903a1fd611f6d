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
// The factor a jog movement of Step is multiplied by; Step becomes its sign.
double AccelerateIncrement(int32_t& Step);
