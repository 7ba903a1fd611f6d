#pragma once
// The shared animation clock driven by the headless backend's virtual clock, handed out by a
// stand-in font-cache library for one test.
#include <algorithm>
#include <mutex>
#include <vector>

#include "Units/gui/AnimClockConnection.h"
#include "Units/gui/AnimationSettings.h"
#include "Units/gui/FontCacheLibrary.h"
#include "platform/win/WindowBackend.h"
#include "testing/ScopedOverride.h"

// A clock whose ticks move the headless backend's virtual clock: a tick stands for the
// milliseconds that passed since the one before. Threads of layered controls join and leave it
// through SyncConnect while the test ticks.
class TVirtualAnimClock final : public TSharedAnimTimer {
public:
    int32_t ConnectAnswer = 1;
    std::vector<TObjProc> Connected;
    std::vector<TObjProc> SyncConnected; // run first at each tick, as on the clock's thread
    int32_t ClockInterval = 0;
    int32_t Releases = 0;
    int32_t OverflowResets = 0;

    void Tick(uint32_t Ms)
    {
        HeadlessBackend()->AdvanceClock(Ms);
        const uint32_t Now = HeadlessBackend()->TickCount();
        FStepMS = int32_t(Now - FLast);
        FLast = Now;
        FStepFrames = std::max(1, ClockInterval > 0 ? FStepMS / ClockInterval : 1);
        for (const TObjProc& P : SyncConnectedNow())
            P.Code(P.Object);
        for (const TObjProc& P : std::vector<TObjProc>(Connected))
            P.Code(P.Object);
    }

    int32_t OverflowCount() override { return 0; }
    int32_t Step_Frames() override { return FStepFrames; }
    int32_t Step_MS() override { return FStepMS; }
    int32_t Interval() override { return ClockInterval; }
    void SetInterval(int32_t Milliseconds) override { ClockInterval = Milliseconds; }
    void Release() override { ++Releases; }
    void Restart() override {}
    void ResetOverflow() override { ++OverflowResets; }
    // As the real clock: a callback connected already answers 2.
    int32_t Connect(TObjProc Proc) override
    {
        if (ConnectAnswer == 0)
            return 0;
        if (std::find(Connected.begin(), Connected.end(), Proc) != Connected.end())
            return 2;
        Connected.push_back(Proc);
        return ConnectAnswer;
    }
    bool Disconnect(TObjProc Proc) override { return std::erase(Connected, Proc) > 0; }
    bool Disconnect_ByObj(void* Object) override
    {
        return std::erase_if(Connected, [&](const TObjProc& P) { return P.Object == Object; }) > 0;
    }
    int32_t SyncConnect(TObjProc Proc) override
    {
        std::lock_guard<std::mutex> Guard(FSyncLock);
        SyncConnected.push_back(Proc);
        return 1;
    }
    bool SyncDisconnect(TObjProc Proc) override
    {
        std::lock_guard<std::mutex> Guard(FSyncLock);
        return std::erase(SyncConnected, Proc) > 0;
    }
    bool SyncDisconnect_ByObj(void* Object) override
    {
        std::lock_guard<std::mutex> Guard(FSyncLock);
        return std::erase_if(SyncConnected, [&](const TObjProc& P) { return P.Object == Object; }) > 0;
    }
    std::vector<TObjProc> SyncConnectedNow()
    {
        std::lock_guard<std::mutex> Guard(FSyncLock);
        return SyncConnected;
    }

private:
    std::mutex FSyncLock;
    uint32_t FLast = HeadlessBackend()->TickCount();
    int32_t FStepMS = 0;
    int32_t FStepFrames = 1;
};

inline TVirtualAnimClock* AnimTestClock = nullptr;
inline int32_t AnimClockAcquires = 0;

// The font-cache library handing out the test clock, for one test; the connection lets go of
// it at the end.
class TAnimClockScope {
public:
    explicit TAnimClockScope(bool LibraryPresent = true)
        : FEntry(FontCacheEntries().AcquireSharedAnimTimer,
                 LibraryPresent ? +[]() -> TSharedAnimTimer* { ++AnimClockAcquires; return AnimTestClock; } : nullptr)
    {
        AnimTestClock = &Clock;
        AnimClockAcquires = 0;
    }
    ~TAnimClockScope()
    {
        DoneAnimClockConnection();
        AnimTestClock = nullptr;
        AnimSmoothingFactor = 128;
        SetSharedAnimInterval(16);
    }
    TVirtualAnimClock Clock;

private:
    vntest::TScopedOverride<TSharedAnimTimer* (*)()> FEntry;
};

