/*
 * Turns Windows execution-state requests into a systemd-logind inhibitor lock. The lock is nothing
 * more than an open descriptor: TakeInhibitor asks for it over the system bus, and closing it
 * gives the lock up. SetThreadExecutionState decides when to take or drop it and
 * ExecutionStateHeld reports on it, both under StateLock, which guards the current flags and the
 * descriptor.
 */
#include "platform/win/ExecutionState.h"

#include <dlfcn.h>
#include <mutex>
#include <unistd.h>

namespace {

// The few calls of the system bus library we need, bound at run time: the library is optional.
struct TBusError {
    const char* Name;
    const char* Message;
    int NeedFree;
};
using TBusOpen = int (*)(void** Bus);
using TBusCall = int (*)(void* Bus, const char* Destination, const char* Path, const char* Interface,
                         const char* Member, TBusError* Error, void** Reply, const char* Types, ...);
using TBusRead = int (*)(void* Message, const char* Types, ...);
using TBusUnref = void* (*)(void* Object);
using TBusErrorFree = void (*)(TBusError* Error);

struct TBusLibrary {
    TBusOpen Open = nullptr;
    TBusCall Call = nullptr;
    TBusRead Read = nullptr;
    TBusUnref MessageUnref = nullptr;
    TBusUnref BusUnref = nullptr;
    TBusErrorFree ErrorFree = nullptr;

    TBusLibrary()
    {
        // The handle is not kept and never closed, so the function pointers stay valid for the
        // life of the process.
        void* Lib = dlopen("libsystemd.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!Lib)
            return;
        Open = reinterpret_cast<TBusOpen>(dlsym(Lib, "sd_bus_open_system"));
        Call = reinterpret_cast<TBusCall>(dlsym(Lib, "sd_bus_call_method"));
        Read = reinterpret_cast<TBusRead>(dlsym(Lib, "sd_bus_message_read"));
        MessageUnref = reinterpret_cast<TBusUnref>(dlsym(Lib, "sd_bus_message_unref"));
        BusUnref = reinterpret_cast<TBusUnref>(dlsym(Lib, "sd_bus_flush_close_unref"));
        ErrorFree = reinterpret_cast<TBusErrorFree>(dlsym(Lib, "sd_bus_error_free"));
    }
    // One missing symbol counts as no library at all, so callers need not test single pointers.
    bool Usable() const { return Open && Call && Read && MessageUnref && BusUnref && ErrorFree; }
};

std::mutex StateLock;
uint32_t CurrentState = ES_CONTINUOUS;
int InhibitorFd = -1;

// The lock's descriptor, or -1 when logind is not there or refuses.
int TakeInhibitor()
{
    // Built on the first request; a library that failed to load then is not looked for again.
    static const TBusLibrary Bus;
    if (!Bus.Usable())
        return -1;
    void* Connection = nullptr;
    if (Bus.Open(&Connection) < 0)
        return -1;
    TBusError Error{nullptr, nullptr, 0};
    void* Reply = nullptr;
    int Fd = -1;
    if (Bus.Call(Connection, "org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                 "Inhibit", &Error, &Reply, "ssss", "sleep:idle", "Velvona", "Rendering audio", "block") >= 0) {
        int Borrowed = -1;
        if (Bus.Read(Reply, "h", &Borrowed) >= 0 && Borrowed >= 0)
            Fd = dup(Borrowed);  // the reply owns the one it carries
    }
    if (Reply)
        Bus.MessageUnref(Reply);
    // The error is freed on success too, where it still holds the nulls it was initialised with.
    Bus.ErrorFree(&Error);
    Bus.BusUnref(Connection);
    return Fd;
}

} // namespace

uint32_t SetThreadExecutionState(uint32_t Flags)
{
    std::lock_guard<std::mutex> Guard(StateLock);
    const uint32_t Previous = CurrentState;
    // CurrentState therefore only ever holds values with ES_CONTINUOUS set, which keeps a returned
    // 0 distinct from a previous state.
    if (!(Flags & ES_CONTINUOUS))
        return Previous;  // a one-off reset of the idle timer: nothing to hold
    const bool Wanted = Flags & (ES_SYSTEM_REQUIRED | ES_AWAYMODE_REQUIRED | ES_DISPLAY_REQUIRED);
    // A lock already held is kept when the flags change but still ask for one. From the start,
    // 0x80000001 takes the lock and returns 0x80000000; a following 0x80000000 closes it and
    // returns 0x80000001.
    if (Wanted && InhibitorFd < 0) {
        InhibitorFd = TakeInhibitor();
        if (InhibitorFd < 0)
            return 0;
    } else if (!Wanted && InhibitorFd >= 0) {
        close(InhibitorFd);
        InhibitorFd = -1;
    }
    CurrentState = Flags;
    return Previous;
}

bool ExecutionStateHeld()
{
    std::lock_guard<std::mutex> Guard(StateLock);
    return InhibitorFd >= 0;
}
