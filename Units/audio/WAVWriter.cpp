/*
 * Writes a sample as a RIFF WAV image into a stream, and saves such an image to a file through a
 * temporary one. WriteWAVToStream puts out format, audio and metadata in turn; the sizes of open
 * chunks start as 0 and are patched once their content is complete, so the stream must be able to
 * seek. The image start and the count of left-out frame bytes are shared variables, so images must
 * be written one at a time. The metadata writers also pass region IDs to each other through the
 * sample itself, which is therefore modified by saving.
 */
#include "Units/audio/WAVWriter.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Units/audio/WAV.h"
#include "Units/audio/WAVFiles.h"
#include "Units/base/Rounding.h"
#include "platform/vcl/Classes.h"
#include "platform/win/ByteOrder.h"
#include "platform/win/CodePage.h"
#include "platform/win/FileWrite.h"

// Set only when WW_DataSpace leaves the frames out: the stream position where their first byte
// belongs.
int64_t WAVDataPosition = 0;

namespace {

std::string DefaultTitle, DefaultComment, DefaultSoftware;

// Working positions of the current image: where it starts, and how many frame bytes the
// WW_DataSpace flag left out (padding and sizes count them as if they were there).
int64_t ImageStart = 0;
int64_t UnwrittenBytes = 0;

void WriteU32(TStream& Stream, uint32_t Value) {
    uint8_t b[4];
    PutLE32(b, Value);
    Stream.WriteBuffer(b, 4);
}

void WriteID(TStream& Stream, const char* Id) { Stream.WriteBuffer(Id, 4); }

// A chunk or list header whose size is filled in when its content is complete.
struct TOpenChunk {
    int64_t SizePos;
};

TOpenChunk BeginChunk(TStream& Stream, const char* Id) {
    WriteID(Stream, Id);
    TOpenChunk Chunk{Stream.GetPosition()};
    WriteU32(Stream, 0);
    return Chunk;
}

void WriteZeroByte(TStream& Stream) {
    const uint8_t Zero = 0;
    Stream.WriteBuffer(&Zero, 1);
}

// Pads the image being written (frames not yet written count) to an even length.
void PadImageToEven(TStream& Stream) {
    // Evenness counts from ImageStart, as the image may begin at an odd position: one from 5 to 12
    // has 7 bytes and gets a pad.
    const int64_t End = Stream.Seek(0, TSeekOrigin::soEnd);
    if ((End + UnwrittenBytes - ImageStart) & 1)
        WriteZeroByte(Stream);
}

// Patches the size with the number of bytes after the size field: SizePos 40 and an end at 144
// give 100. Padding comes afterwards, so the pad byte is not counted, and the stream is left at
// its end.
void EndChunk(TStream& Stream, TOpenChunk Chunk, int64_t Unwritten = 0) {
    const int64_t End = Stream.Seek(0, TSeekOrigin::soEnd);
    Stream.SetPosition(Chunk.SizePos);
    WriteU32(Stream, uint32_t(End + Unwritten - Chunk.SizePos - 4));
    Stream.Seek(0, TSeekOrigin::soEnd);
    PadImageToEven(Stream);
}

// Collects chunk content in little-endian order on any machine: U32(0x80003C) appends 3C 00 80 00.
// U8 keeps the low 8 bits, and ID copies exactly four characters.
struct TBytes {
    std::vector<uint8_t> b;
    TBytes& U8(uint32_t v) { b.push_back(uint8_t(v)); return *this; }
    TBytes& U16(uint32_t v) { return U8(v).U8(v >> 8); }
    TBytes& U32(uint32_t v) { return U16(v).U16(v >> 16); }
    TBytes& F32(float v) { uint32_t Bits; std::memcpy(&Bits, &v, 4); return U32(Bits); }
    TBytes& ID(const char* Id) { b.insert(b.end(), Id, Id + 4); return *this; }
};

// The table must keep the order of TWAVRegionPurpose; values past its end give the last code.
// Codes are four characters plus a terminator, and WriteAdtlList copies all five bytes.
const char* PurposeCode(TWAVRegionPurpose Purpose) {
    static const char* const Codes[] = {"loop", "rgn ", "beat", "dwnb", "trak", "indx", "wtsc", "none"};
    return Codes[std::min<int>(Purpose, RP_Invalid)];
}

bool SpanHolds(int32_t x, int32_t x1, int32_t x2) { return x >= x1 && x <= x2; }

void WriteSmpl(TWAVSample& S, TStream& Stream, int32_t x1, int32_t x2, uint32_t Flags) {
    // Whole semitones go to the note and the rest to an unsigned fraction, hence floor: a FineTune
    // of -30 gives k = -1 and a remainder of 70, stored as 0.7 of 2^32. The clamp keeps a
    // remainder that rounds up to 2^32 within 32 bits.
    const double k = std::floor(S.FineTune / 100);
    const int32_t Unity = int32_t(std::clamp<double>(S.MiddleNote + k, 0, 127));
    const double Fraction = std::clamp<double>(Round((S.FineTune - 100 * k) * 42949672.96), 0, 4294967295.0);
    const TWAVRegion& L = S.LoopRegion;
    const bool Loop = !(Flags & WW_NoLoop) && L.SampleStart >= 0 && SpanHolds(L.SampleStart, x1, x2) &&
                      SpanHolds(L.SampleEnd, x1, x2);
    TBytes c;
    c.U32(0).U32(0).U32(uint32_t(Round(1e9 / S.FSmpRate))).U32(uint32_t(Unity)).U32(uint32_t(Fraction));
    c.U32(0).U32(0).U32(Loop ? 1 : 0).U32(0);
    if (Loop) {
        // WriteAdtlList writes the loop's label and note under this ID; the -1 in the other branch
        // makes it skip them.
        S.LoopRegion.ID = 0x20000;
        c.U32(0x20000).U32(0).U32(uint32_t(L.SampleStart - x1)).U32(uint32_t(L.SampleEnd - x1)).U32(0).U32(0);
    } else {
        S.LoopRegion.ID = -1;
    }
    WriteRIFFChunk(Stream, "smpl", c.b.data(), uint32_t(c.b.size()));
}

void WriteInst(const TWAVSample& S, TStream& Stream) {
    // Rounds to the nearest semitone, unlike WriteSmpl, because the remainder here is a signed
    // byte: a FineTune of 70 gives m = 1 and -30.
    const double m = Round(S.FineTune / 100);
    TBytes c;
    c.U8(uint32_t(std::clamp<double>(S.MiddleNote + m, 0, 127)));
    c.U8(uint32_t(int32_t(std::clamp<double>(Round(S.FineTune - 100 * m), -50, 50))));
    c.U8(0).U8(S.LowNote).U8(S.HighNote).U8(S.LowVel).U8(S.HighVel);
    WriteRIFFChunk(Stream, "inst", c.b.data(), uint32_t(c.b.size()));
}

void WriteAcid(const TWAVSample& S, TStream& Stream, int64_t Frames) {
    const double T = S.Tempo > 0 ? S.Tempo : 120;
    const double BeatsPerFrame = T / (S.FSmpRate * 60);
    // Whole beats only: 88200 frames at 44100 Hz and a tempo of 120 are 4.
    const double Beats = Round(double(Frames) * BeatsPerFrame);
    uint32_t AcidFlags = 0;
    // Turns the rounded beats back into frames: at the same rate and tempo, 90000 frames also
    // round to 4 beats and come back as 88200, so the 4 is set unless the tempo was guessed.
    if (std::fabs(Round(Beats / BeatsPerFrame) - double(Frames)) > 2 && !S.IsTempoGuessed)
        AcidFlags |= 4;
    if (!S.IsTempoSynced)
        AcidFlags |= 1;
    TBytes c;
    c.U32(AcidFlags).U32(0x80003C).F32(0).U32(uint32_t(std::clamp<double>(Beats, 0, 4294967295.0)));
    c.U16(4).U16(4).F32(S.IsTempoGuessed ? 0.0f : float(S.Tempo));
    WriteRIFFChunk(Stream, "acid", c.b.data(), uint32_t(c.b.size()));
}

void WriteRegionChunks(TWAVSample& S, TStream& Stream, int32_t x1, int32_t x2, uint32_t Flags) {
    if (Flags & WW_NoRegions) {
        // Clears IDs left by an earlier save, so that WriteAdtlList and WriteTlst pass over the
        // regions.
        for (TWAVRegion& R : S.Regions)
            R.ID = -1;
        return;
    }
    int32_t Count = 0;
    for (size_t i = 0; i < S.Regions.size(); ++i) {
        TWAVRegion& R = S.Regions[i];
        // A region counts by its start alone, so one that ends after x2 is kept. The ID is the
        // index plus 1, which WriteTlst turns back into the index.
        R.ID = SpanHolds(R.SampleStart, x1, x2) ? int32_t(i + 1) : -1;
        Count += R.ID >= 0;
    }
    if (!(Flags & WW_NoStrc) && Count > 0) {
        TBytes c;
        c.U32(28).U32(uint32_t(Count + 1)).U32(0).U32(0).U32(1).U32(10).U32(0);
        c.U32(2).U32(0).U32(0).U32(0).U32(0).F32(0); // the transient at 0 that leads the slices
        for (const TWAVRegion& R : S.Regions)
            if (R.ID >= 0)
                c.U32(0).U32(uint32_t(R.SampleStart - x1)).U32(0).U32(0).U32(0).F32(0);
        WriteRIFFChunk(Stream, "strc", c.b.data(), uint32_t(c.b.size()));
    }
    TBytes c;
    c.U32(uint32_t(Count));
    for (const TWAVRegion& R : S.Regions)
        if (R.ID >= 0) {
            const uint32_t Position = uint32_t(R.SampleStart - x1);
            c.U32(uint32_t(R.ID)).U32(Position).ID("data").U32(0).U32(0).U32(Position);
        }
    WriteRIFFChunk(Stream, "cue ", c.b.data(), uint32_t(c.b.size()));
}

void WriteAdtlList(const TWAVSample& S, TStream& Stream, int32_t x2) {
    const TOpenChunk List = BeginChunk(Stream, "LIST");
    WriteID(Stream, "adtl");
    const TWAVRegion& L = S.LoopRegion;
    if (L.ID >= 0) {
        if (!L.Name.empty())
            WriteRIFFLabelChunk(Stream, "labl", L.ID, L.Name);
        if (!L.Info().empty())
            WriteRIFFLabelChunk(Stream, "note", L.ID, L.Info());
    }
    for (const TWAVRegion& R : S.Regions) {
        if (R.ID < 0)
            continue;
        if (!R.Name.empty())
            WriteRIFFLabelChunk(Stream, "labl", R.ID, R.Name);
        if (!R.Info().empty())
            WriteRIFFLabelChunk(Stream, "note", R.ID, R.Info());
        const bool Open = R.SampleEnd == MaxInt;
        // An open beat marker matches the defaults of a new TWAVRegion and gets no ltxt; an open
        // region of another purpose gets one with length 0.
        if (Open && R.Purpose == RP_Beat)
            continue;
        // Ends are inclusive and cut at x2: 100 to 199 is 100 frames, or 50 when x2 is 149.
        const uint32_t Length = Open ? 0 : uint32_t(std::min(R.SampleEnd, x2) - R.SampleStart + 1);
        char Code[5];
        std::memcpy(Code, PurposeCode(R.Purpose), 5);
        WriteRIFFLtxtChunk(Stream, R.ID, Length, Code);
    }
    EndChunk(Stream, List);
}

// Keeps the IDs of regions with a key of their own and overwrites the others with -1, so the
// chunks that need the full set of IDs must be written before it.
void WriteTlst(TWAVSample& S, TStream& Stream) {
    int32_t Count = 0;
    for (TWAVRegion& R : S.Regions) {
        if (R.KeyNum < 0 || R.ID < 0)
            R.ID = -1;
        Count += R.ID >= 0;
    }
    if (Count == 0)
        return;
    TBytes c;
    c.U32(uint32_t(Count));
    for (const TWAVRegion& R : S.Regions)
        if (R.ID >= 0)
            c.ID("cue ").U32(uint32_t(R.ID - 1)).U32(1).U8(255).U8(uint32_t(R.KeyNum)).U8(144).U8(0).U32(0).U32(0);
    WriteRIFFChunk(Stream, "tlst", c.b.data(), uint32_t(c.b.size()));
}

void WriteInfoList(const TWAVSample& S, TStream& Stream) {
    const TOpenChunk List = BeginChunk(Stream, "LIST");
    WriteID(Stream, "INFO");
    const std::string Title = S.Title.empty() ? DefaultTitle : UnicodeToAnsi(S.Title);
    const std::string Comment = S.Comments.empty() ? DefaultComment : UnicodeToAnsi(S.Comments);
    if (!Title.empty())
        WriteRIFFStringChunk(Stream, "INAM", Title);
    if (!Comment.empty())
        WriteRIFFStringChunk(Stream, "ICMT", Comment);
    if (!DefaultSoftware.empty())
        WriteRIFFStringChunk(Stream, "ISFT", DefaultSoftware);
    EndChunk(Stream, List);
}

// The "fmt " record as the file holds it: 16 bytes when it has no extension.
std::vector<uint8_t> FormatChunkOf(TWAVSample& Sample) {
    TWaveFormatBytes Bytes = WaveFormatToBytes(*Sample.GetWaveFormatEx());
    // A zero at offset 16 is an empty cbSize, so the field itself can be dropped.
    if (Bytes.size() >= 18 && GetLE16(&Bytes[16]) == 0)
        Bytes.resize(16);
    return Bytes;
}

std::u16string ErrorText(int Error) { return Utf8ToUtf16(std::strerror(Error)); }

// The saved file's stream: every large piece goes to the disk as soon as it is written, so the
// closing sync waits only for what is still on its way.
class TSaveStream : public THandleStream {
public:
    using THandleStream::THandleStream;
    // Writes in pieces of 4 MiB and carries on after short writes; a failed or zero write ends the
    // loop, and the caller then gets less than Count back.
    int32_t Write(const void* Buffer, int32_t Count) override {
        const auto* Bytes = static_cast<const uint8_t*>(Buffer);
        int32_t Done = 0;
        while (Done < Count) {
            const int64_t At = GetPosition();
            const int32_t Written = THandleStream::Write(Bytes + Done, std::min(Count - Done, Piece));
            if (Written <= 0)
                break;
            // Starts the disk write of a full piece without waiting for it. Smaller ones are left
            // out, so of 10 MiB the last 2 are not started here.
            if (Written == Piece)
                ::sync_file_range(FHandle, At, Written, SYNC_FILE_RANGE_WRITE);
            Done += Written;
        }
        return Done;
    }

private:
    static constexpr int32_t Piece = 4 << 20;
};

} // namespace

