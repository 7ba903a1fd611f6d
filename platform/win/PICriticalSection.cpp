#include "platform/win/PICriticalSection.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <xmmintrin.h>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
// A contended hand-over happens inside the kernel, where ThreadSanitizer cannot see it.
#define VN_TSAN_ACQUIRE(Addr) __tsan_acquire(Addr)
#define VN_TSAN_RELEASE(Addr) __tsan_release(Addr)
#else
#define VN_TSAN_ACQUIRE(Addr) ((void)0)
#define VN_TSAN_RELEASE(Addr) ((void)0)
#endif

namespace {

constexpr int32_t SpinCount = 256;

// Initial-exec: the platform library is loaded with the engine by dlopen, and a dynamic TLS
// block would be allocated on a thread's first lock, which may be on the audio thread.
thread_local uint32_t CachedThreadId __attribute__((tls_model("initial-exec"))) = 0;

uint32_t CurrentThreadId()
{
    if (CachedThreadId == 0)
        CachedThreadId = uint32_t(gettid());
    return CachedThreadId;
}

long Futex(std::atomic<uint32_t>& Word, int Op)
{
    return syscall(SYS_futex, reinterpret_cast<uint32_t*>(&Word), Op, 0, nullptr, nullptr, 0);
}

[[noreturn]] void Fail(const char* What)
{
    std::fprintf(stderr, "critical section: %s failed (errno %d)\n", What, errno);
    std::abort();
}

} // namespace

bool TPICriticalSection::IsHeldByCurrentThread() const
{
    return (FWord.load(std::memory_order_relaxed) & FUTEX_TID_MASK) == CurrentThreadId();
}

void TPICriticalSection::TakeOwnership()
{
    VN_TSAN_ACQUIRE(this);
    FDepth = 1;
}

bool TPICriticalSection::TryEnter()
{
    if (IsHeldByCurrentThread()) {
        ++FDepth;
        return true;
    }
    uint32_t Expected = 0;
    if (!FWord.compare_exchange_strong(Expected, CurrentThreadId(), std::memory_order_acquire,
                                       std::memory_order_relaxed))
        return false;
    TakeOwnership();
    return true;
}

void TPICriticalSection::Enter()
{
    if (TryEnter())
        return;
    // Holds are short: a brief spin usually saves the sleep and the wake-up.
    for (int32_t I = 0; I < SpinCount; ++I) {
        _mm_pause();
        if (FWord.load(std::memory_order_relaxed) == 0 && TryEnter())
            return;
    }
    // The kernel queues us by priority, boosts the owner and returns with the word ours.
    while (Futex(FWord, FUTEX_LOCK_PI_PRIVATE) != 0)
        if (errno != EINTR && errno != EAGAIN)
            Fail("FUTEX_LOCK_PI");
    TakeOwnership();
}

void TPICriticalSection::Leave()
{
    if (--FDepth > 0)
        return;
    VN_TSAN_RELEASE(this);
    uint32_t Expected = CurrentThreadId();
    if (FWord.compare_exchange_strong(Expected, 0, std::memory_order_release, std::memory_order_relaxed))
        return;
    // Waiters are queued: the kernel gives the word to the highest-priority one.
    if (Futex(FWord, FUTEX_UNLOCK_PI_PRIVATE) != 0)
        Fail("FUTEX_UNLOCK_PI");
}
