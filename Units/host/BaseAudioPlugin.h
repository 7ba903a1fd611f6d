#pragma once
// The base of every hosted plugin of another kind (VST3, bridged, VST2): what the owner drives
// (configuration, processing, notes and MIDI, parameters, presets, state, editors and keys),
// each with a harmless default, and the way back to the owner through its host object. A
// descendant overrides what its kind supports and says so in CanDo.
//
// Threads: the owner calls the processing, note and MIDI operations from its audio thread and
// everything else from its GUI thread; the base takes no lock of its own.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Units/host/AudioPluginHostIf.h"
#include "Units/host/AudioPluginTypes.h"
#include "Units/host/ShellPluginInfoList.h"
#include "platform/vcl/ControlMessages.h"

class TBaseAudioPluginEditor;
class TMenuItemList;
class TStream;
class TVoiceCallbackIf;

constexpr int32_t AudioPluginPropertyCount = 11;
// The owner's switch that lets values the plugin moves go on as automation.
constexpr int32_t AudioPluginProperty_Automation = 1;

class TBaseAudioPlugin {
public:
    // Without a host the plugin makes a TDummyHost of its own; a given host stays the caller's.
    // Without Info, Info stays zeros and the name empty.
    TBaseAudioPlugin(TAudioPluginHostIf* SetHost, const TAudioPluginInfo* SetInfo, const TAudioProps& Props);
    virtual ~TBaseAudioPlugin();
    TBaseAudioPlugin(const TBaseAudioPlugin&) = delete;
    TBaseAudioPlugin& operator=(const TBaseAudioPlugin&) = delete;

    // The plugin owns what it is given; the same editor twice is kept once.
    void AddEditor(TBaseAudioPluginEditor* Editor);
    TBaseAudioPluginEditor* GetEditors(int32_t Index) const;
    int32_t GetEditorCount() const { return int32_t(FEditors.size()); }
    // The plugin's own views only when IncludePluginEditors.
    void InvalidateEditors(bool IncludePluginEditors);
    // The one character the key gives with the modifiers of Shift (Caps Lock as it stands),
    // or 0.
    char VirtualKeyToAscii(uint16_t Key, TShiftState Shift);
    // Buses from the old counts up to the current ones start unassigned and as active as
    // their ActiveByDefault; the others keep their settings.
    void InitIOSettings(int32_t OldNumInputs, int32_t OldNumOutputs);

    // Back to the owner.
    virtual void DoEditorChange(bool RetrieveProperties);
    virtual void DoParamChanged(int32_t Index, float Value);
    virtual void DoIdle();
    virtual void DoHint(const std::string& Text, bool Direct);
    virtual void DoStuffChanged(TStuffChangedSet Changed, bool Post);
    virtual void DoSendMidi(TAudioPluginMidiMsg Event, bool Delayed);
    virtual void DoSendSysEx(int32_t Port, int32_t Count, const void* Data);
    virtual bool DoSendNoteOn(int32_t BusIndex, int64_t NoteID, float Note, float Pitch, uint8_t Velocity,
                              uint8_t Channel, int32_t Length, TNoteFlags Flags, int32_t SampleOffset,
                              TVoiceCallbackIf* SetCallback);
    virtual void DoSendNoteOff(int32_t BusIndex, int64_t NoteID, float Note, uint8_t Velocity, uint8_t Channel,
                               TNoteFlags Flags, int32_t SampleOffset);
    virtual void DoSendNoteKilled(int32_t BusIndex, int64_t NoteID, float Note, uint8_t Channel);
    virtual void DoPluginLoaded();
    virtual int32_t DoConvertTime(bool TicksToSamples, int32_t Source);
    virtual void DoIOChanged();
    virtual void DoLockMixer(bool Lock);
    virtual void DoLatencyChanged(bool CanSetActive);
    // Both the host and the automation switch must allow it.
    virtual bool DoCanAutomateParam(int32_t Index);
    virtual bool DoIsPinConnected(int32_t Index, bool IsInput);

    // The owner's switches 0 to 10; other indexes read false and set nothing.
    virtual bool GetProperties(int32_t Index);
    virtual void SetProperties(int32_t Index, bool NewValue);
    virtual void UpdateProperties(bool Now);
    virtual void InstallModuleHooks(void* Module);
    virtual void RemoveModuleHooks();