void SetWAVInfoDefaults(const std::string& Title, const std::string& Comment, const std::string& Software) {
    DefaultTitle = Title;
    DefaultComment = Comment;
    DefaultSoftware = Software;
}

const std::string& WAVSoftwareText() { return DefaultSoftware; }

// Size excludes the pad byte: 7 bytes of content give a size of 7 and take 8 in the stream. The
// chunk must start at an even offset for the pad to align the next one.
void WriteRIFFChunk(TStream& Stream, const char (&Id)[5], const void* Data, uint32_t Size) {
    WriteID(Stream, Id);
    WriteU32(Stream, Size);
    if (Size)
        Stream.WriteBuffer(Data, Size);
    if (Size & 1)
        WriteZeroByte(Stream);
}

void WriteRIFFStringChunk(TStream& Stream, const char (&Id)[5], const std::string& Text) {
    WriteRIFFChunk(Stream, Id, Text.c_str(), uint32_t(Text.size() + 1));
}

void WriteRIFFLabelChunk(TStream& Stream, const char (&Id)[5], int32_t CueID, const std::string& Text) {
    TBytes c;
    c.U32(uint32_t(CueID));
    c.b.insert(c.b.end(), Text.begin(), Text.end());
    c.U8(0);
    WriteRIFFChunk(Stream, Id, c.b.data(), uint32_t(c.b.size()));
}

