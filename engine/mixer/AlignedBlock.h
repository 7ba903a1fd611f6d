#pragma once
// A 32-byte-aligned heap block that only grows: reserving ahead of time lets the audio thread
// re-lay buffers inside it without reaching the allocator.
#include <cstddef>
#include <cstdint>

inline constexpr size_t MixAlignment = 32;

inline constexpr int32_t RoundUpToAlignment(int64_t Bytes)
{
    return int32_t((Bytes + int64_t(MixAlignment) - 1) & ~int64_t(MixAlignment - 1));
}

class TAlignedBlock {
public:
    TAlignedBlock() = default;
    ~TAlignedBlock();
    TAlignedBlock(const TAlignedBlock&) = delete;
    TAlignedBlock& operator=(const TAlignedBlock&) = delete;

    // Makes room for Bytes; the contents do not survive a growth. Throws std::bad_alloc.
    void Reserve(size_t Bytes);
    void Free();
    uint8_t* Data() const { return FData; }
    size_t Capacity() const { return FCapacity; }

private:
    uint8_t* FData = nullptr;
    size_t FCapacity = 0;
};
