/*
 * Turns 16-bit PCM into MP3 through libmp3lame behind a handle-based C interface. beInitStream
 * reads the packed settings and hands out a TLameStream as the handle, and the chunk, flush and
 * close calls cast it back. The order is init, any number of chunks, beDeinitStream for the bytes
 * LAME still holds, then beCloseStream to free everything.
 */
#include "platform/lame/LameEnc.h"

#include <lame/lame.h>

#include <cstdio>
#include <cstring>

#include "platform/win/ByteOrder.h"

namespace {

constexpr uint32_t FramesPerChunk = 1152;

struct TLameStream {
    lame_global_flags* Flags = nullptr;
    int Channels = 2;
    // For stereo 2304 * 5 / 4 + 7200 = 10080 bytes, for mono 8640. LAME is told this size for
    // every output buffer, so the caller's must be at least as large.
    uint32_t BufferSize = 0;
};

} // namespace

extern "C" uint32_t beInitStream(const uint8_t* Config, uint32_t* Samples, uint32_t* BufferSize,
                                 HBE_STREAM* Stream) {
    if (!Config || !Samples || !BufferSize || !Stream) return BE_ERR_INVALID_FORMAT_PARAMETERS;
    // The highest field read is at offset 68 and four bytes long, so Config must hold at least 72
    // readable bytes.
    if (GetLE32(Config + BEC_Config) != BE_CONFIG_LAME) return BE_ERR_INVALID_FORMAT;
    uint32_t Mode = GetLE32(Config + BEC_Mode);
    uint32_t Rate = GetLE32(Config + BEC_SampleRate), OutRate = GetLE32(Config + BEC_ReSampleRate);
    int32_t Bitrate = int32_t(GetLE32(Config + BEC_Bitrate));
    int32_t MaxBitrate = int32_t(GetLE32(Config + BEC_MaxBitrate));
    // The bitrate is read as signed, so a value with the top bit set turns negative and is refused
    // here.
    if (Rate == 0 || Bitrate <= 0) return BE_ERR_INVALID_FORMAT_PARAMETERS;

    auto* S = new TLameStream;
    S->Channels = Mode == BE_MP3_MODE_MONO ? 1 : 2;
    S->Flags = lame_init();
    lame_global_flags* gf = S->Flags;
    bool Ok = gf != nullptr;
    if (Ok) {
        lame_set_in_samplerate(gf, int(Rate));
        // A zero output rate leaves the choice to LAME.
        if (OutRate) lame_set_out_samplerate(gf, int(OutRate));
        lame_set_num_channels(gf, S->Channels);
        lame_set_mode(gf, S->Channels == 1 ? MONO : JOINT_STEREO);
        lame_set_quality(gf, 2); // the high-quality preset
        lame_set_error_protection(gf, GetLE32(Config + BEC_CRC) != 0);
        lame_set_copyright(gf, GetLE32(Config + BEC_Copyright) != 0);
        lame_set_original(gf, GetLE32(Config + BEC_Original) != 0);
        lame_set_extension(gf, GetLE32(Config + BEC_Private) != 0);
        lame_set_bWriteVbrTag(gf, GetLE32(Config + BEC_WriteVBRHeader) != 0);
        if (GetLE32(Config + BEC_EnableVBR) != 0) {
            lame_set_VBR(gf, vbr_abr);
            lame_set_VBR_min_bitrate_kbps(gf, Bitrate);
            lame_set_VBR_max_bitrate_kbps(gf, MaxBitrate);
            // The average aimed at lies midway: 128 and 192 give 160.
            lame_set_VBR_mean_bitrate_kbps(gf, (Bitrate + MaxBitrate) / 2);
        } else {
            lame_set_brate(gf, Bitrate);
        }
        // Settings take effect here, so every setter has to come before this call.
        Ok = lame_init_params(gf) >= 0;
    }
    // The output parameters are still untouched here, so a failed call gives the caller no handle
    // to close.
    if (!Ok) {
        if (gf) lame_close(gf);
        delete S;
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    }
    *Samples = FramesPerChunk * uint32_t(S->Channels);
    // Room for the largest chunk the callers pass (samples-per-chunk frames) plus the flush.
    S->BufferSize = *Samples * 5 / 4 + 7200;
    *BufferSize = S->BufferSize;
    *Stream = S;
    return BE_ERR_SUCCESSFUL;
}

extern "C" uint32_t beEncodeChunk(HBE_STREAM Stream, uint32_t Samples, const int16_t* Input,
                                  uint8_t* Output, uint32_t* Produced) {
    auto* S = static_cast<TLameStream*>(Stream);
    if (!S || !Produced) return BE_ERR_INVALID_HANDLE;
    *Produced = 0;
    // Stereo takes two samples per frame: 2304 samples make 1152 frames.
    int Frames = int(Samples / uint32_t(S->Channels));
    // Mono passes the same samples as left and right. A result of 0 is a success too: LAME keeps
    // input until it can write a whole MP3 frame.
    int n = S->Channels == 2
                ? lame_encode_buffer_interleaved(S->Flags, const_cast<short*>(Input), Frames,
                                                 Output, int(S->BufferSize))
                : lame_encode_buffer(S->Flags, Input, Input, Frames, Output, int(S->BufferSize));
    if (n < 0) return n == -1 ? BE_ERR_BUFFER_TOO_SMALL : BE_ERR_INVALID_FORMAT_PARAMETERS;
    *Produced = uint32_t(n);
    return BE_ERR_SUCCESSFUL;
}

extern "C" uint32_t beDeinitStream(HBE_STREAM Stream, uint8_t* Output, uint32_t* Produced) {
    auto* S = static_cast<TLameStream*>(Stream);
    if (!S || !Produced) return BE_ERR_INVALID_HANDLE;
    // Flushing does not free the stream; beCloseStream is still needed afterwards.
    int n = lame_encode_flush(S->Flags, Output, int(S->BufferSize));
    *Produced = n > 0 ? uint32_t(n) : 0;
    return n < 0 ? BE_ERR_BUFFER_TOO_SMALL : BE_ERR_SUCCESSFUL;
}

extern "C" uint32_t beCloseStream(HBE_STREAM Stream) {
    auto* S = static_cast<TLameStream*>(Stream);
    if (!S) return BE_ERR_INVALID_HANDLE;
    lame_close(S->Flags);
    delete S;
    return BE_ERR_SUCCESSFUL;
}

extern "C" void beVersion(TBEVersion* Version) {
    if (!Version) return;
    lame_version_t V;
    get_lame_version_numerical(&V);
    std::memset(Version, 0, sizeof(*Version));
    Version->DLLMajorVersion = 1;
    Version->DLLMinorVersion = 32;
    Version->MajorVersion = uint8_t(V.major);
    Version->MinorVersion = uint8_t(V.minor);
    // The text is cut to 31 characters and always terminated.
    std::snprintf(Version->EngineVersion, sizeof(Version->EngineVersion), "%s", get_lame_version());
}
