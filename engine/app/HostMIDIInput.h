#pragma once
// MIDI a host sends in: its device decodes it on the GUI thread, so a message from another
// thread is handed over first. Dropped while the engine or its device lists do not exist.
#include <cstdint>

void HostMIDIIn(uint32_t Msg);
