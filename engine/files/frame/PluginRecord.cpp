/*
 * Converts a plugin record to and from its stored bytes through one table of little-endian offsets
 * that both directions share. Encoding and decoding each work on a zeroed 52-byte array, so gaps
 * and missing bytes come out as 0. A changed offset therefore changes both directions at once.
 */
#include "engine/files/frame/PluginRecord.h"

#include <algorithm>
#include <cstring>

#include "platform/win/ByteOrder.h"

namespace {

constexpr int TrackAt = 0;
constexpr int IndexAt = 4;
constexpr int PluginTypeAt = 8;
constexpr int FlagsAt = 16;
constexpr int EditorSheetIndexAt = 20;
constexpr int EditorRectAt = 36;

} // namespace

std::array<uint8_t, PluginRecordSize> EncodePluginRecord(const TPluginRecord& Record)
{
    // Bytes 12 to 15 and 21 to 35 belong to no field and stay 0.
    std::array<uint8_t, PluginRecordSize> B{};
    PutLE32(&B[TrackAt], uint32_t(Record.Track));
    PutLE32(&B[IndexAt], uint32_t(Record.Index));
    PutLE32(&B[PluginTypeAt], uint32_t(Record.PluginType));
    PutLE32(&B[FlagsAt], uint32_t(Record.Flags));
    B[EditorSheetIndexAt] = Record.EditorSheetIndex;
    PutLE32(&B[EditorRectAt], uint32_t(Record.EditorRect.Left));
    PutLE32(&B[EditorRectAt + 4], uint32_t(Record.EditorRect.Top));
    PutLE32(&B[EditorRectAt + 8], uint32_t(Record.EditorRect.Right));
    PutLE32(&B[EditorRectAt + 12], uint32_t(Record.EditorRect.Bottom));
    return B;
}

TPluginRecord DecodePluginRecord(const uint8_t* Data, int64_t Size)
{
    std::array<uint8_t, PluginRecordSize> B{};
    // Copying into the full-size array keeps the fixed offsets below in range for a short payload.
    if (Data && Size > 0)
        std::memcpy(B.data(), Data, size_t(std::min<int64_t>(Size, PluginRecordSize)));
    TPluginRecord R;
    R.Track = int32_t(GetLE32(&B[TrackAt]));
    R.Index = int32_t(GetLE32(&B[IndexAt]));
    R.PluginType = int32_t(GetLE32(&B[PluginTypeAt]));
    // Size 20 gives 1, while size 21 takes the stored flags.
    R.Flags = Size < PluginRecordFlagsEnd ? 1 : int32_t(GetLE32(&B[FlagsAt]));
    R.EditorSheetIndex = B[EditorSheetIndexAt];
    R.EditorRect = {int32_t(GetLE32(&B[EditorRectAt])), int32_t(GetLE32(&B[EditorRectAt + 4])), int32_t(GetLE32(&B[EditorRectAt + 8])),
                    int32_t(GetLE32(&B[EditorRectAt + 12]))};
    return R;
}
