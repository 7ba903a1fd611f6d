#pragma once
// The 52-byte record of a plugin in a stream (the payload of ID_PluginInfo), read and written
// field by field; int32 values unless noted.
#include <array>
#include <cstdint>

#include "platform/win/WinTypes.h"

constexpr int32_t PluginRecordSize = 52;
// Payloads shorter than this predate the flags, which then read as 1.
constexpr int32_t PluginRecordFlagsEnd = 21;

// Flags besides the editor's own bits (0x001 editor open, 0x004, 0x008, 0x100, 0x200).
constexpr int32_t prfGenerator = 0x010;
constexpr int32_t prfWantSD = 0x020;
constexpr int32_t prfWantTP = 0x040;

struct TPluginRecord {
    int32_t Track = 0;      // mixer track of the slot; 0 for a channel's generator
    int32_t Index = 0;      // slot within the track; 0 for a generator
    int32_t PluginType = 0;
    int32_t Flags = 0;
    uint8_t EditorSheetIndex = 0;
    TRect EditorRect;
    bool operator==(const TPluginRecord&) const = default;
};

std::array<uint8_t, PluginRecordSize> EncodePluginRecord(const TPluginRecord& Record);
// Takes at most 52 bytes; missing ones read as 0, and the flags as 1 when the payload ends
// before them.
TPluginRecord DecodePluginRecord(const uint8_t* Data, int64_t Size);
