#include "engine/files/StateRecordMoves.h"

#include <cstring>

#include "platform/win/ByteOrder.h"

namespace {

constexpr int32_t NoteLevelsFixVersion = 3001006;   // 3.1.6
constexpr int32_t NoteColorFixVersion = 5003000;    // 5.3.0
constexpr int32_t NoteReleaseFixVersion = 6005000;  // 6.5.0
constexpr int32_t PLItemIDFixVersion = 6004000;     // 6.4.0
constexpr int32_t PLTrackNumFixVersion = 10008000;  // 10.8.0
constexpr int32_t TrackNumOffset = 100;
constexpr int64_t NotePrefetchAhead = 1024; // bytes
// Current records come from files that need none of the note fixes.
static_assert(NoteReleaseFixVersion < CurrentRecordsVersion);

// What the per-version fixes do to the last word of a note (pitch offset, reserved byte,
// release, flags, levels), as masks, so that every record takes the same straight path.
struct TOldNoteFixes {
    uint64_t Keep = ~uint64_t(0); // bits kept of the moved word
    uint64_t Set = 0;             // the defaults put in their place
    uint64_t ColorTimes4 = 0;     // all ones: the two low colour bits become bits 2 and 3

    explicit TOldNoteFixes(int32_t Version)
    {
        constexpr int32_t PitchShift = 0, ReleaseShift = 16, FlagsShift = 24;
        if (Version < NoteLevelsFixVersion) {
            Keep &= ~(uint64_t(0xFF) << PitchShift);
            Set |= uint64_t(DefaultPitchOfs) << PitchShift;
        }
        if (Version < NoteColorFixVersion) {
            Keep &= ~(uint64_t(0x0F) << FlagsShift);
            ColorTimes4 = ~uint64_t(0);
        }
        if (Version < NoteReleaseFixVersion) {
            Keep &= ~(uint64_t(0xFF) << ReleaseShift);
            Set |= uint64_t(DefaultRelease) << ReleaseShift;
        }
    }
};

// Records are kept in the file's byte order, like every record of a channel.
uint64_t LoadWord(const uint8_t* P)
{
    uint64_t W;
    std::memcpy(&W, P, sizeof(W));
    return W;
}
void StoreWord(uint8_t* P, uint64_t W) { std::memcpy(P, &W, sizeof(W)); }

// A 20-byte note as the three words of a current one, three stores instead of a store per
// field: time and id; length, note number (the old byte 12) and the default group; then the old
// pitch offset (byte 13), a zero reserved byte and the old bytes 14..19 (release, flags, levels).
[[gnu::always_inline]] inline void MoveOldNote(const uint8_t* Old, uint8_t* Rec, uint64_t GroupWord,
                                               const TOldNoteFixes& Fixes)
{
    constexpr uint64_t LengthAndNote = 0xFFFFFFFFFFull;
    constexpr uint64_t FromByte14 = ~uint64_t(0xFFFF);
    const uint64_t Tail = LoadWord(Old + 12);
    uint64_t Last = (Tail & FromByte14) | ((Tail >> 8) & 0xFF);
    Last = (Last & Fixes.Keep) | Fixes.Set | ((((Last >> 24) & 0x03) << 26) & Fixes.ColorTimes4);
    StoreWord(Rec, LoadWord(Old));
    StoreWord(Rec + 8, (LoadWord(Old + 8) & LengthAndNote) | GroupWord);
    StoreWord(Rec + 16, Last);
}

// The defaults are the same for every record: made once, not by a virtual call per record.
template <int32_t NewSize, class Move>
void ReadConverted(const uint8_t* Data, int64_t Size, int32_t OldSize, TRecChannel& Chan, Move MoveOne)
{
    uint8_t Blank[NewSize] = {};
    Chan.InitEvent(Blank);
    Chan.ReadRecords(Size / OldSize, [&](uint8_t* Records) {
        for (int64_t I = 0; I < Size / OldSize; ++I) {
            uint8_t* Rec = Records + I * NewSize;
            std::memcpy(Rec, Blank, NewSize);
            MoveOne(Data + I * OldSize, Rec);
        }
    });
}

} // namespace

void MoveOldPLRecord(const uint8_t* Old, int32_t OldSize, uint8_t* Rec)
{
    std::memcpy(Rec, Old, 12);
    std::memcpy(Rec + 16, Old + 12, size_t(OldSize - 12));
    PutLE16(Rec + 12, uint16_t(Old[14] << 8 | Old[12]));
    Rec[16] = Rec[17];
    Rec[17] = 0;
    Rec[18] = 0;
}

