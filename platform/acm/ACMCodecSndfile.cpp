// IMA ADPCM, MS ADPCM, A-law and mu-law through libsndfile: each piece of whole blocks
// is wrapped in a WAV image in memory and decoded or encoded as a file of its own.
#include <sndfile.h>

#include <algorithm>
#include <cstring>

#include "platform/acm/ACMCodecs.h"
#include "platform/win/ByteOrder.h"

namespace {

// A file in memory behind libsndfile's virtual I/O.
struct TMemoryFile {
    std::vector<uint8_t> Bytes;
    // A Seek may leave this past the end: Read then gives 0 bytes, and Write fills the gap with
    // zeros.
    sf_count_t Position = 0;

    static sf_count_t Length(void* u) { return sf_count_t(static_cast<TMemoryFile*>(u)->Bytes.size()); }
    static sf_count_t Seek(sf_count_t Offset, int Whence, void* u) {
        auto& f = *static_cast<TMemoryFile*>(u);
        const sf_count_t Base = Whence == SEEK_CUR ? f.Position : Whence == SEEK_END ? Length(u) : 0;
        f.Position = std::max<sf_count_t>(Base + Offset, 0);
        return f.Position;
    }
    static sf_count_t Read(void* Ptr, sf_count_t Count, void* u) {
        auto& f = *static_cast<TMemoryFile*>(u);
        const sf_count_t n = std::clamp<sf_count_t>(Length(u) - f.Position, 0, Count);
        std::memcpy(Ptr, f.Bytes.data() + f.Position, size_t(n));
        f.Position += n;
        return n;
    }
    static sf_count_t Write(const void* Ptr, sf_count_t Count, void* u) {
        auto& f = *static_cast<TMemoryFile*>(u);
        // Grows the file only when the write passes its end, so a rewrite of the header after the
        // data replaces bytes in place and keeps the rest.
        if (size_t(f.Position + Count) > f.Bytes.size())
            f.Bytes.resize(size_t(f.Position + Count));
        std::memcpy(f.Bytes.data() + f.Position, Ptr, size_t(Count));
        f.Position += Count;
        return Count;
    }
    static sf_count_t Tell(void* u) { return static_cast<TMemoryFile*>(u)->Position; }

