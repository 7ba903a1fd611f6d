/*
 * Gives each thread a message queue and carries messages between windows and threads. A send to a
 * window of the calling thread calls its procedure directly; otherwise SendAndWait puts it in the
 * owner's queue, where DeliverSentMessages runs it and Complete wakes the sender. Posted messages,
 * WM_QUIT, paints and timers wait until the owner takes them with PeekMessage or GetMessage. The
 * window table has one lock and each queue its own; the functions here release what they locked
 * before calling a window procedure, as it may send, post or remove windows itself.
 */
#include "platform/win/Hooks.h"
#include "platform/win/Messages.h"
#include "platform/win/WindowBackend.h"
#include "platform/win/WindowProxies.h"
#include "platform/win/WindowRecords.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

namespace wincore {

// The shared pointer keeps the record alive after the lock is released, but not the window:
// another thread may remove it meanwhile, so callers must cope with a record that is no longer in
// the table.
std::shared_ptr<TWindow> FindWindow(HWND Wnd)
{
    TWindowTable& T = Table();
    std::lock_guard<std::recursive_mutex> Guard(T.Lock);
    const std::shared_ptr<TWindow>* Slot = T.Slot(Wnd);
    return Slot ? *Slot : nullptr;
}

} // namespace wincore

using namespace wincore;

