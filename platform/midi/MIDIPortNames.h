#pragma once
// Port names as the Windows driver gives them to class-compliant devices, which the controller
// scripts detect: a device's first port of a direction is the device's name, its k-th
// "MIDIIN<k> (<device>)" or "MIDIOUT<k> (<device>)"; a second device of one name is "2- <name>";
// at most 31 UTF-16 units. Names carry no system ids, so settings survive re-plugging.
#include <map>
#include <string>
#include <vector>

#include "platform/midi/MIDIBackend.h"

// System device names that Windows spells differently, system name to Windows name.
using TMIDIPortAliases = std::map<std::string, std::string>;

// One "system name = Windows name" a line; '#' starts a comment line. Bad lines are skipped.
TMIDIPortAliases ParseMIDIPortAliases(const std::string& Text);

// The aliases of a file of that form; none when it cannot be read.
TMIDIPortAliases ReadMIDIPortAliases(const std::string& Path);

struct TMIDINamedPort {
    std::u16string Name;
    size_t Port = 0;  // index into the backend's list
};

// The ports of one direction in the backend's order, our own left out.
std::vector<TMIDINamedPort> NameMIDIPorts(const std::vector<TMIDIBackendPort>& Ports, bool Inputs,
                                          const TMIDIPortAliases& Aliases);
