/*
 * Reads and writes 16-bit, 32-bit and float fields at any address, independent of the machine's
 * alignment and byte order.
 */
#pragma once
// Little-endian fields of RIFF data, read and written byte by byte.
#include <cstdint>
#include <cstring>

inline uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t Get32(const uint8_t* p) { return uint32_t(Get16(p)) | uint32_t(Get16(p + 2)) << 16; }
inline int32_t GetInt32(const uint8_t* p) { return int32_t(Get32(p)); }
// Copies the bits rather than converting the integer's value, so the float is exactly the stored
// one.
inline float GetFloat(const uint8_t* p) {
    const uint32_t Bits = Get32(p);
    float v;
    std::memcpy(&v, &Bits, 4);
    return v;
}
inline void Put16(uint8_t* p, uint32_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
inline void Put32(uint8_t* p, uint32_t v) { Put16(p, v); Put16(p + 2, v >> 16); }
