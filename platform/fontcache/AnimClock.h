#pragma once
// The process's animation clock: a thread of its own with a timer at the interval. Each tick
// runs the Sync callbacks there and posts at most one tick to a hidden window of the thread
// that made the clock, where the other callbacks run; ticks that find one still waiting are
// counted as overflow, and the next tick handled advances that many frames more.
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/fontcache/FontCache.h"
#include "platform/win/Messages.h"

class TAnimClock final : public TSharedAnimTimer {
public:
    TAnimClock();

    int32_t OverflowCount() override { return FOverflow; }
    int32_t Step_Frames() override { return FStepFrames; }
    int32_t Step_MS() override { return FStepMS; }
    int32_t Interval() override { return FInterval; }
    void SetInterval(int32_t Milliseconds) override;
    void Release() override;
    void Restart() override;
    void ResetOverflow() override { FOverflow = 0; }
    int32_t Connect(TObjProc Proc) override { return Add(FCallbacks, Proc); }
    bool Disconnect(TObjProc Proc) override { return Remove(FCallbacks, [&](const TObjProc& P) { return P == Proc; }); }
    bool Disconnect_ByObj(void* Object) override;
    int32_t SyncConnect(TObjProc Proc) override;
    bool SyncDisconnect(TObjProc Proc) override;
    bool SyncDisconnect_ByObj(void* Object) override;

    int32_t Holds = 1; // guarded by the hand-out's lock

private:
    struct TEntry {
        TObjProc Proc;
        bool Connected;
    };
    ~TAnimClock() override;

    int32_t Add(std::vector<TEntry>& List, TObjProc Proc);
    template <class TMatch>
    bool Remove(std::vector<TEntry>& List, TMatch Match);
    void Run(std::vector<TEntry>& List);
    void Arm();
    bool AnyConnectedLocked() const;
    void ClockThread();
    void ClockTick();
    void GuiTick();

    std::atomic<int32_t> FInterval{16};
    std::atomic<int32_t> FOverflow{0};
    std::atomic<bool> FTickWaiting{false};
    int32_t FStepFrames = 1, FStepMS = 0;
    // Written by the GUI thread's tick and by a connection that wakes an idle clock.
    std::atomic<DWORD> FLastTick{0};

    std::recursive_mutex FLock; // the lists; held by the clock thread while it runs the Sync ones
    std::vector<TEntry> FCallbacks, FSyncCallbacks;
    HWND FGuiWnd = nullptr;
    std::atomic<HWND> FClockWnd{nullptr};
    std::thread FThread;
};
