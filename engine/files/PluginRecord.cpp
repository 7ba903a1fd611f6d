/*
 * Converts a TPluginRecord to and from a fixed-size byte block. Both directions use the same
 * offsets, so moving a field means changing one constant, though blocks already written keep the
 * old place.
 */
#include "engine/files/PluginRecord.h"

#include <algorithm>
#include <cstring>

#include "Units/audio/RIFFBytes.h"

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
    // The block starts zeroed, so bytes that no field covers, such as 12 to 15, are written as 0.
    std::array<uint8_t, PluginRecordSize> B{};
    Put32(&B[TrackAt], uint32_t(Record.Track));
    Put32(&B[IndexAt], uint32_t(Record.Index));
    Put32(&B[PluginTypeAt], uint32_t(Record.PluginType));
    Put32(&B[FlagsAt], uint32_t(Record.Flags));
    B[EditorSheetIndexAt] = Record.EditorSheetIndex;
    Put32(&B[EditorRectAt], uint32_t(Record.EditorRect.Left));
    Put32(&B[EditorRectAt + 4], uint32_t(Record.EditorRect.Top));
    Put32(&B[EditorRectAt + 8], uint32_t(Record.EditorRect.Right));
    Put32(&B[EditorRectAt + 12], uint32_t(Record.EditorRect.Bottom));
    return B;
}

TPluginRecord DecodePluginRecord(const uint8_t* Data, int64_t Size)
{
    std::array<uint8_t, PluginRecordSize> B{};
    // A short record is padded with zeroes and a long one is cut, so the reads below need no
    // length checks.
    if (Data && Size > 0)
        std::memcpy(B.data(), Data, size_t(std::min<int64_t>(Size, PluginRecordSize)));
    TPluginRecord R;
    R.Track = GetInt32(&B[TrackAt]);
    R.Index = GetInt32(&B[IndexAt]);
    R.PluginType = GetInt32(&B[PluginTypeAt]);
    // A record that ends before its flags counts as 1, not as the 0 of the padding.
    R.Flags = Size < PluginRecordFlagsEnd ? 1 : GetInt32(&B[FlagsAt]);
    R.EditorSheetIndex = B[EditorSheetIndexAt];
    R.EditorRect = {GetInt32(&B[EditorRectAt]), GetInt32(&B[EditorRectAt + 4]), GetInt32(&B[EditorRectAt + 8]),
                    GetInt32(&B[EditorRectAt + 12])};
    return R;
}
