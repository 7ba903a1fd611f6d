#include "engine/files/PluginRecord.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int TrackAt = 0;
constexpr int IndexAt = 4;
constexpr int PluginTypeAt = 8;
constexpr int FlagsAt = 16;
constexpr int EditorSheetIndexAt = 20;
constexpr int EditorRectAt = 36;

void PutInt(uint8_t* P, int32_t Value)
{
    const uint32_t V = uint32_t(Value);
    for (int K = 0; K < 4; ++K)
        P[K] = uint8_t(V >> (8 * K));
}

int32_t GetInt(const uint8_t* P)
{
    return int32_t(uint32_t(P[0]) | uint32_t(P[1]) << 8 | uint32_t(P[2]) << 16 | uint32_t(P[3]) << 24);
}

} // namespace

std::array<uint8_t, PluginRecordSize> EncodePluginRecord(const TPluginRecord& Record)
{
    std::array<uint8_t, PluginRecordSize> B{};
    PutInt(&B[TrackAt], Record.Track);
    PutInt(&B[IndexAt], Record.Index);
    PutInt(&B[PluginTypeAt], Record.PluginType);
    PutInt(&B[FlagsAt], Record.Flags);
    B[EditorSheetIndexAt] = Record.EditorSheetIndex;
    PutInt(&B[EditorRectAt], Record.EditorRect.Left);
    PutInt(&B[EditorRectAt + 4], Record.EditorRect.Top);
    PutInt(&B[EditorRectAt + 8], Record.EditorRect.Right);
    PutInt(&B[EditorRectAt + 12], Record.EditorRect.Bottom);
    return B;
}

TPluginRecord DecodePluginRecord(const uint8_t* Data, int64_t Size)
{
    std::array<uint8_t, PluginRecordSize> B{};
    if (Data && Size > 0)
        std::memcpy(B.data(), Data, size_t(std::min<int64_t>(Size, PluginRecordSize)));
    TPluginRecord R;
    R.Track = GetInt(&B[TrackAt]);
    R.Index = GetInt(&B[IndexAt]);
    R.PluginType = GetInt(&B[PluginTypeAt]);
    R.Flags = Size < PluginRecordFlagsEnd ? 1 : GetInt(&B[FlagsAt]);
    R.EditorSheetIndex = B[EditorSheetIndexAt];
    R.EditorRect = {GetInt(&B[EditorRectAt]), GetInt(&B[EditorRectAt + 4]), GetInt(&B[EditorRectAt + 8]),
                    GetInt(&B[EditorRectAt + 12])};
    return R;
}