namespace {

void Complete(TSentMessage& Sent, LRESULT Result)
{
    TThreadQueue& Sender = *Sent.Sender;
    // SendAndWait checks Done under this same lock before it sleeps, so the answer cannot slip in
    // between its check and its wait.
    std::lock_guard<std::mutex> Guard(Sender.Wait.Lock);
    Sent.Result = Result;
    Sent.Done = true;
    WindowBackend().Wake(Sender.Wait);
}

// Called with the queue locked. A null Wnd takes all the sent messages. The caller must complete
// what it gets, or the senders go on waiting.
std::vector<std::shared_ptr<TSentMessage>> TakeSentTo(TThreadQueue& Queue, HWND Wnd)
{
    std::vector<std::shared_ptr<TSentMessage>> Taken;
    for (const auto& S : Queue.Sent)
        if (!Wnd || S->Msg.hwnd == Wnd)
            Taken.push_back(S);
    std::erase_if(Queue.Sent, [Wnd](const auto& S) { return !Wnd || S->Msg.hwnd == Wnd; });
    return Taken;
}

// A thread's windows go away with its queue; whoever still waits on it, or sends to it later, is
// answered with 0.
void CloseThreadQueue(const std::shared_ptr<TThreadQueue>& Queue)
{
    {
        TWindowTable& T = Table();
        std::lock_guard<std::recursive_mutex> Guard(T.Lock);
        // Slots are emptied, not erased: AddWindow derives a new handle from the number of slots,
        // and a shorter list would give out a handle that was already used.
        for (auto& Slot : T.Slots)
            if (Slot && Slot->Queue == Queue)
                Slot.reset();
        std::erase_if(T.Windows, [&Queue](const auto& W) { return W.second->Queue == Queue; });
        // This has to follow the erasure above, as a top-level handle is dropped only when Windows
        // no longer holds it.
        std::erase_if(T.TopLevel, [&T](HWND W) { return !T.Windows.contains(W); });
    }
    std::vector<std::shared_ptr<TSentMessage>> Pending;
    {
        std::lock_guard<std::mutex> Guard(Queue->Wait.Lock);
        // Alive is cleared under the same lock that takes the pending messages, so a later sender
        // either is among them or finds the queue closed.
        Queue->Alive = false;
        Pending = TakeSentTo(*Queue, nullptr);
    }
    // Answered after unlocking, because Complete locks the sender's queue; two threads closing at
    // once could otherwise each hold a lock the other needs.
    for (auto& S : Pending)
        Complete(*S, 0);
}

// Closes the queue when its thread ends. The pointer is empty if the thread never used messages or
// has called EndThreadMessages, and then nothing happens.
struct TThreadQueueOwner {
    std::shared_ptr<TThreadQueue> Queue;
    ~TThreadQueueOwner()
    {
        if (Queue)
            CloseThreadQueue(Queue);
    }
};

thread_local TThreadQueueOwner ThisThread;

// WH_CALLWNDPROC hooks installed on any thread; hooks are only called on their own thread, so
// that thread always sees its own count.
std::atomic<int32_t> GCallWndProcHooks{0};

// A null Filter lets messages of all windows through, and Min and Max both 0 mean no range.
// Otherwise both ends count: 0x0100 to 0x0102 takes WM_CHAR, 0x0102.
bool Matches(const TMsg& Msg, HWND Filter, UINT Min, UINT Max)
{
    if (Filter && Msg.hwnd != Filter)
        return false;
    return (Min == 0 && Max == 0) || (Msg.message >= Min && Msg.message <= Max);
}

// The signed difference stays right when the tick count wraps: with Now at 0xFFFFFFFB and Due at 5
// it is 10, so not yet due. It holds for times less than 2^31 ms apart.
bool IsDue(uint32_t Due, uint32_t Now)
{
    return int32_t(Due - Now) <= 0;
}

// Posted messages in order, then WM_QUIT. Called with the queue locked.
bool TakePosted(TThreadQueue& Queue, TMsg& Msg, HWND Filter, UINT Min, UINT Max, UINT RemoveMsg)
{
    bool Remove = (RemoveMsg & PM_REMOVE) != 0;
    for (auto It = Queue.Posted.begin(); It != Queue.Posted.end(); ++It)
        if (Matches(*It, Filter, Min, Max)) {
            Msg = *It;
            if (Remove)
                Queue.Posted.erase(It);
            return true;
        }
    if (Queue.QuitPosted && Matches(TMsg{nullptr, WM_QUIT}, Filter, Min, Max)) {
        Msg = TMsg{nullptr, WM_QUIT, WPARAM(Queue.QuitCode), 0, GetTickCount()};
        if (Remove)
            Queue.QuitPosted = false;
        return true;
    }
    return false;
}

// A due timer. Called with the queue locked.
bool TakeTimer(TThreadQueue& Queue, TMsg& Msg, HWND Filter, UINT Min, UINT Max, UINT RemoveMsg)
{
    uint32_t Now = GetTickCount();
    for (TTimer& T : Queue.Timers)
        if (IsDue(T.Due, Now) && Matches(TMsg{T.Wnd, WM_TIMER}, Filter, Min, Max)) {
            Msg = TMsg{T.Wnd, WM_TIMER, T.ID, LPARAM(reinterpret_cast<intptr_t>(T.Proc)), Now};
            // Counted from now, not from the old due time, so missed periods are not made up: a 10
            // ms timer due at 100 and taken at 135 is next due at 145.
            if (RemoveMsg & PM_REMOVE)
                T.Due = Now + T.Elapse;
            return true;
        }
    return false;
}

// The filter stands in as the message's own window, so only the message range decides here.
bool PaintWanted(HWND Filter, UINT Min, UINT Max) { return Matches(TMsg{Filter, WM_PAINT}, Filter, Min, Max); }

// Posted messages, WM_QUIT, WM_PAINT, then a due timer: Windows' order. The queue is unlocked.
bool TakeQueued(TThreadQueue& Queue, TMsg& Msg, HWND Filter, UINT Min, UINT Max, UINT RemoveMsg)
{
    {
        std::lock_guard<std::mutex> Guard(Queue.Wait.Lock);
        if (TakePosted(Queue, Msg, Filter, Min, Max, RemoveMsg))
            return true;
    }
    if (TakePaintMessage(Queue, Filter, PaintWanted(Filter, Min, Max), Msg))
        return true;
    // Timers come last, so posted messages and paints that keep coming hold them back.
    std::lock_guard<std::mutex> Guard(Queue.Wait.Lock);
    return TakeTimer(Queue, Msg, Filter, Min, Max, RemoveMsg);
}

// Called with the queue locked; nullopt when no timer matches the filter.
std::optional<uint32_t> NextTimerDue(const TThreadQueue& Queue, HWND Filter, UINT Min, UINT Max)
{
    std::optional<uint32_t> Next;
    uint32_t Now = GetTickCount();
    for (const TTimer& T : Queue.Timers)
        if (Matches(TMsg{T.Wnd, WM_TIMER}, Filter, Min, Max))
            if (!Next || int32_t(T.Due - Now) < int32_t(*Next - Now))
                Next = T.Due;
    return Next;
}

void DeliverSentMessages(TThreadQueue& Queue)
{
    for (;;) {
        std::shared_ptr<TSentMessage> Sent;
        {
            std::lock_guard<std::mutex> Guard(Queue.Wait.Lock);
            if (Queue.Sent.empty())
                return;
            // The message leaves the queue before it runs. A procedure that sends in turn gets
            // back into this function through SendAndWait, and must not find the same message
            // again.
            Sent = std::move(Queue.Sent.front());
            Queue.Sent.pop_front();
        }
        LRESULT Result = 0;
        // Work takes the place of the procedure call, and its sender gets 0 as the result.
        if (Sent->Work)
            Sent->Work();
        else
            Result = CallProcedure(Sent->Msg.hwnd, Sent->Msg.message, Sent->Msg.wParam, Sent->Msg.lParam, true);
        Complete(*Sent, Result);
    }
}

bool Enqueue(const std::shared_ptr<TThreadQueue>& Queue, const TMsg& Msg, bool First = false)
{
    std::lock_guard<std::mutex> Guard(Queue->Wait.Lock);
    if (!Queue->Alive)
        return false;
    if (First)
        Queue->Posted.push_front(Msg);
    else
        Queue->Posted.push_back(Msg);
    // WaitMessage returns on this flag, so it tells new messages from those that were already
    // there.
    Queue->NewSinceWait = true;
    WindowBackend().Wake(Queue->Wait);
    return true;
}

// Hands Sent to the thread of Window and answers its result once that thread handled it;
// nullopt when Abandon is set first (checked whenever this thread wakes).
std::optional<LRESULT> SendAndWait(const TWindow& Window, const std::shared_ptr<TSentMessage>& Sent,
                                   const std::atomic<bool>* Abandon = nullptr)
{
    const std::shared_ptr<TThreadQueue>& Mine = CurrentQueue();
    // The message shares ownership of the sender's queue, so Complete can still lock and wake it
    // when the wait was abandoned and the sending thread has ended.
    Sent->Sender = Mine;
    {
        TThreadQueue& Queue = *Window.Queue;
        std::lock_guard<std::mutex> Guard(Queue.Wait.Lock);
        if (!Queue.Alive)
            return 0;
        Queue.Sent.push_back(Sent);
        WindowBackend().Wake(Queue.Wait);
    }
    for (;;) {
        // Answering what others send us while we wait keeps two threads that send to each
        // other from blocking both.
        DeliverSentMessages(*Mine);
        std::unique_lock<std::mutex> Held(Mine->Wait.Lock);
        if (Sent->Done)
            return Sent->Result;
        // Sent stays in the other thread's queue after this and may still run, so whatever its
        // Work refers to must outlive the wait.
        if (Abandon && Abandon->load())
            return std::nullopt;
        // A message that came since the last delivery is handled first; sleeping on it could leave
        // its sender and this thread waiting for each other.
        if (Mine->Sent.empty())
            WindowBackend().WaitForMessages(Mine->Wait, Held, std::nullopt);
    }
}

} // namespace

