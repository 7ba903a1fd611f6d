#pragma once
// Builds RIFF/WAVE images chunk by chunk for the tests, and temporary files holding them.
#include <cstdint>
#include <string>
#include <vector>

struct WAVBuilder {
    std::vector<uint8_t> Bytes;

    WAVBuilder& U8(uint32_t v) { Bytes.push_back(uint8_t(v)); return *this; }
    WAVBuilder& U16(uint32_t v) { return U8(v).U8(v >> 8); }
    WAVBuilder& U32(uint32_t v) { return U16(v).U16(v >> 16); }
    WAVBuilder& F32(float v);
    WAVBuilder& Text(const std::string& s) { Bytes.insert(Bytes.end(), s.begin(), s.end()); return *this; }
    WAVBuilder& Raw(const std::vector<uint8_t>& b) { Bytes.insert(Bytes.end(), b.begin(), b.end()); return *this; }

    // A chunk with its size and pad byte; Body is the chunk's data.
    WAVBuilder& Chunk(const std::string& ID, const std::vector<uint8_t>& Body);
    // "RIFF", size, "WAVE" in front of what was built; RiffSize overrides the size field.
    std::vector<uint8_t> Riff(int64_t RiffSize = -1) const;

    // Common chunk bodies.
    static std::vector<uint8_t> Fmt(uint16_t Tag, uint16_t Chans, uint32_t Rate, uint16_t Bits,
                                    uint16_t BlockAlign = 0);
    static std::vector<uint8_t> FmtExtensible(uint16_t Chans, uint32_t Rate, uint16_t Bits,
                                              uint16_t BlockAlign, bool IsFloat);
};

// A file in the test's temporary folder, removed on destruction.
struct TempFile {
    explicit TempFile(const std::string& Name);
    ~TempFile();
    void Write(const std::vector<uint8_t>& Bytes) const;
    std::u16string Path16() const;
    std::string Path;
};