    // Audio thread.
    virtual bool PrepareForProcess();
    virtual void ProcessInterlaced(PInterlacedBufferArray Src, PInterlacedBufferArray Dest, int32_t NumSamples);
    virtual void ProcessSeparated(PSeparatedBufferArray Src, PSeparatedBufferArray Dest, int32_t NumSamples);
    virtual void ProcessVisualOnly();
    virtual void FinishAfterProcess();
    virtual void Flush();
    virtual void NewTick();
    virtual void ProcessMidiEvent(int32_t BusIndex, int32_t MIDIMsg, int32_t SampleOffset);
    // By default a note on and off become MIDI on bus 0, inside the owner's mixer lock.
    virtual void ProcessNoteOn(int32_t BusIndex, int64_t NoteID, float Note, float Pitch, uint8_t Velocity,
                               uint8_t Channel, int32_t Length, TNoteFlags Flags, int32_t SampleOffset,
                               TVoiceCallbackIf* SetCallback);
    virtual void ProcessNoteOff(int32_t BusIndex, int64_t NoteID, float Note, uint8_t Velocity, uint8_t Channel,
                                TNoteFlags Flags, int32_t SampleOffset);
    virtual void ProcessNoteKilled(int32_t BusIndex, int64_t NoteID, float Note, uint8_t Channel, int32_t SampleOffset);
    virtual void ReleaseAllNotes();

    virtual void SetSampleRate(int32_t NewSampleRate);
    virtual void SetBlockSize(int32_t NewBlockSize);
    virtual void SetTempo(double NewTempo);
    virtual void SetTimeSignature(const TTimeSigInfo& NewTimeSig);
    virtual void SetIsPlaying(bool Value);
    // A relocation stays pending until a descendant has handled it.
    virtual void SetSongPosition(int32_t Samples, bool Relocated, bool CanForceChange);
    virtual std::string GetKeyName(int32_t Index);
    virtual void SetProcessingMode(int32_t NewValue);
    virtual void SetIOLatency(int32_t Input, int32_t Output);
    virtual void SetSamplesPerTick(float NewValue);
    virtual void SetHoldStatus(uint8_t Channel, bool NewValue);
    virtual void SetSustainStatus(uint8_t Channel, bool NewValue);
    virtual void SaveRestore(TStream& S, bool Save);
    virtual void Idle();
    virtual void SharedIdle();
    virtual void SetIdleTime(int32_t NewValue);

    virtual std::string GetParamName(int32_t Index);
    virtual std::u16string GetParamValueStr(int32_t Index, bool CanAdapt);
    virtual std::string GetParamLabel(int32_t Index);
    virtual float GetParamValue(int32_t Index, bool CanBeCached);
    virtual void SetParamValue(int32_t Index, float NewValue, bool UpdateEditors, bool Automate);
    // A value the plugin moved itself, passed to the owner.
    virtual void AutomateParam(int32_t Index, float NewValue);
    virtual void RetrieveParamInfo(bool UpdateNow);
    virtual void SetPitchBend(int32_t BusIndex, int32_t Channel, int32_t NewValue, int32_t SampleOffset);
    virtual void SetPitchBendRange(int32_t Range);
    virtual int32_t GetPitchBendRange();
    virtual void ExecuteParamMenuItem(TMenuItemList& List, int32_t Index);
    virtual std::string GetControllerName(int32_t Index);

    virtual int32_t GetPreset();
    virtual std::u16string GetPresetName(int32_t Index, bool IncludeCategory);
    virtual void SetPreset(int32_t Index, bool Automate);
    virtual void SetPresetName(int32_t Index, std::u16string& s, bool CallPresetsChanged);
    virtual void LoadCubasePreset(TStream& Stream);
    virtual void SaveCubasePreset(TStream& Stream, bool IsPreset);
    virtual void LoadVstPreset(TStream& Stream);
    virtual void CopyPreset();
    virtual void PastePreset();
    virtual bool LoadFile(const std::string& Filename);

