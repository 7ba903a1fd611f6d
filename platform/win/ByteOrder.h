#pragma once
// Little- and big-endian fields read from and written to bytes one at a time, so that no
// record is ever cast over outside data. `TByteView` reads fields of a bounded block: the
// bytes of a field that lie past the block's end read as zero.
#include <cstddef>
#include <cstdint>
#include <cstring>

inline uint16_t GetLE16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t GetLE32(const uint8_t* p) { return uint32_t(GetLE16(p)) | uint32_t(GetLE16(p + 2)) << 16; }
inline uint64_t GetLE64(const uint8_t* p) { return uint64_t(GetLE32(p)) | uint64_t(GetLE32(p + 4)) << 32; }
inline uint16_t GetBE16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
inline uint32_t GetBE32(const uint8_t* p) { return uint32_t(GetBE16(p)) << 16 | GetBE16(p + 2); }
inline uint64_t GetBE64(const uint8_t* p) { return uint64_t(GetBE32(p)) << 32 | GetBE32(p + 4); }
// 24-bit sample values, sign-extended.
inline int32_t GetLE24S(const uint8_t* p) { return int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8; }
inline int32_t GetBE24S(const uint8_t* p) { return int32_t(uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24) >> 8; }

inline float BitsToFloat(uint32_t Bits)
{
    float v;
    std::memcpy(&v, &Bits, 4);
    return v;
}
inline uint32_t FloatToBits(float v)
{
    uint32_t Bits;
    std::memcpy(&Bits, &v, 4);
    return Bits;
}
inline int16_t GetLEI16(const uint8_t* p) { return int16_t(GetLE16(p)); }
inline int32_t GetLEI32(const uint8_t* p) { return int32_t(GetLE32(p)); }
inline float GetLEF32(const uint8_t* p) { return BitsToFloat(GetLE32(p)); }

inline void PutLE16(uint8_t* p, uint32_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
inline void PutLE32(uint8_t* p, uint32_t v) { PutLE16(p, v); PutLE16(p + 2, v >> 16); }
inline void PutLE64(uint8_t* p, uint64_t v) { PutLE32(p, uint32_t(v)); PutLE32(p + 4, uint32_t(v >> 32)); }
inline void PutBE16(uint8_t* p, uint32_t v) { p[0] = uint8_t(v >> 8); p[1] = uint8_t(v); }
inline void PutBE32(uint8_t* p, uint32_t v) { PutBE16(p, v >> 16); PutBE16(p + 2, v); }

class TByteView {
public:
    TByteView() = default;
    TByteView(const uint8_t* Data, size_t Size) : FData(Data), FSize(Data ? Size : 0) {}

    const uint8_t* Data() const { return FData; }
    size_t Size() const { return FSize; }
    // Whole fields only: Count bytes from Offset lie inside the block.
    bool Holds(size_t Offset, size_t Count) const { return Offset <= FSize && Count <= FSize - Offset; }

    uint8_t U8(size_t Offset) const { return Offset < FSize ? FData[Offset] : 0; }
    uint16_t U16(size_t Offset) const { return uint16_t(U8(Offset) | U8(Offset + 1) << 8); }
    uint32_t U32(size_t Offset) const { return uint32_t(U16(Offset)) | uint32_t(U16(Offset + 2)) << 16; }
    int16_t I16(size_t Offset) const { return int16_t(U16(Offset)); }
    int32_t I32(size_t Offset) const { return int32_t(U32(Offset)); }
    float F32(size_t Offset) const { return BitsToFloat(U32(Offset)); }

    // The part from Offset, at most Count bytes of it; empty past the end.
    TByteView Sub(size_t Offset, size_t Count = SIZE_MAX) const
    {
        if (Offset >= FSize)
            return {};
        return {FData + Offset, Count < FSize - Offset ? Count : FSize - Offset};
    }

private:
    const uint8_t* FData = nullptr;
    size_t FSize = 0;
};
