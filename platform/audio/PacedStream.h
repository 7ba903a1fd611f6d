#pragma once
// Devices without sound hardware: they read the ring a period at a time, paced by the monotonic
// clock on a thread of their own, by a virtual clock the caller advances, or as fast as the
// writer finishes halves (a period is read once it has been written, or after a wait that the
// writer does not end). What they read goes to Deliver.
#include "platform/audio/OutputStream.h"

#include <atomic>
#include <thread>
#include <vector>

enum class TStreamPacing { Clock, Virtual, AsRendered };

class TPacedStream : public TOutputStream {
public:
    explicit TPacedStream(TStreamPacing Pacing) : FPacing(Pacing) {}
    ~TPacedStream() override;

    bool Connect(std::string& Error) override;
    bool OpenStream(TStreamRing& Ring, int32_t SampleRate, std::string& Error) override;
    void CloseStream() override;
    bool Start() override;
    void Stop() override;
    int32_t PeriodFrames() const override { return FPeriod; }

    // Virtual pacing: plays Frames now, on the caller's thread, a period at a time.
    void Advance(int32_t Frames);

    // Tests: fail the next Connect with this reason.
    std::string ConnectFailure;
    int32_t StartCount = 0, StopCount = 0;

protected:
    virtual void Deliver(const uint8_t* Data, int32_t Frames) = 0;
    TStreamRing* Ring() const { return FRing; }
    int32_t SampleRate() const { return FRate; }

private:
    void PlayPeriod();
    void Run();
    bool PeriodRendered() const;

    TStreamPacing FPacing;
    TStreamRing* FRing = nullptr;
    int32_t FRate = 0;
    int32_t FPeriod = 0;
    std::vector<uint8_t> FScratch;
    std::thread FThread;
    std::atomic<bool> FRunning{false};
    TLightEvent FWakeUp;
};

class TNullOutputStream : public TPacedStream {
public:
    using TPacedStream::TPacedStream;

protected:
    void Deliver(const uint8_t*, int32_t) override {}
};
