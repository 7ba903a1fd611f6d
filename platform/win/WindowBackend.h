#pragma once
// What the window core asks of the system under it: a clock, a way to block a thread until
// its queue has work, and the display and cursor. The headless backend has a virtual clock and
// scripted display values, for tests and runs without a display; a backend for real windows
// installs itself before the first window is made.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/win/WinTypes.h"

// A thread's wait for messages: the core holds Lock while it checks the queue, then waits.
struct TMessageWait {
    std::mutex Lock;
    std::condition_variable Signal;
};

class TWindowBackend {
public:
    virtual ~TWindowBackend() = default;
    // Milliseconds, wrapping at 2^32.
    virtual uint32_t TickCount() = 0;
    // Called with Wait.Lock held: returns after Wake (Wait) or when the tick count reaches
    // Deadline; it may return early. A backend with its own event source pumps it here.
    virtual void WaitForMessages(TMessageWait& Wait, std::unique_lock<std::mutex>& Held,
                                 std::optional<uint32_t> Deadline) = 0;
    // A message arrived for the thread that waits on Wait; called with Wait.Lock held.
    virtual void Wake(TMessageWait& Wait) = 0;
    // False when the display settings cannot be read.
    virtual bool DisplayFrequency(uint32_t& Hertz) = 0;
    virtual bool CursorPos(TPoint& Position) = 0;
};

class THeadlessBackend : public TWindowBackend {
public:
    uint32_t TickCount() override;
    // Never sleeps for a timer: a thread that would wait for one moves the clock to its time.
    void WaitForMessages(TMessageWait& Wait, std::unique_lock<std::mutex>& Held,
                         std::optional<uint32_t> Deadline) override;
    void Wake(TMessageWait& Wait) override;
    bool DisplayFrequency(uint32_t& Hertz) override;
    bool CursorPos(TPoint& Position) override;

    void AdvanceClock(uint32_t Milliseconds);
    void SetDisplayFrequency(uint32_t Hertz); // 0: the settings cannot be read (the default)
    void SetCursorPos(TPoint Position);

private:
    std::mutex FLock;
    uint32_t FClock = 0;
    uint32_t FDisplayFrequency = 0;
    TPoint FCursor;
};

TWindowBackend& WindowBackend();
// The headless backend, or nullptr when another one is installed.
THeadlessBackend* HeadlessBackend();
// Installs a backend before any window or message exists.
void SetWindowBackend(std::unique_ptr<TWindowBackend> Backend);
