#pragma once
// A ring of variable-length records reserved at creation: any number of threads push, one
// reader drains. Pushing never blocks, allocates or locks, so real-time threads may push; a
// record that does not fit is refused. Each pusher's records come out in its own order.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

class TMIDIRing {
public:
    // Capacity: bytes, a power of two; a record takes 8 bytes beside its own, rounded up to 8.
    explicit TMIDIRing(size_t Capacity);
    TMIDIRing(const TMIDIRing&) = delete;
    TMIDIRing& operator=(const TMIDIRing&) = delete;

    // The record is Head followed by Body.
    bool Push(const void* Head, size_t HeadLength, const void* Body = nullptr, size_t BodyLength = 0) noexcept;
    // The reader: Take sees each record that is complete, in order, and stops at the first one
    // still being written. Returns how many it took.
    size_t Drain(const std::function<void(const uint8_t* Record, size_t Length)>& Take);

private:
    uint32_t* HeaderAt(uint64_t Position) const;
    const size_t FCapacity;
    std::unique_ptr<uint64_t[]> FData;  // 8-byte words keep every header aligned
    std::atomic<uint64_t> FReserved{0};
    std::atomic<uint64_t> FRead{0};
};
