/*
 * Loads Ogg Vorbis and FLAC files into one float array per channel and saves interleaved float
 * frames to either format. A load picks its decoder from the first bytes of the file, sets a frame
 * limit, then fills arrays that grow as frames arrive; a failure in either loader releases
 * everything it put in the caller's record. A save runs as init, encode calls, then finish, with a
 * heap-allocated TSaveStream behind the handle. Its Failed flag is kept from one call to the next,
 * so a write error met early still makes the finish report failure.
 */
#include "platform/oggio/Oggio.h"

#include <FLAC/metadata.h>
#include <FLAC/stream_decoder.h>
#include <FLAC/stream_encoder.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/win/CodePage.h"
#include "platform/win/FileWrite.h"
#include "platform/win/LargePages.h"

namespace {

// The copy comes from malloc because OggioFreeInfo releases it with free. Empty text gives null,
// and so does a failed allocation, so a lost title does not fail the load.
char* CopyText(const std::string& Text) {
    if (Text.empty()) return nullptr;
    char* Copy = static_cast<char*>(std::malloc(Text.size() + 1));
    if (Copy) std::memcpy(Copy, Text.c_str(), Text.size() + 1);
    return Copy;
}

// The value of "NAME=value" comments, the name compared without regard to case.
std::string CommentValue(const char* Entry, size_t Length, const char* Name) {
    size_t n = std::strlen(Name);
    // The length test comes first so that Entry[n] is read only inside the entry. "TITLE=Lead" has
    // length 10 and n is 5, so the last 4 characters are returned. An entry with nothing after the
    // sign gives an empty string, the same as no match.
    if (Length <= n || Entry[n] != '=' || strncasecmp(Entry, Name, n) != 0) return {};
    return std::string(Entry + n + 1, Length - n - 1);
}

// Called once per entry, and the first non-empty value stays. Since a call sees only one entry,
// COMMENT does not outrank DESCRIPTION across the file: whichever comes first is kept.
void TakeComment(TOggioLoadInfo& Info, const char* Entry, size_t Length) {
    std::string Title = CommentValue(Entry, Length, "TITLE");
    std::string Comment = CommentValue(Entry, Length, "COMMENT");
    if (Comment.empty()) Comment = CommentValue(Entry, Length, "DESCRIPTION");
    if (!Title.empty() && !Info.Title) Info.Title = CopyText(Title);
    if (!Comment.empty() && !Info.Comment) Info.Comment = CopyText(Comment);
}

// Info.SampleRate must be set before this is called. The fixed cap is 268435455 frames, about 93
// minutes at 48000 Hz, which also keeps the count within the 32-bit NumFrames. A MaxLoadSeconds of
// zero or less adds no cap of its own; 10 seconds at 44100 Hz gives 441000.
int64_t FrameLimit(const TOggioLoadInfo& Info, int64_t Total) {
    int64_t Limit = std::min<int64_t>(Total, INT32_MAX / 8);
    if (Info.MaxLoadSeconds > 0)
        Limit = std::min<int64_t>(Limit, std::llround(double(Info.MaxLoadSeconds) * Info.SampleRate));
    return Limit;
}

// A length the file claims may be damaged: the first allocation holds no more frames than this
// many per byte of the file (far more than Vorbis or FLAC give for sound), later ones grow as
// frames arrive.
constexpr int64_t FramesPerFileByte = 64;

// A 1000-byte file would give 64000 frames and is raised to the floor of 65536, while a
// 100000-byte file may start with 6400000. The limit is applied last, so a short sound gets no
// more than it needs. If the size cannot be read, the floor is used.
int64_t FirstCapacity(const std::string& Path, int64_t Limit) {
    std::error_code Error;
    const auto Size = std::filesystem::file_size(Path, Error);
    const int64_t Bound = Error ? 65536 : std::max<int64_t>(65536, int64_t(Size) * FramesPerFileByte);
    return std::min(Limit, Bound);
}

// The pointer array is zeroed, so when a later channel fails the remaining entries are null and
// OggioFreeInfo can release what was obtained. Info.NumChannels must already be set.
bool AllocChannels(TOggioLoadInfo& Info, int64_t Frames) {
    Info.Channels = static_cast<float**>(std::calloc(size_t(Info.NumChannels), sizeof(float*)));
    if (!Info.Channels) return false;
    for (int c = 0; c < Info.NumChannels; ++c) {
        // At least one frame is requested, because malloc may return null for zero bytes and that
        // would look like a lack of memory.
        Info.Channels[c] = static_cast<float*>(std::malloc(size_t(std::max<int64_t>(Frames, 1)) * sizeof(float)));
        if (!Info.Channels[c]) return false;
        AskForLargePages(Info.Channels[c], size_t(Frames) * sizeof(float));
    }
    return true;
}

// The channels grow as frames come, up to the limit.
bool MakeRoom(TOggioLoadInfo& Info, int64_t& Capacity, int64_t Limit, int64_t Frames) {
    // Callers clip their frame count to the limit first, so Frames never exceeds Limit and the
    // grown size is always enough.
    if (Frames <= Capacity) return true;
    // Doubling keeps the number of reallocations small. With a capacity of 65536, a limit of
    // 200000 and 69632 frames needed, the arrays grow to 131072, and the next growth stops at
    // 200000.
    const int64_t Grown = std::min(Limit, std::max(Frames, Capacity * 2));
    for (int c = 0; c < Info.NumChannels; ++c) {
        auto* Channel = static_cast<float*>(std::realloc(Info.Channels[c], size_t(Grown) * sizeof(float)));
        if (!Channel) return false;
        // Each pointer is stored as soon as its channel has moved, because realloc has already
        // released the old block. If a later channel fails, Capacity keeps its old value, which is
        // still true of every channel.
        Info.Channels[c] = Channel;
        AskForLargePages(Channel, size_t(Grown) * sizeof(float));
    }
    Capacity = Grown;
    return true;
}

int32_t LoadVorbis(const std::string& Path, TOggioLoadInfo& Info, TOggioProgress Progress, void* User) {
    OggVorbis_File File;
    // ov_fopen fails both for a file that cannot be opened and for one that is not Vorbis, so both
    // give OGGIO_CannotOpen.
    if (ov_fopen(Path.c_str(), &File) != 0) return OGGIO_CannotOpen;
    int32_t Result = 0;
    // Opening a chained file leaves the decoder in its last link: start from the first.
    vorbis_info* VI = ov_pcm_seek(&File, 0) == 0 ? ov_info(&File, -1) : nullptr;
    // The total covers all links of a chained file. It is negative when vorbisfile cannot tell,
    // and such a file is refused.
    ogg_int64_t Total = ov_pcm_total(&File, -1);
    if (!VI || VI->channels < 1 || VI->rate < 1 || Total < 0) {
        ov_clear(&File);
        return OGGIO_DecodeError;
    }
    Info.SampleRate = int32_t(VI->rate);
    Info.NumChannels = VI->channels;
    if (vorbis_comment* VC = ov_comment(&File, -1))
        for (int i = 0; i < VC->comments; ++i)
            TakeComment(Info, VC->user_comments[i], size_t(VC->comment_lengths[i]));
    // The limit depends on the sample rate set just above, and the first allocation depends on the
    // limit.
    int64_t Limit = FrameLimit(Info, Total);
    int64_t Capacity = FirstCapacity(Path, Limit);
    if (!AllocChannels(Info, Capacity)) Result = OGGIO_OutOfMemory;
    int64_t Done = 0;
    while (Result == 0 && Done < Limit) {
        float** PCM = nullptr;
        int Section = 0;
        // The request shrinks near the end so that no decoded frame passes the limit. PCM points
        // into the decoder's own memory, so the frames are copied out before the next read.
        long n = ov_read_float(&File, &PCM, int(std::min<int64_t>(Limit - Done, 4096)), &Section);
        // A hole is a lost or damaged page: the file is broken, not merely short.
        if (n < 0) Result = OGGIO_DecodeError;
        if (n <= 0) break;
        // A chained stream may change its channel count: keep the first section's channels.
        int Channels = std::min(Info.NumChannels, ov_info(&File, Section)->channels);
        n = long(std::min<int64_t>(n, Limit - Done));
        if (!MakeRoom(Info, Capacity, Limit, Done + n)) {
            Result = OGGIO_OutOfMemory;
            break;
        }
        // Channels missing from the current section are filled with silence, so all arrays stay
        // equally long.
        for (int c = 0; c < Info.NumChannels; ++c)
            if (c < Channels) std::memcpy(Info.Channels[c] + Done, PCM[c], size_t(n) * sizeof(float));
            else std::memset(Info.Channels[c] + Done, 0, size_t(n) * sizeof(float));
        Done += n;
        if (Progress) Progress(User, Done, Limit);
    }
    // The limit is never above the total the file claims, so running out of frames before it means
    // damage. A file of zero frames skips the loop and loads as an empty sound.
    if (Result == 0 && Done < Limit) Result = OGGIO_DecodeError;
    Info.NumFrames = int32_t(Done);
    ov_clear(&File);
    return Result;
}

// What the libFLAC callbacks share during one load. Limit, Capacity and Bits stay zero until
// FLACMetadata has seen STREAMINFO, and FLACWrite depends on them.
struct TFLACLoad {
    TOggioLoadInfo* Info;
    TOggioProgress Progress;
    void* User;
    std::string Path;
    int64_t Limit = 0;
    int64_t Capacity = 0; // frames the channel arrays hold
    int64_t Done = 0;
    uint32_t Bits = 0;
    // STREAMINFO gives a total of zero when the length is unknown; the end of the stream then
    // counts as a proper end.
    bool KnownLength = false;
    bool Failed = false;
};


FLAC__StreamDecoderWriteStatus FLACWrite(const FLAC__StreamDecoder*, const FLAC__Frame* Frame,
                                         const FLAC__int32* const Buffer[], void* Data) {
    auto& L = *static_cast<TFLACLoad*>(Data);
    TOggioLoadInfo& Info = *L.Info;
    // The arrays and the scale were set from STREAMINFO, so a frame with another channel count or
    // bit depth can be neither stored nor scaled, and the load is given up.
    if (!Info.Channels || int(Frame->header.channels) != Info.NumChannels ||
        Frame->header.bits_per_sample != L.Bits) {
        L.Failed = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    // FLACMetadata marks depths outside 4 to 32 as failed, so the shift stays within 32 bits. At
    // 16 bits the scale is 1/32768: -32768 becomes -1.0 and 32767 falls just short of 1.0.
    const float Scale = 1.0f / float(1u << (L.Bits - 1));
    // The last block may be used in part. With a limit of 100000 and blocks of 4096, 24 blocks
    // give 98304 frames and the next one adds only 1696.
    int64_t n = std::min<int64_t>(Frame->header.blocksize, L.Limit - L.Done);
    if (!MakeRoom(Info, L.Capacity, L.Limit, L.Done + n)) {
        L.Failed = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    for (int c = 0; c < Info.NumChannels; ++c)
        for (int64_t i = 0; i < n; ++i) Info.Channels[c][L.Done + i] = float(Buffer[c][i]) * Scale;
    L.Done += n;
    if (L.Progress) L.Progress(L.User, L.Done, L.Limit);
    return L.Done >= L.Limit ? FLAC__STREAM_DECODER_WRITE_STATUS_ABORT
                             : FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void FLACMetadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* M, void* Data) {
    auto& L = *static_cast<TFLACLoad*>(Data);
    TOggioLoadInfo& Info = *L.Info;
    // Only the first STREAMINFO counts, since a second allocation would lose the arrays already
    // held.
    if (M->type == FLAC__METADATA_TYPE_STREAMINFO && !Info.Channels) {
        const auto& S = M->data.stream_info;
        Info.SampleRate = int32_t(S.sample_rate);
        Info.NumChannels = int32_t(S.channels);
        L.Bits = S.bits_per_sample;
        L.KnownLength = S.total_samples != 0;
        // With no stated length the total is taken as INT64_MAX, which leaves only the fixed cap
        // and MaxLoadSeconds.
        L.Limit = FrameLimit(Info, L.KnownLength ? int64_t(S.total_samples) : INT64_MAX);
        L.Capacity = L.KnownLength ? FirstCapacity(L.Path, L.Limit) : std::min<int64_t>(L.Limit, 65536);
        if (L.Bits < 4 || L.Bits > 32 || !AllocChannels(Info, L.Capacity))
            L.Failed = true;
    } else if (M->type == FLAC__METADATA_TYPE_VORBIS_COMMENT) {
        const auto& VC = M->data.vorbis_comment;
        for (uint32_t i = 0; i < VC.num_comments; ++i)
            TakeComment(Info, reinterpret_cast<const char*>(VC.comments[i].entry), VC.comments[i].length);
    }
}

// Any decoder error fails the load, even where libFLAC could find the next frame and carry on.
void FLACError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* Data) {
    static_cast<TFLACLoad*>(Data)->Failed = true;
}

int32_t LoadFLAC(const std::string& Path, TOggioLoadInfo& Info, TOggioProgress Progress, void* User) {
    FLAC__StreamDecoder* D = FLAC__stream_decoder_new();
    if (!D) return OGGIO_OutOfMemory;
    TFLACLoad L{&Info, Progress, User, Path};
    // By default libFLAC passes on only STREAMINFO, so the comments have to be asked for before
    // the decoder is initialised.
    FLAC__stream_decoder_set_metadata_respond(D, FLAC__METADATA_TYPE_VORBIS_COMMENT);
    FLAC__stream_decoder_set_md5_checking(D, false);
    int32_t Result = 0;
    if (FLAC__stream_decoder_init_file(D, Path.c_str(), FLACWrite, FLACMetadata, FLACError, &L) !=
        FLAC__STREAM_DECODER_INIT_STATUS_OK)
        Result = OGGIO_CannotOpen;
    else {
        bool Ok = FLAC__stream_decoder_process_until_end_of_stream(D);
        // Stopping at the limit aborts the decoder on purpose.
        bool Complete = L.Limit > 0 && L.Done >= L.Limit;
        // An aborted run is accepted only when the limit was reached. A stream of known length
        // must also deliver all its frames, while one of unknown length may end anywhere.
        if (L.Failed || !Info.Channels || (!Ok && !Complete) || (L.KnownLength && L.Done < L.Limit))
            Result = OGGIO_DecodeError;
    }
    Info.NumFrames = int32_t(L.Done);
    FLAC__stream_decoder_delete(D);
    return Result;
}

// One save in progress, using either the Vorbis or the FLAC half: Container 1 is FLAC, anything
// else Vorbis. The codec structs hold pointers to one another, so the object stays at one heap
// address from init to finish.
struct TSaveStream {
    int32_t Container = 0;
    int32_t Channels = 1;
    bool Failed = false; // a write or the codec failed: the file is incomplete
    // Vorbis
    FILE* File = nullptr;
    ogg_stream_state OS;
    vorbis_info VI;
    vorbis_comment VC;
    vorbis_dsp_state VD;
    vorbis_block VB;
    // FLAC, written through our own descriptor: libFLAC's file writer reports a failed write
    // or seek nowhere, and its finish then says the stream is complete.
    int Fd = -1;
    FLAC__StreamEncoder* Encoder = nullptr;
    FLAC__StreamMetadata* Tags = nullptr;
    int32_t Bits = 24;
    // Scratch for the converted samples, kept between calls to reuse its memory.
    std::vector<FLAC__int32> Ints;
};

bool WritePages(TSaveStream& S, bool Flush) {
    ogg_page Page;
    // Without Flush only pages that libogg considers full are written. With it the remaining
    // packets are forced out, as needed after the headers and at the end.
    while (Flush ? ogg_stream_flush(&S.OS, &Page) : ogg_stream_pageout(&S.OS, &Page)) {
        if (std::fwrite(Page.header, 1, size_t(Page.header_len), S.File) != size_t(Page.header_len) ||
            std::fwrite(Page.body, 1, size_t(Page.body_len), S.File) != size_t(Page.body_len))
            return false;
    }
    return true;
}

bool DrainVorbis(TSaveStream& S) {
    ogg_packet Packet;
    // Takes every block the encoder has ready through analysis and bit rate management. One block
    // may yield no packet or several, hence the inner loop.
    while (vorbis_analysis_blockout(&S.VD, &S.VB) == 1) {
        vorbis_analysis(&S.VB, nullptr);
        vorbis_bitrate_addblock(&S.VB);
        while (vorbis_bitrate_flushpacket(&S.VD, &Packet)) {
            ogg_stream_packetin(&S.OS, &Packet);
            if (!WritePages(S, false)) return false;
        }
    }
    return true;
}

// The comments both containers carry, by the names players read.
template <class TAdd>
void AddSaveTags(const TOggioSaveParams& P, TAdd Add) {
    // Copied out of the packed record: its pointers are not aligned.
    const struct {
        const char* Name;
        const char* Value;
    } Tags[] = {
        {"TITLE", P.Title}, {"COMMENT", P.Comment}, {"GENRE", P.Genre},
        {"ARTIST", P.Artist}, {"CONTACT", P.URL}, {"ENCODER", P.Software}};
    // Null and empty values are left out, so the file carries no blank tags.
    for (const auto& Tag : Tags)
        if (Tag.Value && *Tag.Value) Add(Tag.Name, Tag.Value);
}

// Above 1 the value is a bit rate: the render passes kbps, the sample savers a base quality.
int InitVorbisEncoder(vorbis_info& VI, const TOggioSaveParams& P) {
    // A Quality of 192 asks for a nominal 192000 bits per second with no minimum or maximum.
    // Values up to 1 select variable bit rate by quality, held between -0.1 and 1.
    if (P.Quality > 1)
        return vorbis_encode_init(&VI, P.NumChannels, P.SampleRate, -1, std::lround(double(P.Quality) * 1000), -1);
    return vorbis_encode_init_vbr(&VI, P.NumChannels, P.SampleRate, std::clamp(P.Quality, -0.1f, 1.0f));
}

// 0..1 is a share of the highest level (the render's slider), above 1 the level itself.
uint32_t FLACLevel(float Quality) {
    // 0.5 gives level 4 and 1 gives level 8. A direct level is cut to a whole number, so 5.7 gives
    // 5; negative values and those above 8 fall back to 5.
    if (Quality >= 0 && Quality <= 1) return uint32_t(std::lround(Quality * 8));
    return Quality > 1 && Quality <= 8 ? uint32_t(Quality) : 5;
}

int32_t InitVorbis(TSaveStream& S, const std::string& Path, const TOggioSaveParams& P) {
    vorbis_info_init(&S.VI);
    // The encoder settings are tried before the file is opened, so a rate or quality it refuses
    // does not truncate an existing file. On failure this function clears its own codec state,
    // since FreeStream does not touch the Vorbis half.
    if (InitVorbisEncoder(S.VI, P) != 0) {
        vorbis_info_clear(&S.VI);
        return OGGIO_CannotOpen;
    }
    S.File = std::fopen(Path.c_str(), "wb");
    if (!S.File) {
        vorbis_info_clear(&S.VI);
        return OGGIO_CannotOpen;
    }
    vorbis_comment_init(&S.VC);
    AddSaveTags(P, [&](const char* Name, const char* Value) { vorbis_comment_add_tag(&S.VC, Name, Value); });
    vorbis_analysis_init(&S.VD, &S.VI);
    vorbis_block_init(&S.VD, &S.VB);
    ogg_stream_init(&S.OS, 0x5667766E);
    ogg_packet Header, Comments, Codebooks;
    vorbis_analysis_headerout(&S.VD, &S.VC, &Header, &Comments, &Codebooks);
    ogg_stream_packetin(&S.OS, &Header);
    ogg_stream_packetin(&S.OS, &Comments);
    ogg_stream_packetin(&S.OS, &Codebooks);
    // The flush ends the header pages so that audio starts on a fresh page, as Vorbis in Ogg
    // requires. A failed write does not fail the init: Failed makes the next encode call refuse
    // and the finish report it.
    S.Failed = !WritePages(S, true);
    return 0;
}

FLAC__StreamEncoderWriteStatus WriteFLAC(const FLAC__StreamEncoder*, const FLAC__byte Buffer[], size_t Bytes,
                                         uint32_t, uint32_t, void* Stream) {
    auto* S = static_cast<TSaveStream*>(Stream);
    if (WriteAllBytes(S->Fd, Buffer, Bytes)) return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
    S->Failed = true;
    return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
}

// libFLAC seeks back when it finishes, to fill in the STREAMINFO written at the start with the
// final totals.
FLAC__StreamEncoderSeekStatus SeekFLAC(const FLAC__StreamEncoder*, FLAC__uint64 Offset, void* Stream) {
    auto* S = static_cast<TSaveStream*>(Stream);
    if (lseek(S->Fd, off_t(Offset), SEEK_SET) >= 0) return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
    S->Failed = true;
    return FLAC__STREAM_ENCODER_SEEK_STATUS_ERROR;
}

FLAC__StreamEncoderTellStatus TellFLAC(const FLAC__StreamEncoder*, FLAC__uint64* Offset, void* Stream) {
    const off_t At = lseek(static_cast<TSaveStream*>(Stream)->Fd, 0, SEEK_CUR);
    if (At < 0) return FLAC__STREAM_ENCODER_TELL_STATUS_ERROR;
    *Offset = FLAC__uint64(At);
    return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
}

int32_t InitFLAC(TSaveStream& S, const std::string& Path, const TOggioSaveParams& P) {
    // Any depth other than 16 is saved as 24 bits.
    S.Bits = P.FLACBits == 16 ? 16 : 24;
    S.Encoder = FLAC__stream_encoder_new();
    if (!S.Encoder) return OGGIO_OutOfMemory;
    FLAC__stream_encoder_set_channels(S.Encoder, uint32_t(P.NumChannels));
    FLAC__stream_encoder_set_bits_per_sample(S.Encoder, uint32_t(S.Bits));
    FLAC__stream_encoder_set_sample_rate(S.Encoder, uint32_t(P.SampleRate));
    FLAC__stream_encoder_set_compression_level(S.Encoder, FLACLevel(P.Quality));
    S.Tags = FLAC__metadata_object_new(FLAC__METADATA_TYPE_VORBIS_COMMENT);
    if (S.Tags) {
        AddSaveTags(P, [&](const char* Name, const char* Value) {
            FLAC__StreamMetadata_VorbisComment_Entry Entry;
            // The entry is allocated by libFLAC and appended without a copy, so Tags takes over
            // its memory.
            if (FLAC__metadata_object_vorbiscomment_entry_from_name_value_pair(&Entry, Name, Value))
                FLAC__metadata_object_vorbiscomment_append_comment(S.Tags, Entry, false);
        });
        // The encoder keeps using the tag object rather than a copy, so Tags must live until the
        // encoder has finished.
        FLAC__stream_encoder_set_metadata(S.Encoder, &S.Tags, 1);
    }
    // The descriptor must be open before the encoder is initialised, because that already writes
    // the stream header through WriteFLAC. If the init fails, OggioSaveInit closes the descriptor
    // through FreeStream.
    S.Fd = open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (S.Fd < 0 || FLAC__stream_encoder_init_stream(S.Encoder, WriteFLAC, SeekFLAC, TellFLAC, nullptr, &S) !=
                        FLAC__STREAM_ENCODER_INIT_STATUS_OK)
        return OGGIO_CannotOpen;
    return 0;
}

// The encoder goes first, while the descriptor and tags it refers to still exist. The Vorbis state
// and its FILE are not released here: InitVorbis clears them when it fails, OggioSaveFinish
// otherwise.
void FreeStream(TSaveStream* S) {
    if (S->Encoder) FLAC__stream_encoder_delete(S->Encoder);
    if (S->Fd >= 0) close(S->Fd);
    if (S->Tags) FLAC__metadata_object_delete(S->Tags);
    delete S;
}

std::string PathOf(const char16_t* FileName) { return FileName ? Utf16ToUtf8(FileName) : std::string(); }

} // namespace

// Info must arrive with its Channels, Title and Comment pointers null: the loaders read them to
// see what is already set, and a failed load frees them. After success the caller releases the
// data with OggioFreeInfo.
extern "C" int32_t OggioLoadFile(const char* FileName, TOggioLoadInfo* Info, TOggioProgress Progress,
                                 void* User) {
    if (!FileName || !Info) return OGGIO_CannotOpen;
    FILE* F = std::fopen(FileName, "rb");
    if (!F) return OGGIO_CannotOpen;
    char Magic[4] = {};
    size_t Got = std::fread(Magic, 1, 4, F);
    std::fclose(F);
    if (Got < 4) return OGGIO_DecodeError;
    // A leading ID3 tag also goes to libFLAC, which skips it. Everything else is tried as Vorbis,
    // whose opener does its own check.
    int32_t Result = std::memcmp(Magic, "fLaC", 4) == 0 || std::memcmp(Magic, "ID3", 3) == 0
                         ? LoadFLAC(FileName, *Info, Progress, User)
                         : LoadVorbis(FileName, *Info, Progress, User);
    if (Result != 0) OggioFreeInfo(Info);
    return Result;
}

extern "C" int32_t OggioLoadFileW(const char16_t* FileName, TOggioLoadInfo* Info,
                                  TOggioProgress Progress, void* User) {
    return OggioLoadFile(PathOf(FileName).c_str(), Info, Progress, User);
}

// NumChannels must still be the count the arrays were made with. The pointers are cleared
// afterwards, so a second call does nothing harmful.
extern "C" void OggioFreeInfo(TOggioLoadInfo* Info) {
    if (!Info) return;
    if (Info->Channels)
        for (int c = 0; c < Info->NumChannels; ++c) std::free(Info->Channels[c]);
    std::free(Info->Channels);
    std::free(Info->Title);
    std::free(Info->Comment);
    Info->Channels = nullptr;
    Info->Title = Info->Comment = nullptr;
    Info->NumFrames = 0;
}

// Accepts one or two channels. The handle is written only on success, and it must then go to
// OggioSaveFinish, which frees it.
extern "C" int32_t OggioSaveInit(const char* FileName, const TOggioSaveParams* Params,
                                 TOggioHandle* Handle) {
    if (!FileName || !Params || !Handle || Params->NumChannels < 1 || Params->NumChannels > 2 ||
        Params->SampleRate < 1)
        return OGGIO_CannotOpen;
    auto* S = new TSaveStream;
    S->Container = Params->Container;
    S->Channels = Params->NumChannels;
    int32_t Result = S->Container == 1 ? InitFLAC(*S, FileName, *Params) : InitVorbis(*S, FileName, *Params);
    if (Result != 0) {
        FreeStream(S);
        return Result;
    }
    *Handle = S;
    return 0;
}

extern "C" int32_t OggioSaveInitW(const char16_t* FileName, const TOggioSaveParams* Params,
                                  TOggioHandle* Handle) {
    return OggioSaveInit(PathOf(FileName).c_str(), Params, Handle);
}

// Frames holds Count frames of interleaved samples, so Count times the channel count in floats.
extern "C" int32_t OggioSaveEncode(TOggioHandle Handle, const float* Frames, int32_t Count) {
    auto* S = static_cast<TSaveStream*>(Handle);
    if (!S || (Count > 0 && !Frames) || Count < 0) return OGGIO_DecodeError;
    if (S->Container == 1) {
        // At 24 bits Full is 8388608. A sample of 1.0 would become 8388608, one more than fits, so
        // it is clamped to 8388607, while -1.0 maps exactly to -8388608.
        const double Full = double(1 << (S->Bits - 1));
        S->Ints.resize(size_t(Count) * size_t(S->Channels));
        for (size_t i = 0; i < S->Ints.size(); ++i)
            S->Ints[i] = FLAC__int32(std::clamp(std::lrint(double(Frames[i]) * Full), long(-Full), long(Full - 1)));
        if (!FLAC__stream_encoder_process_interleaved(S->Encoder, S->Ints.data(), uint32_t(Count)))
            S->Failed = true;
        return S->Failed ? OGGIO_DecodeError : 0;
    }
    if (S->Failed) return OGGIO_DecodeError;
    // libvorbis lends one array per channel, so the frames are split up here, and
    // vorbis_analysis_wrote then tells it how many were filled.
    float** Buffer = vorbis_analysis_buffer(&S->VD, Count);
    for (int32_t i = 0; i < Count; ++i)
        for (int c = 0; c < S->Channels; ++c) Buffer[c][i] = Frames[size_t(i) * S->Channels + c];
    vorbis_analysis_wrote(&S->VD, Count);
    S->Failed = !DrainVorbis(*S);
    return S->Failed ? OGGIO_DecodeError : 0;
}

// Ends the save and frees the handle whatever the result, so the handle must not be used again.
// Success means that every write, the codec and the final close all went well.
extern "C" int32_t OggioSaveFinish(TOggioHandle Handle) {
    auto* S = static_cast<TSaveStream*>(Handle);
    if (!S) return OGGIO_DecodeError;
    bool Ok;
    if (S->Container == 1) {
        // The state is read before finishing, because finishing resets the encoder.
        Ok = !S->Failed && FLAC__stream_encoder_get_state(S->Encoder) == FLAC__STREAM_ENCODER_OK;
        // The finish call stands first so that it runs even after an earlier failure. Failed is
        // read again after it, since the last writes and seeks happen inside it.
        Ok = FLAC__stream_encoder_finish(S->Encoder) && Ok && !S->Failed;
        Ok = close(S->Fd) == 0 && Ok;
        // Keeps FreeStream from closing the descriptor a second time.
        S->Fd = -1;
    } else {
        // A count of zero tells libvorbis the stream is over, so that the drain below yields the
        // last blocks and marks the final packet.
        vorbis_analysis_wrote(&S->VD, 0);
        Ok = !S->Failed && DrainVorbis(*S) && WritePages(*S, true);
        ogg_stream_clear(&S->OS);
        vorbis_block_clear(&S->VB);
        vorbis_dsp_clear(&S->VD);
        vorbis_comment_clear(&S->VC);
        vorbis_info_clear(&S->VI);
        // Closing writes out what stdio still buffers, so a full disk may show only here. The call
        // stands first so that the file is closed in any case.
        Ok = std::fclose(S->File) == 0 && Ok;
    }
    FreeStream(S);
    return Ok ? 0 : OGGIO_DecodeError;
}
