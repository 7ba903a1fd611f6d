#pragma once
// The one thread that owns GDK and runs its main loop. Other threads hand it work through Post
// (never blocking) or Ask (blocking only the asking thread, up to a time-out); it never waits
// for another thread itself.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace gdkdesk {

class TGdkDisplayThread {
public:
    // Opens the display on the new thread (X11 backend, window scale 1); Started() says
    // whether it could.
    TGdkDisplayThread();
    ~TGdkDisplayThread();
    TGdkDisplayThread(const TGdkDisplayThread&) = delete;

    bool Started() const { return FStarted; }
    const std::string& Failure() const { return FFailure; }
    bool OnThread() const { return std::this_thread::get_id() == FThread.get_id(); }

    // Runs Work on the display thread, in order of posting; at once when called from it.
    void Post(std::function<void()> Work);

    // Runs Work on the display thread and answers its result, or nullopt when the thread did
    // not answer within the time-out.
    template <typename T>
    std::optional<T> Ask(std::function<T()> Work, std::chrono::milliseconds TimeOut = std::chrono::milliseconds(1000))
    {
        if (OnThread())
            return Work();
        struct TAnswer {
            std::mutex Lock;
            std::condition_variable Ready;
            std::optional<T> Value;
        };
        auto Answer = std::make_shared<TAnswer>();
        Post([Answer, Work = std::move(Work)] {
            T Value = Work();
            std::lock_guard<std::mutex> Guard(Answer->Lock);
            Answer->Value = std::move(Value);
            Answer->Ready.notify_all();
        });
        std::unique_lock<std::mutex> Held(Answer->Lock);
        Answer->Ready.wait_for(Held, TimeOut, [&] { return Answer->Value.has_value(); });
        return Answer->Value;
    }

private:
    void Run(std::promise<void>* Opened);
    static int RunPosted(void* Self);

    std::thread FThread;
    bool FStarted = false;
    std::string FFailure;
    std::mutex FLock;
    std::deque<std::function<void()>> FPosted;
    bool FScheduled = false;
    void* FLoop = nullptr; // GMainLoop
};

} // namespace gdkdesk
