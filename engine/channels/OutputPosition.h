#pragma once
// Where the audio output is, as the song's heard position needs it. The output threads keep
// these counters; the song combines them by the kind of output.
#include <cstdint>

enum class TOutputPosKind {
    Timed,          // timer-driven: a sample position and the millisecond it was stored
    DevicePosition, // the device reports a byte position inside its current buffer
    Counter,        // the output thread's own sample counter
};

struct TOutputPosReading {
    TOutputPosKind Kind = TOutputPosKind::Counter;
    int64_t SamplePos = 0;      // Timed: the stored position; Counter: the counter
    uint32_t StoredAtMS = 0;    // Timed
    int64_t BufferStartPos = 0; // DevicePosition: samples at the start of the current buffer
    int32_t DeviceBytePos = 0;  // DevicePosition
    int32_t FrameSize = 8;      // DevicePosition: bytes per frame
    bool Wrapped = false;       // DevicePosition: the device position wrapped past the buffer start
    int32_t Latency = 0;        // samples, for the first two kinds
};

class TAudioOutputPosition {
public:
    virtual ~TAudioOutputPosition() = default;
    virtual TOutputPosReading ReadOutputPosition() = 0;
};

class TMillisecondClock {
public:
    virtual ~TMillisecondClock() = default;
    virtual uint32_t NowMS() = 0;
};

// Test stand-ins: a reading and a time that the test sets.
class TFakeOutputPosition : public TAudioOutputPosition {
public:
    TOutputPosReading ReadOutputPosition() override { return Reading; }
    TOutputPosReading Reading;
};

class TFakeMillisecondClock : public TMillisecondClock {
public:
    uint32_t NowMS() override { return Now; }
    uint32_t Now = 0;
};
