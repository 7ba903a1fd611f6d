#pragma once
// The bridge to one plugin hosted in the bridge program: five shares more (the plugin
// information, the process call, the audio block, the load information and state, and the
// variable data of callbacks), the plugin commands the host sends and the process thread that
// takes process calls. Everything the peer writes into the shares is checked against the
// share that holds it before it is used: a violation is a logged protocol error.
#include <atomic>
#include <cstdint>
#include <string>

#include "Units/host/Bridge.h"
#include "Units/host/BridgedPlugRecords.h"

// Plugin commands, host to bridge program.
constexpr uint32_t bcLoadPlugin = 0x1000;
constexpr uint32_t bcUnloadPlugin = 0x1001;
constexpr uint32_t bcOpenEditor = 0x1002;
constexpr uint32_t bcCloseEditor = 0x1003;
constexpr uint32_t bcShowEditor = 0x1004;
constexpr uint32_t bcSaveState = 0x1005;
constexpr uint32_t bcLoadState = 0x1006;
constexpr uint32_t bcProcess = 0x1100;
constexpr uint32_t bcSetActive = 0x1200;
constexpr uint32_t bcInvalidate = 0x1201;
constexpr uint32_t bcUpdateInfo = 0x1203;
constexpr uint32_t bcFlush = 0x1204;
constexpr uint32_t bcSetPreset = 0x1205;
constexpr uint32_t bcSetPresetName = 0x1206;
constexpr uint32_t bcSetParamValue = 0x1208;
constexpr uint32_t bcMouseWheel = 0x1209;
constexpr uint32_t bcVendorSpecific = 0x1400;
// Callbacks, bridge program to host.
constexpr uint32_t bcOnProgress = 0x1300;
constexpr uint32_t bcSysEx = 0x1301;
constexpr uint32_t bcShowMsgBox = 0x1302;
constexpr uint32_t bcGetParamMenuEntry = 0x1303;
constexpr uint32_t bcExecuteParamMenuEntry = 0x1304;
constexpr uint32_t bcTicksToSamples = 0x1305;
constexpr uint32_t bcSamplesToTicks = 0x1306;
constexpr uint32_t bcStuffChanged = 0x1307;
constexpr uint32_t bcOnHint = 0x1308;
constexpr uint32_t bcOnParamChanged = 0x1309;
constexpr uint32_t bcOnEditorChange = 0x130A;
constexpr uint32_t bcProcessingDisabled = 0x130B;
constexpr uint32_t bcAddNotesToPR = 0x130C;

// Vendor-specific calls that move 32-bit values through share 7.
constexpr int64_t BridgeVendorReadValues = 0x75920001;
constexpr int64_t BridgeVendorWriteValues = 0x75920002;

// State kinds of SaveState and LoadState.
constexpr int64_t BridgeStateComplete = 0;
constexpr int64_t BridgeStateSavePreset = 1;
constexpr int64_t BridgeStateSaveBank = 2;
constexpr int64_t BridgeStateLoadPresetOrBank = 3;
constexpr int64_t BridgeStateLoadVST3Preset = 4;

// UpdateInfo flags.
constexpr int64_t BridgeUpdateParams = 1;
constexpr int64_t BridgeUpdateAudioBuses = 2;
constexpr int64_t BridgeUpdatePresets = 4;
constexpr int64_t BridgeUpdateEventBuses = 8;

constexpr int64_t WrapperCommsDataSize = 1996;
constexpr int BridgeShareInfo = 3;
constexpr int BridgeShareProcessCall = 4;
constexpr int BridgeShareProcess = 5;
constexpr int BridgeShareLoad = 6;
constexpr int BridgeShareVarious = 7;

class TShellPluginInfoList;

class TWrapperBridge : public TBridge {
public:
    TWrapperBridge(const std::string& SetAddress, DWORD SetGUIThreadID = 0, TBridgeClock SetClock = {});

    void Start() override;
    // False (the tables cleared) when share 3's counts ask for more than it holds.
    bool RetrieveDataPointers();

