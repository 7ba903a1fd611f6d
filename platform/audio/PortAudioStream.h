#pragma once
// The simple output on PortAudio: a callback stream that copies each period from the ring. The
// callback neither locks nor allocates.
#include "platform/audio/OutputStream.h"

#include <cstdint>
#include <string>
#include <vector>

struct TPortAudioDevice {
    std::string Name;
    std::string HostAPI;
    int32_t Index;   // PortAudio's device index in this process
    bool IsDefault;  // the default output device
};

// The output devices PortAudio offers (none when it cannot start).
std::vector<TPortAudioDevice> EnumeratePortAudioOutputs();

class TPortAudioStream : public TOutputStream {
public:
    // Index -1: the default output device.
    explicit TPortAudioStream(int32_t DeviceIndex) : FDeviceIndex(DeviceIndex) {}
    ~TPortAudioStream() override;

    bool Connect(std::string& Error) override;
    bool OpenStream(TStreamRing& Ring, int32_t SampleRate, std::string& Error) override;
    void CloseStream() override;
    bool Start() override;
    void Stop() override;
    int32_t PeriodFrames() const override { return FStream ? FPeriod : 0; }

    // Test builds run each callback inside Guard, so that the real-time trap watches it.
    using TCallbackGuard = void (*)(void (*Run)(void* Arg), void* Arg);
    static TCallbackGuard CallbackGuard;

    // The stream's callback: one period into Output.
    void Fill(void* Output, unsigned long Frames, unsigned long StatusFlags);

private:
    void Disconnect();

    int32_t FDeviceIndex;
    int32_t FDevice = -1;
    bool FConnected = false;
    void* FStream = nullptr;
    TStreamRing* FRing = nullptr;
    int32_t FPeriod = 0;
};