void WriteRIFFLtxtChunk(TStream& Stream, int32_t CueID, uint32_t Length, const char (&Purpose)[5]) {
    TBytes c;
    c.U32(uint32_t(CueID)).U32(Length).ID(Purpose).U32(0).U32(0);
    WriteRIFFChunk(Stream, "ltxt", c.b.data(), uint32_t(c.b.size()));
}

void InitPCMWaveFormat(TWaveFormatExtensible& Format, uint32_t Rate, uint16_t Bits, uint16_t Channels) {
    InitWaveFormatEx(Format, WAVE_FORMAT_PCM, Rate, Bits, Channels);
}

void InitWaveFormatEx(TWaveFormatExtensible& Format, uint16_t Tag, uint32_t Rate, uint16_t Bits,
                      uint16_t Channels) {
    Format = TWaveFormatExtensible();
    TWaveFormatEx& W = Format.WaveFormatEx;
    W.wFormatTag = Tag;
    W.nChannels = Channels;
    W.nSamplesPerSec = Rate;
    W.wBitsPerSample = Bits;
    W.nBlockAlign = uint16_t(Channels * Bits / 8);
    W.nAvgBytesPerSec = Rate * W.nBlockAlign;
    if (Tag == WAVE_FORMAT_EXTENSIBLE) {
        // The length of the extensible tail: 2 bytes of valid bits, 4 of channel mask and 16 of
        // GUID.
        W.cbSize = 22;
        Format.wValidBitsPerSample = 32;
        Format.dwChannelMask = 3;
        Format.SubFormat = KSDATAFORMAT_SUBTYPE_IEEE_FLOAT;
    }
}

