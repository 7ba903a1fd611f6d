#pragma once
// What the compression manager needs of a codec: one conversion between two formats, fed in
// pieces. Each driver file gives its opener and the formats it encodes to.
#include <memory>

#include "platform/acm/ACM.h"

constexpr uint16_t WAVE_TAG_PCM = 1, WAVE_TAG_MS_ADPCM = 2, WAVE_TAG_IEEE_FLOAT = 3,
                   WAVE_TAG_ALAW = 6, WAVE_TAG_MULAW = 7, WAVE_TAG_IMA_ADPCM = 0x11,
                   WAVE_TAG_GSM610 = 0x31, WAVE_TAG_MPEGLAYER3 = 0x55, WAVE_TAG_EXTENSIBLE = 0xFFFE;

// The fields of a format record; Extension holds the cbSize bytes present.
struct TWaveFmt {
    uint16_t Tag = 0, Channels = 0;
    uint32_t Rate = 0, BytesPerSec = 0;
    uint16_t BlockAlign = 0, Bits = 0, ExtensionSize = 0;
    TACMFormat Extension;
    // Tag, with an extensible record's sub-format tag in its place.
    uint16_t BaseTag() const;
};
// False when fewer than 16 bytes.
bool ParseWaveFmt(TACMFormat Bytes, TWaveFmt& F);
TACMFormatBytes MakeWaveFmt(uint16_t Tag, uint16_t Channels, uint32_t Rate, uint32_t BytesPerSec,
                            uint16_t BlockAlign, uint16_t Bits, TACMFormat Extension = {});

class TACMCodec {
public:
    virtual ~TACMCodec() = default;
    // Converts from the first Size bytes of Source: whole blocks, all of them when End. Used is
    // set to the bytes taken; the result is appended to Out. False when the data is broken.
    virtual bool Convert(const uint8_t* Source, uint32_t Size, uint32_t& Used, bool End,
                         std::vector<uint8_t>& Out) = 0;
    // Room one conversion of Input source bytes needs.
    virtual uint32_t OutputSize(uint32_t Input) const = 0;
};

using TACMCodecOpener = std::unique_ptr<TACMCodec> (*)(const TWaveFmt& Source, const TWaveFmt& Dest);
// The formats a driver encodes 16-bit PCM of these channels and rate to.
using TACMFormatLister = void (*)(uint16_t Channels, uint32_t Rate, std::vector<TACMFormatBytes>& Formats);

std::unique_ptr<TACMCodec> OpenPCMCodec(const TWaveFmt& Source, const TWaveFmt& Dest);
std::unique_ptr<TACMCodec> OpenSndfileCodec(const TWaveFmt& Source, const TWaveFmt& Dest);
void ListSndfileFormats(uint16_t Channels, uint32_t Rate, std::vector<TACMFormatBytes>& Formats);
std::unique_ptr<TACMCodec> OpenGSMCodec(const TWaveFmt& Source, const TWaveFmt& Dest);
void ListGSMFormats(uint16_t Channels, uint32_t Rate, std::vector<TACMFormatBytes>& Formats);
std::unique_ptr<TACMCodec> OpenMP3Codec(const TWaveFmt& Source, const TWaveFmt& Dest);
