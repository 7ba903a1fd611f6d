/*
 * Paces a loop against absolute deadlines on the monotonic clock: Begin sets the first, and each
 * Sleep waits for the current one and then picks the next, so Begin has to run before the first
 * Sleep.
 */
#include "engine/midi/MIDIClockPacer.h"

#include <cerrno>

namespace {

constexpr long OneMillisecond = 1000000;
constexpr long NanosecondsPerSecond = 1000000000;

bool EarlierThan(const timespec& A, const timespec& B)
{
    return A.tv_sec < B.tv_sec || (A.tv_sec == B.tv_sec && A.tv_nsec < B.tv_nsec);
}

} // namespace

void AddNanoseconds(timespec& T, long Nanoseconds)
{
    T.tv_nsec += Nanoseconds;
    while (T.tv_nsec >= NanosecondsPerSecond) {
        T.tv_nsec -= NanosecondsPerSecond;
        ++T.tv_sec;
    }
}

void TMillisecondPacer::Begin()
{
    clock_gettime(CLOCK_MONOTONIC, &FDeadline);
    AddNanoseconds(FDeadline, OneMillisecond);
}

void TMillisecondPacer::Sleep()
{
    // A signal can end the wait early; the deadline is absolute, so the same call resumes it
    // unchanged.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &FDeadline, nullptr) == EINTR) {
    }
    timespec Now{};
    clock_gettime(CLOCK_MONOTONIC, &Now);
    AddNanoseconds(FDeadline, OneMillisecond);
    // Waking at 12.4 ms for a deadline of 10 ms steps through 11 and 12 to 13.
    while (EarlierThan(FDeadline, Now))
        AddNanoseconds(FDeadline, OneMillisecond);
}
