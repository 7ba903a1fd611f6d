/*
 * Writes expected RIFF data by hand and takes finished data apart, so a test can compare whole
 * chunks byte for byte. The TRiffBytes calls return the object itself and can be chained or
 * nested. RiffChunkNames and RiffChunk both rest on the walk in RiffChunks, whose Start skips what
 * precedes the first chunk, such as the 12-byte header of a whole file.
 */
#pragma once
// Hand-built RIFF bytes for the rendered-file tests, and the chunks of a finished file by name.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vntest {

struct TRiffBytes {
    std::vector<uint8_t> B;
    // Keeps only the low byte, which the wider writers rely on: U32(0x0080003C) becomes 3C 00 80
    // 00.
    TRiffBytes& U8(uint32_t V) { B.push_back(uint8_t(V)); return *this; }
    TRiffBytes& U16(uint32_t V) { return U8(V).U8(V >> 8); }
    TRiffBytes& U32(uint32_t V) { return U16(V).U16(V >> 16); }
    TRiffBytes& I64(int64_t V) { return U32(uint32_t(uint64_t(V))).U32(uint32_t(uint64_t(V) >> 32)); }
    TRiffBytes& F32(float V) { uint32_t Bits; std::memcpy(&Bits, &V, 4); return U32(Bits); }
    TRiffBytes& Zeros(size_t N) { B.insert(B.end(), N, 0); return *this; }
    TRiffBytes& Id(const char* Code) { B.insert(B.end(), Code, Code + 4); return *this; }
    TRiffBytes& Text(const std::string& T) { B.insert(B.end(), T.begin(), T.end()); return U8(0); }
    TRiffBytes& Bytes(const TRiffBytes& Other) { B.insert(B.end(), Other.B.begin(), Other.B.end()); return *this; }
    // A chunk holding Body, with its pad byte.
    TRiffBytes& Chunk(const char* Code, const TRiffBytes& Body)
    {
        // The size leaves out the pad byte: a body of 5 bytes is stored with size 5 but takes 8 +
        // 5 + 1 = 14 bytes.
        Id(Code).U32(uint32_t(Body.B.size())).Bytes(Body);
        if (Body.B.size() & 1)
            U8(0);
        return *this;
    }
};

// The top-level chunks of Bytes from Start on, each with its header and pad; a list is named
// "LIST" followed by its type ("LISTadtl").
inline std::vector<std::pair<std::string, std::vector<uint8_t>>> RiffChunks(const std::vector<uint8_t>& Bytes,
                                                                           size_t Start = 0)
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> Chunks;
    for (size_t At = Start; At + 8 <= Bytes.size();) {
        const uint32_t Size = uint32_t(Bytes[At + 4]) | uint32_t(Bytes[At + 5]) << 8 |
                              uint32_t(Bytes[At + 6]) << 16 | uint32_t(Bytes[At + 7]) << 24;
        // A size that runs past the data is cut to its end, so the walk stops there. At grows by
        // at least 8 each time.
        const size_t End = std::min(Bytes.size(), At + 8 + Size + (Size & 1));
        std::string Name(reinterpret_cast<const char*>(&Bytes[At]), 4);
        if (Name == "LIST" && At + 12 <= Bytes.size())
            Name += std::string(reinterpret_cast<const char*>(&Bytes[At + 8]), 4);
        Chunks.emplace_back(Name, std::vector<uint8_t>(Bytes.begin() + long(At), Bytes.begin() + long(End)));
        At = End;
    }
    return Chunks;
}

inline std::vector<std::string> RiffChunkNames(const std::vector<uint8_t>& Bytes, size_t Start = 0)
{
    std::vector<std::string> Names;
    for (const auto& C : RiffChunks(Bytes, Start))
        Names.push_back(C.first);
    return Names;
}

inline std::vector<uint8_t> RiffChunk(const std::vector<uint8_t>& Bytes, const std::string& Name, size_t Start = 0)
{
    // Returns the first match; an empty result means there is no such chunk, as a found one has at
    // least its header.
    for (const auto& C : RiffChunks(Bytes, Start))
        if (C.first == Name)
            return C.second;
    return {};
}

} // namespace vntest
