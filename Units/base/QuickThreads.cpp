/*
 * Runs groups of tasks on a bank of worker threads. PrepareTaskGroup lays out a group and its
 * tasks in one block, ExecuteTaskGroup pushes the tasks on the bank's shared TaskList and wakes
 * workers, and WaitForTaskGroup returns once the group's countdown has run out. Workers and
 * helping callers take tasks through the same RunOneTask, so either may run tasks of another
 * group. A group must stay allocated and unprepared from its execution until the wait returns.
 */
#include "Units/base/QuickThreads.h"

#include "Units/base/ProcessorCount.h"
#include "Units/base/SysTools.h"
#include "Units/base/VistaUtil.h"
#include "platform/win/ThreadPriority.h"

#include <cstdlib>
#include <mutex>
#include <new>
#include <xmmintrin.h>

namespace {

const int32_t Processors = CountUsableProcessors();

// A worker handed work again within this time wakes without the scheduler's latency.
constexpr int32_t WorkerSpinMicroseconds = 100;
// Upper limit on the polling in WaitFor before the thread sleeps on the event.
constexpr int WaiterSpinRounds = 4000;

// Count is a plain integer inside a malloc'd group, so atomic access goes through a reference to
// it.
std::atomic_ref<int32_t> CountOf(TQuickCountDownWait& Wait)
{
    return std::atomic_ref<int32_t>(Wait.Count);
}

// Counts tasks that are queued as well as those still running.
int32_t Unfinished(TSTBTaskGroup* Group)
{
    return CountOf(Group->DoneEvent).load(std::memory_order_acquire);
}

} // namespace

int32_t ProcessorCount()
{
    return Processors;
}

void TQuickCountDownWait::Init()
{
    Event = new TLightEvent();
    Count = 0;
}

void TQuickCountDownWait::DeInit()
{
    delete Event;
    Event = nullptr;
}

bool TQuickCountDownWait::IsSignaled() const
{
    return std::atomic_ref<int32_t>(const_cast<int32_t&>(Count)).load(std::memory_order_acquire) == 0;
}

void TQuickCountDownWait::Reset(int32_t SetCount)
{
    // Must come before the tasks are pushed, as a worker may signal at once.
    CountOf(*this).store(SetCount, std::memory_order_relaxed);
}

// The event is touched only when a waiter sleeps: then it cannot have returned and freed the
// group yet.
void TQuickCountDownWait::Signal()
{
    // Read before the decrement: once the count reaches zero, the waiter may free the group and
    // this object with it.
    TLightEvent* Done = Event;
    if (CountOf(*this).fetch_sub(1, std::memory_order_acq_rel) - 1 == WaiterAsleep)
        Done->Set();
}

void TQuickCountDownWait::WaitFor()
{
    auto Left = CountOf(*this);
    if (Left.load(std::memory_order_acquire) == 0)
        return;
    // With one processor, spinning would just hold up the thread that has to finish the work.
    if (Processors > 1)
        for (int Round = 0; Round < WaiterSpinRounds; ++Round) {
            if (Left.load(std::memory_order_acquire) == 0)
                return;
            _mm_pause();
        }
    // Marks the waiter as asleep and looks once more in one step. An old value of 0 means the last
    // Signal has passed and no Set will come. With 2 tasks left, the signals bring Count to
    // WaiterAsleep + 1, then WaiterAsleep, and the second sets the event. The mark stays in Count,
    // so wait once per Reset.
    if (Left.fetch_add(WaiterAsleep, std::memory_order_acq_rel) != 0)
        Event->Wait();
}

TSharedThreadBank::TSharedThreadBank(int32_t WorkerCount, TSharedThreadBankOptions Options)
    : FOptions(Options), StartSemaphore(WorkerSpinMicroseconds), NewThreadPriority(GetThreadPriority())
{
    for (int32_t I = 0; I < WorkerCount; ++I)
        QuickThread.emplace_back([this] { WorkerBody(); });
}

TSharedThreadBank::~TSharedThreadBank()
{
    // Set before the permits are released, so that a woken worker sees it and leaves; one permit
    // per worker ends them all. Tasks still queued are not run.
    FTerminated.store(true, std::memory_order_release);
    StartSemaphore.Release(WorkerCount());
    for (std::thread& Worker : QuickThread)
        Worker.join();
}

