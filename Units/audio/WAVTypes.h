#pragma once
// The types of audio samples that code working on frames, formats and regions needs without
// the sample object itself: formats, channel counts, region records, the stored wave format.
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/WinTypes.h"

enum TWAVFormat : uint8_t { WF_16I, WF_32F, WF_64F };
using TWAVNumChans = uint8_t; // 1..2
// log2 of the bytes per frame.
constexpr int32_t FrameShiftOf(TWAVNumChans NumChans, TWAVFormat Format) { return 1 + Format + (NumChans - 1); }
using TWAVChanNum = int32_t;  // 0 left, 1 right
using TWAVChanSel = int32_t;  // -1 both, 0 left, 1 right

enum TWAVLoopType : uint8_t { LT_Normal, LT_PingPong };

enum TWAVRegionPurpose : uint8_t {
    RP_Loop, RP_Region, RP_Beat, RP_Downbeat, RP_Track, RP_Index, RP_Cycle, RP_Invalid
};
using TWAVRegionMask = uint8_t; // bit n for purpose n
constexpr TWAVRegionMask RM_All = 255;
constexpr TWAVRegionMask RegionMaskOf(TWAVRegionPurpose P) { return TWAVRegionMask(1u << P); }
constexpr TWAVRegionMask RM_AllButLoop = TWAVRegionMask(RM_All & ~RegionMaskOf(RP_Loop));

// An open end of a region, and "none" for the region lookups.
constexpr int32_t MaxInt = INT32_MAX;

// What few regions carry: a note and a slice's time in beats.
struct TWAVRegionNote {
    std::string Info;
    double Time = -1.0;
};

// Holds a region's note when it has one, and copies it with the region.
class TWAVRegionNoteHolder {
public:
    TWAVRegionNoteHolder() = default;
    TWAVRegionNoteHolder(const TWAVRegionNoteHolder& Other) : Note(Copy(Other)) {}
    TWAVRegionNoteHolder(TWAVRegionNoteHolder&&) noexcept = default;
    TWAVRegionNoteHolder& operator=(const TWAVRegionNoteHolder& Other) {
        if (this != &Other)
            Note = Copy(Other);
        return *this;
    }
    TWAVRegionNoteHolder& operator=(TWAVRegionNoteHolder&&) noexcept = default;

    const TWAVRegionNote* Get() const { return Note.get(); }
    TWAVRegionNote& Make() {
        if (!Note)
            Note = std::make_unique<TWAVRegionNote>();
        return *Note;
    }

private:
    static std::unique_ptr<TWAVRegionNote> Copy(const TWAVRegionNoteHolder& Other) {
        return Other.Note ? std::make_unique<TWAVRegionNote>(*Other.Note) : nullptr;
    }
    std::unique_ptr<TWAVRegionNote> Note;
};

// One cache line: files with tens of thousands of markers make, check and free their regions as
// lines. The note and time most regions lack are held apart for that.
struct TWAVRegion {
    // Not defaulted: a value-initialised record would be cleared byte by byte first.
    TWAVRegion() {}
    // A marker at Start that ends at the next region.
    TWAVRegion(int32_t Start, std::string_view MarkerName) : SampleStart(Start), Name(MarkerName) {}

    int32_t SampleStart = -1;     // negative: no such region (a negative loop start: no loop)
    int32_t SampleEnd = MaxInt;   // inclusive; MaxInt: a marker whose end is the next region
    std::string Name;             // "labl"
    int32_t KeyNum = -1;          // -1: derived from the region's index
    TWAVRegionPurpose Purpose = RP_Beat;
    int32_t ID = MaxInt;          // cue point identifier in WAV files
    int32_t Tag = MaxInt;

    const std::string& Info() const; // "note"
    void SetInfo(std::string Text);
    double Time() const;             // negative: none
    void SetTime(double Beats);

private:
    TWAVRegionNoteHolder Note;
};
static_assert(sizeof(TWAVRegion) == 64);
using TWAVRegions = std::vector<TWAVRegion>;
void InitWAVRegion(TWAVRegion& Region);

enum TWAVCap : uint8_t { WC_KeepOnDisk = 1, WC_Regions = 2, WC_ACIDMarkers = 4 };
using TWAVCaps = uint8_t;

enum TIPMethod : uint8_t {
    IP_None, IP_Linear, IP_Hermite, IP_Sinc8, IP_Sinc12, IP_Sinc16, IP_Sinc32, IP_Sinc64,
    IP_Sinc128, IP_Sinc256, IP_PFSinc256
};

using PWAV16IM = int16_t*;
using PWAV32FM = float*;
using PWAV32FS = float*; // interleaved left, right
using PWAV64FM = double*;

// The system's wave format with the extensible tail; read and written field by field. Plugins
// receive the record itself, so it has the system's packed layout: 18 bytes, the tail from 18.
#pragma pack(push, 1)
struct TWaveFormatEx {
    uint16_t wFormatTag = 0;
    uint16_t nChannels = 0;
    uint32_t nSamplesPerSec = 0;
    uint32_t nAvgBytesPerSec = 0;
    uint16_t nBlockAlign = 0;
    uint16_t wBitsPerSample = 0;
    uint16_t cbSize = 0;
    bool operator==(const TWaveFormatEx&) const = default;
};
#pragma pack(pop)
struct TWaveFormatExtensible {
    TWaveFormatEx WaveFormatEx;
    uint16_t wValidBitsPerSample = 0; // also wSamplesPerBlock or wReserved
    uint32_t dwChannelMask = 0;
    TGUID SubFormat;
};
constexpr uint16_t WAVE_FORMAT_PCM = 1;
constexpr uint16_t WAVE_FORMAT_IEEE_FLOAT = 3;
constexpr uint16_t WAVE_FORMAT_EXTENSIBLE = 0xFFFE;
extern const TGUID KSDATAFORMAT_SUBTYPE_PCM;
extern const TGUID KSDATAFORMAT_SUBTYPE_IEEE_FLOAT;

// Display peaks on half scale (full scale is +-16384 for both formats).
struct T16IDPeak {
    int16_t Min = 0;
    int16_t Max = 0;
};
// The largest data block in bytes; lengths are capped so that no block exceeds it.
constexpr uint32_t MaxWAVDataSize = 0x7FFEFFFF;

const char* WAVFormatName(TWAVFormat Format);
const char* WAVNumChansName(TWAVNumChans NumChans);
int32_t WAVBytesPerSample(TWAVFormat Format);
