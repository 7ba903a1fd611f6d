#pragma once
// A ring of variable-length records reserved at creation: any number of threads push, one
// reader drains. Pushing never blocks, allocates or locks, so real-time threads may push; a
// record that does not fit is refused. Each pusher's records come out in its own order.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

class TMIDIRing {
public:
    // Capacity: bytes, a power of two; a record takes 4 bytes beside its own, rounded up to 4.
    explicit TMIDIRing(size_t Capacity);
    TMIDIRing(const TMIDIRing&) = delete;
    TMIDIRing& operator=(const TMIDIRing&) = delete;

    // The record is Head followed by Body.
    bool Push(const void* Head, size_t HeadLength, const void* Body = nullptr, size_t BodyLength = 0) noexcept;
    // Nothing pushed is still waiting.
    bool IsEmpty() const { return FRead.load(std::memory_order_acquire) == FReserved.load(std::memory_order_acquire); }

    // The reader: Take(Record, Length) sees each record that is complete, in order, up to the
    // first one still being written; when it returns false, that record stays for the next
    // drain. Neither allocates nor locks. Returns how many it took.
    template <typename TTake>
    size_t Drain(TTake&& Take)
    {
        size_t Taken = 0;
        for (uint64_t At = FRead.load(std::memory_order_relaxed);;) {
            uint32_t* Header = HeaderAt(At);
            const uint32_t Word = std::atomic_ref<uint32_t>(*Header).load(std::memory_order_acquire);
            if (Word == 0)
                return Taken;
            size_t Span = Word & LengthMask;
            if (Word & RecordFlag) {
                if (!Take(reinterpret_cast<const uint8_t*>(Header) + HeaderBytes, Span))
                    return Taken;
                Span = HeaderBytes + Rounded(Span);
                ++Taken;
            }
            std::memset(Header, 0, Span);
            At += Span;
            FRead.store(At, std::memory_order_release);
        }
    }

private:
    // A header word is 0 until its record is complete; the reader clears what it took.
    static constexpr uint32_t RecordFlag = 0x80000000u;
    static constexpr uint32_t PadFlag = 0x40000000u;
    static constexpr uint32_t LengthMask = 0x3FFFFFFFu;
    static constexpr size_t HeaderBytes = 4;
    static size_t Rounded(size_t N) { return (N + 3) & ~size_t(3); }

    uint32_t* HeaderAt(uint64_t Position) const
    {
        return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(FData.get()) + (Position & (FCapacity - 1)));
    }
    const size_t FCapacity;
    std::unique_ptr<uint32_t[]> FData;  // words keep every header aligned
    // The pushers' side and the reader's side on cache lines of their own.
    alignas(64) std::atomic<uint64_t> FReserved{0};
    std::atomic<uint64_t> FReadSeen{0};  // FRead as a pusher last read it
    alignas(64) std::atomic<uint64_t> FRead{0};
};
