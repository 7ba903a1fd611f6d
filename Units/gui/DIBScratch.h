#pragma once
// The scratch arrays of one drawing call: Count arrays of 4-byte values (floats or integers),
// each Length long rounded up to a multiple of Multiple, in one allocation freed with the object.
#include <cstddef>
#include <cstdint>
#include <memory>

class TScratchArrays {
public:
    TScratchArrays(int32_t Count, int64_t Length, int32_t Multiple)
        : FLength((Length + Multiple - 1) / Multiple * Multiple),
          FData(std::make_unique_for_overwrite<std::byte[]>(size_t(Count * FLength) * 4))
    {
    }
    float* F(int32_t k) const { return reinterpret_cast<float*>(FData.get() + size_t(k * FLength) * 4); }
    int32_t* I(int32_t k) const { return reinterpret_cast<int32_t*>(FData.get() + size_t(k * FLength) * 4); }
    int64_t Length() const { return FLength; }

private:
    int64_t FLength;
    std::unique_ptr<std::byte[]> FData;
};
