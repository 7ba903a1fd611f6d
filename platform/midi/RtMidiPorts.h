#pragma once
// Ports opened through RtMidi, for the backends that use it.
#include <functional>
#include <memory>
#include <string>

#include <rtmidi/RtMidi.h>

#include "platform/midi/MIDIBackend.h"

// The backend's port is the first of RtMidi's list whose name Matches.
using TRtMidiNameMatch = std::function<bool(const std::string& RtMidiName)>;

// Every message kind comes through (SysEx and timing too): the ports filter for themselves.
std::unique_ptr<TMIDIBackendInput> OpenRtMidiInput(RtMidi::Api Api, const std::string& ClientName,
                                                   const TRtMidiNameMatch& Matches, TMIDIBackendSink& Sink,
                                                   std::string& Error);
std::unique_ptr<TMIDIBackendOutput> OpenRtMidiOutput(RtMidi::Api Api, const std::string& ClientName,
                                                     const TRtMidiNameMatch& Matches, std::string& Error);
