#pragma once
// An output to one JACK MIDI port through a client of our own. Each period takes as many
// messages as the port's buffer holds and keeps the rest for the next; a sender waits while the
// ring is full, so nothing sent is lost. Senders need no lock: the ring takes many at once.
#include <memory>
#include <string>

#include "platform/midi/MIDIBackend.h"

std::unique_ptr<TMIDIBackendOutput> OpenJackMIDIOutput(const std::string& ClientName, const std::string& PortName,
                                                       std::string& Error);