// Limits x1 and x2 to the sample; a reversed range or an empty sample counts as 0 frames.
// Positions in the metadata are relative to x1.
void WriteWAVToStream(TWAVSample& Sample, TStream& Stream, int32_t x1, int32_t x2, uint32_t Flags) {
    const int32_t Last = Sample.Length - 1;
    x1 = std::clamp(x1, 0, std::max(Last, 0));
    x2 = std::clamp(x2, 0, std::max(Last, 0));
    const int64_t Frames = Sample.IsEmpty() ? 0 : std::max<int64_t>(int64_t(x2) - x1 + 1, 0);
    ImageStart = Stream.GetPosition();
    UnwrittenBytes = 0;
    TOpenChunk Riff{};
    if (!(Flags & WW_NoContainer)) {
        Riff = BeginChunk(Stream, "RIFF");
        WriteID(Stream, "WAVE");
    }
    if (!(Flags & WW_NoAudio)) {
        const std::vector<uint8_t> Fmt = FormatChunkOf(Sample);
        WriteRIFFChunk(Stream, "fmt ", Fmt.data(), uint32_t(Fmt.size()));
        if (GetLE16(Fmt.data()) != WAVE_FORMAT_PCM) {
            // A codec at another rate holds its own frame count, not the sample's.
            const double FormatRate = GetLE32(Fmt.data() + 4);
            const int64_t FactFrames = FormatRate > 0 && FormatRate != Sample.FSmpRate
                                           ? Round(double(Frames) * FormatRate / Sample.FSmpRate)
                                           : Frames;
            uint8_t Fact[4];
            PutLE32(Fact, uint32_t(FactFrames));
            WriteRIFFChunk(Stream, "fact", Fact, 4);
        }
        const TOpenChunk Data = BeginChunk(Stream, "data");
        if (Flags & WW_DataSpace) {
            WAVDataPosition = Stream.GetPosition();
            // Must be set before EndChunk, whose padding counts these bytes as present; the chunk
            // size gets them through the argument.
            UnwrittenBytes = Frames << Sample.FFrameShift;
            EndChunk(Stream, Data, UnwrittenBytes);
        } else {
            if (Frames > 0)
                Sample.WriteWAVPFromTo(Stream, x1, x2);
            EndChunk(Stream, Data);
        }
    }
    if (!(Flags & WW_NoMetadata)) {
        // This order must stay: WriteSmpl and WriteRegionChunks set the IDs that WriteAdtlList
        // reads, and WriteTlst clears some of them afterwards.
        WriteSmpl(Sample, Stream, x1, x2, Flags);
        WriteInst(Sample, Stream);
        WriteAcid(Sample, Stream, Frames);
        if (!Sample.Regions.empty())
            WriteRegionChunks(Sample, Stream, x1, x2, Flags);
        WriteAdtlList(Sample, Stream, x2);
        if (!Sample.Regions.empty())
            WriteTlst(Sample, Stream);
        WriteInfoList(Sample, Stream);
    }
    if (!(Flags & WW_NoContainer)) {
        const int64_t End = Stream.Seek(0, TSeekOrigin::soEnd);
        const int64_t RiffSize = End + UnwrittenBytes - Riff.SizePos - 4;
        // Checked only after the content is written, so on this exception the caller must discard
        // what the stream received.
        if (RiffSize > int64_t(UINT32_MAX))
            throw EWriteError(u"The sample is too long for a WAV file (more than 4 GB)");
        Stream.SetPosition(Riff.SizePos);
        WriteU32(Stream, uint32_t(RiffSize));
        Stream.Seek(0, TSeekOrigin::soEnd);
    }
}

