#pragma once
// Fixed records of the state stream and the byte moves that bring records of older files to the
// current layouts: notes before 8.1.0 (20 bytes), playlist items before 8.1.0 (20 bytes before
// 3.6.6, then 28), the later per-version fixes of notes and items, the playlist track record
// and the saved part of a controller link. Payloads shorter than a record give zeros for the
// missing bytes.
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/channels/NoteRecChannel.h"
#include "engine/channels/PLTracks.h"
#include "engine/files/StateControllerLinks.h"

constexpr int32_t OldNoteRecordSize = 20;
constexpr int32_t OldPLRecordSize = 28;
constexpr int32_t OlderPLRecordSize = 20;
constexpr int32_t PLTrackInfoSize = 47;

// Versions of the record layouts.
constexpr int32_t CurrentRecordsVersion = 8001000;  // 8.1.0
constexpr int32_t PLRecord28Version = 3006006;      // 3.6.6

// The first N bytes of a payload, zeros past its end.
template <size_t N> std::array<uint8_t, N> PaddedCopy(const uint8_t* Data, int64_t Size)
{
    std::array<uint8_t, N> Bytes{};
    if (Data && Size > 0)
        std::memcpy(Bytes.data(), Data, size_t(Size < int64_t(N) ? Size : int64_t(N)));
    return Bytes;
}

// Rec holds the channel's defaults; the old record's bytes move into it.
void MoveOldPLRecord(const uint8_t* Old, int32_t OldSize, uint8_t* Rec);

// Reads a payload of old records as ReadFrom reads current ones, each record started from the
// channel's defaults; a partial last record is dropped. Notes also get the level fixes of files
// older than 3.1.6, 5.3.0 and 6.5.0 (all older than the current layout).
void ReadOldNoteRecords(const uint8_t* Data, int64_t Size, int32_t Version, TNoteRecChannel& Notes);
void ReadOldPLRecords(const uint8_t* Data, int64_t Size, int32_t OldSize, TPLRecChannel& Items);
// The item ids of files older than 6.4.0 and 10.8.0; then every item is deselected.
void FixOldPLItems(TPLRecChannel& Items, int32_t Version);

std::array<uint8_t, PLTrackInfoSize> EncodePLTrackInfo(int32_t TrackNum, const TPLTrackInfo& Track);
// Whether track TrackNum holds anything a fresh track does not: only such tracks are written.
bool IsPLTrackChanged(int32_t TrackNum, const TPLTrackInfo& Track);
// The track number of a payload (zeros past its end).
int32_t PLTrackInfoNumber(const uint8_t* Data, int64_t Size);
// The fields a payload of Size bytes holds, into Track; the name and colour are left to the caller.
void DecodePLTrackInfo(const uint8_t* Data, int64_t Size, TPLTrackInfo& Track, int32_t& Color);

// At most the saved part into Link; zeros for what the payload lacks.
void DecodeRemoteControl(const uint8_t* Data, int64_t Size, TRemoteControl& Link);
