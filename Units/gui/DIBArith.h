#pragma once
// The one arithmetic of pixel routines and row kernels: floor(x * a / 256) taken as the high
// half of the 16-bit product of x and a each scaled by 16, so opacities up to 2047 extrapolate
// and larger ones wrap, as 16-bit vector lanes do.
#include <cstdint>

inline int32_t MulHi16(int32_t x, int32_t a)
{
    return (int32_t(int16_t(x * 16)) * int32_t(int16_t(a * 16))) >> 16;
}

inline uint8_t Sat8(int32_t v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

inline uint8_t BlendByte(uint8_t d, uint8_t c, int32_t a) { return Sat8(d + MulHi16(c - d, a)); }
inline uint8_t AddByte(uint8_t d, uint8_t c, int32_t a) { return Sat8(d + MulHi16(c, a)); }
inline uint8_t SubByte(uint8_t d, uint8_t c, int32_t a) { return Sat8(d - MulHi16(c, a)); }