namespace wincore {

// The queue is made the first time a thread asks for it. A call after EndThreadMessages makes a
// new one, without the old windows or timers.
const std::shared_ptr<TThreadQueue>& CurrentQueue()
{
    if (!ThisThread.Queue)
        ThisThread.Queue = std::make_shared<TThreadQueue>();
    return ThisThread.Queue;
}

HWND AddWindow(std::shared_ptr<TWindow> Window)
{
    TWindowTable& T = Table();
    std::lock_guard<std::recursive_mutex> Guard(T.Lock);
    // The slot's index gives the handle: the third window gets FirstHandle + 8. The size must
    // therefore be read before the push, under the same lock.
    HWND Wnd = reinterpret_cast<HWND>(TWindowTable::FirstHandle + 4 * T.Slots.size());
    T.Slots.push_back(Window);
    T.Windows.emplace(Wnd, std::move(Window));
    return Wnd;
}

// This works for a window of the calling thread too: the work lands in the caller's own queue, and
// SendAndWait runs it on its first delivery.
bool RunSentUnless(HWND Wnd, std::function<void()> Work, const std::atomic<bool>& Abandon)
{
    std::shared_ptr<TWindow> Window = FindWindow(Wnd);
    if (!Window)
        return false;
    auto Sent = std::make_shared<TSentMessage>();
    Sent->Msg = TMsg{Wnd, 0, 0, 0, GetTickCount()};
    Sent->Work = std::move(Work);
    return SendAndWait(*Window, Sent, &Abandon).has_value();
}

// A thread that waits in SendAndWait looks at its Abandon flag only when it wakes, so setting the
// flag needs this call after it.
void WakeThreadQueue(TThreadQueue& Queue)
{
    std::lock_guard<std::mutex> Guard(Queue.Wait.Lock);
    WindowBackend().Wake(Queue.Wait);
}

void RemoveWindow(HWND Wnd)
{
    std::shared_ptr<TWindow> Window = FindWindow(Wnd);
    if (!Window)
        return;
    // The procedure goes here, on the window's own thread: a sender on another thread may hold
    // the record longer, and a procedure made by a plugin's library must not outlive it.
    std::shared_ptr<const TWndProc> Proc;
    {
        TWindowTable& T = Table();
        std::lock_guard<std::recursive_mutex> Guard(T.Lock);
        // A sender that found the record before this may still queue a message after the clean-up
        // below. DeliverSentMessages then finds no window and answers 0.
        T.Forget(Wnd);
        Proc = std::move(Window->Proc);
    }
    std::vector<std::shared_ptr<TSentMessage>> Pending;
    {
        TThreadQueue& Queue = *Window->Queue;
        std::lock_guard<std::mutex> Guard(Queue.Wait.Lock);
        std::erase_if(Queue.Posted, [Wnd](const TMsg& M) { return M.hwnd == Wnd; });
        std::erase_if(Queue.Timers, [Wnd](const TTimer& Tm) { return Tm.Wnd == Wnd; });
        Pending = TakeSentTo(Queue, Wnd);
    }
    for (auto& S : Pending)
        Complete(*S, 0);
}

LRESULT CallProcedure(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, bool Sent)
{
    std::shared_ptr<TWindow> Window = FindWindow(Wnd);
    return Window ? CallProcedureOf(*Window, Wnd, Msg, WParam, LParam, Sent) : 0;
}

LRESULT CallProcedureOf(const TWindow& Window, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, bool Sent)
{
    std::shared_ptr<const TWndProc> Proc;
    {
        std::lock_guard<std::recursive_mutex> Guard(Table().Lock);
        // Taken under the lock because RemoveWindow moves Proc out under it. The copy keeps the
        // procedure alive while it runs, even if it removes its own window.
        Proc = Window.Proc;
    }
    return Proc ? CallWith(*Proc, Wnd, Msg, WParam, LParam, Sent) : 0;
}

LRESULT CallWith(const TWndProc& Proc, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, bool Sent)
{
    // Procedures run on their owner thread: its hooks are this thread's. Hooks on sent
    // messages are rare, so while none exists the thread's hooks are not looked at.
    if (Sent && GCallWndProcHooks.load(std::memory_order_relaxed) > 0 && !CurrentQueue()->Hooks.empty()) {
        TCwpStruct Call{LParam, WParam, Msg, Wnd};
        // The answer is ignored, so such a hook sees the message but cannot hold it back. Call
        // lives on this stack, and a hook must not keep its address.
        CallHooks(*CurrentQueue(), WH_CALLWNDPROC_KIND, 0, 1, reinterpret_cast<LPARAM>(&Call));
    }
    return Proc(Wnd, Msg, WParam, LParam);
}

bool PostInputMessage(const TMsg& Msg, bool First)
{
    std::shared_ptr<TWindow> Window = FindWindow(Msg.hwnd);
    return Window && Enqueue(Window->Queue, Msg, First);
}

// Hooks run from the newest to the oldest, as SetWindowsHookEx inserts at the front. The first
// non-zero answer stops the chain and makes this true.
bool CallHooks(TThreadQueue& Queue, int Kind, int Code, WPARAM WParam, LPARAM LParam)
{
    auto Found = Queue.Hooks.find(Kind);
    if (Found == Queue.Hooks.end())
        return false;
    // A copy: a hook may unhook itself.
    auto Hooks = Found->second;
    for (auto& [Handle, Proc] : Hooks)
        if (Proc(Code, WParam, LParam) != 0)
            return true;
    return false;
}

} // namespace wincore