    // libsndfile gets this object as its user pointer, so it must neither move nor die before
    // sf_close. Reading starts at Position, which is 0 in a fresh object.
    SNDFILE* Open(int Mode, SF_INFO& Info) {
        static SF_VIRTUAL_IO IO{Length, Seek, Read, Write, Tell};
        return sf_open_virtual(&IO, Mode, &Info, this);
    }
};

void PutChunkHeader(std::vector<uint8_t>& b, const char* ID, uint32_t Size) {
    const size_t At = b.size();
    b.resize(At + 8);
    std::memcpy(&b[At], ID, 4);
    PutLE32(&b[At + 4], Size);
}

// The WAV file of a format record and its data.
std::vector<uint8_t> WAVImage(const TACMFormatBytes& Format, const uint8_t* Data, uint32_t Size) {
    std::vector<uint8_t> b;
    PutChunkHeader(b, "RIFF", 0);
    b.insert(b.end(), {'W', 'A', 'V', 'E'});
    PutChunkHeader(b, "fmt ", uint32_t(Format.size()));
    b.insert(b.end(), Format.begin(), Format.end());
    // Chunks start at even offsets. The 20 bytes before the record are even, so an odd record
    // needs one pad byte, which its chunk size does not count.
    if (b.size() & 1)
        b.push_back(0);
    PutChunkHeader(b, "data", Size);
    b.insert(b.end(), Data, Data + Size);
    // RIFF counts what follows its own 8-byte header: a 20-byte record and 256 data bytes make 12
    // + 28 + 8 + 256 = 304 bytes, stored as 296.
    PutLE32(&b[4], uint32_t(b.size() - 8));
    return b;
}

// The data chunk of a WAV image libsndfile wrote; also its "fmt " record when Format is given.
bool ChunksOf(const std::vector<uint8_t>& b, std::vector<uint8_t>* Format, size_t& DataStart, size_t& DataSize) {
    // Starts past the 12 bytes of RIFF, size and WAVE. The walk ends at the data chunk, so a
    // format record is found only if it comes before it.
    for (size_t c = 12; c + 8 <= b.size();) {
        const uint32_t Size = GetLE32(&b[c + 4]);
        if (Size > b.size() - c - 8)
            return false;
        if (std::memcmp(&b[c], "fmt ", 4) == 0 && Format)
            Format->assign(b.begin() + ptrdiff_t(c + 8), b.begin() + ptrdiff_t(c + 8 + Size));
        if (std::memcmp(&b[c], "data", 4) == 0) {
            DataStart = c + 8;
            DataSize = Size;
            return true;
        }
        c += 8 + Size + (Size & 1);
    }
    return false;
}

struct TCodecKind {
    uint16_t Tag;
    int Subtype;
    bool Encodes;
    uint32_t WarmUpBlocks; // blocks run again before a piece so that a codec's state carries over
};
// Codecs keep references into this table, which lives as long as the program. Its order is also
// the order in which ListSndfileFormats offers formats.
const TCodecKind Kinds[] = {
    {WAVE_TAG_IMA_ADPCM, SF_FORMAT_IMA_ADPCM, true, 1},
    {WAVE_TAG_MS_ADPCM, SF_FORMAT_MS_ADPCM, false, 0},
    {WAVE_TAG_ALAW, SF_FORMAT_ALAW, true, 0},
    {WAVE_TAG_MULAW, SF_FORMAT_ULAW, true, 0},
};
const TCodecKind* KindOf(uint16_t Tag) {
    for (const TCodecKind& k : Kinds)
        if (k.Tag == Tag)
            return &k;
    return nullptr;
}

bool IsPCM16(const TWaveFmt& F) {
    return F.Tag == WAVE_TAG_PCM && F.Bits == 16 && F.Channels > 0 && F.BlockAlign == F.Channels * 2;
}

// Encodes 16-bit frames into a WAV image; its "data" chunk holds whole blocks.
bool Encode(int Subtype, uint16_t Channels, uint32_t Rate, const int16_t* Frames, sf_count_t Count,
            TMemoryFile& File) {
    SF_INFO Info{};
    Info.samplerate = int(Rate);
    Info.channels = Channels;
    Info.format = SF_FORMAT_WAV | Subtype;
    if (!sf_format_check(&Info))
        return false;
    SNDFILE* f = File.Open(SFM_WRITE, Info);
    if (!f)
        return false;
    const bool Ok = sf_writef_short(f, Frames, Count) == Count;
    // sf_close comes first in the test so that the file is closed even after a short write.
    // Closing also writes out the last ADPCM block and the final header, so File.Bytes is complete
    // only after it.
    return sf_close(f) == 0 && Ok;
}

// The format record libsndfile writes for this codec, channel count and rate.
bool FormatOf(const TCodecKind& Kind, uint16_t Channels, uint32_t Rate, TACMFormatBytes& Format) {
    // Encoding zero frames still writes a header, which is where the record comes from; Start and
    // Size are filled but not needed.
    TMemoryFile File;
    size_t Start, Size;
    return Encode(Kind.Subtype, Channels, Rate, nullptr, 0, File) && ChunksOf(File.Bytes, &Format, Start, Size);
}

// Both ADPCM records open their extension with the samples per block. 0 means the record lacks it,
// and callers must refuse that, since TEncoder divides by this value. A-law and mu-law have one
// frame per block.
uint32_t FramesPerBlock(const TWaveFmt& F) {
    if (F.Tag == WAVE_TAG_IMA_ADPCM || F.Tag == WAVE_TAG_MS_ADPCM)
        return F.Extension.size() >= 2 ? GetLE16(F.Extension.data()) : 0;
    return 1;
}

class TDecoder : public TACMCodec {
public:
    // Rebuilds the record from its parsed fields, because Decode puts it in front of each piece.
    // Convert and OutputSize divide by BlockAlign, so it must not be 0.
    TDecoder(const TWaveFmt& S, const TCodecKind& K)
        : Format(MakeWaveFmt(S.Tag, S.Channels, S.Rate, S.BytesPerSec, S.BlockAlign, S.Bits, S.Extension)),
          Channels(S.Channels), BlockAlign(S.BlockAlign), Kind(K), PerBlock(FramesPerBlock(S)) {}

