#pragma once
// The thread that hands translated desktop input to the window core. Feeding may wait for a
// window's thread (hit tests, activation), which the display thread must never do.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/win/WinTypes.h"

namespace gdkdesk {

class TInputFeeder {
public:
    TInputFeeder();
    ~TInputFeeder();
    TInputFeeder(const TInputFeeder&) = delete;
    // Runs Feed on the feeding thread, in order of posting.
    void Post(std::function<void()> Feed);
    bool OnThread() const { return std::this_thread::get_id() == FThread.get_id(); }

    // Feeding thread: where the pointer was for the input being fed, so that the core's
    // cursor look-ups need not ask the display thread; forgotten after each feed.
    void SetPointer(TPoint At) { FPointer = At; }
    const std::optional<TPoint>& Pointer() const { return FPointer; }

private:
    void Run();
    std::mutex FLock;
    std::condition_variable FSignal;
    std::deque<std::function<void()>> FQueue;
    bool FStop = false;
    std::optional<TPoint> FPointer; // feeding thread only
    std::thread FThread;
};

} // namespace gdkdesk