bool IsWindow(HWND Wnd)
{
    return Wnd && (FindWindow(Wnd) != nullptr || IsLiveProxy(Wnd));
}

bool PostMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    TMsg Posted{Wnd, Msg, WParam, LParam, GetTickCount()};
    // Without a window the message goes to the calling thread's own queue; DispatchMessage does
    // nothing with it, so the thread's loop has to handle it itself.
    if (!Wnd)
        return Enqueue(CurrentQueue(), Posted);
    std::shared_ptr<TWindow> Window = FindWindow(Wnd);
    return Window && Enqueue(Window->Queue, Posted);
}

namespace wincore {

// Called with the table locked. Proc is set for a window of the calling thread, Window for one of
// another thread, and neither when there is nothing to send to. Both are shared pointers, so they
// stay usable after the lock is released.
TSendTarget SendTargetLocked(const TWindowTable& T, HWND Wnd)
{
    const std::shared_ptr<TWindow>* Slot = T.Slot(Wnd);
    if (!Slot || !*Slot)
        return {};
    if ((*Slot)->Owner == std::this_thread::get_id())
        return {(*Slot)->Proc, nullptr};
    return {nullptr, *Slot};
}

LRESULT SendTo(const TSendTarget& Target, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (Target.Proc)
        return CallWith(*Target.Proc, Wnd, Msg, WParam, LParam, true);
    if (!Target.Window)
        return 0;
    auto Sent = std::make_shared<TSentMessage>();
    Sent->Msg = TMsg{Wnd, Msg, WParam, LParam, GetTickCount()};
    // Without an Abandon flag SendAndWait has no way to answer nullopt, so the result can be read
    // straight away.
    return *SendAndWait(*Target.Window, Sent);
}

std::optional<LRESULT> SendToParentOfChild(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, uintptr_t* ClassCursor)
{
    TSendTarget Target;
    HWND Parent;
    {
        TWindowTable& T = Table();
        std::lock_guard<std::recursive_mutex> Guard(T.Lock);
        const TWindow* W = T.Record(Wnd);
        // The cursor is written before the checks below, so the caller gets it even when nullopt
        // says that there is no parent to ask.
        if (ClassCursor)
            *ClassCursor = W ? W->ClassCursor : 0;
        if (!W || !(W->Style & WS_CHILD) || !W->Parent)
            return std::nullopt;
        Parent = W->Parent;
        Target = SendTargetLocked(T, Parent);
    }
    return SendTo(Target, Parent, Msg, WParam, LParam);
}

} // namespace wincore