void TSharedThreadBank::Release()
{
    // The destructor joins the workers, so the last release must not come from one of them.
    if (--RefCount == 0)
        delete this;
}

int32_t TSharedThreadBank::GetThreadCount()
{
    return Processors;
}

bool TSharedThreadBank::RunOneTask()
{
    auto* Task = static_cast<TSTBTask*>(TaskList.Pop());
    if (!Task)
        return false;
    TSTBTaskGroup* Group = Task->Group;
    Group->OnExecute.Code(Group->OnExecute.Data, Task);
    // Neither Task nor Group may be touched after this, since the waiter may free them.
    Group->DoneEvent.Signal();
    return true;
}

void TSharedThreadBank::RunWhileUnfinished(TSTBTaskGroup* TaskGroup)
{
    // An empty list ends the help even if tasks of the group still run elsewhere, so WaitFor has
    // to follow.
    while (Unfinished(TaskGroup) != 0 && RunOneTask()) {
    }
}

void TSharedThreadBank::ExecuteTaskGroup(TSTBTaskGroup* TaskGroup)
{
    int32_t Count = TaskGroup->Count;
    TaskGroup->DoneEvent.Reset(Count);
    TSTBTask* Tasks = TaskGroup->Tasks();
    for (int32_t I = 0; I < Count; ++I)
        TaskList.Push(&Tasks[I]);
    // A caller that helps is one of the busy threads.
    int32_t Wake = (TaskGroup->Flags & (stgfHelpInExecute | stgfHelpInWait)) ? Count - 1 : Count;
    // With help, 3 tasks wake 2 workers and a single task wakes none: under stgfHelpInWait alone
    // it may not start before WaitForTaskGroup. An empty group gives -1 or 0 and wakes nobody.
    Wake = std::min(Wake, WorkerCount());
    if (Wake > 0)
        StartSemaphore.Release(Wake);
    if (TaskGroup->Flags & stgfHelpInExecute)
        RunWhileUnfinished(TaskGroup);
}

void TSharedThreadBank::WaitForTaskGroup(TSTBTaskGroup* TaskGroup)
{
    // Workers with stbAdaptPriority take over the waiting thread's priority after their next
    // drain.
    NewThreadPriority.store(GetThreadPriority(), std::memory_order_relaxed);
    if (TaskGroup->Flags & stgfHelpInWait)
        RunWhileUnfinished(TaskGroup);
    TaskGroup->DoneEvent.WaitFor();
    // The caller may free the group once we return.
    TaskList.WaitForPoppers();
}

void TSharedThreadBank::RunTaskGroup(TSTBTaskGroup* TaskGroup)
{
    ExecuteTaskGroup(TaskGroup);
    WaitForTaskGroup(TaskGroup);
}

void TSharedThreadBank::WorkerBody()
{
    // Our vector library keeps no per-thread state, so stbRunInIPP needs no warm-up here.
    ResetFPU();
    ResetMXCSR();
    HANDLE AvrtHandle = nullptr;
    // The avrt functions are pointers that may be null, so they are tested before use.
    if ((FOptions & stbAudioPriority) && AvSetMmThreadCharacteristicsA) {
        DWORD TaskIndex = 0;
        AvrtHandle = AvSetMmThreadCharacteristicsA("Pro Audio", &TaskIndex);
        if (AvrtHandle && AvSetMmThreadPriority)
            AvSetMmThreadPriority(AvrtHandle, AVRT_PRIORITY_HIGH);
    }
    int32_t LastThreadPriority = GetThreadPriority();
    for (;;) {
        StartSemaphore.Wait();
        if (FTerminated.load(std::memory_order_acquire))
            break;
        // One wake-up may drain several tasks; a worker that then finds the list empty goes back
        // to waiting.
        while (RunOneTask()) {
        }
        // A registered worker stays in the real-time class the scheduler gave it.
        if ((FOptions & stbAdaptPriority) && !AvrtHandle) {
            int32_t Wanted = NewThreadPriority.load(std::memory_order_relaxed);
            // A failed priority query is ignored, and an unchanged priority costs no system call.
            if (Wanted != LastThreadPriority && Wanted != THREAD_PRIORITY_ERROR_RETURN) {
                SetThreadPriority(Wanted);
                LastThreadPriority = Wanted;
            }
        }
    }
    if (AvrtHandle && AvRevertMmThreadCharacteristics)
        AvRevertMmThreadCharacteristics(AvrtHandle);
}

