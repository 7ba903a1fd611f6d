#pragma once
// Takes port-addressed short messages from any thread, the audio thread among them, and sends
// them from a thread of its own: sending walks the output list under the MIDI output lock and
// may run a script, neither of which a real-time thread may do.
#include <atomic>
#include <cstdint>

#include "engine/midi/MIDIOutList.h"
#include "platform/midi/MIDIRing.h"
#include "platform/midi/MIDIWorker.h"

struct TRWLockRecord;

class TMIDIPortSender {
public:
    TMIDIPortSender(TRWLockRecord& OutLock, const TMIDIOutList& Outputs);
    ~TMIDIPortSender();  // sends what is queued first

    // Never blocks, allocates or locks; false when the queue is full (the message is dropped
    // and counted).
    bool Push(uint32_t Msg) noexcept;
    uint64_t Dropped() const { return FDropped.load(); }

private:
    void Send();
    TRWLockRecord& FOutLock;
    const TMIDIOutList& FOutputs;
    TMIDIRing FQueue{1 << 16};
    std::atomic<uint64_t> FDropped{0};
    TMIDIWorker FWorker;  // last: it goes first
};
