// GSM 6.10 in the WAV layout (two frames in 65 bytes, 320 samples) on libgsm. One codec state
// lives for the whole stream: each frame's prediction builds on the frames before it, so the
// pieces of a long file decode and encode exactly as one run does.
#include <gsm.h>

#include <algorithm>

#include "platform/acm/ACMCodecs.h"
#include "platform/win/ByteOrder.h"

namespace {

constexpr uint16_t BlockBytes = 65;
constexpr uint32_t BlockFrames = 320;
const uint8_t SamplesPerBlock[2] = {BlockFrames & 0xFF, BlockFrames >> 8};

class TGSMCodec : public TACMCodec {
public:
    TGSMCodec(gsm Handle, bool Encoding) : Handle(Handle), Encoding(Encoding) {}
    ~TGSMCodec() override { gsm_destroy(Handle); }

    bool Convert(const uint8_t* In, uint32_t Size, uint32_t& Used, bool End, std::vector<uint8_t>& Out) override {
        return Encoding ? Encode(In, Size, Used, End, Out) : Decode(In, Size, Used, End, Out);
    }

    uint32_t OutputSize(uint32_t Input) const override {
        const uint64_t Blocks = Encoding ? Input / (BlockFrames * 2) + 2 : Input / BlockBytes + 1;
        return uint32_t(std::min<uint64_t>(Blocks * (Encoding ? BlockBytes : BlockFrames * 2), UINT32_MAX));
    }

private:
    bool Decode(const uint8_t* In, uint32_t Size, uint32_t& Used, bool End, std::vector<uint8_t>& Out) {
        const uint32_t Blocks = Size / BlockBytes;
        Used = End ? Size : Blocks * BlockBytes; // a partial last block is dropped
        gsm_signal Frames[BlockFrames];
        for (uint32_t b = 0; b < Blocks; ++b) {
            // The libgsm calls take non-const frames but only read them.
            auto* Block = const_cast<gsm_byte*>(In + size_t(b) * BlockBytes);
            if (gsm_decode(Handle, Block, Frames) != 0 || gsm_decode(Handle, Block + 33, Frames + 160) != 0)
                return false;
            Append(Frames, Out);
        }
        return true;
    }

    bool Encode(const uint8_t* In, uint32_t Size, uint32_t& Used, bool End, std::vector<uint8_t>& Out) {
        const uint32_t Blocks = Size / (BlockFrames * 2);
        Used = End ? Size : Blocks * BlockFrames * 2;
        gsm_signal Frames[BlockFrames];
        gsm_byte Block[BlockBytes];
        for (uint32_t b = 0; b <= Blocks; ++b) {
            // The frames of the last, partial block are padded with silence.
            const uint32_t First = b * BlockFrames;
            const uint32_t n = b < Blocks ? BlockFrames : End ? Size / 2 - First : 0;
            if (n == 0)
                break;
            std::fill(std::begin(Frames), std::end(Frames), 0);
            for (uint32_t i = 0; i < n; ++i)
                Frames[i] = int16_t(GetLE16(In + 2 * size_t(First + i)));
            gsm_encode(Handle, Frames, Block);
            gsm_encode(Handle, Frames + 160, Block + 32);
            Out.insert(Out.end(), Block, Block + BlockBytes);
        }
        return true;
    }

    static void Append(const gsm_signal* Frames, std::vector<uint8_t>& Out) {
        const size_t At = Out.size();
        Out.resize(At + BlockFrames * 2);
        for (uint32_t i = 0; i < BlockFrames; ++i)
            PutLE16(&Out[At + 2 * i], uint16_t(Frames[i]));
    }

    gsm Handle;
    bool Encoding;
};

bool IsPCM16Mono(const TWaveFmt& F) { return F.Tag == WAVE_TAG_PCM && F.Bits == 16 && F.Channels == 1 && F.BlockAlign == 2; }
bool IsGSM(const TWaveFmt& F) { return F.Tag == WAVE_TAG_GSM610 && F.Channels == 1 && F.BlockAlign == BlockBytes; }

} // namespace

std::unique_ptr<TACMCodec> OpenGSMCodec(const TWaveFmt& S, const TWaveFmt& D) {
    const bool Decoding = IsGSM(S) && IsPCM16Mono(D);
    // Only the record this codec writes: the file must say what the data is.
    const bool Encoding = IsPCM16Mono(S) && IsGSM(D) && D.Bits == 0 &&
                          std::equal(D.Extension.begin(), D.Extension.end(), std::begin(SamplesPerBlock), std::end(SamplesPerBlock));
    if ((!Decoding && !Encoding) || S.Rate == 0 || S.Rate != D.Rate)
        return nullptr;
    gsm Handle = gsm_create();
    if (!Handle)
        return nullptr;
    int WAV49 = 1;
    if (gsm_option(Handle, GSM_OPT_WAV49, &WAV49) < 0) { // a library built without the layout
        gsm_destroy(Handle);
        return nullptr;
    }
    return std::make_unique<TGSMCodec>(Handle, Encoding);
}

void ListGSMFormats(uint16_t Channels, uint32_t, std::vector<TACMFormatBytes>& Formats) {
    // A mono 8000 Hz codec; the converter before it changes rate and channels.
    if (Channels == 1)
        Formats.push_back(MakeWaveFmt(WAVE_TAG_GSM610, 1, 8000, 8000 * BlockBytes / BlockFrames, BlockBytes, 0, SamplesPerBlock));
}
