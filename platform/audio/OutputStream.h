#pragma once
// A device that plays a stream ring. Connect finds the device; OpenStream sizes its stream for
// the ring (which stays the caller's and outlives the stream); Start plays the ring from its
// play cursor, Stop halts it where it is.
#include "platform/audio/StreamRing.h"

#include <cstdint>
#include <string>

class TOutputStream {
public:
    virtual ~TOutputStream() = default;
    // False with Error the device's own reason.
    virtual bool Connect(std::string& Error) = 0;
    virtual bool OpenStream(TStreamRing& Ring, int32_t SampleRate, std::string& Error) = 0;
    virtual void CloseStream() = 0;
    virtual bool Start() = 0;
    virtual void Stop() = 0;
    // Frames the device reads at a time; 0 while no stream is open.
    virtual int32_t PeriodFrames() const = 0;
};