LRESULT SendMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    TSendTarget Target;
    {
        // One look under the lock: sending is on the path of every routed mouse move.
        std::lock_guard<std::recursive_mutex> Guard(Table().Lock);
        Target = SendTargetLocked(Table(), Wnd);
    }
    // Proxies are looked at only after the table has given no target, so a send to an ordinary
    // window does not pay for that check.
    if (!Target.Proc && !Target.Window && IsProxyWindow(Wnd))
        return SendToProxy(Wnd, Msg, WParam, LParam);
    return SendTo(Target, Wnd, Msg, WParam, LParam);
}

bool RunOnWindowThread(HWND Wnd, const std::function<void()>& Work)
{
    TSendTarget Target;
    {
        std::lock_guard<std::recursive_mutex> Guard(Table().Lock);
        Target = SendTargetLocked(Table(), Wnd);
    }
    // The window belongs to this thread, so the work runs at once; waiting on the own queue is not
    // needed.
    if (Target.Proc) {
        Work();
        return true;
    }
    if (!Target.Window)
        return false;
    auto Sent = std::make_shared<TSentMessage>();
    // The message number means nothing here, but hwnd ties the work to the window: TakeSentTo
    // finds it by that when the window is removed.
    Sent->Msg = TMsg{Wnd, 0, 0, 0, GetTickCount()};
    Sent->Work = Work;
    SendAndWait(*Target.Window, Sent);
    return true;
}

