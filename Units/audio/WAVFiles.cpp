/*
 * Fills a sample from RIFF/WAVE bytes that come from a mapped file, a memory block or the
 * clipboard. The entry points set DataBuffer and DataSize and pass on to ProcessData, which checks
 * the header and lets WalkChunks step through the chunks, going into lists by recursion. The
 * walker hands chunks to OnChunkFound, here WAVChunkFound, which picks a reader by ID. Order
 * matters: audio is accepted once, after a format chunk, and labels, lengths and keys reach just
 * the regions that an earlier cue or strc chunk has made. Those two replace the region list, so
 * the ID index is invalidated after them.
 */
#include "Units/audio/WAVFiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "Units/audio/WAV.h"
#include "Units/base/ClipboardTools.h"
#include "Units/base/Rounding.h"
#include "platform/win/ByteOrder.h"
#include "platform/win/CodePage.h"
#include "platform/win/FileMapping.h"

bool LoadSamplerInfo = true;
bool ACIDTempoSync = true;
bool KeepLongSamplesOnDisk = false;
float MaxLoadSeconds = 0;

namespace {

TChunkID GetID(const uint8_t* p) { return {char(p[0]), char(p[1]), char(p[2]), char(p[3])}; }

// An 8-bit text of at most MaxChars characters, ending at the first zero.
std::string GetText(const uint8_t* p, uint32_t MaxChars) {
    const auto* End = static_cast<const uint8_t*>(std::memchr(p, 0, MaxChars));
    return std::string(reinterpret_cast<const char*>(p), End ? size_t(End - p) : MaxChars);
}

constexpr int MaxListDepth = 8; // lists inside lists: deeper ones are skipped

bool IsPCMSubFormat(const TWaveFormatExtensible& F, const TGUID& Sub) {
    return F.WaveFormatEx.wFormatTag == WAVE_FORMAT_EXTENSIBLE && F.SubFormat == Sub;
}

// 24- or 32-bit PCM or 32- or 64-bit float data, which loads as float.
bool IsHighResolution(const TWaveFormatExtensible& F) {
    const TWaveFormatEx& W = F.WaveFormatEx;
    const bool Float = W.wFormatTag == WAVE_FORMAT_IEEE_FLOAT ||
                       IsPCMSubFormat(F, KSDATAFORMAT_SUBTYPE_IEEE_FLOAT);
    const bool PCM = W.wFormatTag == WAVE_FORMAT_PCM || IsPCMSubFormat(F, KSDATAFORMAT_SUBTYPE_PCM);
    if (Float)
        return (W.wBitsPerSample == 32 && W.nBlockAlign == W.nChannels * 4) ||
               (W.wBitsPerSample == 64 && W.nBlockAlign == W.nChannels * 8);
    if (PCM)
        return ((W.wBitsPerSample == 20 || W.wBitsPerSample == 24) && W.nBlockAlign == W.nChannels * 3) ||
               (W.wBitsPerSample == 32 && W.nBlockAlign == W.nChannels * 4);
    return false;
}

int32_t ReadDataChunk(TParseWAV& P, const uint8_t* Chunk, uint32_t Size) {
    // Audio without a kept format, or a second data chunk, is skipped with 0 so that the walk goes
    // on; if none is ever accepted, ProcessData reports WAVE_NotWAV.
    if (P.LastChunkFound != 1)
        return 0;
    P.LastChunkFound = 2;
    TWAVSample& S = *P.WAVSample;
    S.FreeWAVP(true);
    const TWaveFormatExtensible F = WaveFormatFromBytes(P.WAVFormat.data(), P.WAVFormat.size());
    const TWaveFormatEx& W = F.WaveFormatEx;
    if (W.nChannels == 0 || W.nBlockAlign == 0 || W.nSamplesPerSec == 0)
        return WAVE_CannotConvert;
    TWAVFormat Format;
    // Float is preferred just for mono and stereo data with more than 16 bits to keep: with both
    // formats accepted, 24-bit stereo becomes WF_32F, while 24-bit data in six channels becomes
    // WF_16I.
    if ((AcceptedFormats & (1u << WF_32F)) && IsHighResolution(F) && W.nChannels <= 2)
        Format = WF_32F;
    else
        Format = (AcceptedFormats & (1u << WF_16I)) ? WF_16I : WF_32F;
    // Bit n of AcceptedNumChans admits n channels, and the test against 32 keeps the shift in
    // range. Other counts fall to stereo if bit 2 is set, else mono: six channels under mask 6
    // load as two.
    const bool ChansAccepted = W.nChannels < 32 && (AcceptedNumChans & (1u << W.nChannels));
    const TWAVNumChans Chans = ChansAccepted ? TWAVNumChans(W.nChannels) : ((AcceptedNumChans & 4) ? 2 : 1);
    S.SetFormat(Chans, Format);
    S.SetSmpRate(W.nSamplesPerSec, IP_None);

    const bool Plain16 = W.wFormatTag == WAVE_FORMAT_PCM && W.wBitsPerSample == 16 &&
                         W.nBlockAlign == W.nChannels * 2;
    const bool PlainFloat = W.wFormatTag == WAVE_FORMAT_IEEE_FLOAT && W.wBitsPerSample == 32 &&
                            W.nBlockAlign == W.nChannels * 4;
    if (ChansAccepted && (Plain16 || PlainFloat))
        S.Capabilities |= WC_KeepOnDisk;
    // Frames are read in place only when they are the sample's own layout, aligned.
    const uint64_t Offset = P.OffsetOf(Chunk);
    const bool UsableInPlace = (S.Capabilities & WC_KeepOnDisk) &&
                               (Plain16 ? Format == WF_16I : Format == WF_32F) &&
                               Offset % uint64_t(S.GetBytesPerSample()) == 0;
    if (S.Capabilities & WC_KeepOnDisk) {
        // Whole frames over the rate: 5292000 bytes of 16-bit stereo at 44100 Hz are 1323000
        // frames, exactly 30000 ms, which is long enough.
        const double Milliseconds = double(Size / W.nBlockAlign) * 1000 / W.nSamplesPerSec;
        if (KeepLongSamplesOnDisk && Milliseconds >= 30000)
            S.KeepOnDisk = true;
        if (S.KeepOnDisk && P.hMapping && UsableInPlace) {
            // The shared reference keeps the mapping alive after ProcessFile drops its own; no
            // audio is copied on this path.
            S.hMapping = P.hMapping;
            S.hMappingOfs = Offset;
            S.Length = int32_t(std::min<uint64_t>(Size >> S.FFrameShift, uint64_t(S.MaxLength())));
            P.KeepFileMapping = true;
            S.SetSmpRate(W.nSamplesPerSec, IP_None);
            return 0;
        }
    }
    const TWaveFormatBytes D = WaveFormatToBytes(*S.GetWaveFormatEx());
    return ConvertWaveDataToSample(Chunk, Size, S, P.WAVFormat, D) == 0 ? 0 : WAVE_CannotConvert;
}

void ReadSmplChunk(TWAVSample& S, const uint8_t* p, uint32_t Size) {
    if (Size < 36)
        return;
    if (LoadSamplerInfo) {
        const uint32_t Note = GetLE32(p + 12);
        S.MiddleNote = Note <= 127 ? int32_t(Note) : 60;
        // The fraction is unsigned and spans 32 bits, so 0x80000000 becomes 50.
        S.FineTune = GetLE32(p + 16) / 4294967296.0 * 100;
    }
    // A count read as negative means no loop. The fixed part takes 36 bytes and a loop 24; the
    // first loop alone is used.
    if (GetLEI32(p + 28) <= 0 || Size < 36 + 24)
        return;
    const uint8_t* Loop = p + 36;
    const int32_t Start = GetLEI32(Loop + 8), End = GetLEI32(Loop + 12);
    if (End < Start)
        return;
    // Kept so that a later label or note chunk can find the loop by its ID.
    S.LoopRegion.ID = GetLEI32(Loop);
    if (LoadSamplerInfo)
        S.LoopType = GetLE32(Loop + 4) == 1 ? LT_PingPong : LT_Normal;
    S.LoopRegion.SampleStart = Start;
    S.LoopRegion.SampleEnd = End;
}

void ReadInstChunk(TWAVSample& S, const uint8_t* p, uint32_t Size) {
    if (Size < 7)
        return;
    // A nonzero tuning, such as one from an earlier smpl chunk, protects itself and its note from
    // being replaced.
    if (S.FineTune == 0) {
        S.FineTune = int8_t(p[1]);
        S.MiddleNote = p[0];
    }
    S.LowNote = p[3];
    S.HighNote = p[4];
    S.LowVel = p[5];
    S.HighVel = p[6];
}

void ReadAcidChunk(TWAVSample& S, const uint8_t* p, uint32_t Size) {
    if (Size < 24 || S.Tempo != 0)
        return;
    const uint32_t Flags = GetLE32(p);
    // Any one of bits 0, 2 and 4 selects the stored tempo; without them the beat count is used.
    if ((Flags & 4) || (Flags & 0x11)) {
        const float Tempo = GetLEF32(p + 20);
        S.Tempo = std::isfinite(Tempo) && Tempo > 0 ? Tempo : 0; // a broken tempo is no tempo
    } else {
        S.SetNumBeats(GetLE32(p + 12));
    }
    S.IsTempoSynced = !(Flags & 1) && ACIDTempoSync;
}

void ReadCueChunk(TWAVSample& S, const uint8_t* p, uint32_t Size) {
    // Set before the early return, so the sample records that the file has cues even when they are
    // not loaded.
    S.Capabilities |= WC_Regions;
    if (!S.LoadRegions || Size < 4)
        return;
    // The stored count is cut to the points that fit: a chunk of 52 bytes yields at most (52 - 4)
    // / 24 = 2, whatever it claims.
    const uint32_t Count = std::min(GetLE32(p), (Size - 4) / 24);
    S.Regions.assign(Count, TWAVRegion());
    for (uint32_t i = 0; i < Count; ++i) {
        const uint8_t* Point = p + 4 + 24 * i;
        S.Regions[i].ID = GetLEI32(Point);
        S.Regions[i].SampleStart = GetLEI32(Point + 4);
    }
}

void ReadLabelChunk(TWAVSample& S, TRegionIDIndex& IDs, bool IsNote, const uint8_t* p, uint32_t Size) {
    if (Size < 4)
        return;
    const int32_t ID = GetLEI32(p);
    const std::string Text = GetText(p + 4, Size - 4);
    auto Apply = [&](TWAVRegion& R) {
        if (R.ID != ID)
            return;
        if (IsNote)
            R.SetInfo(Text);
        else
            R.Name = Text;
    };
    // The loop lives outside Regions, so it gets its text even when regions are not loaded.
    Apply(S.LoopRegion);
    if (S.LoadRegions)
        IDs.ForEach(S.Regions, ID, Apply);
}

TWAVRegionPurpose PurposeOf(const uint8_t* Code) {
    static const struct { char Code[5]; TWAVRegionPurpose Purpose; } Codes[] = {
        {"loop", RP_Loop}, {"rgn ", RP_Region}, {"beat", RP_Beat}, {"dwnb", RP_Downbeat},
        {"trak", RP_Track}, {"indx", RP_Index}, {"wtsc", RP_Cycle}, {"none", RP_Invalid}};
    for (const auto& c : Codes)
        if (std::memcmp(Code, c.Code, 4) == 0)
            return c.Purpose;
    return RP_Beat;
}

void ReadLtxtChunk(TWAVSample& S, TRegionIDIndex& IDs, const uint8_t* p, uint32_t Size) {
    if (!S.LoadRegions || Size < 20)
        return;
    const int32_t ID = GetLEI32(p);
    const uint32_t Length = GetLE32(p + 4);
    IDs.ForEach(S.Regions, ID, [&](TWAVRegion& R) {
        // The end is inclusive: start 100 and length 50 give 149. The 64-bit sum cannot overflow
        // before it is capped, and a zero length leaves the end as it was.
        if (Length > 0)
            R.SampleEnd = int32_t(std::min<int64_t>(int64_t(R.SampleStart) + Length - 1, MaxInt - 1));
        R.Purpose = PurposeOf(p + 8);
    });
}

void ReadInfoItem(TWAVSample& S, const TChunkID& ID, const uint8_t* p, uint32_t Size) {
    if (IsChunkID(ID, "INAM"))
        S.Title = AnsiToUnicode(GetText(p, Size));
    else if (IsChunkID(ID, "ICMT"))
        S.Comments = AnsiToUnicode(GetText(p, Size));
}

void ReadTlstChunk(TWAVSample& S, TRegionIDIndex& IDs, const uint8_t* p, uint32_t Size) {
    if (!S.LoadRegions || Size < 4)
        return;
    const uint32_t Count = GetLE32(p);
    // Entries vary in size, 24 bytes plus the extra count stored at offset 20. With 64 bits a huge
    // count runs past Size and ends the loop instead of wrapping back.
    uint64_t Entry = 4;
    for (uint32_t i = 0; i < Count && Entry + 24 <= Size; ++i) {
        const uint8_t* e = p + Entry;
        if (std::memcmp(e, "cue ", 4) == 0 && GetLE32(e + 8) == 1 && e[14] == 0x90 && GetLE32(e + 16) == 0) {
            // Stored numbers are one below the region IDs, 0 meaning ID 1; the unsigned sum wraps
            // without overflow.
            const int32_t ID = int32_t(GetLE32(e + 4) + 1);
            IDs.ForEach(S.Regions, ID, [&](TWAVRegion& R) { R.KeyNum = std::min<int32_t>(e[13], 127); });
        }
        Entry += 24 + uint64_t(GetLE32(e + 20));
    }
}

void ReadStrcChunk(TWAVSample& S, const uint8_t* p, uint32_t Size) {
    S.Capabilities |= WC_ACIDMarkers;
    if (!S.LoadACIDMarkers || Size < 28)
        return;
    const int32_t Tolerance = int32_t(Round(S.FSmpRate * 0.01));
    std::vector<int32_t> Positions;
    std::set<int32_t> Sorted; // for the nearness test
    auto Add = [&](int32_t x) {
        // Next is the nearest accepted position at or after x and the one before it the nearest
        // below, so two tests suffice. With tolerance 441 and 1000 accepted, 1300 is dropped and
        // 1441 is kept.
        const auto Next = Sorted.lower_bound(x);
        if (Next != Sorted.end() && int64_t(*Next) - x < Tolerance)
            return;
        if (Next != Sorted.begin() && int64_t(x) - *std::prev(Next) < Tolerance)
            return;
        Sorted.insert(x);
        Positions.push_back(x);
    };
    const uint64_t First = GetLE32(p), Count = GetLE32(p + 4);
    const uint64_t Fitting = First <= Size ? (Size - First) / 24 : 0;
    const uint64_t Entries = std::min(Count, Fitting);
    const uint32_t Sensitivity = GetLE32(p + 20), Grid = GetLE32(p + 24);
    static const double Thresholds[] = {100000, 100, 50, 25, 12, 6, 3, 2.5};
    // The higher the sensitivity, the lower the bar: 1 needs more than 100, 7 more than 2.5, and
    // 20 more than 2.1 - 0.2 = 1.9.
    const double Threshold = Sensitivity < 8 ? Thresholds[Sensitivity] : 2.1 - Sensitivity / 100.0;
    // Type 0 goes first so that its positions win over type 2 entries within the tolerance.
    for (int Type : {0, 2})
        for (uint64_t i = 0; i < Entries; ++i) {
            const uint8_t* e = p + First + 24 * i;
            if (GetLE32(e) != uint32_t(Type))
                continue;
            if (Type == 2 && !(GetLEF32(e + 20) > Threshold))
                continue;
            Add(GetLEI32(e + 4));
        }
    // The grid needs a tempo now, before ProcessData finalizes it at the end of the walk.
    if (S.Tempo <= 0)
        S.FinalizeTempo();
    if (S.Tempo > 0) {
        // Four beats of frames, halved Grid times: at 44100 Hz and 120 BPM that is 88200, and Grid
        // 4 gives 5512.5. Capping Grid at 64 keeps the cast to int in range.
        const float Step = float(S.FSmpRate * 60 / S.Tempo * 4 / std::ldexp(1.0, int(std::min(Grid, 64u))));
        // Grid lines closer than the tolerance would mostly be merged away, and each one costs a
        // zero-crossing search over 100 ms: a finer grid is a broken file, not a slice grid.
        if (Step >= std::max(1, Tolerance))
            for (float x = 0; x < S.Length && Round(x) < S.Length; x += Step)
                Add(S.FindZeroCrossing(int32_t(Round(x))));
    }
    S.Regions.assign(Positions.size(), TWAVRegion());
    for (size_t i = 0; i < Positions.size(); ++i)
        S.Regions[i].SampleStart = Positions[i];
}

} // namespace

