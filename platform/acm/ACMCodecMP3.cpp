// MPEG Layer-3 decoding on libmpg123, fed in pieces, to 16-bit PCM of the stream's own channel
// count and rate. The encoder's delay and padding are removed as the stream's info frame gives
// them, so a file decodes to the length it was encoded from.
#include <mpg123.h>

#include <algorithm>
#include <cstdint>

#include "platform/acm/ACMCodecs.h"

namespace {

class TMP3Decoder : public TACMCodec {
public:
    TMP3Decoder(mpg123_handle* h, uint16_t Channels, uint32_t Rate) : Handle(h), Channels(Channels), Rate(Rate) {}
    ~TMP3Decoder() override { mpg123_delete(Handle); }

    bool Convert(const uint8_t* In, uint32_t Size, uint32_t& Used, bool, std::vector<uint8_t>& Out) override {
        Used = Size;
        if (Size > 0 && mpg123_feed(Handle, In, Size) != MPG123_OK)
            return false;
        for (;;) {
            const size_t At = Out.size();
            Out.resize(At + 65536);
            size_t Done = 0;
            const int r = mpg123_read(Handle, Out.data() + At, 65536, &Done);
            Out.resize(At + Done);
            if (r == MPG123_NEW_FORMAT && !FormatIsOurs())
                return false;
            if (r == MPG123_NEED_MORE || r == MPG123_DONE)
                return true;
            if (r != MPG123_OK && r != MPG123_NEW_FORMAT)
                return false;
        }
    }

    uint32_t OutputSize(uint32_t Input) const override {
        // The shortest frames (8 kbit/s) give 32 bytes of stereo PCM per byte.
        return uint32_t(std::min<uint64_t>(uint64_t(Input) * 32 + 1152 * 8, UINT32_MAX));
    }

private:
    bool FormatIsOurs() {
        long r = 0;
        int c = 0, e = 0;
        return mpg123_getformat(Handle, &r, &c, &e) == MPG123_OK && r == long(Rate) && c == Channels &&
               e == MPG123_ENC_SIGNED_16;
    }

    mpg123_handle* Handle;
    uint16_t Channels;
    uint32_t Rate;
};

} // namespace

std::unique_ptr<TACMCodec> OpenMP3Codec(const TWaveFmt& S, const TWaveFmt& D) {
    if (S.Tag != WAVE_TAG_MPEGLAYER3 || (S.Channels != 1 && S.Channels != 2) || D.Tag != WAVE_TAG_PCM ||
        D.Bits != 16 || D.Channels != S.Channels || D.BlockAlign != D.Channels * 2 || D.Rate != S.Rate)
        return nullptr;
    int Error = 0;
    mpg123_handle* h = mpg123_new(nullptr, &Error);
    if (!h)
        return nullptr;
    // Junk of any length may come before the first frame; the decoder says nothing on stderr.
    const bool Ok = mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0) == MPG123_OK &&
                    mpg123_param(h, MPG123_RESYNC_LIMIT, -1, 0) == MPG123_OK &&
                    mpg123_format_none(h) == MPG123_OK &&
                    mpg123_format(h, long(S.Rate), S.Channels == 1 ? MPG123_MONO : MPG123_STEREO,
                                  MPG123_ENC_SIGNED_16) == MPG123_OK &&
                    mpg123_open_feed(h) == MPG123_OK;
    if (!Ok) {
        mpg123_delete(h);
        return nullptr;
    }
    return std::make_unique<TMP3Decoder>(h, S.Channels, S.Rate);
}
