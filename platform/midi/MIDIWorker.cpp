/*
 * Counts wakes in an eventfd and runs the work on one thread for as many as have piled up: three
 * wakes before a read give one run.
 */
#include "platform/midi/MIDIWorker.h"

#include <cerrno>
#include <cstdint>
#include <system_error>
#include <sys/eventfd.h>
#include <unistd.h>

TMIDIWorker::TMIDIWorker(std::function<void()> Work) : FWork(std::move(Work)), FEvent(eventfd(0, EFD_CLOEXEC))
{
    if (FEvent < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd");
    FThread = std::thread([this] { Run(); });
}

TMIDIWorker::~TMIDIWorker()
{
    Stop();
    close(FEvent);
}

void TMIDIWorker::Stop()
{
    if (!FThread.joinable())
        return;
    // Set before the wake, so the run which that wake causes sees it.
    FStopping = true;
    Wake();
    FThread.join();
}

void TMIDIWorker::Wake() noexcept
{
    const uint64_t One = 1;
    [[maybe_unused]] ssize_t N = write(FEvent, &One, sizeof One);
}

void TMIDIWorker::Run()
{
    for (;;) {
        uint64_t Count = 0;
        if (read(FEvent, &Count, sizeof Count) < 0 && errno == EINTR)
            continue;
        FWork();
        // Checked after the work, so what was queued before Stop is still handled.
        if (FStopping)
            return;
    }
}
