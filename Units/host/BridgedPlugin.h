#pragma once
// A hosted plugin that runs in the bridge program: the plugin's process is started for it, the
// plugin loaded there, and every operation of the base answered from the plugin information the
// program shares or by a command to it; the program's callbacks go to this plugin's host.
//
// A program that crashes or hangs costs this plugin's sound, never the host: a block waits for
// the program only until its deadline (a real-time block) and is silent when it is missed; the
// owner hears of a stall once (OnProcessingDisabled, reason 1), a call unanswered for the
// silence limit or a program that ended disconnects the bridge (FOnDisconnected, reason 0).
//
// Threads: processing and the note, MIDI and pitch-bend calls on the audio thread (the event
// calls from any thread), which this class never makes allocate or wait on another thread's
// lock; everything else on the thread that made the plugin, the bridge's GUI thread, which
// must be the main thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Units/host/BaseAudioPlugin.h"
#include "Units/host/BridgeEventBuffer.h"
#include "Units/host/BridgeProcessWatch.h"
#include "Units/host/BridgedPlug.h"
#include "Units/host/BridgedPlugCallbacks.h"
#include "Units/host/QVBridgeIntf.h"
#include "platform/vcl/Classes.h"

// Milliseconds a real-time block may wait for the bridge program; 0: the block's own duration.
extern uint32_t BridgedProcessDeadline;
// OnProcessingDisabled's reason for a block the bridge program did not finish in time.
constexpr int32_t BridgedReasonStalled = 1;

// One event the bridge program's plugin sent in a block, handed to Plugin's owner.
void DeliverBridgeOutputEvent(TBaseAudioPlugin& Plugin, const TBridgeProcessEvent& E);

class TBridgedPlugin : public TBaseAudioPlugin, private TBridgeCallbackTarget {
public:
    using TNotifyEvent = std::function<void(TBridgedPlugin& Sender)>;
    using TBridgeDisconnectedEvent = std::function<void(TBridgedPlugin& Sender, int Reason)>;

    TBridgedPlugin(TAudioPluginHostIf* SetHost, const TAudioPluginInfo& SetInfo, const TAudioProps& SetProps,
                   TNotifyEvent SetOnConnected = {}, TBridgeDisconnectedEvent SetOnDisconnected = {},
                   bool PostponeLoading = false);
    ~TBridgedPlugin() override;

    // Starts the bridge program and loads the plugin there.
    void LoadPluginNow();
    static TBitSize CheckBitSize(const TAudioPluginInfo& PluginInfo);
    int64_t SendVendorSpecific(int64_t P1, int64_t P2, int64_t P3, int64_t P4);

    void ProcessInterlaced(PInterlacedBufferArray Src, PInterlacedBufferArray Dest, int32_t NumSamples) override;
    void ProcessSeparated(PSeparatedBufferArray Src, PSeparatedBufferArray Dest, int32_t NumSamples) override;
    void Flush() override;
    void ProcessMidiEvent(int32_t BusIndex, int32_t MIDIMsg, int32_t SampleOffset) override;
    void ProcessNoteOn(int32_t BusIndex, int64_t NoteID, float Note, float Pitch, uint8_t Velocity, uint8_t Channel,
                       int32_t Length, TNoteFlags Flags, int32_t SampleOffset, TVoiceCallbackIf* SetCallback) override;
    void ProcessNoteOff(int32_t BusIndex, int64_t NoteID, float Note, uint8_t Velocity, uint8_t Channel,
                        TNoteFlags Flags, int32_t SampleOffset) override;
    std::string GetKeyName(int32_t Index) override;
    void SaveRestore(TStream& S, bool Save) override;
    void Idle() override;

    std::string GetParamName(int32_t Index) override;
    std::u16string GetParamValueStr(int32_t Index, bool CanAdapt) override;
    std::string GetParamLabel(int32_t Index) override;
    float GetParamValue(int32_t Index, bool CanBeCached) override;
    void SetParamValue(int32_t Index, float NewValue, bool UpdateEditors, bool Automate) override;
    void RetrieveParamInfo(bool UpdateNow) override;
    void SetPitchBend(int32_t BusIndex, int32_t Channel, int32_t NewValue, int32_t SampleOffset) override;
    void SetPitchBendRange(int32_t Range) override;

