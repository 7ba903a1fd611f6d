#pragma once
// Plugin MIDI held back until the heard position reaches the tick it was made at. Plugins push
// from the audio thread and the workers, so the ring is reserved once at its largest and a push
// neither allocates nor takes the MIDI output lock: while the clock is not running the queue is
// inactive and a push is refused, and the caller sends at once. One reader: the clock thread,
// then the stop's flush after that thread has ended.
#include <atomic>
#include <cstdint>

#include "Units/base/QuickLFLists.h"
#include "engine/midi/MIDIOutList.h"

class TMIDIBufMsg : public TLFFIFOItem {
public:
    int32_t Time = 0;     // the tick at which to send
    int32_t MIDIMsg = 0;  // port-addressed, for SendMIDIToPort
};

class TMIDIDelayedQueue {
public:
    static constexpr int32_t MaxItems = 4096;

    TMIDIDelayedQueue();

    // Any thread; false when inactive or full.
    bool Push(int32_t Time, uint32_t Msg) noexcept;

    void Activate();
    // Refuses further pushes and waits for those under way, so that the flush after it sees
    // every message that was taken.
    void Deactivate();
    bool Active() const { return FActive.load(); }

    // Sends every queued message due at Tick, oldest first, up to the first one due later.
    void SendQueuedMIDI(int32_t Tick, const TMIDIOutList& Outputs);

private:
    TLFFIFO_MW FRing;
    std::atomic<bool> FActive{false};
    std::atomic<int32_t> FPushing{0};
    // The oldest message when it was taken from the ring but was not yet due.
    bool FHeld = false;
    int32_t FHeldTime = 0;
    uint32_t FHeldMsg = 0;
};
