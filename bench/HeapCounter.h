#pragma once
// Counts the process's heap allocations, for benchmarks that show a path allocates nothing once
// warm. Include it in one file of a binary only: it replaces the global operator new.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

inline std::atomic<int64_t> HeapAllocations{0};

void* operator new(std::size_t Size)
{
    HeapAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* P = std::malloc(Size ? Size : 1))
        return P;
    throw std::bad_alloc();
}
void* operator new[](std::size_t Size) { return operator new(Size); }
void operator delete(void* P) noexcept { std::free(P); }
void operator delete[](void* P) noexcept { std::free(P); }
void operator delete(void* P, std::size_t) noexcept { std::free(P); }
void operator delete[](void* P, std::size_t) noexcept { std::free(P); }

// Heap allocations a call of Call makes on average over Calls calls, after one to warm up.
template <class TCall>
double AllocationsPerCall(TCall&& Call, int Calls = 20)
{
    Call();
    const int64_t Before = HeapAllocations.load(std::memory_order_relaxed);
    for (int I = 0; I < Calls; ++I)
        Call();
    return double(HeapAllocations.load(std::memory_order_relaxed) - Before) / Calls;
}
