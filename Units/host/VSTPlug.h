#pragma once
// A VST2 plugin hosted in this process as a TBaseAudioPlugin: its library loaded by the probe's
// rules, its effect record opened through our host callback, and the base's operations carried
// out towards it (processing with its MIDI queue, parameters, programs, time requests and
// vendor-specific calls). A plugin that fails to load leaves an object without effect.
//
// Threads: processing and the MIDI calls may come from the audio thread, which this class never
// makes allocate or wait on a lock the GUI holds for long; the rest from the GUI thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Units/host/BaseAudioPlugin.h"
#include "platform/vst/VST2Intf.h"
#include "platform/win/PICriticalSection.h"

// The host's names as the plugin hears them.
extern const char VSTHostVendorString[];
extern const char VSTHostProductString[];

extern "C" intptr_t VSTHostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

// The library's entry point by the names plugins are known to export; null when none.
void* FindVstEntryPoint(void* DllHandle);
// A 19-character bar of "-" and DEL drawn with glyphs: squares when CanAdapt, else "'" and "|".
std::u16string ReplaceBarGlyphs(const std::u16string& Text, bool CanAdapt);
// The plugin's standard version as text: "1.0", "2.0", "2.4", "2.4.1".
std::string VSTSdkVersionText(intptr_t Version);

class TVSTPlugin : public TBaseAudioPlugin {
public:
    // SetMagic: the wanted shell sub-plugin's unique ID (with Info.Flags bit 1), else 0.
    TVSTPlugin(TAudioPluginHostIf* SetHost, const TAudioPluginInfo& SetInfo, const TAudioProps& SetProps,
               int32_t SetMagic);
    ~TVSTPlugin() override;

    // MIDI events a processing call can take; more are dropped (and counted), never allocated.
    static constexpr int32_t EventQueueSize = 1024;

    virtual void* GetEntryPoint(void* Library);
    intptr_t HostDispatch(int32_t Opcode, int32_t Index, intptr_t Value, void* Ptr, float Opt);
    intptr_t Dispatch(int32_t Opcode, int32_t Index = 0, intptr_t Value = 0, void* Ptr = nullptr, float Opt = 0);
    intptr_t VendorSpecific(int32_t Index, intptr_t Value, void* Ptr, float Opt);
    int32_t GetCategory();

    // The complete state: the plugin's chunk when it keeps one, else its parameter values
    // (32-bit floats, little-endian). Loading answers false for what does not fit the plugin.
    std::vector<uint8_t> SaveCompleteState();
    bool LoadCompleteState(const uint8_t* Data, size_t Size);
    int64_t DroppedEvents() const { return FDroppedEvents.load(std::memory_order_relaxed); }

    void SetActive(bool NewValue) override;
    void SetSampleRate(int32_t NewSampleRate) override;
    void SetBlockSize(int32_t NewBlockSize) override;
    void SetTempo(double NewTempo) override;
    void SetIsPlaying(bool Value) override;
    void Flush() override;
    void ProcessInterlaced(PInterlacedBufferArray Src, PInterlacedBufferArray Dest, int32_t NumSamples) override;
    void ProcessSeparated(PSeparatedBufferArray Src, PSeparatedBufferArray Dest, int32_t NumSamples) override;
    void ProcessMidiEvent(int32_t BusIndex, int32_t MIDIMsg, int32_t SampleOffset) override;
    void ProcessNoteOn(int32_t BusIndex, int64_t NoteID, float Note, float Pitch, uint8_t Velocity, uint8_t Channel,
                       int32_t Length, TNoteFlags Flags, int32_t SampleOffset, TVoiceCallbackIf* SetCallback) override;
    void ProcessNoteOff(int32_t BusIndex, int64_t NoteID, float Note, uint8_t Velocity, uint8_t Channel,
                        TNoteFlags Flags, int32_t SampleOffset) override;

    std::string GetParamName(int32_t Index) override;
    std::string GetParamLabel(int32_t Index) override;
    std::u16string GetParamValueStr(int32_t Index, bool CanAdapt) override;
    float GetParamValue(int32_t Index, bool CanBeCached) override;
    void SetParamValue(int32_t Index, float NewValue, bool UpdateEditors, bool Automate) override;

    int32_t GetPreset() override;
    std::u16string GetPresetName(int32_t Index, bool IncludeCategory) override;
    void SetPreset(int32_t Index, bool Automate) override;
    void SetPresetName(int32_t Index, std::u16string& s, bool CallPresetsChanged) override;

    void RetrieveProperties() override;
    void ListShellPlugins() override;
    bool IsEqual(const TAudioPluginInfo& anInfo) override;
    int32_t GetEffectMagic() override;
    std::string GetCategoryAsString() override;
    std::string GetSdkVersion() override;
    void SetHostBitSize(int32_t NewValue) override;

    AEffect* Effect = nullptr;
    bool IsCreating = true;
    bool IsClosing = false;
    bool WantMidi = false;
    bool InsideIdle = false;
    bool CallEffIdle = false;
    bool PlayingChanged = false;
    bool TempoChanged = false;
    bool ProgramsAreChunks = false;
    bool OnlySaveFirstProgram = false;
    bool IsSaving = false;
    bool DisplayChangedDuringSave = false;
    int32_t UniqueID = 0;
    int32_t EffectVersion = 0;
    std::string DllPath;
    std::string FirstProgramName;
    VstTimeInfo time{};
    // The plugin asks for its editor's new size; answers whether it was given.
    std::function<bool(int32_t Width, int32_t Height)> OnSizeWindow;
    uint32_t ProcessStartTime = 0;

private:
    friend intptr_t VSTHostCallback(AEffect*, int32_t, int32_t, intptr_t, void*, float);
    // The object whose creation runs: the host callback's plugin before its effect is known.
    static TVSTPlugin*& CreatingPlugin();
    void Open(int32_t SetMagic);
    void CloseEffect();
    // A text answer into a zeroed buffer, read up to 513 characters.
    std::string AskText(int32_t Opcode, int32_t Index = 0);
    void QueueMidi(const uint8_t (&Bytes)[3], int8_t Detune, uint8_t OffVelocity, int32_t SampleOffset, bool Realtime);
    void PrepareEventsToSend();
    void FreeSentEvents();
    void ForwardPluginEvents(const VstEvents* Events);
    void ReadPinProperties();
    void TakeLatency();
    void UpdateDisplay();
    intptr_t AnswerTime(intptr_t Request, void* Ptr);
    intptr_t HandleVendorSpecific(int32_t Index, intptr_t Value, float Opt, void* Ptr);

    void* DllHandle = nullptr;
    // Filled by the MIDI calls; handed to the plugin as SentEvents, through EventsToSend.
    TPICriticalSection MidiBufferCS;
    std::vector<VstMidiEvent> EventsBuf;
    int32_t QueuedEvents = 0;
    std::vector<VstMidiEvent> SentEvents;
    std::unique_ptr<uint8_t[]> EventsToSendStore;
    VstEvents* EventsToSend = nullptr;
    std::atomic<int64_t> FDroppedEvents{0};
    std::vector<std::string> CachedParamNames;
};
