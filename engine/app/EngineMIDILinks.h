#pragma once
// The engine's MIDI outputs as the rest of the engine meets them: the list that port-addressed
// MIDI goes to (changed only under the MIDI output lock's write side), the sender that takes
// plugins' MIDI out off their threads, and the outputs silenced before a project loads; and
// the project's controller links.
#include <cstdint>

#include "Units/host/BrivoHost.h"
#include "engine/files/StateControllerLinks.h"
#include "engine/midi/MIDIOutList.h"
#include "engine/midi/MIDIPortSender.h"

struct TRWLockRecord;

class TEngineMIDILinks final : public TStateControllerLinks, private TBrivoMIDIOut {
public:
    TEngineMIDILinks(TRWLockRecord& OutLock, TRemoteControlLinks& Links);
    ~TEngineMIDILinks() override;
    TEngineMIDILinks(const TEngineMIDILinks&) = delete;
    TEngineMIDILinks& operator=(const TEngineMIDILinks&) = delete;

    TMIDIOutList& Outputs() { return FOutputs; }
    TMIDIPortSender& Sender() { return FSender; }
    void SilenceGenericOutputs() override;

private:
    void MIDIOut(uint32_t Msg) noexcept override;
    TRWLockRecord& FOutLock;
    TMIDIOutList FOutputs;
    TMIDIPortSender FSender;
};
