/*
 * Runs timer callbacks in order of due time from one table under one lock. With a headless backend
 * no thread is started, and callbacks run when RunDueTimerQueueCallbacks is called; otherwise the
 * first timer created starts a thread. Both ways go through RunOne, which releases the lock around
 * the callback. A timer deleted while its callback runs is only marked, and erased once the
 * callback has returned.
 */
#include "platform/win/TimerQueues.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "platform/win/WindowBackend.h"

namespace {

struct TQueueTimer {
    HANDLE Queue;
    WAITORTIMERCALLBACK Callback;
    void* Parameter;
    // A millisecond tick that wraps at 32 bits, so it is compared by signed difference, not
    // directly.
    uint32_t Due;
    DWORD Period;
    uint64_t Order; // ties of equal due times run in creation order
    // Cleared when a one-shot timer fires; ChangeTimerQueueTimer sets it again.
    bool Armed = true;
    bool Running = false;
    bool Deleted = false;
    std::thread::id RunningOn = {};
};

struct TTimerService {
    std::mutex Lock;
    std::condition_variable Changed;
    std::map<HANDLE, std::unique_ptr<TQueueTimer>> Timers;
    std::set<HANDLE> Queues;
    // Queues and timers draw from the same counter, so their handles never coincide.
    uintptr_t NextHandle = 0x1000;
    uint64_t NextOrder = 0;
    std::thread Thread;
    bool Stopping = false;
    ~TTimerService() { Stop(); }
    // The thread waits on Changed and runs callbacks that use other statics: it ends first.
    void Stop()
    {
        {
            // Set under the lock, so the timer thread cannot check the flag and then start waiting
            // just after the notice.
            std::lock_guard<std::mutex> Guard(Lock);
            Stopping = true;
        }
        Changed.notify_all();
        if (!Thread.joinable())
            return;
        // The process may end from inside a callback: that thread cannot wait for itself.
        if (Thread.get_id() == std::this_thread::get_id())
            Thread.detach();
        else
            Thread.join();
    }
};

TTimerService& Service()
{
    static TTimerService S;
    return S;
}

bool Virtual()
{
    return HeadlessBackend() != nullptr;
}

uint32_t MonotonicMilliseconds()
{
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

uint32_t Now()
{
    return Virtual() ? WindowBackend().TickCount() : MonotonicMilliseconds();
}

bool IsDue(uint32_t Due, uint32_t At)
{
    // Stays right across the wrap: Due 5 against At 0xFFFFFFFE differs by 7, so it is not yet due.
    // Holds for distances below 2^31 ms, about 24 days.
    return int32_t(Due - At) <= 0;
}

// Called with the lock held.
TQueueTimer* EarliestWaiting(TTimerService& S)
{
    TQueueTimer* Best = nullptr;
    // Read once, so all timers are measured from the same instant. The most overdue has the
    // smallest signed difference and wins.
    uint32_t At = Now();
    for (auto& [Handle, T] : S.Timers)
        if (T->Armed && !T->Running && !T->Deleted)
            if (!Best || int32_t(T->Due - At) < int32_t(Best->Due - At) ||
                (T->Due == Best->Due && T->Order < Best->Order))
                Best = T.get();
    return Best;
}

void EraseIfDone(TTimerService& S, HANDLE Handle)
{
    auto Found = S.Timers.find(Handle);
    if (Found != S.Timers.end() && Found->second->Deleted && !Found->second->Running)
        S.Timers.erase(Found);
}

// Runs the earliest due callback; false when none is due.
bool RunOne(std::unique_lock<std::mutex>& Held, TTimerService& S, uint32_t At)
{
    TQueueTimer* T = EarliestWaiting(S);
    if (!T || !IsDue(T->Due, At))
        return false;
    HANDLE Handle = nullptr;
    for (auto& [H, P] : S.Timers)
        if (P.get() == T)
            Handle = H;
    // Set before the lock is released: it stops another pass from picking the timer and
    // EraseIfDone from freeing it, so T is still valid after the callback.
    T->Running = true;
    T->RunningOn = std::this_thread::get_id();
    // The next due time counts from the previous one, so lateness does not add up: due 1000 with
    // period 50, run at 1007, is next due at 1050. Doing this before the callback lets a
    // ChangeTimerQueueTimer call made inside it prevail.
    if (T->Period)
        T->Due += T->Period;
    else
        T->Armed = false;
    // The mutex is not recursive, and callbacks may create, change or delete timers.
    Held.unlock();
    T->Callback(T->Parameter, true);
    Held.lock();
    T->Running = false;
    EraseIfDone(S, Handle);
    // Wakes a DeleteLocked call waiting for this callback to finish.
    S.Changed.notify_all();
    return true;
}

void TimerThread()
{
    TTimerService& S = Service();
    std::unique_lock<std::mutex> Held(S.Lock);
    for (;;) {
        while (!S.Stopping && RunOne(Held, S, Now())) {}
        if (S.Stopping)
            return;
        TQueueTimer* Next = EarliestWaiting(S);
        // A time already past gives a negative wait, which returns at once. The loop looks up the
        // earliest timer afresh after each wake, so early or spurious wakes do no harm.
        if (Next)
            S.Changed.wait_for(Held, std::chrono::milliseconds(int32_t(Next->Due - Now())));
        else
            S.Changed.wait(Held);
    }
}

// Called with the lock held.
void StartThreadIfReal(TTimerService& S)
{
    if (Virtual() || S.Thread.joinable() || S.Stopping)
        return;
    // The caller holds the lock, so the new thread blocks at its start until the timer's creation
    // is complete.
    S.Thread = std::thread(TimerThread);
    // Before the statics made since the service (the callbacks' own state) are destroyed.
    std::atexit([] { Service().Stop(); });
}

// Marks the timer deleted; with Wait, returns once its callback has finished.
void DeleteLocked(std::unique_lock<std::mutex>& Held, TTimerService& S, HANDLE Handle, bool Wait)
{
    TQueueTimer& T = *S.Timers.at(Handle);
    T.Deleted = true;
    // A callback deleting its own timer must not wait for itself. The wait releases the lock and
    // RunOne may erase the entry meanwhile, so the condition looks it up by handle instead of
    // using T.
    if (Wait && T.RunningOn != std::this_thread::get_id())
        S.Changed.wait(Held, [&] { return !S.Timers.contains(Handle) || !S.Timers.at(Handle)->Running; });
    EraseIfDone(S, Handle);
}

} // namespace

HANDLE CreateTimerQueue()
{
    TTimerService& S = Service();
    std::lock_guard<std::mutex> Guard(S.Lock);
    HANDLE Queue = reinterpret_cast<HANDLE>(S.NextHandle++);
    S.Queues.insert(Queue);
    return Queue;
}

bool DeleteTimerQueueEx(HANDLE Queue, HANDLE Completion)
{
    TTimerService& S = Service();
    std::unique_lock<std::mutex> Held(S.Lock);
    // Removing the queue first keeps new timers from joining it while the deletions below wait.
    if (!Queue || !S.Queues.erase(Queue))
        return false;
    // Handles are gathered beforehand because DeleteLocked erases entries and may release the
    // lock, which would upset an iteration over the map; hence also the contains check.
    std::vector<HANDLE> Members;
    for (auto& [Handle, T] : S.Timers)
        if (T->Queue == Queue && !T->Deleted)
            Members.push_back(Handle);
    for (HANDLE Handle : Members)
        if (S.Timers.contains(Handle))
            DeleteLocked(Held, S, Handle, Completion == INVALID_HANDLE_VALUE);
    return true;
}

bool CreateTimerQueueTimer(HANDLE& Timer, HANDLE Queue, WAITORTIMERCALLBACK Callback, void* Parameter,
                           DWORD DueTime, DWORD Period, DWORD Flags)
{
    TTimerService& S = Service();
    std::lock_guard<std::mutex> Guard(S.Lock);
    // A null Queue is accepted and means no particular queue; the later calls must then pass null
    // as well.
    if (!Callback || (Queue && !S.Queues.contains(Queue)))
        return false;
    if (Flags & WT_EXECUTEONLYONCE)
        Period = 0;
    Timer = reinterpret_cast<HANDLE>(S.NextHandle++);
    S.Timers.emplace(Timer, std::make_unique<TQueueTimer>(
                                TQueueTimer{Queue, Callback, Parameter, Now() + DueTime, Period, S.NextOrder++}));
    StartThreadIfReal(S);
    S.Changed.notify_all();
    return true;
}

bool ChangeTimerQueueTimer(HANDLE Queue, HANDLE Timer, DWORD DueTime, DWORD Period)
{
    TTimerService& S = Service();
    std::lock_guard<std::mutex> Guard(S.Lock);
    auto Found = S.Timers.find(Timer);
    if (Found == S.Timers.end() || Found->second->Queue != Queue || Found->second->Deleted)
        return false;
    Found->second->Due = Now() + DueTime;
    Found->second->Period = Period;
    // Lets a one-shot timer that has already fired run again.
    Found->second->Armed = true;
    S.Changed.notify_all();
    return true;
}

bool DeleteTimerQueueTimer(HANDLE Queue, HANDLE Timer, HANDLE Completion)
{
    TTimerService& S = Service();
    std::unique_lock<std::mutex> Held(S.Lock);
    auto Found = S.Timers.find(Timer);
    if (Found == S.Timers.end() || Found->second->Queue != Queue || Found->second->Deleted)
        return false;
    DeleteLocked(Held, S, Timer, Completion == INVALID_HANDLE_VALUE);
    return true;
}

std::optional<uint32_t> NextTimerQueueDue()
{
    TTimerService& S = Service();
    std::lock_guard<std::mutex> Guard(S.Lock);
    TQueueTimer* Next = EarliestWaiting(S);
    return Next ? std::optional<uint32_t>(Next->Due) : std::nullopt;
}

void RunDueTimerQueueCallbacks(uint32_t At)
{
    TTimerService& S = Service();
    std::unique_lock<std::mutex> Held(S.Lock);
    // A periodic timer catches up here: due 40 with period 25 and At 100 runs for 40, 65 and 90,
    // then stops at 115.
    while (RunOne(Held, S, At)) {}
}

bool QueryPerformanceCounter(int64_t& Count)
{
    Count = int64_t(WindowBackend().PerformanceCounter());
    return true;
}

bool QueryPerformanceFrequency(int64_t& Frequency)
{
    // Ten million counts a second, so one count stands for 100 ns.
    Frequency = 10'000'000;
    return true;
}

DWORD timeGetTime()
{
    // Wraps to 0 after about 49.7 days, so callers should compare differences.
    return Now();
}