void SaveWAVFileFromTo(TWAVSample& Sample, const std::u16string& FileName, int32_t x1, int32_t x2,
                       uint32_t Flags) {
    bool Created = false;
    bool Saved = false;
    try {
        Saved = SaveFileThroughTemp(Utf16ToUtf8(FileName), [&](int Fd) {
            Created = true;
            TSaveStream Stream(Fd);
            // Cleared so that the size error, which comes from no failed system call, is reported
            // with its own message.
            errno = 0;
            WriteWAVToStream(Sample, Stream, x1, x2, Flags);
            return true;
        });
    } catch (const EWriteError& E) {
        // Read first, since building the message may change errno.
        const int Error = errno;
        throw EWriteError(u"Cannot save the file \"" + FileName + u"\": " +
                          (Error ? ErrorText(Error) : E.Message));
    }
    // The callback sets Created and then returns true or throws, so this is a failure before any
    // writing, and the one below came after the whole image was written.
    if (!Created)
        throw EFCreateError(u"Cannot create the file \"" + FileName + u"\": " + ErrorText(errno));
    if (!Saved)
        throw EWriteError(u"Cannot save the file \"" + FileName + u"\": " + ErrorText(errno));
}

void SaveWAVFile(TWAVSample& Sample, const std::u16string& FileName) {
    SaveWAVFileFromTo(Sample, FileName, 0, Sample.Length - 1, 0);
}
