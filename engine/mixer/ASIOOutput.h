#pragma once
// The multichannel callback output: the driver list, opening and closing a driver, the stereo
// output pairs and the stereo and mono inputs the mixer tracks are routed to, the buffer set-up
// that maps tracks onto driver channels, and the three ways of rendering: inside the driver's
// callback under the mixer lock, on a mixer thread the callback waits for (at most
// ASIOTimeout), or one buffer ahead on that thread (triple buffering). The callbacks allocate
// nothing.
#include "engine/mixer/MixerThread.h"
#include "platform/audio/ASIODriver.h"
#include "platform/win/LightSync.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TAudioOutput;
class TMixerTracks;
struct TOutputInfo;
struct TOutputBoxItem;

// The refresh kinds the driver's messages ask for.
constexpr int32_t ASIOReopenRefreshKind = 6;
constexpr int32_t ASIOLatencyRefreshKind = 23;
constexpr int32_t MaxASIOClockSources = 16;

struct TAsioProp {
    int32_t DataType = 0;
    int32_t DataSize = 0;
    std::vector<uint8_t> TempBuffer;  // one buffer length of samples, triple-buffered only
    bool ToClip = false;
};

struct TValidAsioChannel {
    int32_t Index = 0;     // the first driver channel
    int32_t NumChans = 0;  // 2 a stereo pair, 1 a mono input
};
using TValidAsioChannelsT = std::vector<TValidAsioChannel>;

struct TAsioDetails {
    std::vector<TASIOChannelInfo> Channels;  // outputs, then inputs
    int32_t NumOutputs = 0, NumInputs = 0;
    std::vector<TASIOBufferInfo> Buffers;
    std::vector<TAsioProp> Properties;  // one per entry of Buffers
    std::vector<TASIOClockSource> ClockSources;
};

class TASIOOutput : public TASIOCallbacks {
public:
    TASIOOutput(TAudioOutput& Output, TMixerTracks& Mixer);
    ~TASIOOutput() override;
    TASIOOutput(const TASIOOutput&) = delete;
    TASIOOutput& operator=(const TASIOOutput&) = delete;

    // GUI thread.
    void ListDrivers(TAsioDriverList& List) { ListDriversProc(List); }
    void EnumerateAsioDevices(std::vector<TOutputBoxItem>& Box, std::vector<TOutputInfo>& List);
    bool OpenASIO(const TOutputInfo& Device, std::string& ErrorText);
    void SetupASIOBuffers(bool KeepBuffers);
    void StartASIO();
    void StopASIO();
    void DisposeASIOBuffers();
    void CloseASIO();
    void SilenceASIOOutputs();
    // The routing rebuild empties the track lists with the tracks' own buffer numbers.
    void ClearASIOTrackLists();
    void ComputeASIOTimeout();
    void ReadASIOLatencies();
    // The settings window chose clock source Item of its box; the device is re-selected after.
    void SelectClockSource(int32_t Item);
    bool IsOpen() const { return bool(Driver); }

    // Driver callbacks.
    void bufferSwitch(int32_t Index, bool DirectProcess) override;
    TASIOTime* bufferSwitchTimeInfo(TASIOTime& Params, int32_t Index, bool DirectProcess) override;
    void sampleRateDidChange(double Rate) override;
    int32_t asioMessage(int32_t Selector, int32_t Value) override;

    // Audio thread, per slice of the mix routine: every input track's buffer from its inputs.
    void FetchASIOInputs();
    void FeedASIOInputs(int32_t TrackNum);

    // Where the driver list and the drivers come from; tests install their own.
    std::function<void(TAsioDriverList&)> ListDriversProc = ListAsioDrivers;
    std::function<std::unique_ptr<TASIODriver>(const TGUID&)> CreateDriver = CreateASIODriver;

    TAudioOutput& Output;
    TMixerTracks& Mixer;
    std::unique_ptr<TASIODriver> Driver;
    std::string DriverName;
    TAsioDetails Details;
    TValidAsioChannelsT ValidAsioOutputs, ValidAsioInputs;
    std::vector<int32_t> ASIOOutputTracks, ASIOInputTracks;
    int32_t ASIOBufferLength = -1;

    // Settings, and what the set-up took of them.
    bool ASIOMixInBufferSwitch = false;
    bool ASIOTripleBufferSetting = false;
    bool ASIOTripleBuffered = false;
    std::atomic<bool> ASIORenderInCallback{false};
    std::atomic<int32_t> ASIOHalfIndex{0};
    TLightEvent StartRender, RenderDone;
    std::atomic<uint32_t> ASIOTimeout{0};
    int32_t ASIOInLatency = 0, ASIOOutLatency = 0;
    bool ASIOClipEnabled = false;
    int32_t ASIOClipBits = 0;

    // The settings window's clock box.
    std::vector<TOutputBoxItem> ClockBoxItems;
    int32_t ClockBoxIndex = -1;

    std::unique_ptr<TMixerThread> Thread;

private:
    friend class TMixerThread_ASIO;
    void ReadChannels();
    void FillASIOClockSources();
    void ApplySampleRate();
    void BuildASIOChannelLists();
    void MapOutputTracks(bool KeepBuffers);
    void MapInputTracks(bool KeepBuffers);
    bool CreateDriverBuffers();
    void LogOpenedDriver();
    // One buffer rendered under the mixer lock, into the driver halves or the temporary buffers.
    void RenderBuffer(bool InCallback);
    void SetASIOPointers();
    void CopyTempBuffers(int32_t Index);
    void Underrun();
    // The output hook of the track that writes a pair.
    void ASIOOutputHook(int32_t TrackNum);
};