void PrepareTaskGroup(TSTBTaskGroup*& Group, int32_t Count, uint64_t FirstTag, TSTBTaskProc OnExecute)
{
    Count = std::max(Count, 0);
    size_t Bytes = sizeof(TSTBTaskGroup) + size_t(Count) * sizeof(TSTBTask);
    bool Fresh = Group == nullptr;
    // malloc's blocks are 16-byte aligned, as the task list needs.
    auto* Block = static_cast<TSTBTaskGroup*>(std::realloc(Group, Bytes));
    if (!Block)
        throw std::bad_alloc();
    // Assigned after the check, so a failed realloc leaves the caller's group valid. The block may
    // have moved, which is why the tasks' Group pointers are rewritten below.
    Group = Block;
    if (Fresh)
        Group->DoneEvent.Init(); // a prepared group keeps its event
    Group->Count = Count;
    // Every prepare sets this again, so other flags must be set afterwards.
    Group->Flags = stgfHelpInWait;
    Group->OnExecute = OnExecute;
    Group->DoneEvent.Count = 0;
    std::fill(std::begin(Group->Reserved), std::end(Group->Reserved), 0);
    TSTBTask* Tasks = Group->Tasks();
    // Tags run on from FirstTag: 100 with 3 tasks gives 100, 101 and 102.
    for (int32_t I = 0; I < Count; ++I)
        Tasks[I] = TSTBTask{0, FirstTag + uint64_t(I), Group, 0};
}

void FreeTaskGroup(TSTBTaskGroup*& Group)
{
    if (!Group)
        return;
    Group->DoneEvent.DeInit();
    std::free(Group);
    Group = nullptr;
}

// A replaceable hook; AcquireThreadBankGroup treats null as no bank.
TAcquireSharedThreadBank AcquireSharedThreadBank = AcquireProcessThreadBank;

// Bank 0 (the mixer's) runs its workers at audio priority; both have a worker per processor
// beside the calling thread, and live until the process ends.
TSharedThreadBank* AcquireProcessThreadBank(int32_t BankNumber)
{
    static std::mutex Lock;
    static TSharedThreadBank* Banks[2] = {};
    if (BankNumber < 0 || BankNumber > 1)
        return nullptr;
    // Held over creation and counting, so that two first callers cannot both create the bank.
    std::lock_guard<std::mutex> Guard(Lock);
    TSharedThreadBank*& Bank = Banks[BankNumber];
    if (!Bank) {
        TSharedThreadBankOptions Options = stbAdaptPriority | (BankNumber == 0 ? stbAudioPriority : 0);
        // One processor still gets a worker, otherwise a group without help flags would not run.
        Bank = new TSharedThreadBank(std::max(Processors - 1, 1), Options);
    }
    ++Bank->RefCount;
    return Bank;
}

TSharedThreadBank* AcquireThreadBankGroup(int32_t BankNumber, TSTBTaskGroup*& Group, int32_t ThreadCount,
                                          uint64_t FirstTag, TSTBTaskProc OnExecute)
{
    TSharedThreadBank* Bank = AcquireSharedThreadBank ? AcquireSharedThreadBank(BankNumber) : nullptr;
    if (!Bank)
        return nullptr;
    // A count below 1 asks for one task per processor.
    if (ThreadCount < 1)
        ThreadCount = Bank->GetThreadCount();
    PrepareTaskGroup(Group, ThreadCount, FirstTag, OnExecute);
    return Bank;
}

void ReleaseThreadBankGroup(TSharedThreadBank*& Bank, TSTBTaskGroup*& Group)
{
    FreeTaskGroup(Group);
    if (Bank) {
        Bank->Release();
        Bank = nullptr;
    }
}