int32_t WAVChunkFound(TParseWAV& Sender, const TChunkID& ChunkID, const uint8_t* ChunkBuffer,
                      uint32_t ChunkSize) {
    TWAVSample& S = *Sender.WAVSample;
    if (Sender.InList()) {
        if (IsChunkID(ChunkID, "labl") || IsChunkID(ChunkID, "note"))
            ReadLabelChunk(S, Sender.RegionIDs, IsChunkID(ChunkID, "note"), ChunkBuffer, ChunkSize);
        else if (IsChunkID(ChunkID, "ltxt"))
            ReadLtxtChunk(S, Sender.RegionIDs, ChunkBuffer, ChunkSize);
        // Runs for lists of whatever type, so a title or comment is taken wherever it sits.
        ReadInfoItem(S, ChunkID, ChunkBuffer, ChunkSize);
        return 0;
    }
    if (IsChunkID(ChunkID, "data"))
        return ReadDataChunk(Sender, ChunkBuffer, ChunkSize);
    if (IsChunkID(ChunkID, "smpl"))
        ReadSmplChunk(S, ChunkBuffer, ChunkSize);
    else if (IsChunkID(ChunkID, "inst"))
        ReadInstChunk(S, ChunkBuffer, ChunkSize);
    else if (IsChunkID(ChunkID, "cue ")) {
        ReadCueChunk(S, ChunkBuffer, ChunkSize);
        Sender.RegionIDs.Invalidate();
    } else if (IsChunkID(ChunkID, "tlst"))
        ReadTlstChunk(S, Sender.RegionIDs, ChunkBuffer, ChunkSize);
    else if (IsChunkID(ChunkID, "acid"))
        ReadAcidChunk(S, ChunkBuffer, ChunkSize);
    else if (IsChunkID(ChunkID, "strc")) {
        ReadStrcChunk(S, ChunkBuffer, ChunkSize);
        Sender.RegionIDs.Invalidate();
    }
    return 0;
}