void PostQuitMessage(int32_t ExitCode)
{
    TThreadQueue& Queue = *CurrentQueue();
    std::lock_guard<std::mutex> Guard(Queue.Wait.Lock);
    // The quit is a flag and not a queued message, so TakePosted gives it out only after the
    // matching posted messages.
    Queue.QuitPosted = true;
    Queue.QuitCode = ExitCode;
}

void EndThreadMessages()
{
    // The move empties ThisThread.Queue, so the queue is not closed a second time when the thread
    // ends.
    if (const std::shared_ptr<TThreadQueue> Queue = std::move(ThisThread.Queue))
        CloseThreadQueue(Queue);
}

UINT_PTR SetTimer(HWND Wnd, UINT_PTR IDEvent, UINT Elapse, TIMERPROC Proc)
{
    std::shared_ptr<TWindow> Window = FindWindow(Wnd);
    if (!Window)
        return 0;
    TThreadQueue& Queue = *Window->Queue;
    std::lock_guard<std::mutex> Guard(Queue.Wait.Lock);
    Elapse = std::max(Elapse, USER_TIMER_MINIMUM);
    uint32_t Due = GetTickCount() + Elapse;
    // Window and ID together name a timer. Setting one again replaces it and starts its time
    // afresh instead of adding a second.
    auto Found = std::find_if(Queue.Timers.begin(), Queue.Timers.end(),
                              [&](const TTimer& T) { return T.Wnd == Wnd && T.ID == IDEvent; });
    if (Found != Queue.Timers.end())
        *Found = TTimer{Wnd, IDEvent, Elapse, Due, Proc};
    else
        Queue.Timers.push_back(TTimer{Wnd, IDEvent, Elapse, Due, Proc});
    // The owner may be asleep until a later timer; waking it makes it work out its next due time
    // again.
    WindowBackend().Wake(Queue.Wait);
    return IDEvent;
}

bool KillTimer(HWND Wnd, UINT_PTR IDEvent)
{
    std::shared_ptr<TWindow> Window = FindWindow(Wnd);
    if (!Window)
        return false;
    TThreadQueue& Queue = *Window->Queue;
    std::lock_guard<std::mutex> Guard(Queue.Wait.Lock);
    return std::erase_if(Queue.Timers, [&](const TTimer& T) { return T.Wnd == Wnd && T.ID == IDEvent; }) > 0;
}

bool PeekMessage(TMsg& Msg, HWND Filter, UINT Min, UINT Max, UINT RemoveMsg)
{
    TThreadQueue& Queue = *CurrentQueue();
    for (;;) {
        DeliverSentMessages(Queue);
        if (!TakeQueued(Queue, Msg, Filter, Min, Max, RemoveMsg))
            return false;
        // A removed message that PassTakenMessage turns down is dropped and the next one is looked
        // for. A mere look, without PM_REMOVE, does not go through that step.
        if (!(RemoveMsg & PM_REMOVE) || PassTakenMessage(Queue, Msg))
            return true;
    }
}

bool GetMessage(TMsg& Msg, HWND Filter, UINT Min, UINT Max)
{
    TThreadQueue& Queue = *CurrentQueue();
    for (;;) {
        DeliverSentMessages(Queue);
        if (TakeQueued(Queue, Msg, Filter, Min, Max, PM_REMOVE)) {
            if (PassTakenMessage(Queue, Msg))
                return Msg.message != WM_QUIT;
            continue;
        }
        std::unique_lock<std::mutex> Held(Queue.Wait.Lock);
        // Anything that came while the queue was unlocked is taken first.
        TMsg Ahead;
        // PM_NOREMOVE only looks: the message stays queued, and the next round takes it through
        // PassTakenMessage like any other.
        if (!Queue.Sent.empty() || TakePosted(Queue, Ahead, Filter, Min, Max, PM_NOREMOVE) ||
            (Queue.PaintsWaiting && !Filter && PaintWanted(Filter, Min, Max)) ||
            (Queue.PresentsWaiting && !Queue.PaintsWaiting))
            continue;
        // The next due time limits the sleep, so a timer is noticed even if nothing else wakes the
        // thread.
        WindowBackend().WaitForMessages(Queue.Wait, Held, NextTimerDue(Queue, Filter, Min, Max));
    }
}

