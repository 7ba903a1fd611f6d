/*
 * Gives windows published by other processes local handles and carries requests to them over
 * sockets. FindPublishedWindow probes the owner and hands out a handle; SendToProxy and
 * PresentProxy build a request, which AskOwner sends before it waits for the answer. The handles
 * live in one table behind a mutex that is not held during socket work, so a slow owner does not
 * block other threads' lookups.
 */
#include "platform/win/WindowProxies.h"

#include <unistd.h>

#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/win/LastError.h"
#include "platform/win/Messages.h"
#include "platform/win/PublicWindows.h"
#include "platform/win/RegisteredMessages.h"
#include "platform/win/WindowFrames.h"
#include "platform/win/WindowSockets.h"

namespace wincore {

namespace {

// Never a multiple of four from the core's first handle, so never one of its windows.
constexpr uintptr_t FirstProxy = 0x102;

struct TProxy {
    std::string ClassName;
    bool Live = true;
};

// Slots only grows and a handle encodes its slot's index, so a handle keeps its class for the life
// of the process.
struct TProxies {
    std::mutex Lock;
    std::vector<TProxy> Slots; // by handle
    std::unordered_map<std::string, HWND> ByClass;

    // Call with Lock held and drop the pointer with it: a later push_back may move the slots.
    // Handle 0x10A has offset 8, so slot 2; a handle below FirstProxy wraps to a huge offset and
    // fails one of the tests.
    TProxy* Of(HWND Wnd)
    {
        const uintptr_t Offset = reinterpret_cast<uintptr_t>(Wnd) - FirstProxy;
        return Offset % 4 == 0 && Offset / 4 < Slots.size() ? &Slots[Offset / 4] : nullptr;
    }
};

// Only handles of a proxy's form need a look at the table.
bool ProxyForm(HWND Wnd)
{
    const uintptr_t Value = reinterpret_cast<uintptr_t>(Wnd);
    return Value >= FirstProxy && (Value - FirstProxy) % 4 == 0;
}

TProxies& Proxies()
{
    static TProxies P;
    return P;
}

// Returns a copy of the name, so the caller can use it after the lock is released.
std::optional<std::string> ClassOf(HWND Wnd)
{
    if (!ProxyForm(Wnd))
        return std::nullopt;
    std::lock_guard<std::mutex> Guard(Proxies().Lock);
    TProxy* P = Proxies().Of(Wnd);
    if (!P || !P->Live)
        return std::nullopt;
    return P->ClassName;
}

void SetLive(HWND Wnd, bool Live)
{
    std::lock_guard<std::mutex> Guard(Proxies().Lock);
    if (TProxy* P = Proxies().Of(Wnd))
        P->Live = Live;
}

// One request and its answer; nullopt with the last error set when none came.
std::optional<int64_t> AskOwner(HWND Wnd, const TFrameRequest& Request)
{
    const std::optional<std::string> ClassName = ClassOf(Wnd);
    if (!ClassName) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return std::nullopt;
    }
    const std::vector<uint8_t> Frame = EncodeRequest(Request);
    if (Frame.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    // One point in time for connecting, writing and reading, so the three steps share the timeout
    // instead of each getting its own.
    const TDeadline Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ProxyReplyTimeoutMs);
    bool TimedOut = false;
    const int Fd = ConnectSocket(ClassSocketPath(*ClassName, false), Deadline, TimedOut);
    if (Fd < 0) {
        // After a timeout the handle stays live and can be tried again; another failure marks it
        // dead, and requests then stop at ClassOf until FindPublishedWindow revives it.
        if (!TimedOut)
            SetLive(Wnd, false);
        SetLastError(TimedOut ? ERROR_TIMEOUT : ERROR_INVALID_WINDOW_HANDLE);
        return std::nullopt;
    }
    TFrameReader Reader;
    TIoResult Io = WriteAll(Fd, Frame, Deadline);
    if (Io == TIoResult::Done)
        Io = ReadFrame(Fd, Reader, Deadline);
    close(Fd);
    std::optional<int64_t> Result;
    // An answer whose body is not 8 bytes counts as none.
    if (Io == TIoResult::Done)
        Result = DecodeAnswer(Reader.Body().data(), Reader.Body().size());
    // An owner that hangs up without an answer refused the request or lost its window.
    SetLastError(Result ? ERROR_SUCCESS : Io == TIoResult::TimedOut ? ERROR_TIMEOUT : ERROR_INVALID_WINDOW_HANDLE);
    return Result;
}

} // namespace

HWND FindPublishedWindow(const std::string& ClassName)
{
    const std::string Path = ClassSocketPath(ClassName, false);
    if (Path.empty() || !SocketAnswers(Path))
        return nullptr;
    TProxies& P = Proxies();
    std::lock_guard<std::mutex> Guard(P.Lock);
    auto Found = P.ByClass.find(ClassName);
    if (Found != P.ByClass.end()) {
        // The owner just answered, so a handle that had gone dead works again, also for those who
        // kept it.
        P.Of(Found->second)->Live = true;
        return Found->second;
    }
    HWND Wnd = reinterpret_cast<HWND>(FirstProxy + 4 * P.Slots.size());
    P.Slots.push_back(TProxy{ClassName});
    P.ByClass.emplace(ClassName, Wnd);
    return Wnd;
}

// Stays true for a dead proxy, unlike IsLiveProxy.
bool IsProxyWindow(HWND Wnd)
{
    if (!ProxyForm(Wnd))
        return false;
    std::lock_guard<std::mutex> Guard(Proxies().Lock);
    return Proxies().Of(Wnd) != nullptr;
}

bool IsLiveProxy(HWND Wnd)
{
    return ClassOf(Wnd).has_value();
}

// A 0 may be the owner's own answer or a failure; the last error, ERROR_SUCCESS after an answer,
// tells them apart.
LRESULT SendToProxy(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    TFrameRequest Request;
    if (Msg == WM_COPYDATA) {
        const auto* Data = reinterpret_cast<const COPYDATASTRUCT*>(LParam);
        // An empty block may come with a null lpData.
        if (!Data || (Data->cbData > 0 && !Data->lpData)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        Request.Kind = TFrameRequest::CopyData;
        Request.DataId = Data->dwData;
        const auto* Bytes = static_cast<const uint8_t*>(Data->lpData);
        Request.Bytes.assign(Bytes, Bytes + Data->cbData);
    } else if (Msg >= FirstRegisteredMessage && !(Request.Name = GetWindowMessageName(Msg)).empty()) {
        Request.Kind = TFrameRequest::Registered;
        // Both travel as bare numbers: a pointer in either would mean nothing in the owner's
        // process.
        Request.WParam = int64_t(WParam);
        Request.LParam = int64_t(LParam);
    } else {
        SetLastError(IsProxyWindow(Wnd) ? ERROR_NOT_SUPPORTED : ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return LRESULT(AskOwner(Wnd, Request).value_or(0));
}

bool PresentProxy(HWND Wnd, bool& WasVisible)
{
    const std::optional<int64_t> Answer = AskOwner(Wnd, TFrameRequest()); // a present
    // Without an answer this is false too, so WasVisible counts only when the call returns true.
    WasVisible = Answer.value_or(0) != 0;
    return Answer.has_value();
}

} // namespace wincore
