#pragma once
// A thread that runs its work each time it is woken. Waking is one write to an eventfd: real-time
// threads may wake it, as it neither allocates nor locks. Wakes that come while the work runs
// run it once more afterwards.
#include <atomic>
#include <functional>
#include <thread>

class TMIDIWorker {
public:
    explicit TMIDIWorker(std::function<void()> Work);
    ~TMIDIWorker();  // runs the work a last time, then joins
    TMIDIWorker(const TMIDIWorker&) = delete;
    TMIDIWorker& operator=(const TMIDIWorker&) = delete;

    void Wake() noexcept;
    // Runs the work a last time and joins; later wakes run nothing.
    void Stop();

private:
    void Run();
    std::function<void()> FWork;
    int FEvent = -1;
    std::atomic<bool> FStopping{false};
    std::thread FThread;
};
