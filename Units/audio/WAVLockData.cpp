/*
 * Turns a frame span into an address. An in-memory sample answers with its own block, a disk-kept
 * one with a mapped window of its file. That window stays open between locks and is replaced when
 * its start or length changes, which ends the addresses taken from it.
 */
#include "Units/audio/WAVLockData.h"

#include <algorithm>

#include "Units/audio/WAV.h"
#include "platform/win/FileMapping.h"

void TWAVLockData::Init() {
    LastX = 0;
    LastL = 0;
    pMapping = nullptr;
    WAVP = nullptr;
}

void TWAVLockData::DeInit() {
    if (pMapping)
        TFileMapping::UnmapView(pMapping);
    Init();
}

void* TWAVLockData::LockDataFromTo(TWAVSample& WAVSample, int32_t x1, int32_t x2) {
    if (WAVSample.IsEmpty())
        return nullptr;
    WAVSample.ClipX1X2(x1, x2);
    const int32_t s = WAVSample.FFrameShift;
    if (WAVSample.IsInRAM()) {
        if (pMapping)
            DeInit();
        WAVP = WAVSample.WAVP;
        return WAVP + (size_t(x1) << s);
    }
    const uint64_t G = AllocationGranularity();
    const uint64_t O = WAVSample.hMappingOfs;
    const uint64_t DataEnd = O + uint64_t(WAVSample.GetSize());
    // At 64 KiB granularity, with data at offset 44 and 4-byte frames, frame 20000 lies at byte
    // 80044 and the view starts at 65536.
    const uint64_t Start = ((uint64_t(x1) << s) + O) / G * G;
    uint64_t ViewLength = (O + (uint64_t(x2 + 1) << s) - Start + G - 1) / G * G;
    ViewLength = std::min(std::max(ViewLength, 2 * G), DataEnd - Start);
    // Offsets are compared, not the sample, so DeInit must come before the record serves another
    // file.
    if (!pMapping || Start != LastX || ViewLength != LastL) {
        if (pMapping)
            TFileMapping::UnmapView(pMapping);
        pMapping = const_cast<uint8_t*>(WAVSample.hMapping->MapView(Start, ViewLength));
        if (!pMapping) {
            WAVP = nullptr;
            LastX = 0;
            LastL = 0;
            return nullptr;
        }
        LastX = Start;
        LastL = ViewLength;
    }
    // May point before the view: only frames inside it are addressed through it.
    WAVP = reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(pMapping) + O - Start);
    return WAVP + (size_t(x1) << s);
}

bool TWAVLockData::ViewFaulted() const { return TFileMapping::ViewFaulted(pMapping); }
