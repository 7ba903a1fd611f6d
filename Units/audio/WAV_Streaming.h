#pragma once
// Read-ahead of disk-kept samples: one low-priority thread per process maps the stretch of
// each playing file that lies ahead of its player and touches every cache line of it, so the
// pages are in memory before the audio thread reads them.
#include <atomic>
#include <cstdint>

#include "Units/audio/WAVLockData.h"

class TWAVSample;

// The read-ahead client of one disk-kept sample. Made when the sample gets its mapping and
// freed before the mapping closes.
class TWAVStreaming {
public:
    explicit TWAVStreaming(TWAVSample& SetWAVSample);
    ~TWAVStreaming();
    TWAVStreaming(const TWAVStreaming&) = delete;
    TWAVStreaming& operator=(const TWAVStreaming&) = delete;

    // The player's frame; called from the audio thread, takes no lock.
    void SetPosition(int32_t Value) { NextPosition.store(Value, std::memory_order_relaxed); }

    TWAVLockData LockData;              // the current read-ahead window (LastL: window valid)
    std::atomic<int32_t> NextPosition{0};
    int32_t AheadLength = 0;            // frames kept read ahead
    TWAVSample* WAVSample;

private:
    void Connect();
    void Disconnect();
};

// Whether the shared thread runs (it runs while any client is connected).
bool StreamingThreadRunning();
