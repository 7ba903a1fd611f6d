/*
 * Passes messages from many pushing threads to a single reader, which sends them in ring order as
 * their ticks come.
 */
#include "engine/midi/MIDIDelayedQueue.h"

#include <thread>

TMIDIDelayedQueue::TMIDIDelayedQueue() : FRing(NewLFFIFOItem<TMIDIBufMsg>, MaxItems + 1)
{
    // Growing would allocate on the pushing thread.
    FRing.SetMaxCapacity(MaxItems);
}

bool TMIDIDelayedQueue::Push(int32_t Time, uint32_t Msg) noexcept
{
    // Counted before the flag is read: a push either sees the cleared flag or is seen by
    // Deactivate's wait.
    FPushing.fetch_add(1);
    bool Taken = false;
    if (FActive.load()) {
        if (auto* Item = static_cast<TMIDIBufMsg*>(FRing.Push())) {
            Item->Time = Time;
            Item->MIDIMsg = int32_t(Msg);
            FRing.PushNext();
            Taken = true;
        }
    }
    FPushing.fetch_sub(1);
    return Taken;
}

void TMIDIDelayedQueue::Activate() { FActive.store(true); }

void TMIDIDelayedQueue::Deactivate()
{
    FActive.store(false);
    while (FPushing.load() != 0)
        std::this_thread::yield();
}

void TMIDIDelayedQueue::SendQueuedMIDI(int32_t Tick, const TMIDIOutList& Outputs)
{
    for (;;) {
        if (!FHeld) {
            auto* Item = static_cast<TMIDIBufMsg*>(FRing.Pop());
            if (!Item)
                return;
            FHeld = true;
            FHeldTime = Item->Time;
            FHeldMsg = uint32_t(Item->MIDIMsg);
        }
        // The message stays held between calls, since later ones must not overtake it: one held
        // for tick 96 is kept at 95 and sent at 96.
        if (Tick < FHeldTime)
            return;
        FHeld = false;
        SendMIDIToPort(Outputs, FHeldMsg);
    }
}