int32_t TParseWAV::ProcessFile(const std::u16string& FileName) {
    hMapping = TFileMapping::OpenForReading(FileName);
    if (!hMapping)
        return WAVE_CannotOpen;
    // Chunk sizes and offsets are 32-bit: nothing past 4 GiB is reachable through them.
    const uint64_t Size = std::min<uint64_t>(hMapping->Size(), 0xFFFFFFFFu);
    const uint8_t* View = hMapping->MapView(0, Size);
    int32_t Result = WAVE_CannotMap;
    if (View) {
        DataBuffer = View;
        DataSize = uint32_t(Size);
        Result = ProcessData();
        if (TFileMapping::ViewFaulted(View) && Result == WAVE_OK) {
            // The file shrank while it was read: what came from it is not the file.
            WAVSample->FreeWAVP(true);
            Result = WAVE_CannotConvert;
        }
        TFileMapping::UnmapView(View);
        DataBuffer = nullptr;
        DataSize = 0;
    }
    // Drops the parser's reference; a sample kept on disk holds its own.
    hMapping.reset();
    if (WAVSample)
        WAVSample->Streaming_Connect();
    return Result;
}

int32_t TParseWAV::ProcessBuffer(const void* Buffer, int64_t Size) {
    if (Size <= 0 || !Buffer)
        return WAVE_EmptyBuffer;
    DataBuffer = static_cast<const uint8_t*>(Buffer);
    DataSize = uint32_t(std::min<int64_t>(Size, 0xFFFFFFFF));
    return ProcessData();
}

