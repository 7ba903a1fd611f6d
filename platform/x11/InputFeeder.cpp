#include "platform/x11/InputFeeder.h"

namespace gdkdesk {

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

void TInputFeeder::Run()
{
    std::unique_lock<std::mutex> Held(FLock);
    for (;;) {
        FSignal.wait(Held, [this] { return FStop || !FQueue.empty(); });
        if (FQueue.empty())
            return;
        std::function<void()> Feed = std::move(FQueue.front());
        FQueue.pop_front();
        Held.unlock();
        Feed();
        FPointer.reset();
        Held.lock();
    }
}

} // namespace gdkdesk
