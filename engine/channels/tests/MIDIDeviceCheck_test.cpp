/*
 * Runs the delayed MIDI device check on a headless clock. A fake set of links counts the checks
 * and tells whether the program is ready or closing, while each step moves the clock and
 * dispatches the messages that have come due.
 */
#include "engine/channels/MIDIDeviceCheck.h"
#include "platform/win/WindowBackend.h"

#include <gtest/gtest.h>

namespace {

struct TFakeMIDIDeviceLinks : TMIDIDeviceLinks {
    bool ProgramReady() override { return Ready; }
    bool ShuttingDown() override { return Closing; }
    void CheckMIDIDevices() override { ++Checks; }
    bool Ready = true, Closing = false;
    int32_t Checks = 0;
};

void RunTimers(uint32_t Milliseconds)
{
    HeadlessBackend()->AdvanceClock(Milliseconds);
    // Drain the queue here, so that what the clock made due has run before the caller reads the
    // counters.
    TMsg Msg;
    while (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(Msg);
}

TEST(MIDIDeviceCheck, ThreeChecksEachWhenTheProgramIsReady)
{
    ASSERT_NE(HeadlessBackend(), nullptr);
    TFakeMIDIDeviceLinks Links;
    TMIDIDeviceCheck Check(Links);
    Check.ScheduleMIDIDeviceCheck();
    RunTimers(MIDIRefreshInterval - 1);
    EXPECT_EQ(Links.Checks, 0);
    RunTimers(1);
    EXPECT_EQ(Links.Checks, 1);
    Links.Ready = false;  // a modal window: the check waits
    RunTimers(MIDIRefreshInterval);
    RunTimers(MIDIRefreshInterval);
    EXPECT_EQ(Links.Checks, 1);
    // Of three checks one was spent; ticks that find the program not ready use none up, so 2
    // remain.
    EXPECT_EQ(Check.MIDIRefreshCount, 2);
    Links.Ready = true;
    RunTimers(MIDIRefreshInterval);
    RunTimers(MIDIRefreshInterval);
    // The third interval finds the count at 0 and adds no check: 1 + 2 = 3.
    RunTimers(MIDIRefreshInterval);
    EXPECT_EQ(Links.Checks, 3);
    EXPECT_EQ(Check.MIDIRefreshCount, 0);
    // Another device change starts three more; shutting down stops them.
    Check.ScheduleMIDIDeviceCheck();
    Links.Closing = true;
    RunTimers(MIDIRefreshInterval);
    EXPECT_EQ(Links.Checks, 3);
}

} // namespace
