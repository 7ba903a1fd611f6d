/*
 * Turns a class ID into 32 hexadecimal digits and back, going through TGUID so that the byte order
 * is handled in TUIDToGUID and GUIDToTUID alone.
 */
#include "platform/vst/ClassID.h"

#include <charconv>

namespace {

uint64_t HexGroup(std::string_view Digits)
{
    uint64_t V = 0;
    // from_chars stops at the first bad character without an error: 12G4 gives 0x12, and only End
    // shows that digits were left over.
    const auto [End, Error] = std::from_chars(Digits.data(), Digits.data() + Digits.size(), V, 16);
    return Error == std::errc() && End == Digits.data() + Digits.size() ? V : 0;
}

} // namespace

std::string TUIDToText(const char* U)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    const TGUID G = TUIDToGUID(U);
    std::string Text;
    const auto Put = [&Text](uint64_t V, int Count) {
        // Highest digit first, with leading zeros kept: Put(0x1F, 4) appends 001F.
        for (int I = Count - 1; I >= 0; --I)
            Text += Digits[(V >> (4 * I)) & 15];
    };
    Put(G.D1, 8);
    Put(G.D2, 4);
    Put(G.D3, 4);
    for (uint8_t B : G.D4)
        Put(B, 2);
    return Text;
}

bool TUIDFromText(std::string_view Text, char* Out)
{
    if (Text.size() != 32)
        return false;
    TGUID G;
    G.D1 = uint32_t(HexGroup(Text.substr(0, 8)));
    G.D2 = uint16_t(HexGroup(Text.substr(8, 4)));
    G.D3 = uint16_t(HexGroup(Text.substr(12, 4)));
    for (size_t I = 0; I < 8; ++I)
        G.D4[I] = uint8_t(HexGroup(Text.substr(16 + 2 * I, 2)));
    const TUIDValue U = GUIDToTUID(G);
    for (size_t I = 0; I < 16; ++I)
        Out[I] = U[I];
    return true;
}
