#pragma once
// Golden pictures that people look at: BGRA pixels encoded as an RGBA PNG, and the check of
// such a picture against its stored file.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <zlib.h>

inline std::string EncodePng(const uint8_t* Pixels, int32_t Stride, int32_t Width, int32_t Height)
{
    auto Crc = [](const std::string& Bytes, size_t From) {
        uint32_t C = 0xFFFFFFFF;
        for (size_t I = From; I < Bytes.size(); ++I) {
            C ^= uint8_t(Bytes[I]);
            for (int32_t K = 0; K < 8; ++K)
                C = (C >> 1) ^ (0xEDB88320 & (0 - (C & 1)));
        }
        return ~C;
    };
    auto Be32 = [](std::string& Out, uint32_t V) {
        for (int32_t S = 24; S >= 0; S -= 8)
            Out += char(V >> S);
    };
    std::string Png("\x89PNG\r\n\x1a\n", 8);
    auto Chunk = [&](const char* Type, const std::string& Data) {
        Be32(Png, uint32_t(Data.size()));
        const size_t Start = Png.size();
        Png += Type;
        Png += Data;
        Be32(Png, Crc(Png, Start));
    };
    std::string Header;
    Be32(Header, uint32_t(Width));
    Be32(Header, uint32_t(Height));
    Header += std::string("\x08\x06\x00\x00\x00", 5);
    Chunk("IHDR", Header);

    std::string Raw;
    for (int32_t Y = 0; Y < Height; ++Y) {
        Raw += '\0';
        for (int32_t X = 0; X < Width; ++X) {
            const uint8_t* P = Pixels + size_t(Y) * Stride + size_t(X) * 4;
            Raw += char(P[2]), Raw += char(P[1]), Raw += char(P[0]), Raw += char(P[3]);
        }
    }
    uLongf Size = compressBound(uLong(Raw.size()));
    std::string Z(Size, '\0');
    compress2(reinterpret_cast<Bytef*>(Z.data()), &Size, reinterpret_cast<const Bytef*>(Raw.data()), uLong(Raw.size()), 9);
    Z.resize(Size);
    Chunk("IDAT", Z);
    Chunk("IEND", "");
    return Png;
}

namespace vntest {

// Compares Png with the golden file at Path; a missing file or VN_UPDATE_GOLDENS=1 writes it
// anew for review and skips the test.
inline void ExpectGoldenPng(const std::string& Path, const std::string& Png)
{
    std::ifstream Stored(Path, std::ios::binary);
    const char* Update = std::getenv("VN_UPDATE_GOLDENS");
    if (!Stored || (Update && *Update == '1')) {
        std::ofstream(Path, std::ios::binary) << Png;
        GTEST_SKIP() << "wrote " << Path << " for review";
    }
    std::stringstream Golden;
    Golden << Stored.rdbuf();
    EXPECT_TRUE(Golden.str() == Png) << Path << " differs; VN_UPDATE_GOLDENS=1 writes the new look";
}

} // namespace vntest
