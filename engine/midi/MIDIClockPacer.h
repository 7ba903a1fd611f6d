#pragma once
// The clock thread's millisecond: it waits for absolute deadlines one millisecond apart on the
// monotonic clock, so that a late wake-up shortens the next wait instead of shifting every
// later one. After a wake-up more than a millisecond late it takes the next deadline still
// ahead: what was missed is caught up from the position, not by sleeping less.
#include <ctime>

class TMIDIClockPacer {
public:
    virtual ~TMIDIClockPacer() = default;
    // The first deadline one millisecond from now.
    virtual void Begin() = 0;
    virtual void Sleep() = 0;
};

class TMillisecondPacer final : public TMIDIClockPacer {
public:
    void Begin() override;
    void Sleep() override;

private:
    timespec FDeadline{};
};

// Moves T on by Nanoseconds, carrying into the seconds.
void AddNanoseconds(timespec& T, long Nanoseconds);
