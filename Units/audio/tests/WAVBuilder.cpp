/*
 * Appends little-endian numbers, text and whole chunks to one growing byte vector, and wraps the
 * result in a RIFF header. Fmt and FmtExtensible make bodies to hand to Chunk, and Riff comes last
 * because its size field counts what was built. TempFile puts such an image on disk for tests that
 * load by path.
 */
#include "WAVBuilder.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "platform/win/CodePage.h"

WAVBuilder& WAVBuilder::F32(float v) {
    uint32_t Bits;
    std::memcpy(&Bits, &v, 4);
    return U32(Bits);
}

WAVBuilder& WAVBuilder::Chunk(const std::string& ID, const std::vector<uint8_t>& Body) {
    Text(ID).U32(uint32_t(Body.size())).Raw(Body);
    if (Body.size() % 2)
        U8(0);
    return *this;
}

std::vector<uint8_t> WAVBuilder::Riff(int64_t RiffSize) const {
    WAVBuilder Out;
    // The size field leaves out the 8 bytes up to its own end but counts "WAVE", hence the 4: 36
    // built bytes give 40.
    Out.Text("RIFF").U32(uint32_t(RiffSize >= 0 ? RiffSize : int64_t(Bytes.size()) + 4)).Text("WAVE").Raw(Bytes);
    return Out.Bytes;
}

std::vector<uint8_t> WAVBuilder::Fmt(uint16_t Tag, uint16_t Chans, uint32_t Rate, uint16_t Bits,
                                     uint16_t BlockAlign) {
    if (!BlockAlign)
        BlockAlign = uint16_t(Chans * ((Bits + 7) / 8));
    WAVBuilder B;
    B.U16(Tag).U16(Chans).U32(Rate).U32(Rate * BlockAlign).U16(BlockAlign).U16(Bits);
    return B.Bytes;
}

std::vector<uint8_t> WAVBuilder::FmtExtensible(uint16_t Chans, uint32_t Rate, uint16_t Bits,
                                               uint16_t BlockAlign, bool IsFloat) {
    WAVBuilder B;
    B.Raw(Fmt(0xFFFE, Chans, Rate, Bits, BlockAlign)).U16(22).U16(Bits).U32(Chans == 1 ? 4 : 3);
    // The U32 is the plain format tag, 1 for integer and 3 for float, at the head of the 16-byte
    // subformat.
    B.U32(IsFloat ? 3 : 1).U16(0).U16(0x10).U8(0x80).U8(0).U8(0).U8(0xAA).U8(0).U8(0x38).U8(0x9B).U8(0x71);
    return B.Bytes;
}

TempFile::TempFile(const std::string& Name) {
    const char* Dir = std::getenv("TMPDIR");
    Path = std::string(Dir ? Dir : "/tmp") + "/vn_" + std::to_string(getpid()) + "_" + Name;
}

TempFile::~TempFile() { std::remove(Path.c_str()); }

void TempFile::Write(const std::vector<uint8_t>& Bytes) const {
    FILE* f = std::fopen(Path.c_str(), "wb");
    if (!f)
        return;
    if (!Bytes.empty())
        std::fwrite(Bytes.data(), 1, Bytes.size(), f);
    std::fclose(f);
}

std::u16string TempFile::Path16() const { return Utf8ToUtf16(Path); }
