/*
 * Holds the one pointer to the links in use, never null, so callers need no check before use.
 */
#include "engine/midi/MIDIEngineLinks.h"

namespace {

TMIDIEngineLinks IdleMIDIEngineLinks;
TMIDIEngineLinks* CurrentMIDIEngineLinks = &IdleMIDIEngineLinks;

} // namespace

TMIDIEngineLinks& MIDIEngineLinks() { return *CurrentMIDIEngineLinks; }

void InstallMIDIEngineLinks(TMIDIEngineLinks* Links)
{
    CurrentMIDIEngineLinks = Links ? Links : &IdleMIDIEngineLinks;
}
