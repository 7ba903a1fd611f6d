#pragma once
// The GUI's timers. A timer runs on the timer queue and hands each tick to the thread that owns
// the timer window by posting WM_QUICKTIMER; the event runs there. A folding timer keeps at most
// one tick waiting and counts the ones that fall due meanwhile, so a busy thread gets one event
// standing for all the periods that passed (Step_Frames, Step_MS) instead of a backlog. A
// parasite has no timer of its own: it rides on the shared animation clock and posts to a window
// its owner chooses, whose message loop hands the tick to ProcessWindowMessage.
#include <atomic>
#include <cstdint>

#include "platform/fontcache/FontCache.h"
#include "platform/vcl/Controls.h"
#include "platform/win/Messages.h"

// WParam: the timer; LParam: the ticks folded into this one.
constexpr UINT WM_QUICKTIMER = 0x8FFC;

enum class TQuickTimerMode : uint8_t { QT_Normal, QT_Video };
enum TQuickTimerOption : uint8_t { qtAlwaysOn = 1 };
using TQuickTimerOptions = uint8_t;

class TQuickBaseTimer : public TComponent {
public:
    explicit TQuickBaseTimer(TComponent* AOwner) : TComponent(AOwner) {}

    TNotifyEvent OnTimer;
    // Stored only.
    TQuickTimerOptions Options() const { return FOptions; }
    virtual void SetOptions(TQuickTimerOptions Value) { FOptions = Value; }
    int32_t Interval() const { return FInterval; }
    // Inside the event: the ticks folded into it; 0 outside.
    int32_t OverflowCount() const { return FOverflowCount; }
    int32_t Step_Frames() const { return FOverflowCount + 1; }
    int32_t Step_MS() const { return (FOverflowCount + 1) * FInterval; }

protected:
    // On the ticking thread: posts the tick unless one still waits, which it then counts.
    void FoldTick();
    // On the receiving thread: the event for one tick message.
    void DeliverTick(LPARAM Folded);
    // Removes this timer's waiting ticks from the calling thread's queue; the other messages
    // of the timer window are posted again in their order.
    void PurgeMessages();
    // The timer window's procedure: the event of the tick message's timer.
    static LRESULT TimerWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);

    int32_t FInterval = 100;
    // Written by the ticking thread and the receiving one; they only steer folding.
    std::atomic<int32_t> IntOverflowCount{0};
    std::atomic<int32_t> Wait{0}; // 1 while a tick message is posted and not yet handled
    std::atomic<HWND> FWindow{nullptr};
    TQuickTimerOptions FOptions = 0;
    int32_t FOverflowCount = 0;
};

class TQuickCustomTimer : public TQuickBaseTimer {
public:
    explicit TQuickCustomTimer(TComponent* AOwner) : TQuickBaseTimer(AOwner) {}
    ~TQuickCustomTimer() override;

    bool Enabled() const { return FEnabled; }
    // A start that fails leaves the timer disabled.
    void SetEnabled(bool Value);
    // Restarts an enabled timer; a disabled one only stores it.
    void SetInterval(int32_t Value);
    // The system timer resolution asked for while the timer lives, in ms; -1: none.
    int32_t Resolution() const { return FResolution; }
    void SetResolution(int32_t Value);
    bool NoOverflow() const { return FNoOverflow; }
    void SetNoOverflow(bool Value) { FNoOverflow = Value; }
    TQuickTimerMode Mode() const { return FMode; }
    void SetMode(TQuickTimerMode Value) { FMode = Value; }

    // Ticks to the timer window of the calling thread from Interval on; at design time nothing
    // runs but the timer counts as started.
    virtual bool Start();
    // Waits for a running callback; no tick of this timer arrives afterwards.
    virtual void Stop();

private:
    static void CreateTimerWindow();
    static void TimerQueueCallback(void* Timer, bool);
    static void TimerQueueCallback_NoOverflow(void* Timer, bool);
    static void TimerQueueCallback_Video(void* Timer, bool);
    // Video mode: the next due time, 2 ms after the vertical blank nearest to one interval away.
    uint32_t NextVideoDueTime() const;

    HANDLE FTimerID = nullptr;
    TQuickTimerMode FMode = TQuickTimerMode::QT_Normal;
    int32_t FResolution = -1;
    int32_t InternalRes = -1;
    int64_t QPCInterval = 0;
    bool FEnabled = false;
    bool FNoOverflow = false;
};

class TQuickTimer : public TQuickCustomTimer {
public:
    using TQuickCustomTimer::TQuickCustomTimer;
};

class TQuickTimerParasite : public TQuickBaseTimer {
public:
    explicit TQuickTimerParasite(TComponent* AOwner) : TQuickBaseTimer(AOwner) {}

    // Where the ticks are posted; set before connecting.
    void SetWindow(HWND Value) { FWindow = Value; }
    // The clock relays every tick from its own thread; the parasite takes its interval.
    void ConnectTo(TSharedAnimTimer& Clock);
    void DisconnectFrom(TSharedAnimTimer& Clock);
    // For the owner's message loop: true when Msg was this kind's tick and its event ran;
    // false for every other message, which the loop dispatches as usual.
    bool ProcessWindowMessage(const TMsg& Msg);

private:
    static void RelayParasiteTick(void* Parasite);
};

// The timer window of the process (made by the first start) and its class go; for shut-down.
void DestroyTimerWindow();