int32_t TParseWAV::ProcessClipboard() {
    if (!IsClipboardFormatAvailable(CF_WAVE))
        return WAVE_NoClipboardData;
    TMemoryStream Block;
    ReadClipboardToStream(CF_WAVE, Block);
    if (Block.GetSize() <= 0)
        return WAVE_NoClipboardData;
    const int32_t Result = ProcessBuffer(Block.Memory(), Block.GetSize());
    // Block ends with this function, so the parser must not keep pointing into it.
    DataBuffer = nullptr;
    DataSize = 0;
    return Result;
}

int32_t TParseWAV::ProcessData() {
    int32_t Result = WAVE_NotWAV;
    if (DataSize >= 16 && std::memcmp(DataBuffer, "RIFF", 4) == 0 &&
        std::memcmp(DataBuffer + 8, "WAVE", 4) == 0) {
        LastChunkFound = 0;
        RegionIDs.Invalidate();
        const uint32_t RiffSize = GetLE32(DataBuffer + 4);
        // In 64 bits the sum cannot wrap. A claimed size past the buffer is cut to it: 1000 claims
        // 1008 bytes, and with 500 present the walk ends at 500.
        uint64_t End = uint64_t(RiffSize) + 8;
        if (RiffSize == 0xFFFFFFF8 || End > DataSize)
            End = DataSize;
        Result = WalkChunks(12, End, 0);
        if (Result == 0 && LastChunkFound != 2 && !NoAudioData)
            Result = WAVE_NotWAV;
    }
    // Reached after failures as well, so a partly read sample also gets its regions checked and
    // its tempo finalized.
    if (WAVSample) {
        WAVSample->CheckRegions(false, true, RM_All);
        WAVSample->FinalizeTempo();
    }
    return Result;
}

