#pragma once
// VST3 class and interface IDs. A TUID keeps the byte order of a Windows GUID in memory (first
// group little-endian 32-bit, the next two little-endian 16-bit, the last eight in text order);
// its text is the 32 hexadecimal digits of the five groups, without dashes or braces. Every
// conversion between TUID, TGUID and text goes through these functions.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win/WinTypes.h"

using TUID = char[16];
using TUIDValue = std::array<char, 16>;

constexpr TUIDValue GUIDToTUID(const TGUID& G)
{
    TUIDValue U{};
    for (int I = 0; I < 4; ++I)
        U[size_t(I)] = char(uint8_t(G.D1 >> (8 * I)));
    U[4] = char(uint8_t(G.D2));
    U[5] = char(uint8_t(G.D2 >> 8));
    U[6] = char(uint8_t(G.D3));
    U[7] = char(uint8_t(G.D3 >> 8));
    for (int I = 0; I < 8; ++I)
        U[size_t(8 + I)] = char(G.D4[I]);
    return U;
}

constexpr TGUID TUIDToGUID(const char* U)
{
    const auto B = [U](int I) { return uint32_t(uint8_t(U[I])); };
    TGUID G;
    G.D1 = B(0) | B(1) << 8 | B(2) << 16 | B(3) << 24;
    G.D2 = uint16_t(B(4) | B(5) << 8);
    G.D3 = uint16_t(B(6) | B(7) << 8);
    for (int I = 0; I < 8; ++I)
        G.D4[I] = uint8_t(B(8 + I));
    return G;
}

// 32 upper-case hexadecimal digits.
std::string TUIDToText(const char* U);
// Exactly 32 characters, else false and Out unchanged. A group that is not hexadecimal reads
// as 0 (a malformed ID then matches no class).
bool TUIDFromText(std::string_view Text, char* Out);
