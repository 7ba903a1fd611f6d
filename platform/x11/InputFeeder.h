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
    // The same for mouse input that came to the top-level window Wnd: Feed runs on the thread
    // of Wnd, where the core routes it, so that the hit tests and the messages it sends on
    // the way are calls there instead of round trips between two threads.
    void PostRouted(HWND Wnd, std::function<void()> Feed);

    // Whether this thread feeds input now (the feeding thread, or a window's thread routing
    // it); then the core's cursor moves are no warps, and where the pointer was for the input
    // answers its cursor look-ups without asking the display thread. Forgotten after each feed.
    static bool Feeding();
    static void SetPointer(TPoint At);
    static const std::optional<TPoint>& Pointer();

private:
    void Run();
    std::mutex FLock;
    std::condition_variable FSignal;
    std::deque<std::function<void()>> FQueue;
    bool FStop = false;
    std::thread FThread;
};

} // namespace gdkdesk
