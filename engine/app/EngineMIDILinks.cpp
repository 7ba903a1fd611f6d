/*
 * Registers itself as the host's MIDI output while it lives, pushes the messages that arrive there
 * to the port sender, and silences the output list under the read lock.
 */
#include "engine/app/EngineMIDILinks.h"

#include "Units/base/VistaUtil.h"

TEngineMIDILinks::TEngineMIDILinks(TRWLockRecord& OutLock, TRemoteControlLinks& Links)
    : TStateControllerLinks(Links), FOutLock(OutLock), FSender(OutLock, FOutputs)
{
    SetBrivoMIDIOut(this);
}

TEngineMIDILinks::~TEngineMIDILinks()
{
    SetBrivoMIDIOut(nullptr);
}

void TEngineMIDILinks::SilenceGenericOutputs()
{
    LockBeginRead(FOutLock);
    AllMIDINotesOff(FOutputs);
    LockEndRead(FOutLock);
}

void TEngineMIDILinks::MIDIOut(uint32_t Msg) noexcept
{
    FSender.Push(Msg);
}
