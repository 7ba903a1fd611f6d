#pragma once
// A reader's lock of a frame span of a sample: for an in-memory sample its block, for a
// disk-kept one a small read-only view of the mapped file. Every thread that reads a sample
// that may be disk-kept uses a lock record of its own.
#include <cstdint>

class TWAVSample;

struct TWAVLockData {
    uint64_t LastX = 0;       // file offset of the current view
    uint64_t LastL = 0;       // byte length of the current view
    void* pMapping = nullptr; // base of the mapped view, null when none
    uint8_t* WAVP = nullptr;  // WAVP + frame * bytes per frame addresses a frame of the view

    void Init();
    void DeInit();
    // Address of frame x1 (after clipping x1 and x2) with x1..x2 addressable; null on failure.
    void* LockDataFromTo(TWAVSample& WAVSample, int32_t x1, int32_t x2);
    // Read-ahead of the streaming thread: maps and touches the next window of a disk-kept
    // sample towards x2; true when it mapped a new one.
    bool CacheFromTo(TWAVSample& WAVSample, int32_t x1, int32_t x2);
    // True when the current view read beyond the end of a file that shrank under it.
    bool ViewFaulted() const;
};
