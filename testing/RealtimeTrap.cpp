// Linked into every test executable. An executable's definitions of malloc, free and
// pthread_mutex_lock come first in the dynamic linker's lookup, so they stand in for the C
// library's (or a sanitizer's) in every shared library of the process. Each one checks the
// thread's flag and forwards to the next definition, found with dlsym(RTLD_NEXT): the C library's
// allocator in a plain build, the sanitizer's in an ASan or TSan build.
#include "testing/RealtimeTrap.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <new>
#include <pthread.h>
#include <unistd.h>

namespace {
thread_local bool GOnAudioThread = false;

[[noreturn]] void Trap(const char* What)
{
    GOnAudioThread = false;
    static const char Head[] = "real-time violation on the audio thread: ";
    (void)!write(2, Head, sizeof(Head) - 1);
    (void)!write(2, What, std::strlen(What));
    (void)!write(2, "\n", 1);
    void* Frames[64];
    int Count = backtrace(Frames, 64);
    backtrace_symbols_fd(Frames, Count, 2);
    std::abort();
}

inline void Check(const char* What)
{
    if (GOnAudioThread)
        Trap(What);
}

struct TNext {
    void* (*Malloc)(size_t);
    void (*Free)(void*);
    void* (*Calloc)(size_t, size_t);
    void* (*Realloc)(void*, size_t);
    int (*PosixMemalign)(void**, size_t, size_t);
    void* (*AlignedAlloc)(size_t, size_t);
    int (*MutexLock)(pthread_mutex_t*);
};
TNext GNext;

// dlsym itself may allocate while the next definitions are looked up: those few blocks come
// from here and are never freed.
alignas(std::max_align_t) char GBootArena[64 * 1024];
size_t GBootUsed = 0;
thread_local bool GResolving = false;

bool InBootArena(const void* P)
{
    return P >= GBootArena && P < GBootArena + sizeof GBootArena;
}

void* BootAlloc(size_t Size)
{
    const size_t Align = alignof(std::max_align_t);
    const size_t Rounded = (Size + Align - 1) / Align * Align;
    if (GBootUsed + Rounded > sizeof GBootArena)
        return nullptr;
    void* P = GBootArena + GBootUsed;
    GBootUsed += Rounded;
    return P; // static storage: already zero
}

template <typename F>
void Find(F& Slot, const char* Name)
{
    Slot = reinterpret_cast<F>(dlsym(RTLD_NEXT, Name));
    if (!Slot) {
        static const char Message[] = "real-time trap: no next definition of an interposed function\n";
        (void)!write(2, Message, sizeof(Message) - 1);
        std::abort();
    }
}

// False while the lookup runs on this thread: the caller takes a block from the boot arena.
bool Resolved()
{
    if (GNext.MutexLock)
        return true;
    if (GResolving)
        return false;
    GResolving = true;
    Find(GNext.Malloc, "malloc");
    Find(GNext.Free, "free");
    Find(GNext.Calloc, "calloc");
    Find(GNext.Realloc, "realloc");
    Find(GNext.PosixMemalign, "posix_memalign");
    Find(GNext.AlignedAlloc, "aligned_alloc");
    Find(GNext.MutexLock, "pthread_mutex_lock");
    GResolving = false;
    return true;
}

void* NextMalloc(size_t Size) { return Resolved() ? GNext.Malloc(Size) : BootAlloc(Size); }

__attribute__((constructor(101))) void ResolveEarly() { Resolved(); }
} // namespace

// LeakSanitizer leaves the dynamic linker's own blocks alone by the caller of malloc; through
// the trap that caller is this file, so the one block dlopen keeps unreferenced is named here.
extern "C" const char* __lsan_default_suppressions() { return "leak:_dl_map_object_deps\n"; }

namespace vntest {
AudioThreadScope::AudioThreadScope() : FWasOn(GOnAudioThread) { GOnAudioThread = true; }
AudioThreadScope::~AudioThreadScope() { GOnAudioThread = FWasOn; }
bool OnAudioThread() { return GOnAudioThread; }
} // namespace vntest

extern "C" {
void* malloc(size_t Size)
{
    Check("malloc");
    return NextMalloc(Size);
}

void free(void* P)
{
    if (!P || InBootArena(P))
        return;
    if (Resolved())
        GNext.Free(P);
}

void* calloc(size_t N, size_t Size)
{
    Check("calloc");
    return Resolved() ? GNext.Calloc(N, Size) : BootAlloc(N * Size);
}

void* realloc(void* P, size_t Size)
{
    Check("realloc");
    if (InBootArena(P)) {
        // Boot blocks are small; the bytes beyond the old block are the arena's and harmless.
        void* Moved = NextMalloc(Size);
        if (Moved)
            std::memcpy(Moved, P, std::min<size_t>(Size, size_t(GBootArena + sizeof GBootArena - static_cast<char*>(P))));
        return Moved;
    }
    return Resolved() ? GNext.Realloc(P, Size) : BootAlloc(Size);
}

int posix_memalign(void** P, size_t Align, size_t Size)
{
    Check("posix_memalign");
    Resolved();
    return GNext.PosixMemalign(P, Align, Size);
}

void* aligned_alloc(size_t Align, size_t Size)
{
    Check("aligned_alloc");
    Resolved();
    return GNext.AlignedAlloc(Align, Size);
}

int pthread_mutex_lock(pthread_mutex_t* M)
{
    Check("pthread_mutex_lock");
    Resolved();
    return GNext.MutexLock(M);
}
}

// Replacing operator new makes every library's new and delete ours, over the same malloc and
// free as above (a sanitizer's own operator new would not pass through malloc).
void* operator new(std::size_t Size)
{
    Check("operator new");
    if (void* P = NextMalloc(Size ? Size : 1))
        return P;
    throw std::bad_alloc();
}
void* operator new[](std::size_t Size) { return operator new(Size); }
void* operator new(std::size_t Size, const std::nothrow_t&) noexcept
{
    Check("operator new");
    return NextMalloc(Size ? Size : 1);
}
void* operator new[](std::size_t Size, const std::nothrow_t& Tag) noexcept { return operator new(Size, Tag); }
void operator delete(void* P) noexcept { free(P); }
void operator delete[](void* P) noexcept { free(P); }
void operator delete(void* P, std::size_t) noexcept { free(P); }
void operator delete[](void* P, std::size_t) noexcept { free(P); }
