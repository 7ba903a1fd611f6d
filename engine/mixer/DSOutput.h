#pragma once
// The simple output: one device (PortAudio, or the null or WAV-file device of headless runs)
// playing a streaming ring of two halves of MixBufferLength frames, and the thread that renders
// each half as the device leaves it, woken by notification events or by polling the play
// cursor. Settings are written by the settings window.
#include "engine/mixer/MixerThread.h"
#include "platform/audio/OutputStream.h"
#include "platform/audio/StreamRing.h"
#include "platform/win/LightSync.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TAudioOutput;
struct TOutputInfo;
struct TOutputBoxItem;

// The device a list entry names; VELVONA_AUDIO=null or =wav:FILE chooses a device without
// sound hardware for every entry.
std::unique_ptr<TOutputStream> CreateSimpleOutputStream(const TOutputInfo& Device);

class TDSOutput {
public:
    explicit TDSOutput(TAudioOutput& Output) : FOutput(Output) {}
    ~TDSOutput();
    TDSOutput(const TDSOutput&) = delete;
    TDSOutput& operator=(const TDSOutput&) = delete;

    void EnumerateDSDevices(std::vector<TOutputBoxItem>& Box, std::vector<TOutputInfo>& List);
    bool OpenDirectSound(const TOutputInfo& Device, std::string& ErrorText);
    void SetupDSBuffer(bool KeepBuffers);
    void StartDirectSound();
    void StopDSThread();
    void CloseDirectSound();
    void ClearDSBuffer();
    // Only while suspended: halts the device where it is.
    void StopStreaming();
    bool HasStreamingBuffer() const { return FStreamOpen; }
    // The output format's tag, channels, rate, bits; nothing while closed.
    bool GetDSPrimaryFormat(int32_t& Tag, int32_t& Channels, int32_t& Rate, int32_t& Bits) const;

    // Settings.
    bool DSPollMode = true;
    bool DSHardwareBuffer = true;  // no software mixing layer here to choose
    bool DS32BitBuffer = false;
    int32_t DSBufferLength = 4096;
    int32_t DSOffsetPercent = 0;

    // The ring's layout and the thread's state.
    int32_t DSHalfBytes = 0, DSTotalBytes = 0, DSOffsetBytes = 0;
    int32_t DSWriteOffset = 0;
    std::atomic<int32_t> DSPlayingHalf{1};
    int32_t LatencySamples = 0;  // the output latency the device adds
    TStreamRing Ring;
    TLightEvent Events[2];
    TLightEvent EventWake;  // set after either event
    std::unique_ptr<TOutputStream> Device;
    std::unique_ptr<TMixerThread> Thread;

    // The device an entry opens; tests install their own.
    std::function<std::unique_ptr<TOutputStream>(const TOutputInfo&)> CreateStream = CreateSimpleOutputStream;

private:
    friend class TMixerThread_DS;
    // One half: render, hand over, feed the monitor, check for an underrun.
    void RenderHalf(int32_t PlayingHalf);
    // The half the device just left (1: the first), or -1 when the thread ended meanwhile.
    int32_t WaitForNextHalf(const TMixerThread& Thread);

    TAudioOutput& FOutput;
    bool FStreamOpen = false;
};