void ReadOldNoteRecords(const uint8_t* Data, int64_t Size, int32_t Version, TNoteRecChannel& Notes)
{
    // Of the defaults, only the group number outlives the move.
    alignas(8) uint8_t Blank[sizeof(TNoteEvent)] = {};
    Notes.InitEvent(Blank);
    const uint64_t GroupWord = LoadWord(Blank + 8) & ~uint64_t(0xFFFFFFFFFFFFull);
    const TOldNoteFixes Fixes(Version);
    const int64_t N = Size / OldNoteRecordSize;
    Notes.ReadRecords(N, [&](uint8_t* Records) {
        for (int64_t I = 0; I < N; ++I) {
            const uint8_t* Old = Data + I * OldNoteRecordSize;
            uint8_t* Rec = Records + I * int64_t(sizeof(TNoteEvent));
            // Neither the payload nor the new array is in the cache: asked for some lines ahead,
            // they arrive while the notes before them move.
            __builtin_prefetch(Old + NotePrefetchAhead);
            __builtin_prefetch(Rec + NotePrefetchAhead, 1);
            MoveOldNote(Old, Rec, GroupWord, Fixes);
        }
    });
}

void ReadOldPLRecords(const uint8_t* Data, int64_t Size, int32_t OldSize, TPLRecChannel& Items)
{
    ReadConverted<int32_t(sizeof(TPLEvent))>(Data, Size, OldSize, Items, [OldSize](const uint8_t* Old, uint8_t* Rec) {
        MoveOldPLRecord(Old, OldSize, Rec);
    });
}

void FixOldPLItems(TPLRecChannel& Items, int32_t Version)
{
    for (int32_t I = 0; Version < PLTrackNumFixVersion && I < Items.Count(); ++I) {
        TPLEvent& E = Items.PLEvent(I);
        if (Version < PLItemIDFixVersion) {
            if (E.ID == 0x50000000)
                E.ID = PLTrackItemBaseID;
            else if (E.ID > 0x0FFFFFFF)
                E.ID = -1;
        }
        if (E.ID != PLTrackItemBaseID)
            E.NoteNum = int16_t(E.NoteNum + TrackNumOffset);
    }
    Items.DeselAll();
}

std::array<uint8_t, PLTrackInfoSize> EncodePLTrackInfo(int32_t TrackNum, const TPLTrackInfo& Track)
{
    std::array<uint8_t, PLTrackInfoSize> B{};
    PutLE32(B.data(), uint32_t(TrackNum));
    PutLE32(B.data() + 4, uint32_t(Track.Color));
    PutLE32(B.data() + 8, uint32_t(Track.IconIndex));
    B[12] = Track.Enabled;
    PutLE32(B.data() + 13, FloatToBits(Track.HeightScale));
    PutLE32(B.data() + 17, uint32_t(Track.ForcedHeight));
    B[21] = Track.ClipLock;
    const int32_t Live[] = {Track.LiveLoopMode, Track.LiveTrigMode, Track.LiveTrigSnap,
                            Track.LiveTrigQueue, Track.LiveTrigTol, Track.LivePosSnap};
    for (int I = 0; I < 6; ++I)
        PutLE32(B.data() + 22 + 4 * I, uint32_t(Live[I]));
    B[46] = Track.LinkToAbove;
    return B;
}

bool IsPLTrackChanged(int32_t TrackNum, const TPLTrackInfo& Track)
{
    TPLTrackInfo Fresh;
    Fresh.Reset(TrackNum);
    return !Track.Name.empty() || EncodePLTrackInfo(TrackNum, Track) != EncodePLTrackInfo(TrackNum, Fresh);
}

int32_t PLTrackInfoNumber(const uint8_t* Data, int64_t Size)
{
    return int32_t(GetLE32(PaddedCopy<4>(Data, Size).data()));
}

void DecodePLTrackInfo(const uint8_t* Data, int64_t Size, TPLTrackInfo& Track, int32_t& Color)
{
    const auto B = PaddedCopy<PLTrackInfoSize>(Data, Size);
    Color = int32_t(GetLE32(B.data() + 4));
    Track.IconIndex = int32_t(GetLE32(B.data() + 8));
    Track.Enabled = B[12] != 0;
    if (Size > 21)
        Track.ClipLock = B[21] != 0;
    if (Size > 16) {
        Track.HeightScale = BitsToFloat(GetLE32(B.data() + 13));
        Track.ForcedHeight = int32_t(GetLE32(B.data() + 17));
    }
    if (Size > 22) {
        int32_t* Live[] = {&Track.LiveLoopMode, &Track.LiveTrigMode, &Track.LiveTrigSnap,
                           &Track.LiveTrigQueue, &Track.LiveTrigTol, &Track.LivePosSnap};
        for (int I = 0; I < 6; ++I)
            *Live[I] = int32_t(GetLE32(B.data() + 22 + 4 * I));
    }
    if (Size == PLTrackInfoSize)
        Track.LinkToAbove = B[46] != 0;
}

void DecodeRemoteControl(const uint8_t* Data, int64_t Size, TRemoteControl& Link)
{
    Link.SetSavedData(PaddedCopy<RemoteControlSavedSize>(Data, Size));
}
