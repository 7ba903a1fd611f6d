/*
 * Reserves room for a record by moving one position forward with a compare-and-swap, then copies
 * the bytes and sets the header last, so pushers can fill their records side by side while the
 * reader stops at a header still zero.
 */
#include "platform/midi/MIDIRing.h"

#include <cstring>
#include <stdexcept>

TMIDIRing::TMIDIRing(size_t Capacity) : FCapacity(Capacity), FData(new uint32_t[Capacity / 4]())
{
    if (Capacity < 16 || (Capacity & (Capacity - 1)) != 0)
        throw std::invalid_argument("ring capacity must be a power of two");
}

bool TMIDIRing::Push(const void* Head, size_t HeadLength, const void* Body, size_t BodyLength) noexcept
{
    const size_t Length = HeadLength + BodyLength;
    // A record of 5 bytes needs 4 + 8 = 12; at offset 56 of a 64-byte ring it leaves 8 as padding
    // and starts at 0.
    const size_t Need = HeaderBytes + Rounded(Length);
    if (Need > FCapacity || Length > LengthMask)
        return false;
    uint64_t At = FReserved.load(std::memory_order_relaxed);
    size_t Pad = 0;
    for (;;) {
        const size_t Offset = size_t(At & (FCapacity - 1));
        // A record never wraps: the rest of the ring is skipped instead.
        Pad = Offset + Need > FCapacity ? FCapacity - Offset : 0;
        // The reader's position is read again only when the ring looks full: its cache line
        // stays with the reader meanwhile.
        if (At + Pad + Need - FReadSeen.load(std::memory_order_acquire) > FCapacity) {
            const uint64_t Read = FRead.load(std::memory_order_acquire);
            // The release passes the reader's clearing on to pushers that go by this value.
            FReadSeen.store(Read, std::memory_order_release);
            if (At + Pad + Need - Read > FCapacity)
                return false;
        }
        // A failed exchange loads the new position into At, and padding and room are worked out
        // again.
        if (FReserved.compare_exchange_weak(At, At + Pad + Need, std::memory_order_relaxed))
            break;
    }
    if (Pad)
        std::atomic_ref<uint32_t>(*HeaderAt(At)).store(PadFlag | uint32_t(Pad), std::memory_order_release);
    uint8_t* Data = reinterpret_cast<uint8_t*>(HeaderAt(At + Pad)) + HeaderBytes;
    if (HeadLength)
        std::memcpy(Data, Head, HeadLength);
    if (BodyLength)
        std::memcpy(Data + HeadLength, Body, BodyLength);
    std::atomic_ref<uint32_t>(*HeaderAt(At + Pad)).store(RecordFlag | uint32_t(Length), std::memory_order_release);
    return true;
}