LRESULT DispatchMessage(const TMsg& Msg)
{
    // TakeTimer puts the timer's Proc in lParam. With one set, it is called in place of the window
    // procedure.
    if (Msg.message == WM_TIMER && Msg.lParam != 0) {
        reinterpret_cast<TIMERPROC>(Msg.lParam)(Msg.hwnd, WM_TIMER, Msg.wParam, Msg.time);
        return 0;
    }
    // The false marks the message as not sent, so WH_CALLWNDPROC hooks are not called for it.
    return Msg.hwnd ? CallProcedure(Msg.hwnd, Msg.message, Msg.wParam, Msg.lParam, false) : 0;
}

bool WaitMessage()
{
    TThreadQueue& Queue = *CurrentQueue();
    for (;;) {
        DeliverSentMessages(Queue);
        std::unique_lock<std::mutex> Held(Queue.Wait.Lock);
        // NewSinceWait is used up here, so messages left in the queue do not end the next wait.
        // QuitPosted stays set until WM_QUIT is taken, and until then each wait returns at once.
        if (Queue.NewSinceWait || Queue.QuitPosted) {
            Queue.NewSinceWait = false;
            return true;
        }
        std::optional<uint32_t> Next = NextTimerDue(Queue, nullptr, 0, 0);
        if (Next && IsDue(*Next, GetTickCount()))
            return true;
        WindowBackend().WaitForMessages(Queue.Wait, Held, Next);
    }
}

LPARAM GetMessageExtraInfo()
{
    return CurrentQueue()->ExtraInfo;
}

HHOOK SetWindowsHookEx(int32_t Kind, THookProcedure Proc, void*, DWORD ThreadId)
{
    static std::atomic<HHOOK> NextHook{1};
    // Hooks go only on the calling thread, named by its own id or by 0. The answer 0 means
    // failure, which is why handles start at 1.
    if ((Kind != WH_MOUSE && Kind != WH_CALLWNDPROC) || !Proc || (ThreadId != 0 && ThreadId != GetCurrentThreadId()))
        return 0;
    HHOOK Hook = NextHook++;
    if (Kind == WH_CALLWNDPROC)
        ++GCallWndProcHooks;
    auto& Chain = CurrentQueue()->Hooks[Kind];
    Chain.insert(Chain.begin(), {Hook, std::move(Proc)});
    return Hook;
}

bool UnhookWindowsHookEx(HHOOK Hook)
{
    // Only the calling thread's hooks are searched, so a handle from another thread gives false
    // and stays installed.
    for (auto& [Kind, Chain] : CurrentQueue()->Hooks)
        if (std::erase_if(Chain, [Hook](const auto& H) { return H.first == Hook; }) > 0) {
            if (Kind == WH_CALLWNDPROC)
                --GCallWndProcHooks;
            return true;
        }
    return false;
}

LRESULT CallNextHookEx(HHOOK, int32_t, WPARAM, LPARAM)
{
    // CallHooks walks the chain itself, so a hook that ends with this call returns 0 and lets the
    // next one run.
    return 0;
}

DWORD GetCurrentThreadId()
{
    static std::atomic<DWORD> Next{1};
    // Threads are numbered from 1 in the order they first ask. These are not the kernel's thread
    // ids.
    thread_local DWORD Mine = Next++;
    return Mine;
}

DWORD GetTickCount()
{
    return WindowBackend().TickCount();
}

bool GetCursorPos(TPoint& Point)
{
    return WindowBackend().CursorPos(Point);
}
