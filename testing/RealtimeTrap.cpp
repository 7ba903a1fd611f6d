#include "Units/base/testing/RealtimeTrap.h"

#include <cstdlib>
#include <cstring>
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
} // namespace

namespace vntest {
AudioThreadScope::AudioThreadScope() : FWasOn(GOnAudioThread) { GOnAudioThread = true; }
AudioThreadScope::~AudioThreadScope() { GOnAudioThread = FWasOn; }
bool OnAudioThread() { return GOnAudioThread; }
} // namespace vntest

extern "C" {
void* __real_malloc(size_t);
void* __real_calloc(size_t, size_t);
void* __real_realloc(void*, size_t);
int __real_posix_memalign(void**, size_t, size_t);
void* __real_aligned_alloc(size_t, size_t);
int __real_pthread_mutex_lock(pthread_mutex_t*);

void* __wrap_malloc(size_t Size) { Check("malloc"); return __real_malloc(Size); }
void* __wrap_calloc(size_t N, size_t Size) { Check("calloc"); return __real_calloc(N, Size); }
void* __wrap_realloc(void* P, size_t Size) { Check("realloc"); return __real_realloc(P, Size); }
int __wrap_posix_memalign(void** P, size_t A, size_t Size) { Check("posix_memalign"); return __real_posix_memalign(P, A, Size); }
void* __wrap_aligned_alloc(size_t A, size_t Size) { Check("aligned_alloc"); return __real_aligned_alloc(A, Size); }
int __wrap_pthread_mutex_lock(pthread_mutex_t* M) { Check("pthread_mutex_lock"); return __real_pthread_mutex_lock(M); }
}

// operator new reaches malloc inside libstdc++, which the linker does not wrap.
void* operator new(std::size_t Size)
{
    Check("operator new");
    if (void* P = __real_malloc(Size ? Size : 1))
        return P;
    throw std::bad_alloc();
}
void* operator new[](std::size_t Size) { return operator new(Size); }
// The nothrow forms too, so that every block freed by the delete below came from malloc.
void* operator new(std::size_t Size, const std::nothrow_t&) noexcept
{
    Check("operator new");
    return __real_malloc(Size ? Size : 1);
}
void* operator new[](std::size_t Size, const std::nothrow_t& Tag) noexcept { return operator new(Size, Tag); }
void operator delete(void* P) noexcept { std::free(P); }
void operator delete[](void* P) noexcept { std::free(P); }
void operator delete(void* P, std::size_t) noexcept { std::free(P); }
void operator delete[](void* P, std::size_t) noexcept { std::free(P); }