    int32_t GetPreset() override;
    std::u16string GetPresetName(int32_t Index, bool IncludeCategory) override;
    void SetPreset(int32_t Index, bool Automate) override;
    void SetPresetName(int32_t Index, std::u16string& s, bool CallPresetsChanged) override;
    void LoadCubasePreset(TStream& Stream) override;
    void SaveCubasePreset(TStream& Stream, bool IsPreset) override;
    void LoadVstPreset(TStream& Stream) override;
    void CopyPreset() override;
    void PastePreset() override;

    void SetActive(bool NewValue) override;
    bool IsEqual(const TAudioPluginInfo& anInfo) override;
    std::string GetSdkVersion() override;
    std::string GetCategoryAsString() override;
    int32_t GetEffectMagic() override;
    void RetrieveProperties() override;
    void ListShellPlugins() override;
    bool SendMousewheel(int32_t Delta) override;

    TWrapperBridge& Bridge() { return *FBridge; }
    int64_t DroppedEvents() const { return Events.Dropped(); }

    TNotifyEvent FOnConnected;
    TBridgeDisconnectedEvent FOnDisconnected;
    bool CanUpdateRemoteInfoNow = false;
    int32_t NumInputChannels = 0;
    int32_t NumOutputChannels = 0;
    int32_t CurInputCount = 0;
    int32_t CurOutputCount = 0;
    std::atomic<int32_t> CanProcessNow{0};
    std::atomic<bool> InvalidateEditorsAfterProcess{false};
    std::atomic<bool> InvalidateEditorsNow{false};
    TBridgeEventBuffer Events;
    TMemoryStream CopyPresetStream;
    int32_t IsSettingParamValue = 0;
    std::vector<bool> ParamsWereChanged;
    TBridgeProcessHandle BridgeProcessHandle = InvalidBridgeProcess;

private:
    // TBridgeCallbackTarget
    bool IsPluginValid() const override { return IsValid; }
    void PluginParamChanged(int32_t Index, float Value) override;
    void RetrieveEditorProperties() override;
    void SetPluginLatency(uint32_t Latency) override { PluginLatency = int32_t(Latency); }
    // The base's, for the callbacks too.
    void DoStuffChanged(TStuffChangedSet Changed, bool Post) override;

    void HookBridge();
    void StartProgram();
    void LoadRemotely();
    void ReadLoadedInfo();
    void RetrievePresetInfo(bool UpdateNow);
    void RetrieveBusInfo(bool UpdateNow);
    void RetrieveEventBusInfo(bool UpdateNow);
    bool UpdateRemoteInfo(bool UpdateNow, int64_t Part);
    void SizeProcessShare();
    void SaveState(TStream& S, int64_t Kind);
    void LoadState(TStream& S, int64_t Kind);
    std::string InfoText(int64_t At, int64_t Len) const;
    // The entry of share 3's parameter table, null outside it.
    const uint8_t* ParamEntry(int32_t Index) const;
    void EndProgram();

    // Audio thread.
    void ProcessBlock(const float* const* Src, float* const* Dest, int32_t NumSamples, bool Interlaced);
    bool ProcessPiece(const float* const* Src, float* const* Dest, int32_t Start, int32_t Length, bool Interlaced,
                      bool WithEvents);
    void Silence(float* const* Dest, int32_t Start, int32_t Length, bool Interlaced);
    void FillProps(TBridgeProcessProps& P);
    uint32_t Deadline(int32_t Length) const;
    int32_t MaxPieceFrames() const;
    void DeliverOutputEvents();

    std::unique_ptr<TWrapperBridge> FBridge;
    std::unique_ptr<TBridgeProcessWatch> FWatch;
    std::atomic<bool> FProgramGone{false};
    // Set by the audio thread: share 5 stays the program's until it answers the late block.
    std::atomic<bool> FAwaitingAck{false};
};