    // One block of silence decodes: the format is one libsndfile takes.
    bool Works() {
        const std::vector<uint8_t> Zero(BlockAlign, 0);
        std::vector<uint8_t> Out;
        return PerBlock > 0 && Decode(Zero.data(), BlockAlign, Out) && !Out.empty();
    }

    bool Convert(const uint8_t* In, uint32_t Size, uint32_t& Used, bool End, std::vector<uint8_t>& Out) override {
        // With BlockAlign 256 and Size 303, Whole is 256: the caller must bring the other 47 bytes
        // again with the next piece, unless End is set.
        const uint32_t Whole = Size / BlockAlign * BlockAlign;
        Used = End ? Size : Whole; // a partial last block is dropped
        if (Whole == 0)
            return true;
        // The kept blocks go in front, so the codec reaches the first new block after the one that
        // came before it in the stream. Their output is cut out again below.
        std::vector<uint8_t> Piece(WarmUp);
        Piece.insert(Piece.end(), In, In + Whole);
        const size_t At = Out.size();
        if (!Decode(Piece.data(), uint32_t(Piece.size()), Out))
            return false;
        // For one kept block of 505 mono frames this removes 505 * 1 * 2 = 1010 bytes, starting at
        // At so that output already in Out stays.
        const size_t Skip = std::min(Out.size() - At, size_t(WarmUp.size() / BlockAlign) * PerBlock * Channels * 2);
        Out.erase(Out.begin() + ptrdiff_t(At), Out.begin() + ptrdiff_t(At + Skip));
        const size_t Keep = std::min<size_t>(Piece.size(), size_t(Kind.WarmUpBlocks) * BlockAlign);
        WarmUp.assign(Piece.end() - ptrdiff_t(Keep), Piece.end());
        return true;
    }

    uint32_t OutputSize(uint32_t Input) const override {
        // 64-bit arithmetic, held at UINT32_MAX rather than wrapping. 1000 bytes in 256-byte mono
        // blocks of 505 frames give (3 + 1) * 505 * 2 = 4040.
        const uint64_t Blocks = Input / BlockAlign + 1;
        return uint32_t(std::min<uint64_t>(Blocks * PerBlock * Channels * 2, UINT32_MAX));
    }

private:
    bool Decode(const uint8_t* Data, uint32_t Size, std::vector<uint8_t>& Out) {
        TMemoryFile File{WAVImage(Format, Data, Size)};
        SF_INFO Info{};
        SNDFILE* f = File.Open(SFM_READ, Info);
        if (!f)
            return false;
        bool Ok = Info.channels == Channels;
        // libsndfile may count padding frames past the last block.
        sf_count_t Left = sf_count_t(Size / BlockAlign) * PerBlock;
        int16_t Buffer[4096];
        const sf_count_t Room = sf_count_t(std::size(Buffer) / Channels);
        for (sf_count_t n; Ok && Left > 0 && (n = sf_readf_short(f, Buffer, std::min(Room, Left))) > 0; Left -= n) {
            const auto* b = reinterpret_cast<const uint8_t*>(Buffer); // little-endian, as PCM is
            Out.insert(Out.end(), b, b + n * Channels * 2);
        }
        // Asked before sf_close, after which the handle is gone.
        Ok = sf_error(f) == SF_ERR_NO_ERROR && Ok;
        sf_close(f);
        return Ok;
    }

    TACMFormatBytes Format;
    uint16_t Channels;
    uint16_t BlockAlign;
    const TCodecKind& Kind;
    uint32_t PerBlock;
    std::vector<uint8_t> WarmUp;
};

class TEncoder : public TACMCodec {
public:
    TEncoder(const TWaveFmt& D, const TCodecKind& K)
        : Channels(D.Channels), Rate(D.Rate), BlockAlign(D.BlockAlign), Kind(K), PerBlock(FramesPerBlock(D)) {}

