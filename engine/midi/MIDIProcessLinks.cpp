/*
 * Keeps the installed links in a pointer that is never null; an installed object stays the
 * caller's and must outlive its installation.
 */
#include "engine/midi/MIDIProcessLinks.h"

TMIDIDispatchHook LinkDialogHook;
TMIDIDispatchHook GenericMappingHook;

namespace {

TMIDIProcessLinks DefaultProcessLinks;
TMIDIProcessLinks* InstalledProcessLinks = &DefaultProcessLinks;

} // namespace

TMIDIProcessLinks& MIDIProcessLinks() { return *InstalledProcessLinks; }

void InstallMIDIProcessLinks(TMIDIProcessLinks* Links)
{
    InstalledProcessLinks = Links ? Links : &DefaultProcessLinks;
}