    virtual void SetActive(bool NewValue);
    virtual bool IsEqual(const TAudioPluginInfo& anInfo);
    virtual std::string GetSdkVersion();
    virtual std::string GetCategoryAsString();
    virtual int32_t GetEffectMagic();
    // Bit i of Value is switch i; Valid says which bits count.
    virtual void PropertiesToInt(uint32_t& Valid, uint32_t& Value);
    virtual void IntToProperties(uint32_t Valid, uint32_t Value);
    virtual bool KeyDown(uint16_t Key, TShiftState Shift);
    virtual bool KeyUp(uint16_t Key, TShiftState Shift);
    virtual void SetMaxPoly(int32_t NewValue);
    virtual void SetHostBitSize(int32_t NewValue);
    // Whether the plugin was built with the host's own toolchain.
    virtual bool IsSameToolchainPlugin();
    virtual void RetrieveProperties();
    virtual void ListShellPlugins();
    // A bus index outside the settings changes nothing.
    virtual void ActivateIO(bool IsInput, int32_t Index, bool IsActive);
    virtual void RoutingChanged();
    virtual void AddToLog(const std::u16string& s, bool SaveNow, int32_t IncLevel, bool AddToDebugLog);
    virtual bool SendMousewheel(int32_t Delta);
    virtual void ShowSettings(bool NewValue);
    virtual void FocusChanged(bool FocusedNow);
    virtual void ForwardMessage(TMessage& Message);
    virtual bool ForwardMouseWheel(TPoint MousePos, int32_t WheelDelta, TShiftState Shift);

    const std::string& VendorName() const { return FVendorName; }
    const std::string& VendorUrl() const { return FVendorUrl; }
    const std::string& VendorEmail() const { return FVendorEmail; }
    TShellPluginInfoList& ShellPlugins() { return FShellPlugins; }
    const std::string& LastErrorMessage() const { return FLastErrorMessage; }
    intptr_t Tag() const { return FTag; }
    void SetTag(intptr_t Value) { FTag = Value; }

    double RecSPP = 1.0; // samples per tick
    double RecPPS = 1.0; // ticks per step
    bool SongPositionChanged = false;
    int32_t InputLatency = 0;
    int32_t OutputLatency = 0;
    TAudioPluginHostIf* Host;
    std::string Name;
    std::string DisplayName;
    bool IsValid = false;
    bool IsActive = false;
    bool IsLoading = false;
    bool IsDestroying = false;
    bool IsInitialized = false;
    bool IsInterfaceless = false;
    TAudioPluginInfo Info;
    bool HasSavedOptions = false;
    int32_t SampleRate;
    int32_t BlockSize;
    double Tempo;
    TTimeSigInfo TimeSignature;
    bool IsPlaying = false;
    int32_t SongPosition = 0; // samples
    int32_t ProcessingMode = 512; // bits 2 and 16: offline rendering
    int32_t IdleTime = 48;
    int32_t NumParams = 0;
    int32_t NumControllers = 0;
    int32_t NumInputs = 0;
    int32_t NumOutputs = 0;
    std::vector<TAudioChannelProperties> InputProps;
    std::vector<TAudioChannelProperties> OutputProps;
    std::vector<TAudioChannelSetting> InputSettings;
    std::vector<TAudioChannelSetting> OutputSettings;
    int32_t NumInputEventBusses = 0;
    int32_t NumOutputEventBusses = 0;
    std::vector<TEventBusProperties> InputEventBusses;
    std::vector<TEventBusProperties> OutputEventBusses;
    bool HasEditor = false;
    bool WantEvents = false;
    bool IsEffect = false;
    bool IsSynth = false;
    TAudioPluginCanDos CanDo = 0;
    int32_t PluginLatency = 0; // samples
    bool IsShellPlugin = false;
    TBitSize BinaryBitSize = sizeof(void*) == 8 ? bit64 : bit32;
    std::array<uint8_t, 16> OptionalIO{}; // reserved for optional buses
    int32_t MaxPoly = 0;
    float SamplesPerTick = -1.0f; // not told yet
    int32_t PresetCount = 0;

protected:
    // Recomputes RecSPP from the sample rate, tempo and RecPPS.
    void UpdateSamplesPerTick();

    std::vector<std::unique_ptr<TBaseAudioPluginEditor>> FEditors;
    TShellPluginInfoList FShellPlugins;
    intptr_t FTag = 0;
    std::array<bool, AudioPluginPropertyCount> FProperties{false, true, true, false, false, false,
                                                            false, false, true, true, false};
    bool FPreventPluginFocus = false;
    bool FInvalidateEditor = false;
    bool FCheckProgramOnDisplayChange = false;
    std::string FVendorName;
    std::string FVendorUrl;
    std::string FVendorEmail;
    std::string FLastErrorMessage;

private:
    std::unique_ptr<TDummyHost> FOwnHost;
};