    bool Convert(const uint8_t* In, uint32_t Size, uint32_t& Used, bool End, std::vector<uint8_t>& Out) override {
        const uint32_t FrameBytes = Channels * 2u;
        // Before the end only full blocks are encoded, as libsndfile would pad a partial one and
        // put a gap into the stream. With 505 mono frames per block, 1201 bytes hold 600 frames:
        // 505 are encoded and Used is 1010.
        uint32_t Frames = Size / FrameBytes;
        if (!End)
            Frames = Frames / PerBlock * PerBlock;
        Used = End ? Size : Frames * FrameBytes;
        if (Frames == 0 && !End)
            return true;
        std::vector<int16_t> Piece(WarmUp);
        for (uint32_t i = 0; i < Frames * Channels; ++i)
            Piece.push_back(int16_t(GetLE16(In + 2 * size_t(i))));
        if (Piece.size() == WarmUp.size())
            return true; // nothing new to encode
        TMemoryFile File;
        size_t Start, Bytes;
        if (!Encode(Kind.Subtype, Channels, Rate, Piece.data(), sf_count_t(Piece.size() / Channels), File) ||
            !ChunksOf(File.Bytes, nullptr, Start, Bytes))
            return false;
        // The blocks made from the warm-up frames went out with the last call: 505 mono frames are
        // one block, so its 256 bytes are passed over.
        const size_t Skip = std::min(Bytes, WarmUp.size() / Channels / PerBlock * BlockAlign);
        Out.insert(Out.end(), File.Bytes.begin() + ptrdiff_t(Start + Skip), File.Bytes.begin() + ptrdiff_t(Start + Bytes));
        const size_t Keep = std::min<size_t>(Piece.size(), size_t(Kind.WarmUpBlocks) * PerBlock * Channels);
        WarmUp.assign(Piece.end() - ptrdiff_t(Keep), Piece.end());
        return true;
    }

    uint32_t OutputSize(uint32_t Input) const override {
        // Rounding down loses up to one block, which End pads and writes; the second extra block
        // is slack.
        const uint64_t Blocks = Input / (Channels * 2u) / PerBlock + 2;
        return uint32_t(std::min<uint64_t>(Blocks * BlockAlign, UINT32_MAX));
    }

private:
    uint16_t Channels;
    uint32_t Rate;
    uint16_t BlockAlign;
    const TCodecKind& Kind;
    uint32_t PerBlock;
    std::vector<int16_t> WarmUp;
};

} // namespace

// Chooses the direction by which side has a tag from Kinds; the other must be 16-bit PCM with the
// same channels and rate, since nothing here mixes or resamples. Gives nullptr when neither fits.
std::unique_ptr<TACMCodec> OpenSndfileCodec(const TWaveFmt& S, const TWaveFmt& D) {
    if (const TCodecKind* K = KindOf(S.Tag); K && S.Channels > 0 && S.BlockAlign > 0 && IsPCM16(D) &&
                                             D.Channels == S.Channels && D.Rate == S.Rate) {
        auto Decoder = std::make_unique<TDecoder>(S, *K);
        // Trying a block now makes a bad record fail at opening instead of in the first Convert.
        return Decoder->Works() ? std::move(Decoder) : nullptr;
    }
    if (const TCodecKind* K = KindOf(D.Tag); K && K->Encodes && IsPCM16(S) && S.Channels == D.Channels &&
                                             S.Rate == D.Rate) {
        // Only the exact record libsndfile writes: the file must say what the data is.
        TACMFormatBytes Written;
        TWaveFmt W;
        if (!FormatOf(*K, D.Channels, D.Rate, Written) || !ParseWaveFmt(Written, W) || W.BlockAlign != D.BlockAlign ||
            W.Bits != D.Bits || !std::equal(W.Extension.begin(), W.Extension.end(), D.Extension.begin(), D.Extension.end()) ||
            FramesPerBlock(W) == 0)
            return nullptr;
        return std::make_unique<TEncoder>(D, *K);
    }
    return nullptr;
}

void ListSndfileFormats(uint16_t Channels, uint32_t Rate, std::vector<TACMFormatBytes>& Formats) {
    for (const TCodecKind& K : Kinds) {
        if (!K.Encodes)
            continue;
        TACMFormatBytes F;
        if (FormatOf(K, Channels, Rate, F))
            Formats.push_back(std::move(F));
    }
}
