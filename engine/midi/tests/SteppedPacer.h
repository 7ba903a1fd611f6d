#pragma once
// The clock thread's millisecond under the test's hand: each sleep waits until the test lets
// one pass run, so that what a pass sends follows from the position the test set before it.
#include "engine/midi/MIDIClockPacer.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace miditest {

class TSteppedPacer final : public TMIDIClockPacer {
public:
    void Begin() override {}
    void Sleep() override
    {
        std::unique_lock Hold(FLock);
        ++FSleeps;
        FChanged.notify_all();
        FChanged.wait(Hold, [this] { return FOpen || FReleased >= FSleeps; });
    }
    // Until the thread sleeps: what it did since its start or its last pass is done.
    void AwaitSleep()
    {
        std::unique_lock Hold(FLock);
        FChanged.wait(Hold, [this] { return FSleeps > FReleased; });
    }
    // One pass, returning once the thread sleeps again.
    void Step()
    {
        AwaitSleep();
        std::unique_lock Hold(FLock);
        ++FReleased;
        FChanged.notify_all();
        FChanged.wait(Hold, [this] { return FSleeps > FReleased; });
    }
    // Sleeps return at once from now on: the thread may be stopped.
    void Open()
    {
        std::lock_guard Hold(FLock);
        FOpen = true;
        FChanged.notify_all();
    }

    // After the thread ended: sleeps wait for the test again.
    void Close()
    {
        std::lock_guard Hold(FLock);
        FOpen = false;
        FReleased = FSleeps;
    }

private:
    std::mutex FLock;
    std::condition_variable FChanged;
    int64_t FSleeps = 0, FReleased = 0;
    bool FOpen = false;
};

} // namespace miditest