    bool Send_LoadPlugin(const TAudioPluginInfo& Info, const TAudioProps& Props);
    void Send_UnloadPlugin();
    void Send_OpenEditor(int64_t SetParentHandle, int64_t SetFlags, int32_t SetLeft, int32_t SetTop);
    void Send_CloseEditor();
    void Send_ShowEditor(int64_t How);
    // The state's size at the start of share 6; 0 when it failed.
    int64_t Send_SaveState(int64_t Kind);
    // Size bytes at the start of share 6; nothing is sent when they do not fit.
    void Send_LoadState(int64_t Kind, int64_t Size);
    // Whether the block was acknowledged within Timeout ms; a late acknowledgement is taken by
    // the next call.
    bool Send_Process(uint32_t Timeout);
    // Takes an acknowledgement that came after Send_Process gave up, without waiting.
    bool PollProcessAck();
    // Releases a Send_Process blocked now (or the next one) as unacknowledged: the program is gone.
    void WakeProcessCall();
    void Send_SetActive(bool IsActive, const TBridgeProcessProps& Info);
    void Send_Invalidate();
    void Send_UpdateInfo(int64_t Flags);
    void Send_Flush();
    void Send_SetPreset(int64_t Index);
    void Send_SetPresetName(int64_t Index, const std::u16string& Name);
    void Send_SetParamValue(int64_t Index, float Value, int64_t Flags);
    bool Send_MouseWheel(int64_t Delta);
    void Send_ProcessingDisabled(int64_t Reason);
    // Param3 addresses Param2 32-bit values in this process for the calls that move values.
    int64_t Send_VendorSpecific(int64_t Param1, int64_t Param2, int64_t Param3, int64_t Param4);

    // The plugin's output events of the last block; false (and none) when the peer's offset
    // and count do not lie inside share 5.
    bool GetOutputEvents(const uint8_t*& First, uint32_t& Count);
    // The peer's shell list of share 6 into List, replacing it; false when its count does not fit.
    bool ReadShellPlugins(TShellPluginInfoList& List);
    void LogProtocolError(const std::string& What);

    // Into the shares; null while unmapped. Valid until the next resize of their share.
    uint8_t* LoadInfo = nullptr;
    uint8_t* SaveState = nullptr;
    uint8_t* PluginInfo = nullptr;
    uint8_t* VariousData = nullptr;
    uint8_t* ProcessData = nullptr;
    uint8_t* ParamInfo = nullptr;
    uint8_t* PresetInfo = nullptr;
    uint8_t* InputsInfo = nullptr;
    uint8_t* OutputsInfo = nullptr;
    uint8_t* InputEventBusInfo = nullptr;
    uint8_t* OutputEventBusInfo = nullptr;

protected:
    void DoConnected() override;
    void DoShareMemoryChanged(int ShareIndex) override;

private:
    // A share 0 message for Command; null when disconnected or none is left.
    TBridgeMessage* NewCommand(uint32_t Command, uint32_t Flags);
    TSingleMessagePipe* ProcessPipe() const;
    // Sends and lets the message go.
    void Post(uint32_t Command, uint32_t Flags, int64_t P0 = 0, int64_t P1 = 0);
    bool WaitProcessAck(uint32_t Timeout);
};

// Share 4: single-message pipes, a process call at a time; read by the process thread.
class TBridgeWrapperProcessShare : public TBridgeMessageShare {
public:
    using TBridgeMessageShare::TBridgeMessageShare;

protected:
    std::unique_ptr<TInterProcessPipe> CreateReaderPipe() override;
    std::unique_ptr<TInterProcessPipe> CreateWriterPipe() override;
    std::unique_ptr<TBridgeShareThread> CreateReaderThread() override;
    std::unique_ptr<TBridgeShareThread> CreateProcessingThread() override;
};

class TBridgeWrapperProcessThread : public TBridgeShareThread {
public:
    using TBridgeShareThread::TBridgeShareThread;
    ~TBridgeWrapperProcessThread() override;
    void StopNow() override;

protected:
    void Execute() override;
};

// The tables of a share 3 of Size bytes, checked: null pointers for empty tables, and false
// (all null) when the counts need more than Size.
struct TBridgeInfoTables {
    const uint8_t* Params = nullptr;
    const uint8_t* Presets = nullptr;
    const uint8_t* Inputs = nullptr;
    const uint8_t* Outputs = nullptr;
    const uint8_t* InputEventBuses = nullptr;
    const uint8_t* OutputEventBuses = nullptr;
    int64_t Needed = 0;
};
bool FindBridgeInfoTables(const uint8_t* Info, int64_t Size, TBridgeInfoTables& Tables);
// The event list a share 5 of Size bytes names, checked.
bool FindBridgeOutputEvents(const uint8_t* Data, int64_t Size, const uint8_t*& First, uint32_t& Count);
