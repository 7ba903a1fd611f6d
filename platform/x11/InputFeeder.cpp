/*
 * Runs queued input functions one after another on a thread of its own, or has that thread pass
 * them on to a window's thread and wait for them. Two thread-local values go with a feed: whether
 * the thread is feeding, and where the pointer was. Both belong to the thread that runs the feed,
 * so other threads do not see them.
 */
#include "platform/x11/InputFeeder.h"

#include "platform/win/Messages.h"

namespace gdkdesk {

namespace {

thread_local bool GFeeding = false;
thread_local std::optional<TPoint> GPointer;

} // namespace

// FThread is the last member declared, so the lock, the signal and the queue exist before Run
// starts using them.
TInputFeeder::TInputFeeder() : FThread([this] { Run(); }) {}

TInputFeeder::~TInputFeeder()
{
    {
        std::lock_guard<std::mutex> Guard(FLock);
        FStop = true;
    }
    FSignal.notify_all();
    FThread.join();
}

void TInputFeeder::Post(std::function<void()> Feed)
{
    {
        std::lock_guard<std::mutex> Guard(FLock);
        FQueue.push_back(std::move(Feed));
    }
    FSignal.notify_all();
}

void TInputFeeder::PostRouted(HWND Wnd, std::function<void()> Feed)
{
    Post([Wnd, Feed = std::move(Feed)] {
        const bool Ran = RunOnWindowThread(Wnd, [&Feed] {
            const bool Was = GFeeding;
            GFeeding = true;
            Feed();
            // The window's thread goes on with other work, so its earlier state is put back and
            // the pointer forgotten.
            GFeeding = Was;
            GPointer.reset();
        });
        // The window went meanwhile: the input goes wherever it goes from here.
        if (!Ran)
            Feed();
    });
}

bool TInputFeeder::Feeding() { return GFeeding; }

void TInputFeeder::SetPointer(TPoint At) { GPointer = At; }

const std::optional<TPoint>& TInputFeeder::Pointer() { return GPointer; }

void TInputFeeder::Run()
{
    GFeeding = true;
    std::unique_lock<std::mutex> Held(FLock);
    for (;;) {
        FSignal.wait(Held, [this] { return FStop || !FQueue.empty(); });
        // Stopping ends the loop only once the queue is empty; feeds posted before are still run.
        if (FQueue.empty())
            return;
        std::function<void()> Feed = std::move(FQueue.front());
        FQueue.pop_front();
        // The feed runs unlocked, so that it and other threads can post meanwhile.
        Held.unlock();
        Feed();
        GPointer.reset();
        Held.lock();
    }
}

} // namespace gdkdesk
