#include "platform/win/WindowBackend.h"

namespace {

std::unique_ptr<TWindowBackend>& Installed()
{
    static std::unique_ptr<TWindowBackend> Backend = std::make_unique<THeadlessBackend>();
    return Backend;
}

} // namespace

TWindowBackend& WindowBackend()
{
    return *Installed();
}

THeadlessBackend* HeadlessBackend()
{
    return dynamic_cast<THeadlessBackend*>(Installed().get());
}

void SetWindowBackend(std::unique_ptr<TWindowBackend> Backend)
{
    Installed() = std::move(Backend);
}

uint32_t THeadlessBackend::TickCount()
{
    std::lock_guard<std::mutex> Guard(FLock);
    return FClock;
}

void THeadlessBackend::WaitForMessages(TMessageWait& Wait, std::unique_lock<std::mutex>& Held,
                                       std::optional<uint32_t> Deadline)
{
    if (!Deadline) {
        Wait.Signal.wait(Held);
        return;
    }
    std::lock_guard<std::mutex> Guard(FLock);
    if (int32_t(*Deadline - FClock) > 0)
        FClock = *Deadline;
}

void THeadlessBackend::Wake(TMessageWait& Wait)
{
    Wait.Signal.notify_all();
}

bool THeadlessBackend::DisplayFrequency(uint32_t& Hertz)
{
    std::lock_guard<std::mutex> Guard(FLock);
    Hertz = FDisplayFrequency;
    return FDisplayFrequency != 0;
}

bool THeadlessBackend::CursorPos(TPoint& Position)
{
    std::lock_guard<std::mutex> Guard(FLock);
    Position = FCursor;
    return true;
}

void THeadlessBackend::AdvanceClock(uint32_t Milliseconds)
{
    std::lock_guard<std::mutex> Guard(FLock);
    FClock += Milliseconds;
}

void THeadlessBackend::SetDisplayFrequency(uint32_t Hertz)
{
    std::lock_guard<std::mutex> Guard(FLock);
    FDisplayFrequency = Hertz;
}

void THeadlessBackend::SetCursorPos(TPoint Position)
{
    std::lock_guard<std::mutex> Guard(FLock);
    FCursor = Position;
}
