#pragma once
// The shared worker-thread bank: runs groups of equal tasks on worker threads while the
// calling thread helps. The mixer renders its track groups on bank 0, GUI renderers on bank 1.
// Starting a group is one lock-free push per task and one semaphore release; waiting spins
// before it sleeps. Nothing on the run path allocates or takes a lock.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

#include "Units/base/QuickLFLists.h"
#include "platform/win/LightSync.h"

using TSharedThreadBankOptions = uint8_t;
constexpr TSharedThreadBankOptions stbAudioPriority = 1 << 0; // workers register as "Pro Audio"
constexpr TSharedThreadBankOptions stbAdaptPriority = 1 << 1; // workers follow the last waiter
constexpr TSharedThreadBankOptions stbRunInIPP = 1 << 2;
constexpr TSharedThreadBankOptions stbSpinWait = 1 << 3;

struct TSTBTaskGroup;

// One task; the first word is the task list's link while the task is queued.
struct TSTBTask {
    uint64_t Reserved;
    uint64_t Tag;
    TSTBTaskGroup* Group;
    uint64_t Padding;
};

// The task procedure and the object it is called on; it receives one task of the group and
// must touch only that task's data, as other tasks run at the same time.
struct TSTBTaskProc {
    void (*Code)(void* Data, TSTBTask* Task) = nullptr;
    void* Data = nullptr;
};

// Tasks not yet finished, plus WaiterAsleep once a waiter has gone to sleep.
#pragma pack(push, 4)
struct TQuickCountDownWait {
    static constexpr int32_t WaiterAsleep = 0x40000000;
    TLightEvent* Event;
    int32_t Count;

    void Init();
    void DeInit();
    bool IsSignaled() const;
    void Reset(int32_t SetCount);
    void Signal();
    void WaitFor();
};
#pragma pack(pop)

constexpr int32_t stgfHelpInExecute = 1; // the caller runs tasks inside ExecuteTaskGroup
constexpr int32_t stgfHelpInWait = 2;    // the caller runs tasks inside WaitForTaskGroup

// One heap block: this header, then the prepared tasks.
struct TSTBTaskGroup {
    int32_t Count; // tasks of the next run; at most the number prepared
    int32_t Flags;
    TSTBTaskProc OnExecute;
    TQuickCountDownWait DoneEvent;
    uint8_t Reserved[28];

    TSTBTask* Tasks() { return reinterpret_cast<TSTBTask*>(reinterpret_cast<char*>(this) + sizeof(TSTBTaskGroup)); }
};
static_assert(sizeof(TSTBTask) == 32);
static_assert(offsetof(TSTBTaskGroup, OnExecute) == 8);
static_assert(offsetof(TSTBTaskGroup, DoneEvent) == 24);
static_assert(sizeof(TSTBTaskGroup) == 64);

// Processors this process may use, counted once at start (see ProcessorCount.h).
int32_t ProcessorCount();

class TSharedThreadBank {
public:
    TSharedThreadBank(int32_t WorkerCount, TSharedThreadBankOptions Options);
    TSharedThreadBank(const TSharedThreadBank&) = delete;
    TSharedThreadBank& operator=(const TSharedThreadBank&) = delete;

    // Gives back one hold; the last destroys the bank. Not atomic: banks are acquired and
    // released on the GUI thread or during start-up and shut-down only.
    virtual void Release();
    // The processor count, whatever the number of workers: callers size groups by it.
    virtual int32_t GetThreadCount();
    virtual void ExecuteTaskGroup(TSTBTaskGroup* TaskGroup);
    virtual void WaitForTaskGroup(TSTBTaskGroup* TaskGroup);
    void RunTaskGroup(TSTBTaskGroup* TaskGroup);

    int32_t WorkerCount() const { return int32_t(QuickThread.size()); }
    int32_t RefCount = 1;

protected:
    virtual ~TSharedThreadBank();

private:
    bool RunOneTask();
    void RunWhileUnfinished(TSTBTaskGroup* TaskGroup);
    void WorkerBody();

    TSharedThreadBankOptions FOptions;
    TLightSemaphore StartSemaphore;
    std::vector<std::thread> QuickThread;
    std::atomic<int32_t> NewThreadPriority;
    TLFStack TaskList;
    std::atomic<bool> FTerminated{false};
};

// Sizes the group block for Count tasks (a new block when Group is nullptr), sets Count, the
// flags (help while waiting) and the procedure, and numbers the tasks from FirstTag.
void PrepareTaskGroup(TSTBTaskGroup*& Group, int32_t Count, uint64_t FirstTag, TSTBTaskProc OnExecute);
void FreeTaskGroup(TSTBTaskGroup*& Group);

// The process-wide bank of that number (0 the mixer's, 1 the GUI's), or nullptr when there is
// none; every bank acquired is given back with one Release. Tests may install their own.
using TAcquireSharedThreadBank = TSharedThreadBank* (*)(int32_t BankNumber);
extern TAcquireSharedThreadBank AcquireSharedThreadBank;
TSharedThreadBank* AcquireProcessThreadBank(int32_t BankNumber);

// Acquires the bank and prepares a group of ThreadCount tasks (the bank's thread count when
// below 1); nullptr when there is no bank, leaving the group as it was.
TSharedThreadBank* AcquireThreadBankGroup(int32_t BankNumber, TSTBTaskGroup*& Group, int32_t ThreadCount,
                                          uint64_t FirstTag, TSTBTaskProc OnExecute);
void ReleaseThreadBankGroup(TSharedThreadBank*& Bank, TSTBTaskGroup*& Group);