int32_t TParseWAV::WalkChunks(uint64_t c, uint64_t End, int Depth) {
    // At least one byte must follow the 8-byte header, so the reads of ID and size stay inside the
    // data.
    while (c + 8 < End) {
        const TChunkID ID = GetID(DataBuffer + c);
        uint64_t Size = GetLE32(DataBuffer + c + 4);
        if (NoAudioData && IsChunkID(ID, "data"))
            Size = 0;
        if (Size & 0x80000000u)
            break;
        if (c + 8 + Size > End)
            Size = End - c - 8;
        const uint8_t* Data = DataBuffer + c + 8;
        if (IsChunkID(ID, "fmt ") && !NoAudioData && LastChunkFound == 0) {
            LastChunkFound = 1;
            // Padding to 40 bytes lets the format be read with its extension fields zero when the
            // chunk is short.
            WAVFormat.assign(std::max<size_t>(Size, 40), 0);
            std::memcpy(WAVFormat.data(), Data, Size);
            if (Size < 18) // no cbSize in the chunk
                WAVFormat[16] = WAVFormat[17] = 0;
        }
        if (OnChunkFound)
            if (const int32_t Result = OnChunkFound(*this, ID, Data, uint32_t(Size)))
                return Result;
        if (IsChunkID(ID, "LIST") && Size >= 4 && Depth < MaxListDepth) {
            const TChunkID Outer = ListChunkID;
            // The list type takes the first 4 data bytes, so the inner chunks start at c + 12. The
            // outer ID is put back afterwards, or following chunks would count as list members.
            ListChunkID = GetID(Data);
            const int32_t Result = WalkChunks(c + 12, c + 8 + Size, Depth + 1);
            ListChunkID = Outer;
            if (Result)
                return Result;
        }
        // Chunks start at even offsets: from 12, a size of 5 leads to 25 and the pad byte to 26.
        c += 8 + Size + ((c + Size) & 1);
    }
    return 0;
}

int32_t LoadWAVFile(TWAVSample& Sample, const std::u16string& FileName) {
    // Must come first: the readers treat a nonzero Tempo or FineTune as set by an earlier chunk.
    Sample.Default(false);
    TParseWAV Parser;
    Parser.WAVSample = &Sample;
    Parser.OnChunkFound = WAVChunkFound;
    return Parser.ProcessFile(FileName);
}
